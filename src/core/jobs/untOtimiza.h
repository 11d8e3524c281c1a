#pragma once
// Optimise: each PDF file rewritten through Ghostscript's PDF writer, optionally at a forced
// reduction level and optionally as PDF/A-2, into "<name>-Otimizado.pdf".

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/LockedInputs.h"

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

// The optimise vector for one file: "gs", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
// "-dQUIET", the reduction setting (when there is one), [without PDF/A: "-dShowAnnots=false",
// the annotations and fields being carried over afterwards], [PDF/A: "-dPDFA=2",
// "-dPDFACompatibilityPolicy=1", the colour and profile options], "-sOutputFile=" + output,
// [PDF/A: the definition file], the input.
std::vector<std::string> vetorOtimiza(const QString& outPdf, const QString& input, bool pdfatamanho,
                                      bool pdfa, int nivelreducao,
                                      const QString& pdfaDefinition = QString());

// What an optimise run needs: filled by the optimise tab and by zolvane-cli alike.
struct OptimizeRequest
{
    QStringList files;        // arrArquivos, in list order
    bool pdfatamanho = false; // chckbxQualidadePDFA: force a reduction level
    bool pdfa = true;         // chckbxCompactarcomPDFA
    int nivelreducao = 0;     // cmbxNivelReducaoCompactar's index (see argumentoReducao)
    QString caminhoarquivos;  // the default folder, taken when the job is created
    // The passwords of the locked inputs, gathered by the front end.
    InputPasswords senhas;
    // Outputs whose names are taken: replaced, or written under numbered names.
    SaidasExistentes quandoExiste = SaidasExistentes::Substituir;

    // The outputs that exist already (what the run would replace).
    QStringList saidasExistentes() const
    {
        return saidasPorArquivoExistentes(files, caminhoarquivos, QStringLiteral("-Otimizado.pdf"));
    }

    // The start checks, in order: an empty list, then the lock test of each listed file
    // (stopping at the first locked, damaged or missing one).
    std::optional<Refusal> validate() const;
};

class TOtimiza : public Job
{
    Q_OBJECT
public:
    TOtimiza(JobHost& host, OptimizeRequest request, QObject* hostContext = nullptr);

    // The work method: one Ghostscript run per file, in list order, each output checked and
    // moved into place; a file that fails is reported and the next one follows. An output no
    // smaller than its input is replaced by a byte copy of the input (without PDF/A) or kept
    // with a note that it grew (with PDF/A). The report's output folder is the default folder
    // ("" beside the inputs).
    JobReport OtimizaPdfs(JobUi& ui, const QStringList& files, bool pdfatamanho, bool pdfa,
                          int nivelreducao);

protected:
    JobReport work(JobUi& ui) override;

private:
    OptimizeRequest request_;
    QString pastaPadrao_; // the default folder, trimmed
};
