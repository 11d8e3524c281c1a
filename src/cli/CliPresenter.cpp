#include "cli/CliPresenter.h"

#include "cli/CliHost.h"

namespace {

QString linha(const QString& path, const QString& text)
{
    const QString prefix = QStringLiteral("zolvane-cli: ");
    return path.isEmpty() ? prefix + text : prefix + path + QStringLiteral(": ") + text;
}

} // namespace

QStringList cliWrittenLines(const JobReport& report)
{
    return report.written;
}

QStringList cliErrorLines(const JobReport& report, bool quiet)
{
    QStringList lines;
    for (const auto& f : report.failures)
        lines << linha(f.path, f.reason);
    if (report.stop.kind == JobStop::Kind::PageAboveLimit)
        lines << linha(report.stop.path,
                       QStringLiteral("a página %1 é maior que o tamanho máximo informado; ela e "
                                      "as seguintes não foram gravadas. Tente um tamanho maior.")
                           .arg(report.stop.page));
    if (report.stop.kind == JobStop::Kind::Cancelled) {
        lines << linha(QString(), QStringLiteral("processamento cancelado"));
        for (const QString& p : report.stop.pending)
            lines << linha(p, QStringLiteral("não processado (processamento cancelado)"));
    }
    if (report.stop.kind == JobStop::Kind::SigningFailed)
        for (const QString& p : report.stop.pending)
            lines << linha(p, QStringLiteral("não assinado (a assinatura parou antes dele)"));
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
    return lines;
}

void presentOnCli(const JobReport& report, bool quiet)
{
    for (const QString& l : cliWrittenLines(report))
        cliOut(l);
    for (const QString& l : cliErrorLines(report, quiet))
        cliError(l);
}
