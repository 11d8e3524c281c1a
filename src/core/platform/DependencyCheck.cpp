#include "core/platform/DependencyCheck.h"

#include "core/ghostscript/GhostscriptRun.h"
#include "core/token/Pkcs11Modules.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <ghostscript/iapi.h>
#include <qpdf/QPDF.hh>

namespace {

// The file a loaded symbol comes from.
QString loadedFrom(const void* symbol)
{
    Dl_info info{};
    if (dladdr(symbol, &info) == 0 || !info.dli_fname)
        return {};
    const QString path = QFile::decodeName(info.dli_fname);
    return QFileInfo::exists(path) ? path : QString();
}

QString baseNameOfModule(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const int so = name.indexOf(QLatin1String(".so"));
    return so > 0 ? name.left(so) : name;
}

} // namespace

QString DependencyRow::statusText() const
{
    return QStringLiteral("Verificando existência \"") + baseName + QStringLiteral("\"...");
}

QString DependencyRow::missingMessage() const
{
    return QStringLiteral("Dependência \"") + baseName +
           QStringLiteral("\" não encontrada! O aplicativo será encerrado!");
}

QString systemDependencyLookup(const QString& key)
{
    if (key == QLatin1String("ghostscript"))
        return loadedFrom(reinterpret_cast<const void*>(&gsapi_revision));
    if (key == QLatin1String("pdf"))
        return loadedFrom(reinterpret_cast<const void*>(&QPDF::QPDFVersion));
    if (key == QLatin1String("signing"))
        return findPkcs11Module();
    if (key == QLatin1String("viewjpeg")) {
        const QStringList places = {
            QDir::currentPath() + QStringLiteral("/viewjpeg.ps"),
            QStringLiteral("/usr/share/ghostscript/%1/lib/viewjpeg.ps").arg(ghostscriptVersion()),
        };
        for (const auto& p : places)
            if (QFileInfo::exists(p))
                return p;
    }
    return {};
}

QList<DependencyRow> dependencyRows()
{
    const QString module = findPkcs11Module();
    return {
        {QStringLiteral("libgs"), 30, QStringLiteral("ghostscript"), {}},
        {QStringLiteral("viewjpeg.ps"), 45, QStringLiteral("viewjpeg"), {}},
        {module.isEmpty() ? QStringLiteral("p11-kit-proxy") : baseNameOfModule(module),
         60,
         QStringLiteral("signing"),
         {}},
        {QStringLiteral("libqpdf"), 70, QStringLiteral("pdf"), {}},
    };
}

QList<DependencyRow> checkDependencies(const DependencyLookup& lookup)
{
    QList<DependencyRow> rows = dependencyRows();
    for (auto& row : rows)
        row.foundAt = lookup(row.key);
    return rows;
}
