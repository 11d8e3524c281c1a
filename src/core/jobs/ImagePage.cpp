#include "core/jobs/ImagePage.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Where the stored pixel at (column c, row r), both from 0 to 1 and row 0 at the top, is shown
// for each EXIF orientation: shown column = k0 + kc * c + kr * r, shown row likewise.
struct Turn
{
    double k0, kc, kr; // shown column
    double l0, lc, lr; // shown row
};

constexpr Turn kTurns[8] = {
    {0, 1, 0, 0, 0, 1},   // 1: as stored
    {1, -1, 0, 0, 0, 1},  // 2: mirrored left to right
    {1, -1, 0, 1, 0, -1}, // 3: turned 180 degrees
    {0, 1, 0, 1, 0, -1},  // 4: mirrored top to bottom
    {0, 0, 1, 0, 1, 0},   // 5: rows become columns (transposed)
    {1, 0, -1, 0, 1, 0},  // 6: turned 90 degrees clockwise (a phone held upright)
    {1, 0, -1, 1, -1, 0}, // 7: transposed the other way
    {0, 0, 1, 1, -1, 0},  // 8: turned 90 degrees counter-clockwise
};

QString numero(double v)
{
    if (std::abs(v) < 1e-9)
        v = 0;
    return QString::number(v, 'f', 4);
}

} // namespace

PaginaImagem paginaParaImagem(int largura, int altura, int orientacao)
{
    if (orientacao < 1 || orientacao > 8)
        orientacao = 1;
    const Turn& t = kTurns[orientacao - 1];
    const bool transposta = orientacao >= 5;
    const double w = std::max(largura, 1);
    const double h = std::max(altura, 1);
    const double mostradaL = transposta ? h : w;
    const double mostradaA = transposta ? w : h;

    PaginaImagem p;
    if (mostradaL > mostradaA)
        std::swap(p.largura, p.altura);
    const double livreL = p.largura - 2 * kMargemImagem;
    const double livreA = p.altura - 2 * kMargemImagem;
    const double escala = std::min(livreL / mostradaL, livreA / mostradaA);
    const double W = mostradaL * escala;
    const double H = mostradaA * escala;
    const double X = (p.largura - W) / 2;
    const double Y = (p.altura - H) / 2;
    p.area = QRectF(X, Y, W, H);

    // The stored image is drawn over [0, w] x [0, h] with row 0 at the top: c = u / w and
    // r = 1 - v / h. The page point of a shown (column, row) is (X + column W, Y + (1 - row) H).
    p.matriz = {W * t.kc / w, -H * t.lc / w,         -W * t.kr / h,
                H * t.lr / h, X + W * (t.k0 + t.kr), Y + H * (1 - t.l0 - t.lr)};
    return p;
}

QString desenhoPaginaImagem(const PaginaImagem& pagina, int largura, int altura,
                            const QString& caminhoPs)
{
    QStringList m;
    for (double v : pagina.matriz)
        m << numero(v);
    return QStringLiteral(" << /PageSize [%1 %2] >> setpagedevice gsave [%3] concat 0 0 %4 %5 "
                          "rectclip (%6)  viewJPEG grestore showpage ")
        .arg(numero(pagina.largura), numero(pagina.altura), m.join(QLatin1Char(' ')))
        .arg(largura)
        .arg(altura)
        .arg(caminhoPs);
}
