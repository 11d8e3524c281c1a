/*
 * Converts between the signing levels and signature policies and the names users type, and gives
 * the lowest level each policy needs. The two arrays below fix the order used both for name lookup
 * and for the lists of names, so the names round-trip through levelName/levelNamed and
 * policyFamily/policyNamed.
 */
#include "core/signing/SigningLevel.h"

namespace {

// Lowest level first. levelNames returns the names in this order.
constexpr SigningLevel kLevels[] = {SigningLevel::BB, SigningLevel::BT, SigningLevel::BLT,
                                    SigningLevel::BLTA};
// None is left out, so policyFamilies lists only the four named families, and None is reached by
// name only through policyNamed's special cases.
constexpr PolicyChoice kPolicies[] = {PolicyChoice::ADRB, PolicyChoice::ADRT, PolicyChoice::ADRC,
                                      PolicyChoice::ADRA};

} // namespace

QString levelName(SigningLevel level)
{
    switch (level) {
    case SigningLevel::BB:
        return QStringLiteral("B-B");
    case SigningLevel::BT:
        return QStringLiteral("B-T");
    case SigningLevel::BLT:
        return QStringLiteral("B-LT");
    case SigningLevel::BLTA:
        return QStringLiteral("B-LTA");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

std::optional<SigningLevel> levelNamed(const QString& name)
{
    // The input is trimmed and compared without letter case to each canonical name. For example, "
    // b-lt " gives BLT, while "BLT" without the hyphen gives nothing.
    for (SigningLevel level : kLevels)
        if (name.trimmed().compare(levelName(level), Qt::CaseInsensitive) == 0)
            return level;
    return std::nullopt;
}

QStringList levelNames()
{
    QStringList names;
    for (SigningLevel level : kLevels)
        names << levelName(level);
    return names;
}

QString policyFamily(PolicyChoice policy)
{
    switch (policy) {
    case PolicyChoice::None:
        return {};
    case PolicyChoice::ADRB:
        return QStringLiteral("AD-RB");
    case PolicyChoice::ADRT:
        return QStringLiteral("AD-RT");
    case PolicyChoice::ADRC:
        return QStringLiteral("AD-RC");
    case PolicyChoice::ADRA:
        return QStringLiteral("AD-RA");
    }
    return {};
}

std::optional<PolicyChoice> policyNamed(const QString& name)
{
    const QString word = name.trimmed();
    // A blank name and "nenhuma" in any letter case both mean None. They are checked before the
    // families because policyFamily(None) is empty.
    if (word.isEmpty() || word.compare(QLatin1String("nenhuma"), Qt::CaseInsensitive) == 0)
        return PolicyChoice::None;
    for (PolicyChoice policy : kPolicies)
        if (word.compare(policyFamily(policy), Qt::CaseInsensitive) == 0)
            return policy;
    return std::nullopt;
}

QStringList policyFamilies()
{
    QStringList names;
    for (PolicyChoice policy : kPolicies)
        names << policyFamily(policy);
    return names;
}

// For example, ADRC needs at least BLT. None and ADRB need only BB.
SigningLevel levelNeeded(PolicyChoice policy)
{
    switch (policy) {
    case PolicyChoice::None:
    case PolicyChoice::ADRB:
        return SigningLevel::BB;
    case PolicyChoice::ADRT:
        return SigningLevel::BT;
    case PolicyChoice::ADRC:
        return SigningLevel::BLT;
    case PolicyChoice::ADRA:
        return SigningLevel::BLTA;
    }
    // Reached only for a value outside the enumerators, and treated like None.
    return SigningLevel::BB;
}
