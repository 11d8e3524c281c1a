#pragma once
// Split: one PDF file into smaller ones. Ghostscript first writes every page as a file of its
// own into the work folder; those page files are then joined into the parts in the output
// folder, by a maximum size, every n pages (n = 1 for every page) or odd and even pages.

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/LockedInputs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// `S` (the decimal text of an integer) padded with leading "0"s to `T` characters. A value of
// zero (or a text that is not a number) gives the empty text; nothing is ever cut, so a text
// already `T` or more characters long comes back as its plain value.
QString Strzero(const QString& S, int T);

// A run key: three numbers drawn uniformly from 0 to 999,999, each put through Strzero with
// width 7 and concatenated. Decimal digits only; 21 digits as a rule (14 or 7 when a draw is
// 0). Two calls give different keys (the draws come from the system's random source).
QString GeraKey();

// The number of directory entries (files and folders alike) in the folder `Pasta` whose names
// match the wildcard mask `Nome` ("*" and "?"). `Pasta` is taken literally, never as a mask.
int ContaArquivo(const QString& Pasta, const QString& Nome);

// Page rule of the pages mode (the index chosen in the tab's rule list).
enum ModoPaginas
{
    kCadaPagina = 0,   // "a cada página"
    kCadaNPaginas = 1, // "a cada 'n'  páginas"
    kParesImpares = 2, // "separar páginas pares/impares"
};

// The split's limit in bytes for a size in megabytes: decimal megabytes (1 MB = 1,000,000).
qint64 limiteBytes(int tamanhomaximo);

// Path of the page file of page `p` (from 1) of the run `chave`:
// `diretorio` + "/Temp" + chave + five-digit page number + ".pdf".
QString arquivoPagina(const QString& diretorio, const QString& chave, int p);

// Which suffix a part's name carries.
enum class TipoParte
{
    Numerada, // "-Parte" + number + ".pdf"
    Impares,  // "-Parte-PáginasÍmpares.pdf"
    Pares,    // "-Parte-PáginasPares.pdf"
};

// The output path of a part: `outDrct` + the input's name without folder and ".pdf"
// extension + the suffix (`numero` in plain decimal for numbered parts: 1, 2, ..., 10, 11).
QString nomeParte(const QString& outDrct, const QString& inputFile, TipoParte tipo, int numero = 0);

// One part of a split plan.
struct ParteDividir
{
    TipoParte tipo = TipoParte::Numerada;
    int numero = 0;           // part number for numbered parts
    std::vector<int> paginas; // page numbers (from 1), ascending
    bool ultima = false;      // joined with the last-part vector (size and every-n rules)
    int posicao = 0;          // the progress bar's position when this part is joined
};

// The joins a split makes, in order, and where it stops.
struct PlanoDividir
{
    std::vector<ParteDividir> partes;
    int paginaAcimaDoLimite = 0; // size rule: the page whose file exceeds the limit (0: none)
};

// Size rule over page files of sizes `tamanhos` (page 1 first) and a limit of `limite` bytes:
// each part is the longest run of consecutive pages, from where the previous one ended, whose
// sizes add up to at most `limite` (strict comparisons: equal is accepted). A page larger than
// `limite` stops the plan there: the parts before it stay, that page and the rest are in no
// part, and no last part follows. Otherwise the last part is marked `ultima`.
PlanoDividir agruparPorTamanho(const std::vector<qint64>& tamanhos, qint64 limite);

// Every-n rule over `total` pages: parts of `n` consecutive pages, the rest in the last part
// (marked `ultima`). `n` below 1 counts as 1.
PlanoDividir agruparPorQuantidade(int total, int n);

// Odd and even pages: the odd part (pages 1, 3, 5, ...), then the even part (2, 4, 6, ...).
PlanoDividir agruparParesImpares(int total);

// Vector 1, every page into a file of its own in the work folder: "gs", "-sDEVICE=pdfwrite",
// "-dBATCH", "-dSAFER", "-dNOPAUSE", "-dQUIET", [the dummy "-sPDFPassword= ! "],
// "-dFirstPage=1", "-sOutputFile=" + diretorio + "/Temp" + chave + "%05d.pdf", inputFile.
// `senhaFicticia` false leaves the password out (Ghostscript crashes on a wrong password for an
// AES-256 file, even one that opens without a password).
std::vector<std::string> vetorPaginas(const QString& inputFile, const QString& diretorio,
                                      const QString& chave, bool senhaFicticia = true);

// Vector 2, joining a complete part: "gs", "-sDEVICE=pdfwrite", "-dNOPAUSE", "-dQUIET",
// "-dBATCH", [PDF/A: "-dPDFA=2", "-dPDFACompatibilityPolicy=1", the colour and profile
// options], "-sOutputFile=" + parte, [PDF/A: the definition file], the page files.
std::vector<std::string> vetorJuntarParte(const QString& parte, const QStringList& paginas,
                                          bool pdfa, const QString& pdfaDefinition = QString());

// Vector 3, joining the last part of the size and every-n rules: "gs", "-sDEVICE=pdfwrite",
// "-dNOPAUSE", "-dQUIET", [PDF/A: "-dPDFA=2", the colour and profile options], "-dBATCH",
// "-sOutputFile=" + parte, [PDF/A: the definition file], the page files.
std::vector<std::string> vetorJuntarUltimaParte(const QString& parte, const QStringList& paginas,
                                                bool pdfa,
                                                const QString& pdfaDefinition = QString());

// Where the focus goes after a refused start.
enum class CampoDividir
{
    Arquivo,   // btbtnArquivoDividir
    Diretorio, // btbtnDiretorioDividir
    Tamanho,   // spndtTamanho
    Paginas,   // cmbxDivirPorPagina
};

// What a split needs: filled by the split tab and by zolvane-cli alike.
struct SplitRequest
{
    enum class Modo
    {
        Tamanho, // grpbxDividirTamanhoMaximo: parts up to a size
        Paginas, // grpbxDividirQuantidadePaginas: parts by the page rule
    };
    QString inputFile; // edtArquivoDividir
    QString outDrct;   // edtDiretorioDividir
    Modo modo = Modo::Tamanho;
    // spndtTamanho in megabytes: empty when its text is blank, 0 when it is no number.
    std::optional<int> tamanho;
    int modopaginas = kCadaPagina;        // cmbxDivirPorPagina's index
    std::optional<int> paginasporarquivo; // cmbxPaginas' choice; empty when the list is empty
    bool pdfa = true;                     // chckbxDividircomPDFA
    QString diretorio;                    // the work folder, without a trailing separator
    // Delete the run's page files when the job ends (front ends that never empty the work
    // folder, such as zolvane-cli). The windows leave them to the emptying on activation.
    bool apagarPaginasAoFinal = false;
    // The passwords of the locked inputs, gathered by the front end.
    InputPasswords senhas;
    // The number every part's name carries (" (n)" before ".pdf", see nomeNumerado) so that a
    // set of parts already in the folder stays; below 2, the usual names.
    int numeroConjunto = 0;

    // The parts of the set numbered `n` (0: the usual names) that exist in the output folder:
    // under the page rules with the input's page count known, exactly the parts the split
    // writes; otherwise (size rule, or a count not known) every part of that input's set.
    QStringList partesExistentes(int n) const;
    // partesExistentes(numeroConjunto): what the run would replace.
    QStringList saidasExistentes() const { return partesExistentes(numeroConjunto); }

    // The start button's checks, in order: a file, a folder; in size mode a size, a size above
    // 0 and an input larger than the limit (equal is refused); an input that cannot be read is
    // refused with the damaged-file message. In pages mode with the every-page or every-n rule
    // no pages per part (or fewer than 1) is refused. `foco` receives the control for the focus.
    std::optional<Refusal> validate(CampoDividir* foco = nullptr) const;
};

class TDividir : public Job
{
    Q_OBJECT
public:
    TDividir(JobHost& host, SplitRequest request, QObject* hostContext = nullptr);

    // Reads the size of a page file (tests replace it to give pages exact sizes).
    using TamanhoPagina = std::function<qint64(const QString& arquivoPagina)>;
    void setTamanhoPagina(TamanhoPagina fn) { tamanhoPagina_ = std::move(fn); }

    // The key of the last run ("" before a run).
    QString chave() const { return chave_; }

    // The work method. The input is tested first: a locked, damaged or missing input fails the
    // job before Ghostscript sees it. Step 1 writes the page files; when it yields none, or
    // fewer than the input has pages, the job fails without joining. Step 2 joins by the rule;
    // a join with no page files writes nothing and is no failure; a failed join is reported and
    // the next part follows. A page above the size limit stops the job (the parts before it
    // stay); the report's stop names the page. The joins go side by side. A cancelled run
    // removes its page files and every part it joined (none is moved into place) and stops with
    // the input pending.
    JobReport DividePdf(JobUi& ui, const QString& outDrct, const QString& inputFile,
                        const QString& diretorio, bool pdfa, bool porpagina);

protected:
    JobReport work(JobUi& ui) override;
    void cleanup() override;

private:
    // Removes the page files of the last run from `diretorio`.
    void apagarPaginas(const QString& diretorio);

    SplitRequest request_;
    TamanhoPagina tamanhoPagina_;
    QString chave_;
};
