#include "ui/common/JobPresenter.h"

#include "core/platform/DesktopShell.h"
#include "ui/common/Dialogs.h"

namespace {

QString linhaFalha(const JobFailure& f)
{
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

// "O(s) Arquivo(s) <palavra> foram gerados no diretório (pasta) " + where + " com sufixo " +
// sufixo + ".": the inputs' own folders when `caminhoarquivos` is blank.
QString linhaLocal(const QString& caminhoarquivos, const QString& palavraOriginal,
                   const QString& palavraPasta, const QString& sufixo)
{
    const QString pasta = caminhoarquivos.trimmed();
    const QString inicio = QStringLiteral("O(s) Arquivo(s) ");
    const QString meio = QStringLiteral(" foram gerados no diretório (pasta) ");
    const QString fim = QStringLiteral(" com sufixo ") + sufixo + QLatin1Char('.');
    if (pasta.isEmpty())
        return inicio + palavraOriginal + meio + QStringLiteral("original dos arquivos") + fim;
    return inicio + palavraPasta + meio + pasta + fim;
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
    case JobStop::Kind::Cancelled: // worded with the plain end below until the window says it
    case JobStop::Kind::None:
        break;
    }
    QStringList notes;
    for (const auto& n : report.notes)
        notes << linhaNota(n);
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
    const QString text = endMessage(report);
    if (!text.isEmpty())
        Dialogs::instance().message(parent, QStringLiteral("Aviso"), text);
    const QString folder = folderToOpen(report);
    if (!folder.isEmpty())
        DesktopShell::instance().openFolder(folder);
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
                      QStringLiteral("otimizado(s)"), QStringLiteral("-Otimizado"));
}

QString linhaLocalProtege(const QString& caminhoarquivos)
{
    return linhaLocal(caminhoarquivos, QStringLiteral("protegido(s)"),
                      QStringLiteral("protegido(s)"), QStringLiteral("-PROTEGIDO"));
}

QString linhaLocalAssinar(const QString& caminhoarquivos)
{
    if (caminhoarquivos.trimmed().isEmpty())
        return QStringLiteral("O(s) Arquivo(s) assinado(s) foram gerados no diretório (pasta) "
                              "original dos arquivos com sufixo -ASSINADO.");
    return QStringLiteral("O(s) Arquivo(s) assinado(s) foram gerados no diretório (pasta) ") +
           caminhoarquivos + QStringLiteral(" com sufixo -ASSINADO.");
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
