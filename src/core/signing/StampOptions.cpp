/*
 * Builds the stamp's four default text lines: three carry placeholders for the signer to fill in,
 * and the last names the program and its version.
 */
#include "core/signing/StampOptions.h"

#include "core/product/Version.h"

QStringList defaultStampLines()
{
    return {QStringLiteral("Assinado digitalmente por: cert_cn"),
            QStringLiteral("Data e hora da assinatura: current_dt"),
            QStringLiteral("Serial do certificado: cert_serial_hex"),
            QStringLiteral("Zolvane v") + QLatin1String(ZolvaneVersion::kText)};
}
