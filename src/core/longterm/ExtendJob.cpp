/*
 * Checks an extension request before it starts, turns it into the options extendSignatures takes,
 * and runs that one extension as a job. validate is meant to come first; work then calls
 * extendSignatures once, records the written file or the failure in the report, and keeps the
 * outcome for outcome() to read.
 */
#include "core/longterm/ExtendJob.h"

#include "core/platform/SafeOutput.h"
#include "core/verification/TrustStore.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Builds a Refusal whose first field is the fixed text ALERTA and whose second is `text`.
Refusal refusal(const QString& text)
{
    return Refusal{QStringLiteral("ALERTA"), text};
}

} // namespace

// The checks run in order and the first that fails is returned, so a missing input is reported
// before any problem with the output.
std::optional<Refusal> ExtendRequest::validate() const
{
    if (!QFileInfo(input).isFile())
        return refusal(QStringLiteral("Escolha o arquivo PDF assinado !"));
    if (auto r = validarArquivoEscolhido(input))
        return r;
    // A name that is blank after trimming, or that does not end in .pdf in any case, is refused:
    // "saida.PDF" passes, "saida" does not.
    if (output.trimmed().isEmpty() || !output.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return refusal(QStringLiteral("Informe o arquivo final PDF !"));
    if (sameFile(input, output))
        return refusal(QStringLiteral("O arquivo final não pode ser o próprio arquivo assinado."));
    if (auto r = recusaPastaSemPermissao(QFileInfo(output).absolutePath()))
        return r;
    // The time-stamp server is checked only for B-LTA, so a B-LT request may leave it empty.
    if (level == LongTermLevel::BLTA) {
        const QUrl url(timestampServer.trimmed());
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return refusal(QStringLiteral("Informe o servidor de carimbo do tempo (endereço "
                                          "http:// ou https://) para o nível B-LTA."));
    }
    // Both ends are allowed: 1 and 300 pass, 0 and 301 are refused.
    if (timeLimitSeconds < 1 || timeLimitSeconds > 300)
        return refusal(QStringLiteral("O tempo limite deve ser de 1 a 300 segundos."));
    return std::nullopt;
}

ExtendOptions ExtendRequest::options() const
{
    ExtendOptions o;
    o.level = level;
    o.timestamp.server = QUrl(timestampServer.trimmed());
    // One limit serves both the time-stamp request and every revocation request.
    o.timestamp.timeLimit = std::chrono::seconds(timeLimitSeconds);
    o.revocation.timeLimit = std::chrono::seconds(timeLimitSeconds);
    o.trust = TrustStore::load(anchors);
    return o;
}

ExtendJob::ExtendJob(JobHost& host, ExtendRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request))
{
}

JobReport ExtendJob::work(JobUi& ui)
{
    JobReport report;
    // One step in all, because the job handles a single file.
    ui.setGaugeMax(1);
    ui.setDescricao(
        QStringLiteral("Estendendo as assinaturas de %1 (%2)...")
            .arg(QFileInfo(request_.input).fileName(), longTermLevelName(request_.level)));
    // extendSignatures runs to its end here, and outcome_ keeps its result for outcome().
    outcome_ = extendSignatures(request_.input, request_.options(), request_.output);
    if (outcome_.ok())
        report.wrote(request_.output);
    else
        report.failOutput(request_.output, outcome_.failure);
    ui.setGaugePos(1);
    // Asked to stop while the one file was in hand: it was finished (or failed) all the same.
    if (ui.cancelado())
        report.stop.kind = JobStop::Kind::Cancelled;
    return report;
}
