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
    Invalid,      // the bytes, the CMS signature or the change rules failed, or the
                  // certificate was revoked before signing
    Indeterminate // nothing failed, but it could not be confirmed: trust could not be
                  // established (no trusted root, outside its validity at the signing time,
                  // SHA-1 or MD5, ...) or the signature's format is not one the verifier reads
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
    bool trusted = false; // the chain reaches an anchor and held at the signing time
    QString trustReason;  // the root reached ("cadeia confiável até a autoridade raiz X"), or
                          // why it is not trusted (Portuguese)
    QDateTime notBefore;  // UTC
    QDateTime notAfter;   // UTC
    bool icpBrasilPolicy = false;   // carries a certificate policy under 2.16.76.1.2
    bool revocationChecked = false; // embedded CRL or OCSP data covered it at the signing
                                    // time; false says only that it was not checked
};

// The bytes, the CMS signature and the changes after signing, trust aside.
enum class Integrity
{
    Intact,              // all passed, with a digest that still counts (not SHA-1 or MD5)
    WeakDigest,          // all passed, but the digest is SHA-1 or MD5
    Unchecked,           // the byte range and the later revisions passed, but the signature
                         // is in a format the verifier does not read (its /SubFilter)
    Damaged,             // the byte range, the signed bytes or the CMS signature failed, or
                         // the signature could not be read
    ChangedAfterSigning, // the revisions written after the signed one break the change rules
};

struct SignatureResult
{
    SignatureStatus status = SignatureStatus::Invalid;
    QString reason; // why it is not valid (Portuguese); empty when valid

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
    QString declaredName;   // /Name, or empty
    QString pdfDate;        // /M as written (a PDF date), or empty
    QDateTime declaredTime; // /M read as a date, invalid when absent or unreadable
    QString reasonText;     // /Reason
    QString location;       // /Location
    QString contactInfo;    // /ContactInfo
    QString filter;         // /Filter name without its slash
    QString subFilter;      // /SubFilter name without its slash

    // The time the signature is judged at: the signature's time-stamp when it has one, else
    // /M. Invalid when neither gives a time.
    QDateTime signingTime;
    bool timeFromTimestamp = false;

    // Whether the signed revision reaches the end of the file, and what the later revisions
    // added (Portuguese, one short phrase each) when it does not.
    bool coversWholeFile = false;
    QStringList addedAfter;

    // A certification (DocMDP) signature and its /P (1, 2 or 3); none for an approval
    // signature.
    std::optional<int> certificationP;
    bool isDocumentTimestamp = false;
};
