#pragma once
// The document object of the signing layer: loads a PDF, counts its pages, takes the stamp's
// JPEG and the signing certificate, and signs into an output file with the stamp options.
// The signature is an incremental update written after a byte copy of the input, so earlier
// signatures stay valid; the output appears under its name only when it is complete.

#include "core/signing/CmsHandles.h"
#include "core/signing/StampOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TokenCertificate;

// A byte buffer loaded from a file (the stamp's JPEG).
class ByteBuffer
{
public:
    // Reads the whole file; false (and an empty buffer) when it cannot be read.
    bool loadFile(const QString& path);
    const QByteArray& data() const { return data_; }

private:
    QByteArray data_;
};

class SigningDocument
{
public:
    SigningDocument();
    ~SigningDocument();
    SigningDocument(const SigningDocument&) = delete;
    SigningDocument& operator=(const SigningDocument&) = delete;

    // Opens the PDF (qpdf, empty password) and reads its pages. False when the file is missing,
    // unreadable, damaged beyond repair, locked by an opening password, has no page, or uses an
    // encryption the writer cannot reproduce. A file whose structure qpdf had to repair is
    // accepted: it is rewritten clean before signing (when it carries no signature yet).
    bool loadFile(const QString& path);

    // The number of pages of the loaded document (0 before a successful load).
    int numPages() const;

    // The JPEG becomes the stamp image of the next signature (drawn when the stamp options ask
    // for a custom image). False when the bytes are not a JPEG that a PDF can carry as it is
    // (DCT, 8 bits, gray, RGB or CMYK).
    bool setSignatureJpeg(const QByteArray& jpeg);

    // `cert` signs the next signature. False when it holds no certificate or no private key.
    // The certificate object (and its token session) must live until signPdf has returned.
    bool setSigningCert(const TokenCertificate& cert);

    // Signs a copy of the loaded document into `outPath`, with the visible stamp `stamp`
    // describes (none when it is not shown). In steps: plan what will be written, make the
    // objects, write the input and the update, sign the written bytes, check the output. The
    // output is written beside its final name and moved there only when complete and checked;
    // on failure nothing is left at `outPath` and an existing file there is untouched.
    bool signPdf(const StampOptions& stamp, const QString& outPath);

    // English diagnostic of the last failure (never shown in place of the job's messages).
    QString lastError() const { return error_; }

    // The signing time to use instead of the clock (tests); invalid: now.
    void setSigningTime(const QDateTime& when) { fixedTime_ = when; }

private:
    struct Loaded;
    std::unique_ptr<Loaded> doc_;
    QByteArray jpeg_;
    X509* signer_ = nullptr;  // owned by the TokenCertificate
    EVP_PKEY* key_ = nullptr; // idem
    const std::vector<ssl::Cert>* chain_ = nullptr;
    QString error_;
    QDateTime fixedTime_;
};
