// zolvane-cli verificar [--relatorio RELATORIO.pdf] [--json] ENTRADA.pdf...
// Verifies every signature of each input and prints the result: one line per file and per
// signature, or with --json an array of files; --relatorio also writes the report as a PDF.
// Exit status 0 when the verification ran (whatever the verdicts), 1 when a file could not be
// read or the report could not be written, 2 for invalid use or a refused start.

#include "CliArguments.h"
#include "CliCommon.h"
#include "CliHost.h"
#include "Subcommands.h"
#include "jobs/JobReport.h"
#include "pdf/PdfInspection.h"
#include "signatures/untRelVerificarAssinaturas.h"
#include "signatures/untVerificarAssinaturas.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// The signer's name from its stored JSON text form ("\"Fulano\"" gives "Fulano").
QString nomeSimples(const QString& textoJson)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray("[") + textoJson.toUtf8() + QByteArray("]"));
    return doc.isArray() ? doc.array().at(0).toString() : textoJson;
}

void printOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString asText(const TabelasVerificacao& t)
{
    QString out;
    for (const auto& arquivo : t.clntdtstArquivos) {
        out += arquivo.NomeArquivo + QStringLiteral(": ");
        if (!arquivo.Falha.isEmpty())
            out += QStringLiteral("não pôde ser lido (") + arquivo.Falha + QStringLiteral(")\n");
        else if (!arquivo.Assinado)
            out += QStringLiteral("sem assinatura\n");
        else
            out += QStringLiteral("assinado, %1 assinatura(s)\n").arg(arquivo.Quantidade);
        int n = 0;
        for (const auto& a : t.assinaturasDoArquivo(arquivo.ID)) {
            out += QStringLiteral("  assinatura %1: %2, %3")
                       .arg(++n)
                       .arg(a.Valido ? QStringLiteral("válida") : QStringLiteral("NÃO válida"),
                            textoTipoAssinatura(a.Tipo));
            if (!a.NomeAssinador.isEmpty())
                out += QStringLiteral(", assinador ") + nomeSimples(a.NomeAssinador);
            out += QStringLiteral(", data ") + a.DataHora;
            if (!a.Valido && !a.Motivo.isEmpty())
                out += QStringLiteral(" (") + a.Motivo + QStringLiteral(")");
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QString asJson(const TabelasVerificacao& t)
{
    QJsonArray files;
    for (const auto& arquivo : t.clntdtstArquivos) {
        QJsonArray signatures;
        for (const auto& a : t.assinaturasDoArquivo(arquivo.ID)) {
            QJsonObject s{{"valida", a.Valido},
                          {"tipo", textoTipoAssinatura(a.Tipo)},
                          {"assinador", nomeSimples(a.NomeAssinador)},
                          {"datahora", a.DataHora}};
            if (!a.Valido && !a.Motivo.isEmpty())
                s.insert(QStringLiteral("motivo"), a.Motivo);
            signatures.append(s);
        }
        QJsonObject f{{"arquivo", arquivo.NomeArquivo},
                      {"assinado", arquivo.Assinado},
                      {"quantidade", arquivo.Quantidade},
                      {"assinaturas", signatures}};
        if (!arquivo.Falha.isEmpty())
            f.insert(QStringLiteral("erro"), arquivo.Falha);
        files.append(f);
    }
    return QString::fromUtf8(QJsonDocument(files).toJson(QJsonDocument::Indented));
}

} // namespace

int cliVerificar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("verificar");
    CliArguments a(cmd, {{{"json"}},
                         {{"relatorio"},
                          "RELATORIO",
                          QStringLiteral("Falta o arquivo do relatório depois de --relatorio.")}});
    if (const auto status = a.parse(args))
        return *status;
    const bool json = a.isSet("json");
    QString relatorio;
    if (a.isSet("relatorio")) {
        relatorio = QFileInfo(a.value("relatorio")).absoluteFilePath();
        if (!relatorio.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            return a.usageError(QStringLiteral("O relatório deve ser um arquivo .pdf."));
    }
    const QStringList inputs = a.files();
    if (auto r = validarVerificar(inputs)) {
        cliError(r->text);
        return kExitUsage;
    }
    // A locked file stops the start, as in the window; a damaged or missing one is verified
    // (it has no signatures) and makes the exit status 1.
    for (const auto& f : inputs)
        if (inspectPdf(f).state == PdfState::Locked) {
            cliError(lockedListMessage(f));
            return kExitUsage;
        }

    TabelasVerificacao tabelas;
    if (runJobToEnd(new TVerificarAssinaturas(cliHost(), inputs, tabelas)) == kExitUsage)
        return kExitUsage;

    printOut(json ? asJson(tabelas) : asText(tabelas));
    int status = kExitOk;
    for (const auto& arquivo : tabelas.clntdtstArquivos)
        if (!arquivo.Falha.isEmpty())
            status = kExitFailed;
    if (!relatorio.isEmpty()) {
        QString erro;
        TfrmRelVerificarAssinaturas rel(tabelas);
        if (!rel.salvarPdf(relatorio, &erro)) {
            cliError(QStringLiteral("O arquivo:") + relatorio +
                     QStringLiteral(" não pôde ser processado: ") + erro);
            status = kExitFailed;
        }
    }
    return status;
}
