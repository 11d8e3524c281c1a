#pragma once
// The PAdES baseline levels a signature is made at, the ICP-Brasil signature policies it can
// follow, their names as the user writes them ("B-T", "AD-RT"), and the level each policy needs.

#include <QString>
#include <QStringList>

#include <optional>

enum class SigningLevel
{
    BB,   // the signature alone
    BT,   // with a time-stamp over its value
    BLT,  // with the validation data of the chains
    BLTA, // with a document time-stamp over all of it
};

enum class PolicyChoice
{
    None,
    ADRB,
    ADRT,
    ADRC,
    ADRA,
};

// "B-B", "B-T", "B-LT", "B-LTA".
QString levelName(SigningLevel level);
// The level named `name` (letter case and spaces around ignored); nothing for another word.
std::optional<SigningLevel> levelNamed(const QString& name);
// The four names, lowest first.
QStringList levelNames();

// "AD-RB", "AD-RT", "AD-RC", "AD-RA"; empty for None.
QString policyFamily(PolicyChoice policy);
// The policy named `name` ("AD-RA"; letter case ignored; "" or "nenhuma" is None); nothing for
// another word.
std::optional<PolicyChoice> policyNamed(const QString& name);
// The four families, in order.
QStringList policyFamilies();

// The lowest level a policy needs: AD-RB any, AD-RT a time-stamp (B-T), AD-RC validation data
// (B-LT), AD-RA an archive time-stamp (B-LTA).
SigningLevel levelNeeded(PolicyChoice policy);
