/*
 * Converts signature levels and policy choices to and from their display names, and maps each
 * policy to the lowest level it requires. Parsing trims the input and compares case-insensitively
 * against the same names the printers produce, so a name printed by levelName or policyFamily
 * parses back to the same value. The two tables fix the order in which names are listed and tried;
 * an enumerator missing from a table is neither listed nor parsed.
 */
#include "core/signing/SignatureLevel.h"

namespace {

// Listing and lookup order for levels; every value that must be parsable or listed has to appear
// here.
constexpr SignatureLevel kLevels[] = {SignatureLevel::BB, SignatureLevel::BT, SignatureLevel::BLT,
                                      SignatureLevel::BLTA};
// PolicyChoice::None is deliberately absent: it is parsed separately and never listed.
constexpr PolicyChoice kPolicies[] = {PolicyChoice::ADRB, PolicyChoice::ADRT, PolicyChoice::ADRC,
                                      PolicyChoice::ADRA};

} // namespace

QString levelName(SignatureLevel level)
{
    switch (level) {
    case SignatureLevel::BB:
        return QStringLiteral("B-B");
    case SignatureLevel::BT:
        return QStringLiteral("B-T");
    case SignatureLevel::BLT:
        return QStringLiteral("B-LT");
    case SignatureLevel::BLTA:
        return QStringLiteral("B-LTA");
    }
    // Reached only for a value outside the enumerators; gives an empty name, which levelNamed
    // never matches.
    return {};
}

std::optional<SignatureLevel> levelNamed(const QString& name)
{
    for (SignatureLevel level : kLevels)
        if (name.trimmed().compare(levelName(level), Qt::CaseInsensitive) == 0)
            return level;
    return std::nullopt;
}

QStringList levelNames()
{
    QStringList names;
    for (SignatureLevel level : kLevels)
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
    // Empty input and "nenhuma" in any case both select no policy.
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

// Lowest level that satisfies a policy: for example, AD-RC needs B-LT, and no policy needs only
// B-B.
SignatureLevel levelNeeded(PolicyChoice policy)
{
    switch (policy) {
    case PolicyChoice::None:
    case PolicyChoice::ADRB:
        return SignatureLevel::BB;
    case PolicyChoice::ADRT:
        return SignatureLevel::BT;
    case PolicyChoice::ADRC:
        return SignatureLevel::BLT;
    case PolicyChoice::ADRA:
        return SignatureLevel::BLTA;
    }
    return SignatureLevel::BB;
}
