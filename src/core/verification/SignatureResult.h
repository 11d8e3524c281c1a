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

// The PAdES baseline level a signature reaches, each one including the one before: B-B (a
// valid signature), B-T (and a proof of existence: its own time-stamp or a later document
// time-stamp that covers it), B-LT (and, in a /DSS written after it, the certificates and
// revocation data of its chain and of that time-stamp's authority: it can be validated without
// the network), B-LTA (and a document time-stamp written after that /DSS, covering it).
enum class SignatureLevel
{
    None, // not a valid signature (or a document time-stamp: it has no level of its own)
    BB,
    BT,
    BLT,
    BLTA,
};

// "B-B", "B-T", "B-LT", "B-LTA"; empty for None.
inline QString signatureLevelName(SignatureLevel level)
{
    switch (level) {
    case SignatureLevel::None:
        break;
    case SignatureLevel::BB:
        return QStringLiteral("B-B");
    case SignatureLevel::BT:
        return QStringLiteral("B-T");
    case SignatureLevel::BLT:
        return QStringLiteral("B-LT");
    case SignatureLevel::BLTA:
        return QStringLiteral("B-LTA");
    }
    return {};
}

// The policy hash a signature carries, against the shipped table of ICP-Brasil policies.
enum class PolicyHashCheck
{
    None,          // no policy named
    Matches,       // the policy is in the table and its hash and algorithm are the table's
    Differs,       // the policy is in the table, but the hash carried is another
    UnknownPolicy, // the policy's OID is not in the table
};

// "hash da política confere", "hash da política não confere com a tabela da ICP-Brasil",
// "política desconhecida"; empty for None.
inline QString policyHashText(PolicyHashCheck check)
{
    switch (check) {
    case PolicyHashCheck::None:
        break;
    case PolicyHashCheck::Matches:
        return QStringLiteral("hash da política confere");
    case PolicyHashCheck::Differs:
        return QStringLiteral("hash da política não confere com a tabela da ICP-Brasil");
    case PolicyHashCheck::UnknownPolicy:
        return QStringLiteral("política desconhecida");
    }
    return {};
}

// The same as a fixed code for scripts ("confere", "nao_confere", "politica_desconhecida");
// empty for None.
inline QString policyHashCode(PolicyHashCheck check)
{
    switch (check) {
    case PolicyHashCheck::None:
        break;
    case PolicyHashCheck::Matches:
        return QStringLiteral("confere");
    case PolicyHashCheck::Differs:
        return QStringLiteral("nao_confere");
    case PolicyHashCheck::UnknownPolicy:
        return QStringLiteral("politica_desconhecida");
    }
    return {};
}

// What the revocation data embedded in the document (its /DSS, the CMS's revocation values)
// says about a certificate at the time judged.
enum class RevocationState
{
    NotChecked, // no data that speaks for that time (which says nothing either way)
    Good,
    Revoked,
};

struct RevocationFinding
{
    RevocationState state = RevocationState::NotChecked;
    QString source;      // the data that said it: "OCSP" or "LCR"; empty when not checked
    QDateTime issuedAt;  // that data's own time (thisUpdate), UTC
    QDateTime revokedAt; // UTC, when revoked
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
    RevocationFinding revocation;   // what that data said, and which data said it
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
    // Its hash against the shipped table, and, for a valid signature, the policy's
    // requirement that the level reached does not meet ("a política AD-RT exige ...";
    // Portuguese, empty when met or unknown).
    PolicyHashCheck policyHash = PolicyHashCheck::None;
    QString policyProblem;

    // The PAdES baseline level reached and what the next level needs (Portuguese: "falta um
    // carimbo do tempo", "faltam dados de validação (DSS)", "falta um carimbo do tempo de
    // documento depois do DSS"; empty at B-LTA and for a signature that is not valid). A
    // document time-stamp has no level of its own (None); its `levelMissing` says "faltam
    // dados de validação (DSS)" while no /DSS written after it holds its authority's.
    SignatureLevel level = SignatureLevel::None;
    QString levelMissing;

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
};
