#pragma once
// The signatures of a PDF file and the verdict on each: the verification side of the
// signing layer.

#include "core/verification/OnlineValidation.h"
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
    // Offline (the default) no request leaves the machine; with `options.online` the missing
    // issuers and the revocation status of each chain (the signer's, its time-stamp
    // authority's) are fetched and checked (see OnlineValidation), and each result says so in
    // its onlineNotes.
    explicit SignatureVerifier(const QString& path, const TrustAnchors& anchors = {},
                               const VerificationOptions& options = {});
    // The same, judging trust against `trust`, the anchors of the whole pass (read once).
    SignatureVerifier(const QString& path, std::shared_ptr<const TrustStore> trust,
                      const VerificationOptions& options = {});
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
    // `status` weighs trust and time too, judged at the signature's proof of existence (its own
    // trusted time-stamp, or a later document time-stamp that covers it; a document
    // time-stamp's own time) or, without one, at the current time: the time the signer claims
    // (/M, signing-time) is shown, never used.
    // - Invalid when integrity is Damaged or ChangedAfterSigning, or when the proof of
    //   existence is older than the signer's certificate;
    // - Indeterminate when intact, but the signer's certificate is not at hand or is not the
    //   one its signing-certificate attribute names, the chain reaches no trusted anchor, a
    //   certificate of it is expired, not yet valid or revoked at the time judged (nothing
    //   proves the signature older), the signer's key usage forbids signatures, the digest is
    //   SHA-1 or MD5, the chain uses an algorithm that no longer counts at that time (RSA or
    //   DSA below 2048 bits, SHA-1 or MD5 in a certificate's signature), a visible signature
    //   added after it is not Valid itself (its appearance paints over the page and nobody
    //   trusted vouches for it), or its /SubFilter names a format the verifier does not read
    //   (Integrity::Unchecked); /SubFilter PBAD.PAdES (/Filter PBAD_PAdES) is read as CAdES;
    // - Valid otherwise.
    // Every verdict but Valid names the check that failed and, where someone can act, what
    // would settle it. `qualified` only for a Valid signature whose certificate carries an
    // ICP-Brasil policy.
    // Each result is worked out once and kept; the signed bytes are read once per signature and
    // memory stays small whatever the file's size (the file is mapped, not copied). An index
    // out of range is Invalid and Damaged ("assinatura inexistente").
    SignatureResult result(int index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
