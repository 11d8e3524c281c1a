#pragma once
// The document object of the signing layer: loads a PDF, counts its pages, takes the stamp's
// JPEG and the signing certificate, and signs into an output file with the stamp options.
// The signature is an incremental update written after a byte copy of the input, so earlier
// signatures stay valid; the output appears under its name only when it is complete.

#include "core/signing/CmsHandles.h"
#include "core/signing/StampOptions.h"
#include "core/signing/TimestampClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TokenCertificate;
struct SignaturePolicy;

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

    // The signature policy named in the next signature's signed attributes (null: none). The
    // policy must outlive the signature.
    void setSignaturePolicy(const SignaturePolicy* policy) { policy_ = policy; }

    // Bytes kept in /Contents, beyond the signature value, for the time-stamp token added
    // after signing.
    void setTimestampRoom(qsizetype bytes);
    qsizetype timestampRoom() const { return timestampRoom_; }

    // Signs a copy of the loaded document into `outPath`, with the visible stamp `stamp`
    // describes (none when it is not shown), time-stamped when `timestamp` is given. The three
    // steps below, one after another; a value larger than its room is made again with more.
    // On failure nothing is left at `outPath` and an existing file there is untouched.
    bool signPdf(const StampOptions& stamp, const QString& outPath,
                 const TimestampOptions* timestamp = nullptr);

    // Step one, the one that uses the token: plan what will be written, make the objects,
    // write the input and the update beside `outPath`, sign the written bytes. The signature
    // value is kept in memory, the file is not yet complete.
    bool prepareSignature(const StampOptions& stamp, const QString& outPath);

    enum class Finish
    {
        Done,      // the signed copy is complete and checked
        Failed,    // lastError(); timestampFailure() when the time-stamp server failed
        NeedsRoom, // the value does not fit: prepare again with roomNeeded() more bytes
    };
    // Step two, which needs neither the token nor the certificate objects (it may run on
    // another thread than step one): the time-stamp over the signature value as its unsigned
    // attribute (when `timestamp` is given; the answer checked by requestTimestamp), the value
    // into /Contents, the check of the written file and the forced write to disk. After a
    // failure the file is gone.
    Finish finishSignature(const TimestampOptions* timestamp);

    // The complete, checked copy after step two (beside the output's name), where whatever
    // extends the file works before it is moved; empty before.
    QString signedCopyPath() const;

    // Step three: the checked copy moved under the output's name.
    bool commitSignature();
    // Drops a prepared or finished signature: its file is removed.
    void discardSignature();

    // English diagnostic of the last failure (never shown in place of the job's messages).
    QString lastError() const { return error_; }
    // The time-stamp server's failure in Portuguese, naming the server; empty when the failure
    // was not the server's.
    QString timestampFailure() const { return timestampFailure_; }
    // That failure was the server asking for a login it did not get (or refused).
    bool timestampNeedsLogin() const { return timestampNeedsLogin_; }
    // After Finish::NeedsRoom: how many bytes were missing.
    qsizetype roomNeeded() const { return roomNeeded_; }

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
    const SignaturePolicy* policy_ = nullptr;
    qsizetype timestampRoom_ = 0;
    struct Pending;
    std::unique_ptr<Pending> pending_;
    QString timestampFailure_;
    bool timestampNeedsLogin_ = false;
    qsizetype roomNeeded_ = 0;
};
