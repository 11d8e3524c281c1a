#pragma once
// Export: every page of one PDF file as a file of its own (PDF, JPEG, PNG, TIFF or text), in
// one Ghostscript run whose output pattern numbers the pages.

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/LockedInputs.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

// One row of the kind table.
struct TipoExportacao
{
    const char* exportarpara;        // "PDF", "JPG", "PNG", "TIFF", "TXT"
    const char* dispositivo;         // "-sDEVICE=..."
    std::vector<const char*> extras; // arguments after the device ("-r300" for images)
    const char* terminacao;          // the output pattern's ending ("%05d.png")
};

// The kind table, in the order of the tab's buttons (PDF, JPG, PNG, TIFF, TXT).
const std::vector<TipoExportacao>& tiposExportacao();

// The row for `exportarpara` (upper case, as the tab gives it); nullptr for an unknown kind.
const TipoExportacao* tipoExportacao(const QString& exportarpara);

// The output base: `outDrct` + the input's name without folder and ".pdf" extension +
// "-Pagina".
QString baseExportar(const QString& outDrct, const QString& inputFile);

// The file Ghostscript writes for page `pagina` (from 1): base + the page number zero-padded to
// five digits (more digits from page 100,000 on) + the kind's extension.
QString arquivoExportado(const QString& base, const TipoExportacao& tipo, int pagina);

// The export vector: "gs", "-dNOPAUSE", "-dQUIET", the device, its extras [PDF with `pdfa`:
// "-dPDFA=2", "-dPDFACompatibilityPolicy=1", the colour and profile options], "-dBATCH",
// "-dFirstPage=1", "-sOutputFile=" + base (its "%" doubled) + the pattern ending, [PDF/A: the
// definition file], inputFile. `pdfa` counts only for "PDF". Empty for an unknown kind.
std::vector<std::string> vetorExportar(const QString& base, const QString& inputFile,
                                       const QString& exportarpara, bool pdfa,
                                       const QString& pdfaDefinition = QString());

// Where the focus goes after a refused start.
enum class CampoExportar
{
    Arquivo,   // btbtnArquivoExportar
    Diretorio, // btbtnDiretorioExportar
};

// What an export needs: filled by the export tab and by zolvane-cli alike.
struct ExportRequest
{
    QString inputFile;    // edtArquivoExportar
    QString outDrct;      // edtDiretorioExportar
    QString exportarpara; // the kind table's name of the selected button ("PDF", "JPG", ...)
    bool pdfa = true;     // chckbxExportarcomPDFA (counts only for "PDF")
    // The passwords of the locked inputs, gathered by the front end.
    InputPasswords senhas;
    // The number every page file's name carries (" (n)" before its extension, see
    // nomeNumerado) so that pages already in the folder stay; below 2, the usual names.
    int numeroConjunto = 0;

    // The page files of the set numbered `n` (0: the usual names) that exist in the output
    // folder: with the input's page count known, exactly the files the export writes; otherwise
    // every page file of that input and kind.
    QStringList paginasExistentes(int n) const;
    // paginasExistentes(numeroConjunto): what the run would replace.
    QStringList saidasExistentes() const { return paginasExistentes(numeroConjunto); }

    // The start button's checks: a file ("Informe o arquivo PDF !"), then a folder ("Informe
    // o diretório (pasta) para os arquivos a serem exportados !"). `foco` receives the control
    // for the focus.
    std::optional<Refusal> validate(CampoExportar* foco = nullptr) const;
};

class TExportar : public Job
{
    Q_OBJECT
public:
    TExportar(JobHost& host, ExportRequest request, QObject* hostContext = nullptr);

    // The work method. The input is tested first (a locked, damaged or missing input fails
    // before Ghostscript sees it). Ghostscript writes the pages into a hidden folder inside the
    // output folder; only when it succeeded and wrote one file per page (each PDF opening with
    // one page) are they moved into place, replacing files of the same names. On failure
    // nothing is left behind and existing files are untouched.
    JobReport ExportarPdf(JobUi& ui, const QString& outDrct, const QString& inputFile,
                          const QString& exportarpara, bool pdfa);

protected:
    JobReport work(JobUi& ui) override;

private:
    ExportRequest request_;
};
