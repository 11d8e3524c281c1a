/*
 * Builds the Portuguese text of the token's PIN prompt. pinWarningText maps a PIN counter warning
 * to its sentence, certificateText gathers the certificate lines that are known, and text joins
 * the certificate block, the warning and the closing question with the separator the caller gives.
 */
#include "core/token/TokenPinPrompt.h"

#include <QStringList>

QString pinWarningText(PinWarning warning)
{
    // PinWarning::None reaches the empty return below, as does any value outside the listed
    // enumerators.
    switch (warning) {
    case PinWarning::FinalTry:
        return QStringLiteral("Atenção: última tentativa antes de bloquear o token");
    case PinWarning::CountLow:
        return QStringLiteral("Cuidado: o token já recusou um PIN incorreto. Confira o PIN antes "
                              "de confirmar.");
    case PinWarning::None:
        break;
    }
    return {};
}

QString PinQuestion::certificateText() const
{
    QStringList lines;
    if (!holder.isEmpty())
        lines << QStringLiteral("Certificado: ") + holder;
    if (!issuer.isEmpty())
        lines << QStringLiteral("Emitido por: ") + issuer;
    // The validity line needs both limits, so a single known limit is left out entirely. Dates are
    // shown in local time, so a limit at 01:00 UTC shows the previous day in a zone behind UTC.
    if (notBefore.isValid() && notAfter.isValid()) {
        const QString data = QStringLiteral("dd/MM/yyyy");
        lines << QStringLiteral("Válido de %1 a %2")
                     .arg(notBefore.toLocalTime().toString(data),
                          notAfter.toLocalTime().toString(data));
    }
    return lines.join(QLatin1Char('\n'));
}

QString PinQuestion::text(const QString& separator) const
{
    QStringList parts;
    // An empty certificate block is skipped so the separator is not doubled. For example, with no
    // certificate and no warning the result is only the question.
    if (const QString certificate = certificateText(); !certificate.isEmpty())
        parts << certificate;
    if (warning != PinWarning::None)
        parts << pinWarningText(warning);
    parts << QStringLiteral("Informe o PIN do Token:");
    return parts.join(separator);
}
