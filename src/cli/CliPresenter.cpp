/*
 * Turns a finished job's report into lines. Written paths go to standard output as they are; every
 * other line gets the "zolvane-cli: " prefix and goes to standard error. cliErrorLines orders them
 * as replaced outputs, failures with their details, the stop, outputs that lost parts of their
 * input, and then, unless quiet, notes and size reductions. cliReplaced compares absolute paths,
 * so a relative name and an absolute name of one file match.
 */
#include "cli/CliPresenter.h"

#include "cli/CliHost.h"
#include "core/jobs/KeptStructure.h"
#include "core/jobs/SizeText.h"

#include <QFileInfo>
#include <QSet>

namespace {

QString linha(const QString& path, const QString& text)
{
    const QString prefix = QStringLiteral("zolvane-cli: ");
    // Example: path a.pdf with text x gives "zolvane-cli: a.pdf: x"; an empty path drops both the
    // path and its colon.
    return path.isEmpty() ? prefix + text : prefix + path + QStringLiteral(": ") + text;
}

} // namespace

QStringList cliWrittenLines(const JobReport& report)
{
    return report.written;
}

QStringList cliReplaced(const JobReport& report, const QStringList& existentes)
{
    QSet<QString> antes;
    for (const QString& e : existentes)
        antes.insert(QFileInfo(e).absoluteFilePath());
    QStringList out;
    for (const QString& w : report.written)
        if (antes.contains(QFileInfo(w).absoluteFilePath()))
            out << w;
    return out;
}

QStringList cliErrorLines(const JobReport& report, bool quiet, const QStringList& existentes)
{
    QStringList lines;
    for (const QString& path : cliReplaced(report, existentes))
        lines << linha(path, QStringLiteral("arquivo existente substituído"));
    for (const auto& f : report.failures) {
        lines << linha(f.path, f.reason);
        if (!f.detail.isEmpty())
            lines << linha(f.path, QStringLiteral("detalhe: ") + f.detail);
    }
    // stop.kind holds one value, so at most one of these three stop blocks adds lines.
    if (report.stop.kind == JobStop::Kind::PageAboveLimit)
        lines << linha(report.stop.path,
                       QStringLiteral("a página %1 é maior que o tamanho máximo informado; ela e "
                                      "as seguintes não foram gravadas. Tente um tamanho maior.")
                           .arg(report.stop.page));
    if (report.stop.kind == JobStop::Kind::Cancelled) {
        lines << linha(QString(), QStringLiteral("processamento cancelado"));
        // Each pending input gets its own line after the general cancel line.
        for (const QString& p : report.stop.pending)
            lines << linha(p, QStringLiteral("não processado (processamento cancelado)"));
    }
    if (report.stop.kind == JobStop::Kind::SigningFailed)
        for (const QString& p : report.stop.pending)
            lines << linha(p, QStringLiteral("não assinado (a assinatura parou antes dele)"));
    // What an output does not hold of its input is said even to a quiet run.
    for (const auto& n : report.notKept) {
        lines << linha(n.output, textoNaoMantido(n));
        if (!n.detail.isEmpty())
            lines << linha(n.output, QStringLiteral("detalhe: ") + n.detail);
    }
    if (quiet)
        return lines;
    for (const auto& n : report.notes) {
        switch (n.kind) {
        case JobNote::Kind::PlainCopy:
            lines << linha(n.output, QStringLiteral("é uma cópia de ") + n.input +
                                         QStringLiteral(", que já estava compacto"));
            break;
        case JobNote::Kind::Grew:
            lines << linha(n.output, QStringLiteral("ficou maior que o original (a conversão "
                                                    "para PDF/A acrescenta dados ao arquivo)"));
            break;
        }
    }
    for (const auto& s : report.sizes)
        lines << linha(s.output, textoReducao(s));
    return lines;
}

void presentOnCli(const JobReport& report, bool quiet, const QStringList& existentes)
{
    for (const QString& l : cliWrittenLines(report))
        cliOut(l);
    for (const QString& l : cliErrorLines(report, quiet, existentes))
        cliError(l);
}
