#pragma once
// Checking the CMS (PKCS#7) signature held in a PDF signature's /Contents against the signed
// byte ranges of the file.

#include "core/signing/CmsHandles.h"
#include "core/verification/SignatureResult.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

typedef struct evp_md_st EVP_MD;
struct stack_st_X509;

// What the signature dictionary's /SubFilter says the CMS holds.
enum class CmsContent
{
    Any,            // no /SubFilter: any of the three below
    Detached,       // adbe.pkcs7.detached, ETSI.CAdES.detached: no content of its own
    Sha1Digest,     // adbe.pkcs7.sha1: the SHA-1 digest of the signed bytes as its content
    TimeStampToken, // ETSI.RFC3161: a TSTInfo as its content
};

struct CmsCheck
{
    bool ok = false;
    QString problem; // why it is not valid (Portuguese); empty when ok
    // Which check `problem` is about. SignerCertificate says that the bytes were not found
    // changed but the signer's certificate could not be identified: none is carried, or the
    // one carried is not the one the signing-certificate attribute names.
    FailedCheck failed = FailedCheck::None;
    QString signerName; // common name of the signer's certificate, when found
    // The digest that no longer proves the bytes are the signed ones ("SHA-1", "MD5"), when
    // the bytes check with it: the verdict cannot be "valid". Empty for a SHA-2 digest.
    QString weakDigest;

    // What the CMS carries for judging trust, filled as far as it was read.
    ssl::Cert signer;              // the (first) signer's certificate
    ssl::CertStack certs;          // every certificate of the CMS
    std::vector<ssl::Crl> crls;    // CRLs: RevocationInfoChoices and adbe-revocationInfoArchival
    std::vector<QByteArray> ocsps; // DER OCSP responses of adbe-revocationInfoArchival
    // The signer's signature value and its id-aa-signatureTimeStampToken (a DER ContentInfo),
    // when it carries one: the time-stamp's imprint is over the signature value.
    QByteArray signatureValue;
    QByteArray timeStampToken;
    // For a time-stamp token (the content is a TSTInfo): its genTime, UTC.
    QDateTime genTime;
    // The signer's signing-time attribute (a claim), UTC; invalid when absent.
    QDateTime claimedTime;
    // The OID of the signer's signature-policy-identifier attribute, dotted; empty when absent
    // or implied. The policy hash it carries: the hash algorithm's OID (dotted) and the raw
    // value; empty when the attribute has none that reads.
    QString policyOid;
    QString policyHashAlgorithm;
    QByteArray policyHash;
    // What the CMS holds, once it was read (never Any).
    std::optional<CmsContent> content;
};

// Hashes the signed bytes of the file with `md` into `digest`; false when they cannot be read.
using RangeHasher = std::function<bool(const EVP_MD* md, QByteArray& digest)>;

// Checks `der`, a CMS SignedData (trailing zero padding allowed), against the signed bytes.
// Its content must be the kind `expected` names. Every signer it holds (one, or the same one
// written twice by some signers; at most eight) needs a SHA-2 digest algorithm (SHA-1 and MD5
// check too, but set `weakDigest`), the signer's certificate among the certificates carried in
// the CMS or `moreCerts` (the document's validation data; may be null) and, when the signer
// names its certificate in a signing-certificate(-v2) attribute, that certificate; and
// - detached content: with signed attributes, the messageDigest attribute equals the digest
//   of the signed bytes and the signature over the attributes checks with the certificate's
//   key; without them, the signature (PKCS#1, RSA-PSS or ECDSA) checks directly over that
//   digest; an ECDSA value written as r and s side by side (the plain-ECDSA algorithm
//   identifiers 0.4.0.127.0.7.1.1.4.1.x) checks as well;
// - the SHA-1 digest as content: it equals the SHA-1 digest of the signed bytes (and sets
//   `weakDigest`) and the signer checks as above over it;
// - a time-stamp token: its message imprint equals the digest of the signed bytes and its
//   signer checks as above over the token.
// Certificate trust, validity dates and purpose are not judged here; the certificates and
// revocation data are handed back for that.
CmsCheck checkCmsSignature(const QByteArray& der, const RangeHasher& hashRanges,
                           CmsContent expected = CmsContent::Any,
                           stack_st_X509* moreCerts = nullptr);

// Checks `token`, an RFC 3161 time-stamp token (a CMS SignedData holding a TSTInfo), over
// `stamped`: its imprint equals the digest of `stamped` and its signature checks. On success
// `genTime` is set.
CmsCheck checkTimeStampToken(const QByteArray& token, const QByteArray& stamped);

// `time` as a UTC date and time; invalid when it cannot be read.
QDateTime utcOf(const ASN1_TIME* time);
