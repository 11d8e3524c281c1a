/*
 * Runs Ghostscript into a temporary sibling of the target PDF, checks the written file's pages,
 * and only then hands it to concluirSaida, turning each failure into a Portuguese reason. Inputs
 * that do not begin with a PDF header are rewritten by qpdf into numbered copies in a temporary
 * folder under the run's private folder. gerarArquivoFinal ties a run to a JobUi gauge and a
 * JobReport; estagiosIniciais brings the gauge to 30 first.
 */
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

// Returns empty when Ghostscript printed no error line. A full private folder wins over the error
// text unless the run was cancelled. Example: "Error: /rangecheck in --setpagedevice--" followed
// by "Additional information: [/PageSize [0 0]]" matches "/pagesize" and gives the MediaBox
// reason.
QString motivoGhostscript(const GhostscriptResult& result)
{
    QString gsLine = result.firstErrorLine();
    if (gsLine.isEmpty())
        return {};
    // Ghostscript's own temporary files live in the run's folder: when it is full, that is
    // what went wrong, whatever Ghostscript made of it ("Page drawing error occurred").
    if (!result.cancelled && noSpaceLeft(RunFolder::privateFolder()))
        return motivoPastaTrabalhoCheia() + QStringLiteral("\nDetalhe: ") + gsLine;
    // The line after the error names what it was about ("[/PageSize [0 0]]").
    static const QString extra = QStringLiteral("Additional information:");
    for (const auto& line : result.output.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(extra)) {
            gsLine += QLatin1Char(' ') + line.trimmed();
            break;
        }
    return motivoDeErroExterno(gsLine);
}

// With no error line, a missing output means writing failed, and an output that exists but failed
// the checks means no page came out.
QString ghostscriptFailureReason(const GhostscriptResult& result, bool outputExists)
{
    if (const QString motivo = motivoGhostscript(result); !motivo.isEmpty())
        return motivo;
    if (!outputExists)
        return QStringLiteral("não foi possível gravar o arquivo de destino");
    return QStringLiteral("nenhuma página foi gerada");
}

GsOutcome runGhostscriptToPdf(
    const std::function<std::vector<std::string>(const QString& tempOut)>& buildArgs,
    const QString& finalPath, int expectedPages, const GhostscriptRunOptions& options,
    const std::function<void(const QString& tempOut)>& finish)
{
    GsOutcome outcome;
    // afterInstance still runs on this path, so the caller's gauge moves on even though no
    // Ghostscript run starts.
    if (!QFileInfo(QFileInfo(finalPath).absolutePath()).isDir() || nameTooLong(finalPath)) {
        outcome.reason = nameTooLong(finalPath) ? motivoNomeLongo() : motivoNaoGravou();
        if (options.afterInstance)
            options.afterInstance();
        return outcome;
    }
    // Ghostscript writes to a temporary sibling; finalPath is only passed to concluirSaida after
    // every check passes.
    const QString temp = temporarySibling(finalPath);
    const GhostscriptResult result = runGhostscript(buildArgs(temp), options);
    if (result.cancelled) {
        QFile::remove(temp);
        outcome.cancelled = true;
        // A cancelled run reports Ghostscript's first error line, which may be empty.
        outcome.reason = result.firstErrorLine();
        return outcome;
    }
    const bool exists = QFileInfo(temp).isFile() && QFileInfo(temp).size() > 0;
    // A file cut short by a full disk may still open after repair: only a complete file counts.
    const PdfInfo written = exists ? inspectWrittenPdf(temp) : PdfInfo{};
    // When expectedPages is above zero, the count must match exactly; otherwise any file with at
    // least one page passes. Example: 12 expected, 11 written and Ghostscript ok gives the
    // mismatch message with 11 and 12.
    const bool pagesOk =
        written.ok() && (expectedPages > 0 ? written.pages == expectedPages : written.pages >= 1);
    if (!pagesOk || !result.ok()) {
        // A file that does not read, on a volume without room for its size, is blamed on the disk
        // before any Ghostscript text is used.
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
    // finish edits the temporary file before it moves, and the page count reported is the one read
    // before finish ran.
    if (finish)
        finish(temp);
    outcome.reason = concluirSaida(temp, finalPath);
    if (!outcome.reason.isEmpty())
        return outcome;
    outcome.ok = true;
    outcome.pages = written.pages;
    return outcome;
}

// Appends the PDF/A level, then the optional compatibility policy, then the RGB and profile-folder
// options.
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

// Compares only the first five bytes; a file that does not open counts as not a PDF.
bool startsAsPdf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

// The copies folder is made on first use and copies are numbered 1.pdf, 2.pdf and so on across
// calls. If the folder cannot be made, reason is set and empty is returned, and the next call
// tries again.
QString GhostscriptInputs::nextCopy(QString& reason)
{
    if (!copies_) {
        copies_ = std::make_unique<QTemporaryDir>(RunFolder::privateFolder() +
                                                  QStringLiteral("copias-XXXXXX"));
        if (!copies_->isValid()) {
            copies_.reset();
            reason = QStringLiteral("não foi possível gravar na pasta de trabalho");
            return {};
        }
    }
    return copies_->filePath(QStringLiteral("%1.pdf").arg(++count_));
}

// A missing file fails before any reading. A file that does not start as a PDF is rewritten by
// qpdf into a copy after inspect has seen it, keeping its encryption. If inspection fails, the
// copy is removed and the reason comes from the state.
GsInput GhostscriptInputs::open(const QString& input, const std::function<void(QPDF&)>& inspect)
{
    GsInput in;
    const QFileInfo fi(input);
    if (!fi.isFile()) {
        in.reason = pdfStateReason(PdfState::Missing);
        return in;
    }
    const bool asPdf = startsAsPdf(input);
    const QString copy = asPdf ? QString() : nextCopy(in.reason);
    if (!asPdf && copy.isEmpty())
        return in;
    const QByteArray name = QFile::encodeName(input);
    const QByteArray copyName = QFile::encodeName(copy);
    in.info = inspectWith(
        [&](QPDF& pdf) {
            pdf.processFile(name.constData(), "");
            if (inspect)
                inspect(pdf);
            if (asPdf)
                return;
            QPDFWriter w(pdf, copyName.constData());
            w.setPreserveEncryption(true);
            w.write();
        },
        false);
    if (!in.info.ok()) {
        if (!asPdf)
            QFile::remove(copy);
        in.reason = pdfStateReason(in.info.state);
        // A locked input whose unlocked copy found no room in the work folder.
        if (in.info.state == PdfState::Locked && noSpaceLeft(RunFolder::privateFolder()))
            in.reason = motivoPastaTrabalhoCheia();
        return in;
    }
    // A copy that qpdf wrote but that still lacks the header is treated as a damaged input.
    if (!asPdf && !startsAsPdf(copy)) {
        QFile::remove(copy);
        in.reason = pdfStateReason(PdfState::Damaged);
        return in;
    }
    in.gsFile = asPdf ? input : copy;
    return in;
}

// reason is set to the damaged text up front, so each empty return carries it unless nextCopy
// replaced it; success clears it.
QString GhostscriptInputs::forInput(const QString& input, QString& reason)
{
    if (startsAsPdf(input))
        return input;
    reason = QStringLiteral("arquivo danificado ou ilegível");
    const QString copy = nextCopy(reason);
    if (copy.isEmpty())
        return {};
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
        // qpdf failures end here: the partial copy is removed and the damaged reason stands.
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

// When failPath is given, it names the failure in the report instead of the input.
QString GhostscriptInputs::forInputOrFail(const QString& input, JobReport& report,
                                          const QString& failPath)
{
    QString reason;
    const QString file = forInput(input, reason);
    if (file.isEmpty())
        report.fail(failPath.isEmpty() ? input : failPath, reason);
    return file;
}

// Without size reduction, the default settings apply whatever the level. Levels 0 to 2 match
// itensNivelReducao by index; any other level gives nullopt.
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

// Both names are decomposed, stripped of non-spacing marks and lowered, so "MEDIO" gives 1; an
// unknown name gives -1.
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

// Leaves the gauge at 30 of 100, where gerarArquivoFinal starts.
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

void pararCancelado(JobReport& report, const QStringList& pending)
{
    report.stop.kind = JobStop::Kind::Cancelled;
    report.stop.pending = pending;
}

// done is clamped to 0..total and the product is taken in 64 bits. Example: from 50 to 95 with 4
// of 12 pages gives 50 + 45*4/12 = 65; a total of 0 or less stays at from.
int posicaoNoTrecho(int from, int to, int done, int total)
{
    if (total <= 0)
        return from;
    return from + int(qint64(to - from) * qBound(0, done, total) / total);
}

// The gauge goes from 30 to 50 once the instance exists, then up to 95 as pages are written, then
// 100. posicao is shared by both callbacks, so the gauge only moves forward.
void gerarArquivoFinal(
    JobUi& ui, JobReport& report, const QString& outPdf, int expectedPages,
    const std::function<std::vector<std::string>(const QString& tempOut)>& buildArgs,
    const QStringList& inputs, const std::function<void(const QString& tempOut)>& finish)
{
    if (ui.cancelado()) {
        pararCancelado(report, inputs);
        return;
    }
    GhostscriptRunOptions options;
    int posicao = 30;
    options.afterInstance = [&] {
        ui.setGaugePos(posicao = 50);
        ui.repaintGauge();
    };
    options.cancel = &ui.cancelFlag();
    options.pagesWritten = [&](int pages) {
        const int p = posicaoNoTrecho(50, 95, pages, expectedPages);
        if (p <= posicao)
            return;
        ui.setGaugePos(posicao = p);
        ui.repaintGauge();
    };
    const GsOutcome out = runGhostscriptToPdf(buildArgs, outPdf, expectedPages, options, finish);
    ui.repaintGauge();
    ui.setGaugePos(100);
    if (out.cancelled)
        pararCancelado(report, inputs);
    else if (out.ok)
        report.wrote(outPdf);
    else
        report.failOutput(outPdf, out.reason);
}
