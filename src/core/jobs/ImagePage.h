#pragma once
// Where an image goes on its page in the images-to-PDF job: an A4 page, portrait, or landscape
// for an image that is wider than tall once turned as its EXIF orientation says; the image
// scaled to fill the area inside a 10 mm margin on every side (small images are enlarged, large
// ones reduced), its proportions kept, centred both ways.

#include <QRectF>
#include <QString>
#include <array>

// A4 in PostScript points, as Ghostscript's "a4" paper size gives it.
constexpr double kA4Largura = 595;
constexpr double kA4Altura = 842;
// The blank border around the image: 10 mm.
constexpr double kMargemImagem = 10.0 * 72.0 / 25.4;

struct PaginaImagem
{
    double largura = kA4Largura; // the page's width and height in points
    double altura = kA4Altura;
    QRectF area; // where the turned image lies on the page (points, origin at the bottom left)
    // Maps the stored image, drawn upright over [0, width] x [0, height] with its first row at
    // the top, onto `area` turned as its orientation says: [a b c d e f] as PostScript's concat
    // takes it.
    std::array<double, 6> matriz{1, 0, 0, 1, 0, 0};
};

// The page of a stored image of `largura` x `altura` pixels with EXIF `orientacao` (1 to 8;
// anything else is taken as 1).
PaginaImagem paginaParaImagem(int largura, int altura, int orientacao);

// The PostScript that draws the image file `caminhoPs` (a PostScript string's contents) on
// `pagina` and emits the page: the page size, the turn, a clip of exactly the image's size
// (viewJPEG fills the clip it finds), viewJPEG and showpage.
QString desenhoPaginaImagem(const PaginaImagem& pagina, int largura, int altura,
                            const QString& caminhoPs);
