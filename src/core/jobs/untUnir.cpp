#include "core/jobs/untUnir.h"

#include "core/jobs/GsJobSupport.h"
#include "core/jobs/OutputRules.h"
#include "core/ghostscript/PdfA.h"
#include "core/platform/AppPaths.h"

#include <QFileInfo>
#include <QTemporaryDir>

std::optional<Refusal> validarQuantidadeUnir(int count)
{
    if (count < 2)
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe dois ou mais arquivos PDFs para serem unidos !")};
    return std::nullopt;
}

std::optional<Refusal> validarUnir(const QString& outputBoxText, const QStringList& files)
{
    if (outputBoxText.trimmed().isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe o nome do arquivo PDF destino !")};
    if (auto r = checkListedPdfs(files))
        return r;
    if (!entradaSubstituida(outputBoxText, files).isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("O arquivo final não pode ser um dos arquivos a serem "
                                      "unidos !")};
    return std::nullopt;
}

std::vector<std::string> vetorUnir(const QString& outPdf, const QStringList& files, bool pdfa,
                                   const QString& pdfaDefinition)
{
    std::vector<std::string> v{"gs",
                               "-dSAFER",
                               "-dBATCH",
                               "-dNOPAUSE",
                               "-q",
                               "-sDEVICE=pdfwrite",
                               "-dAutoRotatePages=/None"};
    if (pdfa) {
        v.push_back("-dPDFA=2");
        v.push_back("-dPDFACompatibilityPolicy=1");
        for (auto& a : pdfaOptionArgs())
            v.push_back(a);
    }
    v.push_back(gsOutputFileArg(outPdf));
    if (pdfa && !pdfaDefinition.isEmpty())
        v.push_back(pdfaDefinition.toStdString());
    for (const auto& f : files)
        v.push_back(f.toStdString());
    return v;
}

TUnir::TUnir(JobHost& host, ParametrosUnir params, QObject* hostContext)
    : Job(host, hostContext), params_(std::move(params))
{
}

JobReport TUnir::work(JobUi& ui)
{
    return JuntaPdfs(ui, params_.outPdf, params_.files, params_.pdfa);
}

JobReport relatorioArquivoFinal(const QString& outPdf)
{
    JobReport report;
    report.locationLines << QStringLiteral("O Arquivo final foi salvo como :") << outPdf;
    report.folderToOpen = AppPaths::folderPart(outPdf);
    return report;
}

void estagiosIniciais(JobUi& ui, const QString& descricao)
{
    ui.setDescricao(descricao);
    ui.setGaugeMax(100);
    ui.setGaugePos(0);
    ui.setGaugePos(10);
    ui.repaintGauge();
    ui.setGaugePos(30);
    ui.repaintGauge();
}

void gerarArquivoFinal(
    JobUi& ui, JobReport& report, const QString& outPdf, int expectedPages,
    const std::function<std::vector<std::string>(const QString& tempOut)>& buildArgs)
{
    const GsOutcome out = runGhostscriptToPdf(buildArgs, outPdf, expectedPages, [&] {
        ui.setGaugePos(50);
        ui.repaintGauge();
    });
    ui.repaintGauge();
    ui.setGaugePos(100);
    if (out.ok)
        report.outputsWritten = 1;
    else
        report.fail(outPdf, out.reason);
}

JobReport TUnir::JuntaPdfs(JobUi& ui, const QString& outPdf, const QStringList& files, bool pdfa)
{
    JobReport report = relatorioArquivoFinal(outPdf);
    estagiosIniciais(ui, QStringLiteral("Unindo os arquivos informados."));

    if (!entradaSubstituida(outPdf, files).isEmpty()) {
        report.fail(outPdf, motivoSaidaIgualEntrada(outPdf));
        return report;
    }
    const int expected = checkPdfInputs(files, report);
    if (expected < 0) {
        ui.setGaugePos(50);
        ui.repaintGauge();
        ui.setGaugePos(100);
        return report; // a merge with a bad input would silently lose its pages
    }
    GhostscriptInputs gsInputs;
    QStringList gsFiles;
    for (const auto& f : files) {
        QString reason;
        gsFiles << gsInputs.forInput(f, reason);
        if (gsFiles.back().isEmpty())
            report.fail(f, reason);
    }
    if (!report.failures.isEmpty())
        return report;
    QTemporaryDir defDir;
    const QString def = pdfa ? writePdfaDefinition(defDir.path()) : QString();
    if (pdfa && def.isEmpty()) {
        report.fail(outPdf, QStringLiteral("não foi possível preparar a conversão para PDF/A"));
        return report;
    }
    gerarArquivoFinal(ui, report, outPdf, expected,
                      [&](const QString& temp) { return vetorUnir(temp, gsFiles, pdfa, def); });
    return report;
}
