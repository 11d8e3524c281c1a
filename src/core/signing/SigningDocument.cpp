/*
 * Signs a loaded PDF in three steps, keeping the input's bytes unchanged and appending the
 * signature as an incremental update. `loadFile` snapshots the input's path, size and modification
 * time, and `setSignatureJpeg` and `setSigningCert` store the stamp image and the signing key.
 * `prepareSignature` plans and writes the update into a temporary file beside the output, then
 * signs its digest and holds the result in `pending_`. `finishSignature` optionally adds a
 * time-stamp, writes the value into the file, reads the file back and syncs it. `commitSignature`
 * then moves the file into place. `signPdf` runs these steps in order and retries with more room
 * when the value does not fit.
 */
#include "core/signing/SigningDocument.h"

#include "core/image/JpegScan.h"
#include "core/pdf/PdfRevisions.h"
#include "core/pdf/PdfUpdateText.h"
#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"
#include "core/platform/TempFile.h"
#include "core/signing/CmsSigner.h"
#include "core/signing/SignaturePlan.h"
#include "core/signing/SignedFileWriter.h"
#include "core/signing/SignedUpdateCheck.h"
#include "core/token/TokenCertificate.h"

#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDFWriter.hh>

#include <optional>
#include <stdexcept>

bool ByteBuffer::loadFile(const QString& path)
{
    // Cleared first, so any failed load leaves an empty buffer rather than the previous file's
    // bytes.
    data_.clear();
    QFile f(path);
    // A blank or whitespace-only path is refused before any open is tried.
    if (path.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    data_ = f.readAll();
    // readAll can stop early on a read error, so success comes from the device's error state and
    // not from the size read.
    return f.error() == QFileDevice::NoError;
}

// A snapshot of one loaded input. `prepareSignature` compares path, size and modified against the
// file on disk to detect that it changed after loading.
struct SigningDocument::Loaded
{
    QString path;
    qint64 size = 0;
    QDateTime modified;
    std::unique_ptr<OpenedPdf> opened;
    bool repaired = false; // qpdf had to repair the structure, or startxref is unusable
};

SigningDocument::SigningDocument() = default;
SigningDocument::~SigningDocument() = default;

bool SigningDocument::loadFile(const QString& path)
{
    // Reset before any check, so after a failed load numPages() is 0 and prepareSignature reports
    // no document.
    doc_.reset();
    error_.clear();
    const QFileInfo fi(path);
    if (!fi.isFile() || !fi.isReadable()) {
        error_ = QStringLiteral("cannot read the file");
        return false;
    }
    auto d = std::make_unique<Loaded>();
    d->path = fi.absoluteFilePath();
    d->size = fi.size();
    d->modified = fi.lastModified();
    // On failure openPdfForSigning leaves its reason in error_, so it is returned without another
    // message.
    d->opened = openPdfForSigning(d->path, error_);
    if (!d->opened)
        return false;
    d->repaired = d->opened->repaired;
    if (d->opened->pages.empty()) {
        error_ = QStringLiteral("the document has no page");
        return false;
    }
    if (!PdfObjectCipher(d->opened->pdf).supported()) {
        error_ = QStringLiteral("unsupported encryption");
        return false;
    }
    // A file qpdf read without trouble but whose last startxref cannot be found is also treated as
    // repaired, so prepareSignature will rewrite it before appending.
    if (!lastStartXref(d->path))
        d->repaired = true;
    doc_ = std::move(d);
    return true;
}

int SigningDocument::numPages() const
{
    // 0 when no document is loaded, which is also the state after any failed loadFile.
    return doc_ ? int(doc_->opened->pages.size()) : 0;
}

bool SigningDocument::setSignatureJpeg(const QByteArray& jpeg)
{
    // The stamp's header may claim a frame its data cannot fill.
    if (!readJpegInfo(jpeg) || scanJpeg(jpeg) != JpegScan::Complete)
        return false;
    // Kept only after both checks pass. A rejected JPEG leaves the previously accepted one in
    // place.
    jpeg_ = jpeg;
    return true;
}

bool SigningDocument::setSigningCert(const TokenCertificate& cert)
{
    // Both the certificate and the key are required. On refusal the earlier signer, key and chain
    // stay as they were.
    if (!cert.certificate() || !cert.privateKey())
        return false;
    signer_ = cert.certificate();
    key_ = cert.privateKey();
    // Only pointers are kept, including one into the certificate's chain, so `cert` must outlive
    // every later prepareSignature.
    chain_ = &cert.chain();
    return true;
}

// What is kept between writing the signed copy and putting it in place.
struct SigningDocument::Pending
{
    QString outPath;
    // The output is first written to a temporary path beside outPath, derived when Pending is
    // constructed.
    TempFile temp;
    std::unique_ptr<OpenedPdf> rewritten;  // the repaired copy's reading, when one was made
    std::optional<TempFile> repairedCopy;  // the repaired copy itself
    std::optional<SignatureUpdate> update; // where /Contents is
    QByteArray cms;                        // the signature value, not yet in the file
    UpdateOrigin origin;                   // for the check
    int sigObj = 0;                        // the signature dictionary the check must find
    // Set only by a successful finishSignature. signedCopyPath and commitSignature require it, and
    // finishSignature refuses to run again once it is set.
    bool checked = false;                  // the file is complete and checked

    explicit Pending(QString path) : outPath(path), temp(temporarySibling(path)) {}
};

void SigningDocument::setTimestampRoom(qsizetype bytes)
{
    // A negative request is clamped to 0, so the room added to /Contents is never negative.
    timestampRoom_ = std::max<qsizetype>(bytes, 0);
}

bool SigningDocument::prepareSignature(const StampOptions& stamp, const QString& outPath)
{
    error_.clear();
    timestampFailure_.clear();
    roomNeeded_ = 0;
    // Any earlier prepared or finished signature is dropped before a new one is started.
    pending_.reset();
    auto fail = [this](const QString& why) {
        error_ = why;
        return false;
    };
    if (!doc_)
        return fail(QStringLiteral("no document loaded"));
    if (!signer_ || !key_)
        return fail(QStringLiteral("no signing certificate"));
    if (outPath.trimmed().isEmpty())
        return fail(QStringLiteral("no output path"));
    // Read once, so the plan and the written objects carry the same signing time.
    const QDateTime when = fixedTime_.isValid() ? fixedTime_ : QDateTime::currentDateTime();

    // The input must still be the file that was loaded.
    const QFileInfo now(doc_->path);
    // A size or timestamp mismatch means the bytes the update will follow may differ from those
    // that were parsed and planned.
    if (!now.isFile() || now.size() != doc_->size || now.lastModified() != doc_->modified)
        return fail(QStringLiteral("the input changed after it was loaded"));

    auto pending = std::make_unique<Pending>(outPath);
    // The bytes the update goes after: the input itself, or a clean rewrite of it when its
    // structure needed repair and it carries no signature that a rewrite would break.
    QPDF* pdf = &doc_->opened->pdf;
    const std::vector<QPDFObjGen>* pages = &doc_->opened->pages;
    QString basePath = doc_->path;
    std::optional<qint64> prevXref = lastStartXref(basePath);
    // A repaired input is rewritten unless it has a usable startxref and already carries
    // signatures. In that case the original bytes are kept so the earlier signatures stay valid.
    if (doc_->repaired && !(prevXref && hasSignatures(*pdf))) {
        TempFile copy(temporarySibling(outPath));
        try {
            // QPDFWriter keeps the name pointer until it is done: the bytes must outlive it.
            const QByteArray copyName = QFile::encodeName(copy.path());
            QPDFWriter w(*pdf, copyName.constData());
            w.setPreserveEncryption(true);
            w.write();
        } catch (const std::exception& e) {
            return fail(QStringLiteral("repair failed: ") + QString::fromUtf8(e.what()));
        }
        pending->rewritten = openPdfForSigning(copy.path(), error_);
        // The rewrite must open again with the same page count, because the plan indexes pages of
        // the document it is built on.
        if (!pending->rewritten || pending->rewritten->pages.size() != doc_->opened->pages.size())
            return fail(QStringLiteral("the repaired copy does not read back"));
        pdf = &pending->rewritten->pdf;
        pages = &pending->rewritten->pages;
        basePath = copy.path();
        // The cross-reference offset is taken again from the rewritten file, since the update now
        // follows its bytes, not the input's.
        prevXref = lastStartXref(basePath);
        pending->repairedCopy.emplace(copy.path());
        // The copy's path moves into Pending's own TempFile before the local one is released, so
        // the rewritten base lasts as long as the pending signature.
        copy.release();
    }
    if (!prevXref)
        return fail(QStringLiteral("no cross-reference offset to continue from"));
    // Built from whichever document the update follows, the input or its rewrite.
    const PdfObjectCipher cipher(*pdf);
    if (!cipher.supported())
        return fail(QStringLiteral("unsupported encryption"));

    try {
        // Plan.
        const SignatureRequest request{pdf,  pages,  &stamp, &jpeg_,  signer_,
                                       key_, chain_, when,   policy_, timestampRoom_};
        // planSignature reports its own reason in error_ on failure.
        const std::optional<SignaturePlan> plan = planSignature(request, error_);
        if (!plan)
            return false;

        // Objects.
        QFile in(basePath);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the input"));
        // The update's offsets are counted from this base, which comes from the very file the
        // bytes are copied from.
        const UpdateBase base = updateBaseOf(in);
        const SignatureTarget target{pdf,       &jpeg_,
                                     &cipher,   base.offset(),
                                     *prevXref, xrefSectionIsStream(basePath, *prevXref),
                                     when};
        pending->update.emplace(buildSignatureObjects(*plan, target));
        // A false return means the byte ranges cannot be expressed for a file of this size.
        if (!setByteRange(*pending->update))
            return fail(QStringLiteral("file too large"));

        // Write.
        QFile out(pending->temp.path());
        // NewOnly refuses an existing file at the temporary path instead of overwriting it.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(QStringLiteral("cannot write the output"));
        const std::optional<QByteArray> digest =
            writeSignedCopy(in, base, *pending->update, out, error_);
        if (!digest)
            return false;
        // Closing flushes Qt's buffer, so write errors show in error() only after the close.
        out.close();
        if (out.error() != QFileDevice::NoError)
            return fail(QStringLiteral("cannot write the output"));

        // Sign (the token's part; what follows needs no key).
        const CmsOutcome cms = makeDetachedCms(*digest, signer_, *chain_, key_, policy_);
        if (!cms.ok())
            return fail(QStringLiteral("CMS: ") + cms.error);
        pending->cms = cms.der;
        // The last flag is true only when the update follows an input that needed repair but was
        // kept because it carries signatures.
        pending->origin = UpdateOrigin{pdf, base.offset(), *prevXref,
                                       pdf == &doc_->opened->pdf && doc_->repaired};
        pending->sigObj = plan->sigObj;
        // pending_ is set only on full success. Every earlier return destroys the local Pending
        // instead.
        pending_ = std::move(pending);
        return true;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

SigningDocument::Finish SigningDocument::finishSignature(const TimestampOptions* timestamp)
{
    error_.clear();
    timestampFailure_.clear();
    roomNeeded_ = 0;
    auto fail = [this](const QString& why) {
        error_ = why;
        // Every failure through this helper drops the pending signature, so a new prepareSignature
        // is needed before finishing again.
        pending_.reset();
        return Finish::Failed;
    };
    if (!pending_ || pending_->checked)
        return fail(QStringLiteral("no signature prepared"));
    Pending& p = *pending_;
    try {
        // A working copy, so adding the time-stamp never changes the value that prepareSignature
        // kept.
        QByteArray cms = p.cms;
        if (timestamp) {
            // The time-stamp request covers the signature value taken out of the CMS, not the
            // document digest.
            const Timestamp stamp = requestTimestamp(cmsSignatureValue(cms), *timestamp);
            if (!stamp.ok()) {
                timestampFailure_ = stamp.failure;
                timestampNeedsLogin_ = stamp.needsLogin;
                return fail(QStringLiteral("time-stamp: ") + stamp.failure);
            }
            const CmsOutcome stamped = addSignatureTimestamp(cms, stamp.token);
            if (!stamped.ok())
                return fail(QStringLiteral("CMS: ") + stamped.error);
            cms = stamped.der;
        }
        // Never cut: a value larger than its room is written again with more room.
        const QByteArray hex = cms.toHex().toUpper();
        // Each byte becomes two hex digits. For example, with a room of 16000 digits and a value
        // of 16010 digits, roomNeeded_ is 10/2+1 = 6 bytes. The +1 rounds up when the excess is
        // odd.
        if (hex.size() > p.update->hexLength) {
            roomNeeded_ = (hex.size() - p.update->hexLength) / 2 + 1;
            // The pending file is dropped because /Contents' room is fixed when the update is
            // written. A larger room needs a new prepareSignature.
            pending_.reset();
            error_ = QStringLiteral("the signature value does not fit");
            return Finish::NeedsRoom;
        }
        QFile out(p.temp.path());
        // The value is written at an absolute offset: the update's base, plus /Contents' position
        // within the update, plus one.
        const qint64 at = p.update->builder.base() + p.update->contentsAt + 1;
        if (!out.open(QIODevice::ReadWrite) || !out.seek(at) || out.write(hex) != hex.size() ||
            !out.flush())
            return fail(QStringLiteral("cannot write the output"));
        out.close();
        if (out.error() != QFileDevice::NoError)
            return fail(QStringLiteral("cannot write the output"));

        // Check: the update must read back after the input, the new signature in its place;
        // a full disk can show only when the bytes are forced out.
        if (checkSignedUpdate(p.origin, p.temp.path(), error_) != p.sigObj) {
            // checkSignedUpdate may already have left a reason in error_, and it is kept. fail()
            // is not used here, because it would overwrite that reason.
            if (error_.isEmpty())
                error_ = QStringLiteral("the output does not show the new signature");
            pending_.reset();
            return Finish::Failed;
        }
        // Syncing comes after the check, so a file that is complete in memory but cannot reach the
        // disk is still refused.
        if (syncFile(p.temp.path()) != 0)
            return fail(QStringLiteral("cannot write the output"));
        p.checked = true;
        return Finish::Done;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

QString SigningDocument::signedCopyPath() const
{
    // Empty unless a finished, checked copy exists.
    return pending_ && pending_->checked ? pending_->temp.path() : QString();
}

bool SigningDocument::commitSignature()
{
    error_.clear();
    if (!pending_ || !pending_->checked) {
        error_ = QStringLiteral("no signature finished");
        return false;
    }
    const bool moved = replaceFile(pending_->temp.path(), pending_->outPath);
    if (moved)
        pending_->temp.release();
    else
        error_ = QStringLiteral("cannot move the output into place");
    // Pending is dropped whether or not the move succeeded.
    pending_.reset();
    return moved;
}

void SigningDocument::discardSignature()
{
    pending_.reset();
}

bool SigningDocument::signPdf(const StampOptions& stamp, const QString& outPath,
                              const TimestampOptions* timestamp)
{
    // At most three attempts. Each NeedsRoom grows the room and starts again from
    // prepareSignature, and a third NeedsRoom ends in false.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!prepareSignature(stamp, outPath))
            return false;
        const Finish finished = finishSignature(timestamp);
        if (finished == Finish::Done)
            return commitSignature();
        if (finished == Finish::Failed)
            return false;
        // The missing bytes plus 512 spare. For example, room 0 and roomNeeded 6 give 518 on the
        // next try. The larger room stays set after signPdf returns.
        setTimestampRoom(timestampRoom_ + roomNeeded_ + 512);
    }
    return false;
}
