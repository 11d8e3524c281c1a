#include "ui/common/JobPresenter.h"

#include "core/jobs/KeptStructure.h"
#include "core/jobs/SizeText.h"
#include "core/platform/DesktopShell.h"
#include "ui/common/Dialogs.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcJob, "zolvane.jobs")

QString linhaFalha(const JobFailure& f)
{
    if (f.kind == JobFailure::Kind::Output)
        return QStringLiteral("O arquivo de destino:") + f.path +
               QStringLiteral(" não pôde ser gerado: ") + f.reason;
    return QStringLiteral("O arquivo:") + f.path + QStringLiteral(" não pôde ser processado: ") +
           f.reason;
}

QString linhaNota(const JobNote& n)
{
    switch (n.kind) {
    case JobNote::Kind::Grew:
        return notaMaiorQueOriginal(n.output);
    case JobNote::Kind::PlainCopy:
        break;
    }
    return notaJaCompacto(n.input, n.output);
}

// "<input's name>: de 2,4 MB para 1,1 MB (redução de 54%)"
QString linhaTamanho(const JobSize& s)
{
    return QFileInfo(s.input).fileName() + QStringLiteral(": ") + textoReducao(s);
}

// "O(s) Arquivo(s) <palavra> foram gerados no diretório (pasta) " + where + " com sufixo " +
// sufixo + ".": the inputs' own folders when `caminhoarquivos` is blank.
QString linhaLocal(const QString& caminhoarquivos, const QString& palavra, const QString& sufixo)
{
    const QString pasta = caminhoarquivos.trimmed();
    return QStringLiteral("O(s) Arquivo(s) ") + palavra +
           QStringLiteral(" foram gerados no diretório (pasta) ") +
           (pasta.isEmpty() ? QStringLiteral("original dos arquivos") : pasta) +
           QStringLiteral(" com sufixo ") + sufixo + QLatin1Char('.');
}

// The end of a cancelled run: what was finished, then what was not. A job that writes no
// files (verification) says only what it did not process.
QString mensagemCancelado(const JobReport& report, const QStringList& locationLines,
                          bool writesFiles)
{
    QStringList lines{QStringLiteral("Processamento cancelado.")};
    if (!report.written.isEmpty())
        lines << QStringLiteral("Arquivos gerados antes do cancelamento:") << report.written;
    else if (writesFiles)
        lines << QStringLiteral("Nenhum arquivo foi gerado.");
    for (const auto& f : report.failures)
        lines << linhaFalha(f);
    if (!report.stop.pending.isEmpty())
        lines << QStringLiteral("Arquivos não processados:") << report.stop.pending;
    if (!report.written.isEmpty())
        lines << checkOutputsLine() << locationLines;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

JobPresenter::JobPresenter(QStringList locationLines) : locationLines_(std::move(locationLines)) {}

JobPresenter JobPresenter::arquivoFinal(const QString& outPdf)
{
    return JobPresenter({QStringLiteral("O Arquivo final foi salvo como :"), outPdf});
}

JobPresenter JobPresenter::pastaGerada(const QString& outDrct)
{
    return JobPresenter({QStringLiteral("Os Arquivos foram gerados em :"), outDrct});
}

JobPresenter JobPresenter::comTextoDeSucesso(const QString& text)
{
    JobPresenter p;
    p.successText_ = text;
    return p;
}

QString JobPresenter::endMessage(const JobReport& report) const
{
    QStringList lines;
    switch (report.stop.kind) {
    case JobStop::Kind::SigningFailed:
        return report.stop.message;
    case JobStop::Kind::PageAboveLimit:
        lines << textoParadaDividir();
        for (const auto& f : report.failures)
            lines << linhaFalha(f);
        return lines.join(QLatin1Char('\n'));
    case JobStop::Kind::Cancelled:
        return mensagemCancelado(report, locationLines_, successText_.isEmpty());
    case JobStop::Kind::None:
        break;
    }
    QStringList notes;
    for (const auto& n : report.notes)
        notes << linhaNota(n);
    for (const auto& s : report.sizes)
        notes << linhaTamanho(s);
    for (const auto& n : report.notKept)
        notes << QFileInfo(n.output).fileName() + QStringLiteral(": ") + textoNaoMantido(n);
    if (report.failures.isEmpty()) {
        if (!successText_.isEmpty())
            return successText_;
        lines << completionHeadline() << notes << checkOutputsLine() << locationLines_;
        return lines.join(QLatin1Char('\n'));
    }
    lines << QStringLiteral("ATENÇÃO! Ocorreram erros no processamento.");
    for (const auto& f : report.failures)
        lines << linhaFalha(f);
    lines << notes;
    if (!report.written.isEmpty())
        lines << checkOutputsLine() << locationLines_;
    return lines.join(QLatin1Char('\n'));
}

QString JobPresenter::folderToOpen(const JobReport& report) const
{
    if (report.stopped())
        return {};
    if (report.failures.isEmpty() || !report.written.isEmpty())
        return report.outputFolder;
    return {};
}

bool JobPresenter::comesOverProgress(const JobReport& report) const
{
    return report.stop.kind == JobStop::Kind::SigningFailed;
}

void JobPresenter::present(const JobReport& report, QWidget* parent) const
{
    // The libraries' own words stay out of the sentence: behind "Detalhes" and in the log.
    for (const auto& f : report.failures)
        if (!f.detail.isEmpty())
            qCWarning(lcJob).noquote()
                << f.path + QStringLiteral(": ") + f.reason + QStringLiteral(" -- ") + f.detail;
    for (const auto& n : report.notKept)
        if (!n.detail.isEmpty())
            qCWarning(lcJob).noquote() << n.output + QStringLiteral(": ") + textoNaoMantido(n) +
                                              QStringLiteral(" -- ") + n.detail;
    const QString text = endMessage(report);
    if (!text.isEmpty())
        Dialogs::instance().messageWithDetails(parent, QStringLiteral("Aviso"), text,
                                               detalhes(report));
    const QString folder = folderToOpen(report);
    if (!folder.isEmpty())
        DesktopShell::instance().openFolder(folder);
}

QString detalhes(const JobReport& report)
{
    QStringList lines;
    for (const auto& f : report.failures)
        if (!f.detail.isEmpty())
            lines << (f.path.isEmpty() ? f.detail : f.path + QStringLiteral(":\n") + f.detail);
    for (const auto& n : report.notKept)
        if (!n.detail.isEmpty())
            lines << n.output + QStringLiteral(":\n") + n.detail;
    return lines.join(QStringLiteral("\n\n"));
}

QString completionHeadline()
{
    return QStringLiteral("Processamento concluído.");
}

QString checkOutputsLine()
{
    return QStringLiteral("Sempre verifique os arquivos gerados antes de utilizá-los!");
}

QString linhaLocalOtimiza(const QString& caminhoarquivos)
{
    return linhaLocal(caminhoarquivos, QStringLiteral("otimizado(s)"),
                      QStringLiteral("-Otimizado"));
}

QString linhaLocalProtege(const QString& caminhoarquivos)
{
    return linhaLocal(caminhoarquivos, QStringLiteral("protegido(s)"),
                      QStringLiteral("-Protegido"));
}

QString linhaLocalAssinar(const QString& caminhoarquivos)
{
    return linhaLocal(caminhoarquivos, QStringLiteral("assinado(s)"), QStringLiteral("-Assinado"));
}

QString mensagemFimVerificacao()
{
    return completionHeadline() +
           QStringLiteral("\nClique em OK para visualizar o relatório com o resultado da "
                          "verificação");
}

QString notaJaCompacto(const QString& input, const QString& output)
{
    return QStringLiteral("O arquivo:") + input +
           QStringLiteral(" já estava compacto; o arquivo ") + output +
           QStringLiteral(" é uma cópia dele, sem alterações.");
}

QString notaMaiorQueOriginal(const QString& output)
{
    return QStringLiteral("O arquivo:") + output +
           QStringLiteral(" ficou maior que o original (a conversão para PDF/A acrescenta "
                          "dados ao arquivo).");
}

QString textoParadaDividir()
{
    return QStringLiteral("ATENÇÃO! Erro ao unir partes do arquivo.\n"
                          "Os arquivos não foram gerados pois há páginas do arquivo original "
                          "maiores que o limite estipulado para os arquivos finais! Tente um "
                          "tamanho maior para os arquivos finais.!");
}
