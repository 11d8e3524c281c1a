#include "core/token/Pkcs11Modules.h"

#include <QFileInfo>

namespace {

// Facts of the build machine's system, looked up at configure time: p11-kit's proxy module and
// its module folder (pkg-config p11-kit-1), and the multiarch folder name of the libraries
// ("x86_64-linux-gnu", "aarch64-linux-gnu"; empty where the system has none).
#ifndef ZOLVANE_P11KIT_PROXY
#define ZOLVANE_P11KIT_PROXY ""
#endif
#ifndef ZOLVANE_P11KIT_MODULE_PATH
#define ZOLVANE_P11KIT_MODULE_PATH ""
#endif
#ifndef ZOLVANE_MULTIARCH
#define ZOLVANE_MULTIARCH ""
#endif

QStringList libraryFolders()
{
    QStringList dirs;
    if (const QString p11 = QStringLiteral(ZOLVANE_P11KIT_MODULE_PATH); !p11.isEmpty())
        dirs << p11 + QLatin1Char('/');
    if (const QString arch = QStringLiteral(ZOLVANE_MULTIARCH); !arch.isEmpty())
        dirs << QStringLiteral("/usr/lib/") + arch + QLatin1Char('/')
             << QStringLiteral("/usr/lib/") + arch + QStringLiteral("/pkcs11/");
    dirs << QStringLiteral("/usr/lib64/") << QStringLiteral("/usr/lib64/pkcs11/")
         << QStringLiteral("/usr/lib/") << QStringLiteral("/usr/lib/pkcs11/")
         << QStringLiteral("/usr/local/lib/");
    dirs.removeDuplicates();
    return dirs;
}

} // namespace

QStringList pkcs11ModuleCandidates()
{
    QStringList out;
    if (const QString proxy = QStringLiteral(ZOLVANE_P11KIT_PROXY); !proxy.isEmpty())
        out << proxy;
    // The proxy, the SafeNet Authentication Client's two modules (eToken and IDPrime
    // families), then OpenSC.
    const QStringList names = {
        QStringLiteral("p11-kit-proxy.so"),
        QStringLiteral("libeTPkcs11.so"),
        QStringLiteral("libIDPrimePKCS11.so"),
        QStringLiteral("opensc-pkcs11.so"),
    };
    const QStringList dirs = libraryFolders();
    for (const auto& n : names)
        for (const auto& d : dirs)
            out << d + n;
    out.removeDuplicates();
    return out;
}

QStringList installedPkcs11Modules()
{
    QStringList out, seen;
    for (const auto& c : pkcs11ModuleCandidates()) {
        const QFileInfo fi(c);
        if (!fi.exists() || seen.contains(fi.canonicalFilePath()))
            continue;
        seen << fi.canonicalFilePath();
        out << c;
    }
    return out;
}

QString findPkcs11Module()
{
    const QStringList found = installedPkcs11Modules();
    return found.isEmpty() ? QString() : found.first();
}
