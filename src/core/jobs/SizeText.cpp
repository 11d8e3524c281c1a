#include "core/jobs/SizeText.h"

#include <QLocale>
#include <cmath>

namespace {

const QLocale& brasil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

} // namespace

QString tamanhoLegivel(qint64 bytes)
{
    if (bytes < 1000)
        return brasil().toString(bytes) + QStringLiteral(" bytes");
    static const char* const unidades[] = {"kB", "MB", "GB", "TB"};
    double valor = double(bytes) / 1000.0;
    int u = 0;
    // Rounded to one decimal, 999.96 kB reads as 1,0 MB rather than 1000,0 kB.
    while (u + 1 < int(std::size(unidades)) && std::round(valor * 10.0) >= 10000.0) {
        valor /= 1000.0;
        ++u;
    }
    return brasil().toString(valor, 'f', 1) + QLatin1Char(' ') + QLatin1String(unidades[u]);
}

int percentualReducao(qint64 before, qint64 after)
{
    if (before <= 0)
        return 0;
    return int(std::lround(double(before - after) * 100.0 / double(before)));
}

QString textoReducao(const JobSize& size)
{
    const QString de = QStringLiteral("de ") + tamanhoLegivel(size.before) +
                       QStringLiteral(" para ") + tamanhoLegivel(size.after);
    const int p = percentualReducao(size.before, size.after);
    if (size.after > size.before && p <= -1)
        return de + QStringLiteral(" (ficou %1% maior)").arg(brasil().toString(-p));
    if (p < kReducaoMinima)
        return de + QStringLiteral(" (quase não reduziu)");
    return de + QStringLiteral(" (redução de %1%)").arg(brasil().toString(p));
}
