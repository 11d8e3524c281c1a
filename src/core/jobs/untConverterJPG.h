#pragma once
// Images to PDF: JPEG images into one PDF file, one page per image in list order, drawn by
// Ghostscript's viewjpeg.ps from plain-named copies in the work folder. Each image lies on an
// A4 page turned as its EXIF orientation says, fills the area inside the margin and is
// centred (ImagePage.h); its JPEG data goes into the PDF as it is.

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/JpegHeader.h"
#include "core/jobs/OutputNames.h"

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

// The copy of the image at list position `indice`: the work folder, "/", "ArqIMG-", the index
// in plain decimal and ".jpeg".
QString caminhoCopiaJPG(const QString& pastaTrabalho, int indice);

// A path as a PostScript string literal's contents: the platform's separators as "/", and
// every "\", "(" and ")" escaped with "\" so that no name can end the string early.
QString caminhoPostScript(const QString& path);

// Ghostscript refuses a "-c" element longer than this many bytes ("Command too long").
constexpr int kLimiteElementoComando = 2048;

// One image's piece of the command text: its page (size, turn, placement) and
// " (" + its copy's PostScript path + ")  viewJPEG", then the page is emitted.
QString pedacoComandoJPG(const QString& copia, const JpegHeader& imagem);

// The command text as vector elements: the pieces, in order, as one element when they fit in
// kLimiteElementoComando bytes, else cut between pieces into as few elements as fit (their
// concatenation is still the whole text; Ghostscript runs them one after another).
QStringList elementosComandoJPG(const QStringList& pedacos);

// The vector: "gs", "-sDEVICE=pdfwrite", "-dBATCH", "-dNOPAUSE", "-dSAFER",
// "--permit-file-read=" + work folder + "/", "-sPAPERSIZE=a4", "-sOutputFile=" + output,
// "viewjpeg.ps", "-c", the command text's elements, "-f".
std::vector<std::string> vetorJPG(const QString& outPdf, const QString& pastaTrabalho,
                                  const QStringList& comando);

// Why a file cannot be drawn by viewjpeg.ps ("" when it can): lerCabecalhoJPEG's reason.
QString motivoJPEGInvalido(const QString& path);

// What an images-to-PDF run needs: filled by the images tab and by zolvane-cli alike.
struct ImagesRequest
{
    QStringList files;            // arrArquivos, in list order
    QString output;               // strArquivoFinal: the output box's text
    bool paginasseparadas = true; // chckbxPaginasSeparadas (every image on a page of its own)
    QString pastaTrabalho;        // the work folder; empty: the run folder's

    // The start button's first check, before the output is asked for: the list holds images.
    std::optional<Refusal> validateFiles() const;
    // `converterJPG`'s check once the output is known: a name that is blank after trimming.
    std::optional<Refusal> validate() const;
    // The output when it exists already (what the run would replace).
    QStringList saidasExistentes() const { return existentes({output}); }
};

class TconverterJPG : public Job
{
    Q_OBJECT
public:
    TconverterJPG(JobHost& host, ImagesRequest request, QObject* hostContext = nullptr);

    // The work method: copies every image into the work folder, checks each copy, and runs
    // Ghostscript once; the output is checked (one page per image) and moved into place. When
    // any image cannot be used, nothing is written and each such image is reported. A
    // cancelled run writes nothing and reports every image as not processed.
    JobReport JuntaJPGs(JobUi& ui, const QString& outPdf, const QStringList& files,
                        bool paginasseparadas);

protected:
    JobReport work(JobUi& ui) override;
    // Empties the work folder (every file directly in it).
    void cleanup() override;

private:
    ImagesRequest request_;
};
