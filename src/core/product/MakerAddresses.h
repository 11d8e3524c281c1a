#pragma once
// The maker's addresses, settings of the build (CMake cache variables ZOLVANE_SITE_URL,
// ZOLVANE_CONTACT_EMAIL, ZOLVANE_PIX_KEY and ZOLVANE_PAYMENT_URL).

#include <QString>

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
// The mail link that starts a new e-mail to the maker.
inline QString mailLink()
{
    return QStringLiteral("mailto:") + contactEmail() + QStringLiteral("?subject=Zolvane");
}

} // namespace MakerAddresses
