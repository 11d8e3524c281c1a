#include "core/jobs/GhostscriptJobSupport.h"

#include "core/ghostscript/PdfA.h"
#include "core/jobs/FailureReasons.h"
#include "core/jobs/JobSupport.h"
#include "core/pdf/PdfInspection.h"
#include "core/pdf/WrittenPdf.h"
#include "core/platform/FileOps.h"
#include "core/platform/RunFolder.h"
#include "core/platform/SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

int checkPdfInputs(const QStringList& files, JobReport& report)
{
    int total = 0;
    bool bad = false;
    for (const auto& f : files) {
        const PdfInfo info = inspectPdf(f);
        if (!info.ok()) {
            report.fail(f, pdfStateReason(info.state));
            bad = true;
        } else {
            total += info.pages;
        }
    }
    return bad ? -1 : total;
}

QString ghostscriptFailureReason(const GhostscriptResult& result, bool outputExists)
{
    const QString gsLine = result.firstErrorLine();
    if (!gsLine.isEmpty())
        return motivoDeErroExterno(gsLine);
    if (!outputExists)
        return QStringLiteral("não foi possível gravar o arquivo de destino");
    return QStringLiteral("nenhuma página foi gerada");
}

GsOutcome runGhostscriptToPdf(
    const std::function<std::vector<std::string>(const QString& tempOut)>& buildArgs,
    const QString& finalPath, int expectedPages, const std::function<void()>& afterInstance)
{
    GsOutcome outcome;
    if (!QFileInfo(QFileInfo(finalPath).absolutePath()).isDir()) {
        outcome.reason = motivoNaoGravou();
        if (afterInstance)
            afterInstance();
        return outcome;
    }
    const QString temp = temporarySibling(finalPath);
    const GhostscriptResult result = runGhostscript(buildArgs(temp), afterInstance);
    const bool exists = QFileInfo(temp).isFile() && QFileInfo(temp).size() > 0;
    // A file cut short by a full disk may still open after repair: only a complete file counts.
    const PdfInfo written = exists ? inspectWrittenPdf(temp) : PdfInfo{};
    const bool pagesOk =
        written.ok() && (expectedPages > 0 ? written.pages == expectedPages : written.pages >= 1);
    if (!pagesOk || !result.ok()) {
        if (!written.ok() && noSpaceLeft(QFileInfo(temp).absolutePath(), QFileInfo(temp).size()))
            outcome.reason = motivoSemEspaco();
        else if (result.ok() && written.ok())
            outcome.reason = QStringLiteral("o arquivo gerado tem %1 página(s), eram esperadas %2")
                                 .arg(written.pages)
                                 .arg(expectedPages);
        else
            outcome.reason = ghostscriptFailureReason(result, exists);
        QFile::remove(temp);
        return outcome;
    }
    outcome.reason = concluirSaida(temp, finalPath);
    if (!outcome.reason.isEmpty())
        return outcome;
    outcome.ok = true;
    outcome.pages = written.pages;
    return outcome;
}

void adicionarOpcoesPdfa(std::vector<std::string>& v, bool compatibility)
{
    v.push_back("-dPDFA=2");
    if (compatibility)
        v.push_back("-dPDFACompatibilityPolicy=1");
    for (auto& a : pdfaOptionArgs())
        v.push_back(a);
}

std::vector<std::string> utf8Args(const QStringList& items)
{
    std::vector<std::string> out;
    out.reserve(size_t(items.size()));
    for (const auto& i : items)
        out.push_back(i.toStdString());
    return out;
}

bool startsAsPdf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

QString GhostscriptInputs::forInput(const QString& input, QString& reason)
{
    if (startsAsPdf(input))
        return input;
    reason = QStringLiteral("arquivo danificado ou ilegível");
    if (!copies_) {
        copies_ = std::make_unique<QTemporaryDir>(RunFolder::privateFolder() +
                                                  QStringLiteral("copias-XXXXXX"));
        if (!copies_->isValid()) {
            copies_.reset();
            reason = QStringLiteral("não foi possível gravar na pasta de trabalho");
            return {};
        }
    }
    const QString copy = copies_->filePath(QStringLiteral("%1.pdf").arg(++count_));
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        const QByteArray inName = QFile::encodeName(input);
        pdf.processFile(inName.constData());
        // QPDFWriter keeps the name pointer until it is done: the bytes must outlive it.
        const QByteArray copyName = QFile::encodeName(copy);
        QPDFWriter w(pdf, copyName.constData());
        w.setPreserveEncryption(true);
        w.write();
    } catch (const std::exception&) {
        QFile::remove(copy);
        return {};
    }
    if (!startsAsPdf(copy)) {
        QFile::remove(copy);
        return {};
    }
    reason.clear();
    return copy;
}

QString GhostscriptInputs::forInputOrFail(const QString& input, JobReport& report,
                                          const QString& failPath)
{
    QString reason;
    const QString file = forInput(input, reason);
    if (file.isEmpty())
        report.fail(failPath.isEmpty() ? input : failPath, reason);
    return file;
}

std::optional<std::string> argumentoReducao(bool pdfatamanho, int nivelreducao)
{
    if (!pdfatamanho)
        return std::string("-dPDFSETTINGS=/default");
    static const char* const niveis[] = {
        "-dPDFSETTINGS=/screen",  // 0 "Alto": the strongest reduction
        "-dPDFSETTINGS=/ebook",   // 1 "Médio"
        "-dPDFSETTINGS=/printer", // 2 "Baixo": the weakest
    };
    if (nivelreducao < 0 || nivelreducao >= int(std::size(niveis)))
        return std::nullopt;
    return std::string(niveis[nivelreducao]);
}

QStringList itensNivelReducao()
{
    return {QStringLiteral("Alto"), QStringLiteral("Médio"), QStringLiteral("Baixo")};
}

int indiceNivelReducao(const QString& nome)
{
    const auto semAcento = [](const QString& s) {
        QString out;
        for (const QChar c : s.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing)
                out += c.toLower();
        return out;
    };
    const QStringList itens = itensNivelReducao();
    for (int i = 0; i < itens.size(); ++i)
        if (semAcento(itens[i]) == semAcento(nome))
            return i;
    return -1;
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
        report.wrote(outPdf);
    else
        report.fail(outPdf, out.reason);
}
