#include "Pkcs11Modules.h"

#include <QFileInfo>

QStringList pkcs11ModuleCandidates()
{
    const QStringList dirs = {
        QStringLiteral("/usr/lib/x86_64-linux-gnu/"),
        QStringLiteral("/usr/lib/x86_64-linux-gnu/pkcs11/"),
        QStringLiteral("/usr/lib64/"),
        QStringLiteral("/usr/lib64/pkcs11/"),
        QStringLiteral("/usr/lib/"),
        QStringLiteral("/usr/lib/pkcs11/"),
        QStringLiteral("/usr/local/lib/"),
    };
    // The proxy, the SafeNet Authentication Client's two modules (eToken and IDPrime
    // families), then OpenSC.
    const QStringList names = {
        QStringLiteral("p11-kit-proxy.so"),
        QStringLiteral("libeTPkcs11.so"),
        QStringLiteral("libIDPrimePKCS11.so"),
        QStringLiteral("opensc-pkcs11.so"),
    };
    QStringList out;
    for (const auto& n : names)
        for (const auto& d : dirs)
            out << d + n;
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
