#include "core/signing/SigningDocument.h"

#include "core/image/JpegScan.h"
#include "core/pdf/PdfRevisions.h"
#include "core/pdf/PdfUpdateText.h"
#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"
#include "core/platform/TempFile.h"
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
    data_.clear();
    QFile f(path);
    if (path.trimmed().isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    data_ = f.readAll();
    return f.error() == QFileDevice::NoError;
}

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
    if (!lastStartXref(d->path))
        d->repaired = true;
    doc_ = std::move(d);
    return true;
}

int SigningDocument::numPages() const
{
    return doc_ ? int(doc_->opened->pages.size()) : 0;
}

bool SigningDocument::setSignatureJpeg(const QByteArray& jpeg)
{
    // The stamp's header may claim a frame its data cannot fill.
    if (!readJpegInfo(jpeg) || scanJpeg(jpeg) != JpegScan::Complete)
        return false;
    jpeg_ = jpeg;
    return true;
}

bool SigningDocument::setSigningCert(const TokenCertificate& cert)
{
    if (!cert.certificate() || !cert.privateKey())
        return false;
    signer_ = cert.certificate();
    key_ = cert.privateKey();
    chain_ = &cert.chain();
    return true;
}

bool SigningDocument::signPdf(const StampOptions& stamp, const QString& outPath)
{
    error_.clear();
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
    const QDateTime when = fixedTime_.isValid() ? fixedTime_ : QDateTime::currentDateTime();

    // The input must still be the file that was loaded.
    const QFileInfo now(doc_->path);
    if (!now.isFile() || now.size() != doc_->size || now.lastModified() != doc_->modified)
        return fail(QStringLiteral("the input changed after it was loaded"));

    // The bytes the update goes after: the input itself, or a clean rewrite of it when its
    // structure needed repair and it carries no signature that a rewrite would break.
    QPDF* pdf = &doc_->opened->pdf;
    const std::vector<QPDFObjGen>* pages = &doc_->opened->pages;
    QString basePath = doc_->path;
    std::unique_ptr<OpenedPdf> rewritten;
    std::optional<TempFile> repairedCopy;
    std::optional<qint64> prevXref = lastStartXref(basePath);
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
        rewritten = openPdfForSigning(copy.path(), error_);
        if (!rewritten || rewritten->pages.size() != doc_->opened->pages.size())
            return fail(QStringLiteral("the repaired copy does not read back"));
        pdf = &rewritten->pdf;
        pages = &rewritten->pages;
        basePath = copy.path();
        prevXref = lastStartXref(basePath);
        repairedCopy.emplace(copy.path());
        copy.release();
    }
    if (!prevXref)
        return fail(QStringLiteral("no cross-reference offset to continue from"));
    const PdfObjectCipher cipher(*pdf);
    if (!cipher.supported())
        return fail(QStringLiteral("unsupported encryption"));

    try {
        // Plan.
        const SignatureRequest request{pdf, pages, &stamp, &jpeg_, signer_, key_, chain_, when};
        const std::optional<SignaturePlan> plan = planSignature(request, error_);
        if (!plan)
            return false;

        // Objects.
        QFile in(basePath);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the input"));
        const UpdateBase base = updateBaseOf(in);
        const SignatureTarget target{pdf,       &jpeg_,
                                     &cipher,   base.offset(),
                                     *prevXref, xrefSectionIsStream(basePath, *prevXref),
                                     when};
        SignatureUpdate update = buildSignatureObjects(*plan, target);
        if (!setByteRange(update))
            return fail(QStringLiteral("file too large"));

        // Write.
        TempFile temp(temporarySibling(outPath));
        QFile out(temp.path());
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(QStringLiteral("cannot write the output"));
        const std::optional<QByteArray> digest = writeSignedCopy(in, base, update, out, error_);
        if (!digest)
            return false;

        // Sign.
        if (!writeSignatureValue(out, update, *digest, signer_, *chain_, key_, error_))
            return false;

        // Check: the update must read back after the input, the new signature in its place;
        // a full disk can show only when the bytes are forced out.
        const UpdateOrigin origin{pdf, base.offset(), *prevXref,
                                  pdf == &doc_->opened->pdf && doc_->repaired};
        if (checkSignedUpdate(origin, temp.path(), error_) != plan->sigObj) {
            if (error_.isEmpty())
                error_ = QStringLiteral("the output does not show the new signature");
            return false;
        }
        if (syncFile(temp.path()) != 0)
            return fail(QStringLiteral("cannot write the output"));
        if (!replaceFile(temp.path(), outPath))
            return fail(QStringLiteral("cannot move the output into place"));
        temp.release();
        return true;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
