#pragma once
// Merge: several PDF files into one, in list order, optionally as PDF/A-2.

#include "core/jobs/Job.h"
#include "core/jobs/StartCheck.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The start button's first check: at least two files listed.
std::optional<Refusal> validarQuantidadeUnir(int count);

// `unir`'s checks after the save dialog, in order: an output name that is blank after
// trimming, the lock test of each listed file (stopping at the first bad one), and an output
// that is one of the inputs.
std::optional<Refusal> validarUnir(const QString& outputBoxText, const QStringList& files);

// The merge vector: "gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
// "-dAutoRotatePages=/None", [PDF/A: "-dPDFA=2", "-dPDFACompatibilityPolicy=1", the colour
// and profile options], "-sOutputFile=" + output, [PDF/A: the definition file], the inputs.
std::vector<std::string> vetorUnir(const QString& outPdf, const QStringList& files, bool pdfa,
                                   const QString& pdfaDefinition = QString());

// The report of a job with one output file (merge, images): where the output goes and the
// folder to open afterwards.
JobReport relatorioArquivoFinal(const QString& outPdf);

// The first progress stages of the merge and image jobs: the description, the 0-100 scale and
// the positions 0, 10 and 30, repainted.
void estagiosIniciais(JobUi& ui, const QString& descricao);

// The one Ghostscript run of the merge and image jobs: writes `outPdf` (checked for
// `expectedPages` pages) with the vector `buildArgs` gives, sets the gauge to 50 right after the
// instance exists and to 100 after the run, and records the output or its failure in `report`.
void gerarArquivoFinal(
    JobUi& ui, JobReport& report, const QString& outPdf, int expectedPages,
    const std::function<std::vector<std::string>(const QString& tempOut)>& buildArgs);

struct ParametrosUnir
{
    QString outPdf;    // strArquivoFinal
    QStringList files; // arrArquivos
    bool pdfa = true;  // chckbxUnircomPDFA
};

class TUnir : public Job
{
    Q_OBJECT
public:
    TUnir(JobHost& host, ParametrosUnir params, QObject* hostContext = nullptr);

    // The work method: one Ghostscript run writing `outPdf` from `files`.
    JobReport JuntaPdfs(JobUi& ui, const QString& outPdf, const QStringList& files, bool pdfa);

protected:
    JobReport work(JobUi& ui) override;

private:
    ParametrosUnir params_;
};
