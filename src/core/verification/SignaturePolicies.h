#pragma once
// The ICP-Brasil signature policies a PAdES signature can name (signature-policy-identifier),
// read from the table shipped with the trust data (icp-brasil-pades-policies.tsv, each value
// with its sources beside it).

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

struct SignaturePolicy
{
    QString family;           // "AD-RB", "AD-RT", "AD-RC" or "AD-RA"
    QString version;          // "1.3"
    QString oid;              // dotted
    QString uri;              // the policy file, as the sp-uri qualifier names it
    QByteArray hashAlgorithm; // "sha256"
    // The policy hash a signature carries (the hash stored inside the policy file, not the
    // hash of the file itself), raw bytes.
    QByteArray hash;
    QDate validFrom;  // UTC days
    QDate validUntil; // UTC days

    // "ICP-Brasil PAdES AD-RB v1.3".
    QString name() const;
};

// The rows of a policy table (tab-separated, with a header line). Rows that are not
// policies (the list of policies itself) or do not parse are left out.
QList<SignaturePolicy> parsePolicyTable(const QByteArray& tsv);

// The shipped table, read once; empty when the file is missing.
const QList<SignaturePolicy>& shippedPolicies();

// The shipped policy with `oid` (dotted), or null.
const SignaturePolicy* policyByOid(const QString& oid);

// The version of `family` ("AD-RA") to sign with on `day`: the newest one whose validity
// covers the day; null when none does.
const SignaturePolicy* policyInForce(const QString& family, const QDate& day);

// The name of the ICP-Brasil PAdES policy `oid` (dotted), "ICP-Brasil PAdES AD-RB v1.3" and
// the like; empty for an OID that is not one of them.
QString signaturePolicyName(const QString& oid);
