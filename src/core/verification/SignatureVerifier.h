#pragma once
// The signatures of a PDF file and the verdict on each: the verification side of the
// signing layer.

#include "core/verification/SignatureResult.h"
#include "core/verification/TrustAnchors.h"

#include <QString>
#include <memory>

class TrustStore;

class SignatureVerifier
{
public:
    // Opens `path` read-only and finds its signatures: the signature fields of the document's
    // form (/AcroForm /Fields, kids included) whose value /V is a signature dictionary, in the
    // order of the form, then signature widgets on the pages whose field the form does not list
    // (some signers leave them out), in page order. Never throws; a file that is missing, not a
    // regular file, empty, damaged or locked by a password does not load and has no signatures.
    // Trust is judged against `anchors`, read on the first call of result() (reading the
    // system store takes a while: a pass over many files shares one TrustStore instead).
    explicit SignatureVerifier(const QString& path, const TrustAnchors& anchors = {});
    // The same, judging trust against `trust`, the anchors of the whole pass (read once).
    SignatureVerifier(const QString& path, std::shared_ptr<const TrustStore> trust);
    ~SignatureVerifier();
    SignatureVerifier(const SignatureVerifier&) = delete;
    SignatureVerifier& operator=(const SignatureVerifier&) = delete;

    // Whether the file loaded.
    bool loaded() const;
    // Why it did not load (Portuguese, as pdfStateReason gives it); empty when it loaded.
    QString loadFailure() const;

    // The number of signatures; 0 for a file that did not load.
    int numSignatures() const;

    // The verdict on signature `index` (from 0). Its `integrity` says whether the bytes, the
    // CMS signature and the changes after signing passed, trust aside (see SignatureResult);
    // `status` weighs trust too:
    // - Invalid when integrity is Damaged or ChangedAfterSigning, or when embedded
    //   revocation data shows the signer's certificate (or one of its chain) revoked before
    //   the signing time;
    // - Indeterminate when intact, but the chain reaches no trusted anchor, a certificate of it
    //   was outside its validity at the signing time, the signer's key usage forbids
    //   signatures, the digest is SHA-1 or MD5, a visible signature added after it is not
    //   Valid itself (its appearance paints over the page and nobody trusted vouches for it),
    //   revocation data shows a revocation after /M and no time-stamp proves the time, or its
    //   /SubFilter names a format the verifier does not read (Integrity::Unchecked);
    // - Valid otherwise.
    // The signing time is the document time-stamp's time, or the signature's own time-stamp
    // (id-aa-signatureTimeStampToken) when it checks and its authority is trusted, else /M.
    // `qualified` only for a Valid signature whose certificate carries an ICP-Brasil policy.
    // Each result is worked out once and kept; the signed bytes are read once per signature and
    // memory stays small whatever the file's size (the file is mapped, not copied). An index
    // out of range is Invalid and Damaged ("assinatura inexistente").
    SignatureResult result(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
