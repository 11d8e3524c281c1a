/*
 * Builds the Portuguese texts a front end shows at the end of a job: the completion headline, the
 * reminder to check outputs, the two refusal messages for a listed file, the message that sums up
 * a report, and the folder offered once the message is shown.
 */
#include "core/jobs/JobReport.h"

QString completionHeadline()
{
    return QStringLiteral("Processamento concluído.");
}

QString checkOutputsLine()
{
    return QStringLiteral("Sempre verifique os arquivos gerados antes de utilizá-los!");
}

QString lockedListMessage(const QString& path)
{
    return QStringLiteral("Atenção!\nO arquivo:") + path +
           QStringLiteral(" está bloqueado por senha. Desbloqueie o arquivo ou remova-o da lista "
                          "antes de prosseguir.");
}

QString damagedListMessage(const QString& path)
{
    return QStringLiteral("O arquivo:") + path +
           QStringLiteral(" está danificado ou não foi encontrado. Corrija o arquivo ou remova-o "
                          "da lista antes de prosseguir.");
}

QString JobReport::endMessage() const
{
    // An override text replaces every other line; with no failures, a custom success text wins
    // over the standard headline, notes, reminder and locations.
    if (!overrideText.isEmpty())
        return overrideText;
    QStringList lines;
    if (failures.isEmpty()) {
        if (!customSuccessText.isEmpty())
            return customSuccessText;
        lines << completionHeadline() << notes << checkOutputsLine() << locationLines;
        return lines.join(QLatin1Char('\n'));
    }
    lines << QStringLiteral("ATENÇÃO! Ocorreram erros no processamento.");
    for (const auto& f : failures)
        lines << QStringLiteral("O arquivo:") + f.path +
                     QStringLiteral(" não pôde ser processado: ") + f.reason;
    lines << notes;
    // After failures, the reminder and the locations appear only when at least one output was
    // still written.
    if (outputsWritten > 0)
        lines << checkOutputsLine() << locationLines;
    return lines.join(QLatin1Char('\n'));
}

QString JobReport::folderAfterMessage() const
{
    if (!overrideText.isEmpty())
        return {};
    // Same rule as the message: the folder is offered on full success, or when something was
    // written despite failures, and never with an override text.
    if (failures.isEmpty() || outputsWritten > 0)
        return folderToOpen;
    return {};
}
