#pragma once
// The verdict on one signature of a PDF file, as the verifier gives it to the jobs, the report
// and the command line. Words a person reads (reasons, what was added) are Portuguese; the
// rest is typed.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// Three verdicts: passed, failed, indeterminate.
enum class SignatureStatus
{
    Valid,        // integrity, the change rules and trust all passed
    Invalid,      // the bytes, the CMS signature or the change rules failed, or a time-stamp
                  // proves the signature older than its certificate
    Indeterminate // nothing failed, but it could not be confirmed: the signer's certificate
                  // could not be identified, trust could not be established (no trusted root,
                  // expired or revoked without a time-stamp that proves the signature older,
                  // weak algorithms, ...) or the signature's format is not one the verifier reads
};

// The check that kept a signature from being valid, in the terms of the European validation
// rules: the signature's format, the identification of the signer's certificate, the
// certificate chain (trust, key usage), the cryptography (digests, the signature value, weak
// algorithms), the time (validity and revocation against a proof of existence) and the
// changes written after signing.
enum class FailedCheck
{
    None,
    Format,
    SignerCertificate,
    Chain,
    Cryptography,
    Time,
    Changes,
};

// The check as a person reads it ("formato da assinatura", ...); empty for None.
inline QString failedCheckName(FailedCheck check)
{
    switch (check) {
    case FailedCheck::None:
        break;
    case FailedCheck::Format:
        return QStringLiteral("formato da assinatura");
    case FailedCheck::SignerCertificate:
        return QStringLiteral("identificação do certificado do assinante");
    case FailedCheck::Chain:
        return QStringLiteral("cadeia de certificação");
    case FailedCheck::Cryptography:
        return QStringLiteral("verificação criptográfica");
    case FailedCheck::Time:
        return QStringLiteral("data (prova de existência)");
    case FailedCheck::Changes:
        return QStringLiteral("alterações depois da assinatura");
    }
    return {};
}

// The same as a fixed code for scripts ("formato", "certificado_assinante", "cadeia",
// "criptografia", "tempo", "alteracoes"); empty for None.
inline QString failedCheckCode(FailedCheck check)
{
    switch (check) {
    case FailedCheck::None:
        break;
    case FailedCheck::Format:
        return QStringLiteral("formato");
    case FailedCheck::SignerCertificate:
        return QStringLiteral("certificado_assinante");
    case FailedCheck::Chain:
        return QStringLiteral("cadeia");
    case FailedCheck::Cryptography:
        return QStringLiteral("criptografia");
    case FailedCheck::Time:
        return QStringLiteral("tempo");
    case FailedCheck::Changes:
        return QStringLiteral("alteracoes");
    }
    return {};
}

// What proves that a signature existed at a given time.
enum class TimeProof
{
    None,               // nothing: the signature is judged at the current time
    SignatureTimeStamp, // its own time-stamp (id-aa-signatureTimeStampToken), checked and
                        // issued by a trusted time-stamp authority
    DocumentTimeStamp,  // a document time-stamp written after it that covers it (for a
                        // document time-stamp: its own time)
};

// The one of three words that names `status`, given in the order valid, invalid,
// indeterminate: each front end words the verdict its own way.
inline QString byStatus(SignatureStatus status, const char* valid, const char* invalid,
                        const char* indeterminate)
{
    switch (status) {
    case SignatureStatus::Valid:
        return QString::fromUtf8(valid);
    case SignatureStatus::Invalid:
        return QString::fromUtf8(invalid);
    case SignatureStatus::Indeterminate:
        break;
    }
    return QString::fromUtf8(indeterminate);
}

// The signer's certificate as the verifier read and judged it.
struct SignerCertificate
{
    QString holder;       // subject common name, or the whole subject when it has none (empty
                          // when no certificate was read)
    QString cpfCnpj;      // CPF or CNPJ from the ICP-Brasil name forms, digits only, or empty
    QString issuer;       // issuer common name (or the whole issuer name when it has none)
    bool trusted = false; // the chain reaches an anchor and held at the time judged (the
                          // proof of existence, else now)
    QString trustReason;  // the root reached ("cadeia confiável até a autoridade raiz X"), or
                          // why it is not trusted (Portuguese)
    QDateTime notBefore;  // UTC
    QDateTime notAfter;   // UTC
    bool icpBrasilPolicy = false;   // carries a certificate policy under 2.16.76.1.2
    bool revocationChecked = false; // embedded CRL or OCSP data covered it at the time judged;
                                    // false says only that it was not checked
};

// The bytes, the CMS signature and the changes after signing, trust aside.
enum class Integrity
{
    Intact,              // all passed, with a digest that still counts (not SHA-1 or MD5)
    WeakDigest,          // all passed, but the digest is SHA-1 or MD5
    Unchecked,           // the byte range and the later revisions passed, but the signature
                         // could not be checked: its format (its /SubFilter) is not one the
                         // verifier reads, or the signer's certificate is not at hand
    Damaged,             // the byte range, the signed bytes or the CMS signature failed, or
                         // the signature could not be read
    ChangedAfterSigning, // the revisions written after the signed one break the change rules
};

struct SignatureResult
{
    SignatureStatus status = SignatureStatus::Invalid;
    QString reason; // why it is not valid (Portuguese); empty when valid
    // Which check failed (None when valid) and what would settle it (Portuguese, a sentence;
    // empty when valid or when nothing the reader can do would).
    FailedCheck failedCheck = FailedCheck::None;
    QString hint;

    // The integrity verdict on its own: Intact only when the /ByteRange is exactly four
    // integers [0 a b c], a is the offset of the "<" that opens the dictionary's /Contents and
    // b is just past its ">", the gap holds only hex digits, b + c is the end of the revision
    // that holds the signature, the CMS in /Contents checks, the revisions after it pass the
    // change rules (a later visible signature counts only when its own bytes and CMS check) and
    // the digest is neither SHA-1 nor MD5. `integrityProblem` says why it is not Intact
    // (Portuguese).
    Integrity integrity = Integrity::Damaged;
    QString integrityProblem;

    bool qualified = false; // Valid, and the certificate carries an ICP-Brasil policy
    SignerCertificate certificate;

    // The signature dictionary as written.
    QString declaredName; // /Name, or empty
    QString pdfDate;      // /M as written (a PDF date), or empty
    // The time the signer claims: /M read as a date, else the CMS signing-time attribute;
    // invalid when neither says. A claim, shown as such, never a proof.
    QDateTime declaredTime;
    QString reasonText;  // /Reason
    QString location;    // /Location
    QString contactInfo; // /ContactInfo
    QString filter;      // /Filter name without its slash
    QString subFilter;   // /SubFilter name without its slash

    // The proof of existence the signature is judged at (validity, revocation, algorithms):
    // its own trusted time-stamp, or a later document time-stamp that covers it, the earlier
    // when both; invalid when there is none (it is then judged at the current time).
    QDateTime signingTime;
    bool timeFromTimestamp = false; // signingTime is valid
    TimeProof timeProof = TimeProof::None;
    QString timeStampServer; // the time-stamp authority of that proof (its common name)
    // Why the signature's own time-stamp gives no proof, when it carries one that does not
    // check or whose authority is not trusted (Portuguese); empty otherwise.
    QString timeStampProblem;

    // The signature policy (signature-policy-identifier, as the ICP-Brasil signatures carry):
    // its OID in dotted form and its name when the policy is known, else empty.
    QString policyOid;
    QString policyName;

    // Whether the signed revision reaches the end of the file, and what the later revisions
    // added (Portuguese, one short phrase each) when it does not.
    bool coversWholeFile = false;
    QStringList addedAfter;

    // A certification (DocMDP) signature and its /P (1, 2 or 3); none for an approval
    // signature.
    std::optional<int> certificationP;
    // A document time-stamp (/DocTimeStamp over an RFC 3161 token): its holder is the
    // time-stamp authority and signingTime its own time.
    bool isDocumentTimestamp = false;

    // What an online verification fetched for its chains (and its time-stamp's) and what it
    // found, or why it could not, one line each ("verificação online: OCSP de … em …");
    // empty when the verification stayed offline.
    QStringList onlineNotes;
};
