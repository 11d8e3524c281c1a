/*
 * Reads the tab-separated policy table that ships with the trust data into SignaturePolicy records
 * and answers lookups on it. parsePolicyTable() skips the header line and keeps only rows whose
 * first cell carries the PA_PAdES_ prefix, whose OID is non-empty, whose hash is a 32-byte SHA-256
 * value and whose two dates parse. shippedPolicies() loads the file once. The three lookups search
 * that cached list in table order.
 */
#include "core/verification/SignaturePolicies.h"

#include "core/verification/ShippedTrust.h"

#include <QFile>

namespace {

// "PA_PAdES_AD_RB" -> "AD-RB".
QString familyOf(const QByteArray& policy)
{
    // Names without the prefix give an empty family, and parsePolicyTable then rejects the row.
    static const QByteArray prefix = "PA_PAdES_";
    if (!policy.startsWith(prefix))
        return {};
    QString family = QString::fromLatin1(policy.mid(prefix.size()));
    family.replace(QLatin1Char('_'), QLatin1Char('-'));
    return family;
}

} // namespace

QString SignaturePolicy::name() const
{
    // The two-argument form of arg fills %1 and %2 in one pass: family "AD-RT" with version "2.4"
    // gives "ICP-Brasil PAdES AD-RT v2.4".
    return QStringLiteral("ICP-Brasil PAdES %1 v%2").arg(family, version);
}

QList<SignaturePolicy> parsePolicyTable(const QByteArray& tsv)
{
    QList<SignaturePolicy> out;
    const QList<QByteArray> lines = tsv.split('\n');
    // Starting at 1 skips the header. trimmed() drops a trailing "\r" from CRLF files. A blank
    // line splits into one cell and fails the size test.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].trimmed().split('\t');
        // policy, version, oid, uri, hash algorithm, policy hash, its sources, file hash,
        // their sources, valid from, valid until, ...
        if (cells.size() < 11)
            continue;
        SignaturePolicy p;
        p.family = familyOf(cells[0]);
        p.version = QString::fromLatin1(cells[1]);
        p.oid = QString::fromLatin1(cells[2]);
        p.uri = QString::fromLatin1(cells[3]);
        p.hashAlgorithm = cells[4];
        // The hash cell must hold 64 hex digits to give the 32 bytes the check below requires.
        p.hash = QByteArray::fromHex(cells[5]);
        p.validFrom = QDate::fromString(QString::fromLatin1(cells[9]), Qt::ISODate);
        p.validUntil = QDate::fromString(QString::fromLatin1(cells[10]), Qt::ISODate);
        if (p.family.isEmpty() || p.oid.isEmpty() || p.hash.size() != 32 ||
            p.hashAlgorithm != "sha256" || !p.validFrom.isValid() || !p.validUntil.isValid())
            continue;
        out.push_back(p);
    }
    return out;
}

const QList<SignaturePolicy>& shippedPolicies()
{
    // The lambda runs only on the first call. If the file is missing then, the table stays empty
    // for the rest of the process, even if the file appears later.
    static const QList<SignaturePolicy> table = [] {
        QFile f(ShippedTrust::folder() + QStringLiteral("icp-brasil-pades-policies.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return QList<SignaturePolicy>{};
        return parsePolicyTable(f.readAll());
    }();
    return table;
}

const SignaturePolicy* policyByOid(const QString& oid)
{
    for (const SignaturePolicy& p : shippedPolicies())
        if (p.oid == oid)
            return &p;
    return nullptr;
}

// Rows of the family whose closed range [validFrom, validUntil] holds the day compete, and the
// latest validFrom wins. The strict > keeps the earlier row when two rows start on the same day.
const SignaturePolicy* policyInForce(const QString& family, const QDate& day)
{
    const SignaturePolicy* best = nullptr;
    for (const SignaturePolicy& p : shippedPolicies())
        if (p.family == family && p.validFrom <= day && day <= p.validUntil &&
            (!best || p.validFrom > best->validFrom))
            best = &p;
    return best;
}

QString signaturePolicyName(const QString& oid)
{
    const SignaturePolicy* p = policyByOid(oid);
    return p ? p->name() : QString();
}
