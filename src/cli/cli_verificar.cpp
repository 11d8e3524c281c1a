// zolvane-cli verificar [--relatorio RELATORIO.pdf] [--json] [--ac-confiavel ARQUIVO]...
//     ENTRADA.pdf...
// Verifies every signature of each input against the system's roots, the user's roots and the
// files given with --ac-confiavel, and prints the result: one line per file and per signature,
// or with --json an array of files; --relatorio also writes the report as a PDF. A file that
// cannot be read (damaged, missing, locked by a password) is listed with its error and the run
// goes on. Exit status 0 when every file was verified (whatever the verdicts), 1 when a file
// could not be read or the report could not be written, 2 for invalid use.

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "cli/Subcommands.h"
#include "core/jobs/untVerificarAssinaturas.h"
#include "core/verification/VerificationReport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

void printOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString situacaoJson(SignatureStatus status)
{
    return byStatus(status, "valida", "invalida", "indeterminada");
}

QString situacaoTexto(SignatureStatus status)
{
    return byStatus(status, "válida", "NÃO válida", "indeterminada");
}

QJsonValue isoOuNulo(const QDateTime& t)
{
    return t.isValid() ? QJsonValue(t.toUTC().toString(Qt::ISODate)) : QJsonValue();
}

QString asText(const TabelasVerificacao& t)
{
    QString out;
    for (const auto& arquivo : t.clntdtstArquivos) {
        out += arquivo.NomeArquivo + QStringLiteral(": ");
        if (!arquivo.lido())
            out += QStringLiteral("não pôde ser lido (") + arquivo.Falha + QStringLiteral(")\n");
        else if (!arquivo.Assinado)
            out += QStringLiteral("sem assinatura\n");
        else
            out += QStringLiteral("assinado, %1 assinatura(s)\n").arg(arquivo.Quantidade);
        int n = 0;
        for (const auto& a : t.assinaturasDoArquivo(arquivo.ID)) {
            const SignatureResult& r = a.Resultado;
            out += QStringLiteral("  assinatura %1: %2, %3")
                       .arg(++n)
                       .arg(situacaoTexto(r.status), textoTipoAssinatura(a.Tipo));
            const QString assinador =
                textoAssinador(r).replace(QLatin1Char('\n'), QStringLiteral(", "));
            if (!assinador.isEmpty())
                out += QStringLiteral(", assinador ") + assinador;
            // A signature that names no time says so once ("sem data"), not "data sem data".
            const QString semData = textoDataHora(QDateTime());
            out += a.DataHora == semData ? QStringLiteral(", ") + semData
                                         : QStringLiteral(", data ") + a.DataHora;
            if (r.timeFromTimestamp)
                out += QStringLiteral(" (carimbo do tempo)");
            else if (r.declaredTime.isValid())
                out += QStringLiteral(" (declarada pelo assinante)");
            if (!a.Motivo.isEmpty())
                out += QStringLiteral(" (") + a.Motivo + QStringLiteral(")");
            out += QLatin1Char('\n');
            for (const QString& linha : linhasDetalheAssinatura(r))
                out += QStringLiteral("    ") + linha + QLatin1Char('\n');
        }
    }
    return out;
}

QJsonValue textoOuNulo(const QString& text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// What proves the signature's time: its kind ("carimbo_da_assinatura",
// "carimbo_do_documento"), the time and the time-stamp's server; null when nothing does.
QJsonValue provaJson(const SignatureResult& r)
{
    if (r.timeProof == TimeProof::None || !r.signingTime.isValid())
        return QJsonValue();
    return QJsonObject{{"tipo", r.timeProof == TimeProof::SignatureTimeStamp
                                    ? QStringLiteral("carimbo_da_assinatura")
                                    : QStringLiteral("carimbo_do_documento")},
                       {"datahora_iso", dataHoraIso(r.signingTime)},
                       {"servidor", r.timeStampServer}};
}

// The signature policy: its OID and name, its hash against the shipped table ("confere",
// "nao_confere", "politica_desconhecida") and a requirement the level does not meet; null
// when the signature names none.
QJsonValue politicaJson(const SignatureResult& r)
{
    if (r.policyOid.isEmpty())
        return QJsonValue();
    return QJsonObject{{"oid", r.policyOid},
                       {"nome", textoOuNulo(r.policyName)},
                       {"hash", textoOuNulo(policyHashCode(r.policyHash))},
                       {"hash_descricao", textoOuNulo(policyHashText(r.policyHash))},
                       {"requisito_nao_atendido", textoOuNulo(r.policyProblem)}};
}

// What the document's revocation data says about the signer's certificate: "boa",
// "revogada" or "nao_verificada", the kind of data ("OCSP", "LCR") and its time, and when
// the certificate was revoked.
QJsonObject revogacaoJson(const RevocationFinding& f)
{
    const QString situacao = f.state == RevocationState::Good ? QStringLiteral("boa")
                             : f.state == RevocationState::Revoked
                                 ? QStringLiteral("revogada")
                                 : QStringLiteral("nao_verificada");
    return QJsonObject{{"situacao", situacao},
                       {"fonte", textoOuNulo(f.source)},
                       {"datahora_dados_iso", textoOuNulo(dataHoraIso(f.issuedAt))},
                       {"revogado_em_iso", textoOuNulo(dataHoraIso(f.revokedAt))}};
}

QJsonObject certificadoJson(const SignerCertificate& c)
{
    return QJsonObject{{"titular", c.holder},
                       {"cpf_cnpj", c.cpfCnpj},
                       {"emissor", c.issuer},
                       {"confiavel", c.trusted},
                       {"motivo_confianca", c.trustReason},
                       {"valido_de", isoOuNulo(c.notBefore)},
                       {"valido_ate", isoOuNulo(c.notAfter)}};
}

QString asJson(const TabelasVerificacao& t)
{
    QJsonArray files;
    for (const auto& arquivo : t.clntdtstArquivos) {
        QJsonArray signatures;
        for (const auto& a : t.assinaturasDoArquivo(arquivo.ID)) {
            const SignatureResult& r = a.Resultado;
            const QString iso =
                dataHoraIso(r.signingTime.isValid() ? r.signingTime : r.declaredTime);
            QJsonObject s{
                {"valida", a.Valido},
                {"situacao", situacaoJson(r.status)},
                {"motivo", a.Motivo},
                {"tipo", textoTipoAssinatura(a.Tipo)},
                {"assinador", a.NomeAssinador},
                {"nome_declarado", r.declaredName},
                {"datahora", a.DataHora},
                {"datahora_iso", iso.isEmpty() ? QJsonValue() : QJsonValue(iso)},
                {"cobre_documento_inteiro", r.coversWholeFile},
                {"acrescimos", QJsonArray::fromStringList(r.addedAfter)},
                {"certificacao", r.certificationP ? QJsonValue(*r.certificationP) : QJsonValue()},
                {"certificado", certificadoJson(r.certificate)},
                {"verificacao_que_falhou", textoOuNulo(failedCheckCode(r.failedCheck))},
                {"verificacao_que_falhou_descricao", textoOuNulo(failedCheckName(r.failedCheck))},
                {"o_que_resolveria", textoOuNulo(r.hint)},
                {"datahora_declarada_iso", textoOuNulo(dataHoraIso(r.declaredTime))},
                {"prova_de_existencia", provaJson(r)},
                {"politica", politicaJson(r)},
                {"carimbo_do_tempo_do_documento", r.isDocumentTimestamp},
                {"nivel", textoOuNulo(signatureLevelName(r.level))},
                {"falta_para_o_proximo_nivel", textoOuNulo(r.levelMissing)},
                {"revogacao", revogacaoJson(r.certificate.revocation)}};
            signatures.append(s);
        }
        QJsonObject f{{"arquivo", arquivo.NomeArquivo},
                      {"assinado", arquivo.Assinado},
                      {"quantidade", arquivo.Quantidade},
                      {"assinaturas", signatures}};
        if (!arquivo.lido())
            f.insert(QStringLiteral("erro"), arquivo.Falha);
        files.append(f);
    }
    return QString::fromUtf8(QJsonDocument(files).toJson(QJsonDocument::Indented));
}

} // namespace

int cliVerificar(const QStringList& args)
{
    const Subcommand& cmd = subcommand("verificar");
    CliArguments a(cmd,
                   {{{"json"}},
                    {{"relatorio"},
                     "RELATORIO",
                     QStringLiteral("Falta o arquivo do relatório depois de --relatorio.")},
                    {{"ac-confiavel"},
                     "ARQUIVO",
                     QStringLiteral("Falta o arquivo do certificado depois de --ac-confiavel.")}});
    if (const auto status = a.parse(args))
        return *status;
    const bool json = a.isSet("json");
    VerifyRequest request;
    request.files = a.files();
    if (a.isSet("relatorio"))
        request.reportPath = QFileInfo(a.value("relatorio")).absoluteFilePath();
    for (const QString& value : a.values("ac-confiavel"))
        request.extraRoots << QFileInfo(value).absoluteFilePath();
    if (const auto refused = request.validate()) {
        if (refused->problem == VerifyRequest::Problem::ReportNotPdf)
            return a.usageError(refused->refusal.text);
        cliError(refused->refusal.text);
        return kExitUsage;
    }
    // A damaged, missing or locked file is verified like the others (it has no signatures,
    // only its error) and makes the exit status 1.
    TabelasVerificacao tabelas;
    auto* job = new TVerificarAssinaturas(cliHost(), request.files, tabelas, {}, nullptr,
                                          request.anchors());
    const int ran = runJobToEnd(job);
    if (ran == kExitUsage)
        return kExitUsage;

    // A cancelled pass shows the files it verified; the rest are named on standard error.
    printOut(json ? asJson(tabelas) : asText(tabelas));
    if (ran == kExitCancelled)
        return kExitCancelled;
    int status = kExitOk;
    for (const auto& arquivo : tabelas.clntdtstArquivos)
        if (!arquivo.lido())
            status = kExitFailed;
    if (!request.reportPath.isEmpty()) {
        QString erro;
        TfrmRelVerificarAssinaturas rel(tabelas);
        const bool existia = QFileInfo::exists(request.reportPath);
        if (!rel.salvarPdf(request.reportPath, &erro)) {
            cliError(QStringLiteral("zolvane-cli: ") + request.reportPath + QStringLiteral(": ") +
                     erro);
            status = kExitFailed;
        } else if (existia) {
            cliError(QStringLiteral("zolvane-cli: ") + request.reportPath +
                     QStringLiteral(": arquivo existente substituído"));
        }
    }
    return status;
}
