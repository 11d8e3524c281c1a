#pragma once
// Split: one PDF file into smaller ones. Ghostscript first writes every page as a file of its
// own into the work folder (core/split/PageRun); those page files are then put together into
// the parts in the output folder (core/split/PartWriter), grouped by a maximum size, every n
// pages (n = 1 for every page) or odd and even pages (core/split/SplitPlan).

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/LockedInputs.h"
#include "core/split/SplitPlan.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
    // job before Ghostscript sees it. Step 1 writes the page files (PDF/A page files when
    // `pdfa`); when it yields fewer than the input has pages, the job fails and writes no part.
    // Step 2 puts the parts together by the rule; a part with no pages is not written and is no
    // failure; a part that fails is reported by its name and the next one follows. Under the
    // size rule every written part is weighed: one above the limit gives its last pages to the
    // next part and is written again, so that no part is larger than the limit. A page above the
    // limit stops the job (the parts before it stay); the report's stop names the page. A
    // cancelled run removes its page files and every part it wrote (none is moved into place)
    // and stops with the input pending.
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
