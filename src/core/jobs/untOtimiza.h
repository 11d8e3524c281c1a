#pragma once
// Optimise: each PDF file rewritten through Ghostscript's PDF writer, optionally at a forced
// reduction level and optionally as PDF/A-2, into "<name>-Otimizado.pdf".

#include "core/jobs/Job.h"
#include "core/jobs/StartCheck.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The reduction setting: "-dPDFSETTINGS=/default" when `pdfatamanho` is false; with it true,
// "/screen" for 0 ("Alto"), "/ebook" for 1 ("Médio"), "/printer" for 2 ("Baixo"), and no
// argument at all (nullopt) for any other index.
std::optional<std::string> argumentoReducao(bool pdfatamanho, int nivelreducao);

// The items of the reduction level lists, in index order: "Alto", "Médio", "Baixo".
QStringList itensNivelReducao();

// The index of the level called `nome` in any letter case, with or without its accent
// ("alto", "medio", "Médio", ...), or -1.
int indiceNivelReducao(const QString& nome);

// The output path of `input` with `sufixo` ("-Otimizado.pdf", "-Protegido.pdf", ...): beside
// the input (its path without a ".pdf" extension in any letter case, then the suffix) when
// `pastaPadrao` is blank after trimming, else in that folder (one separator between folder and
// name).
QString nomeArquivoSaida(const QString& input, const QString& pastaPadrao, const QString& sufixo);

// The start checks, in order: an empty list, then the lock test of each listed file (stopping
// at the first locked, damaged or missing one).
std::optional<Refusal> validarOtimizar(const QStringList& files);

// The optimise vector for one file: "gs", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
// "-dQUIET", the reduction setting (when there is one), [PDF/A: "-dPDFA=2",
// "-dPDFACompatibilityPolicy=1", the colour and profile options], "-sOutputFile=" + output,
// [PDF/A: the definition file], the input.
std::vector<std::string> vetorOtimiza(const QString& outPdf, const QString& input, bool pdfatamanho,
                                      bool pdfa, int nivelreducao,
                                      const QString& pdfaDefinition = QString());

// The location line of the end message for the default folder `caminhoarquivos` (blank: the
// inputs' own folders).
QString linhaLocalOtimiza(const QString& caminhoarquivos);

// The note for an input that Ghostscript could not make smaller (without PDF/A): "O
// arquivo:<input> já estava compacto; o arquivo <output> é uma cópia dele, sem alterações."
QString notaJaCompacto(const QString& input, const QString& output);

// The note for a PDF/A output larger than its input: "O arquivo:<output> ficou maior que o
// original (a conversão para PDF/A acrescenta dados ao arquivo)."
QString notaMaiorQueOriginal(const QString& output);

struct ParametrosOtimiza
{
    QStringList files;        // arrArquivos
    bool pdfatamanho = false; // chckbxQualidadePDFA
    bool pdfa = true;         // chckbxCompactarcomPDFA
    int nivelreducao = 0;     // cmbxNivelReducaoCompactar
    QString caminhoarquivos;  // the default folder, taken when the job is created
};

class TOtimiza : public Job
{
    Q_OBJECT
public:
    TOtimiza(JobHost& host, ParametrosOtimiza params, QObject* hostContext = nullptr);

    // The work method: one Ghostscript run per file, in list order, each output checked and
    // moved into place; a file that fails is reported and the next one follows. An output no
    // smaller than its input is replaced by a byte copy of the input (without PDF/A) or kept
    // with a note that it grew (with PDF/A).
    JobReport OtimizaPdfs(JobUi& ui, const QStringList& files, bool pdfatamanho, bool pdfa,
                          int nivelreducao);

protected:
    JobReport work(JobUi& ui) override;

private:
    ParametrosOtimiza params_;
    QString pastaPadrao_; // the default folder, trimmed
};

// Runs `perFile(i, input, output)` for each input of a per-file job (optimise, protect) with
// the count-scale progress: description `descricao`, maximum the number of files, position i
// before file i. An output that is one of the run's inputs, or that another input of the same
// run already wrote, is refused instead of being replaced. Returns the report with the outputs
// written and the failures.
JobReport processarPorArquivo(JobUi& ui, const QString& descricao, const QStringList& files,
                              const QString& pastaPadrao, const QString& sufixo,
                              const std::function<bool(const QString& input, const QString& output,
                                                       JobReport& report)>& perFile);
