#pragma once
// Merge: several PDF files into one, in list order, optionally as PDF/A-2.

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/LockedInputs.h"
#include "core/jobs/OutputNames.h"

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

// What a merge needs: filled by the merge tab and by zolvane-cli alike.
struct MergeRequest
{
    QStringList files; // arrArquivos, in list order
    QString output;    // strArquivoFinal: the output box's text
    bool pdfa = true;  // chckbxUnircomPDFA
    // The passwords of the locked inputs, gathered by the front end.
    InputPasswords senhas;

    // The start button's first check, before the output is asked for: at least two files.
    std::optional<Refusal> validateFiles() const;
    // The checks once the output is known, in order: an output name that is blank after
    // trimming, the lock test of each listed file (stopping at the first bad one), and an
    // output that is one of the inputs.
    std::optional<Refusal> validate() const;
    // The output when it exists already (what the run would replace).
    QStringList saidasExistentes() const { return existentes({output}); }
};

// The merge vector: "gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
// "-dAutoRotatePages=/None", [without PDF/A: "-dShowAnnots=false", the annotations and fields
// being carried over afterwards], [PDF/A: "-dPDFA=2", "-dPDFACompatibilityPolicy=1", the colour
// and profile options], "-sOutputFile=" + output, [PDF/A: the definition file], the inputs.
std::vector<std::string> vetorUnir(const QString& outPdf, const QStringList& files, bool pdfa,
                                   const QString& pdfaDefinition = QString());

class TUnir : public Job
{
    Q_OBJECT
public:
    TUnir(JobHost& host, MergeRequest request, QObject* hostContext = nullptr);

    // The work method: one Ghostscript run writing `outPdf` from `files`. The report's output
    // folder is the output's folder.
    JobReport JuntaPdfs(JobUi& ui, const QString& outPdf, const QStringList& files, bool pdfa);

protected:
    JobReport work(JobUi& ui) override;

private:
    MergeRequest request_;
};
