#pragma once
// Checking the CMS (PKCS#7) signature held in a PDF signature's /Contents against the signed
// byte ranges of the file.

#include <QByteArray>
#include <QString>
#include <functional>

typedef struct evp_md_st EVP_MD;

struct CmsCheck
{
    bool ok = false;
    QString problem;    // why it is not valid (Portuguese); empty when ok
    QString signerName; // common name of the signer's certificate, when found
};

// Hashes the signed bytes of the file with `md` into `digest`; false when they cannot be read.
using RangeHasher = std::function<bool(const EVP_MD* md, QByteArray& digest)>;

// Checks `der`, a CMS SignedData (trailing zero padding allowed), against the signed bytes.
// Every signer it holds (one, or the same one written twice by some signers; at most eight)
// needs a SHA-2 digest algorithm, the signer's certificate among the certificates
// carried in the CMS, and
// - detached content (adbe.pkcs7.detached, ETSI.CAdES.detached): with signed attributes, the
//   messageDigest attribute equals the digest of the signed bytes and the signature over the
//   attributes checks with the certificate's key; without them, the signature checks directly
//   over that digest;
// - a time-stamp token (ETSI.RFC3161 document time-stamps): its message imprint equals the
//   digest of the signed bytes and its signer checks as above over the token.
// Certificate trust, validity dates and purpose are not judged here.
CmsCheck checkCmsSignature(const QByteArray& der, const RangeHasher& hashRanges);
