#pragma once
// The maker's addresses, settings of the build (CMake cache variables ZOLVANE_SITE_URL,
// ZOLVANE_CONTACT_EMAIL, ZOLVANE_PIX_KEY and ZOLVANE_PAYMENT_URL).

#include <QString>
#include <QUrl>

namespace MakerAddresses {

// The web site (the main window's link and the about window's site link).
inline QString site()
{
    return QStringLiteral(ZOLVANE_SITE_URL);
}
// The contact e-mail address.
inline QString contactEmail()
{
    return QStringLiteral(ZOLVANE_CONTACT_EMAIL);
}
// The PIX key shown on the about window's button and copied to the clipboard.
inline QString pixKey()
{
    return QStringLiteral(ZOLVANE_PIX_KEY);
}
// The payment page for contributions.
inline QString paymentPage()
{
    return QStringLiteral(ZOLVANE_PAYMENT_URL);
}
// The mail link that starts a new e-mail to `email` (the maker's contact address).
inline QString mailLink(const QString& email = contactEmail())
{
    return QStringLiteral("mailto:") + email + QStringLiteral("?subject=Zolvane");
}

// The four addresses together, as a window shows them.
struct Addresses
{
    QString site;
    QString contactEmail;
    QString pixKey;
    QString paymentPage;
};

// The addresses this build was configured with.
inline Addresses configured()
{
    return {site(), contactEmail(), pixKey(), paymentPage()};
}

// Whether `address` (a web address or an e-mail address) is still a placeholder: empty, or on
// a domain reserved for examples and tests (example.com/.net/.org, *.example, *.test,
// *.invalid, *.localhost). A placeholder is never shown to the user nor opened.
inline bool isPlaceholder(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return true;
    const QString host = (text.contains(QLatin1String("://")) ? QUrl(text).host()
                                                              : text.section(QLatin1Char('@'), -1))
                             .toLower();
    if (host.isEmpty())
        return true;
    for (const char* reserved : {"example.com", "example.net", "example.org"})
        if (host == QLatin1String(reserved) ||
            host.endsWith(QLatin1Char('.') + QLatin1String(reserved)))
            return true;
    for (const char* tld : {".example", ".test", ".invalid", ".localhost"})
        if (host.endsWith(QLatin1String(tld)) || host == QLatin1String(tld + 1))
            return true;
    return false;
}

} // namespace MakerAddresses
