/*
 * Reads the written output back and checks that it is the input followed by exactly one signature
 * update, returning the new signature's object number. UpdateReader::check works in a fixed order.
 * The file must end with a revision whose startxref points into the update; qpdf then loads it,
 * and its trailer must chain to the input's section with the same catalog and page count. The
 * changed cross-reference entries give the update's objects; exactly one /Sig among them must have
 * a /ByteRange that leaves out a hexadecimal /Contents, and its field must be listed by its page
 * and the form. Every failure throws runtime_error, which checkSignedUpdate turns into error text
 * and 0.
 */
#include "core/signing/SignedUpdateCheck.h"

#include "core/pdf/MappedPdf.h"
#include "core/pdf/PdfRevisions.h"
#include "core/pdf/RevisionEnds.h"

#include <QByteArrayView>

#include <qpdf/QPDF.hh>

#include <map>
#include <vector>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Type 1 entries match on offset, type 2 on object stream and index; entries of any other type
// match on type alone.
bool sameEntry(const QPDFXRefEntry& a, const QPDFXRefEntry& b)
{
    if (a.getType() != b.getType())
        return false;
    if (a.getType() == 1)
        return a.getOffset() == b.getOffset();
    if (a.getType() == 2)
        return a.getObjStreamNumber() == b.getObjStreamNumber() &&
               a.getObjStreamIndex() == b.getObjStreamIndex();
    return true;
}

bool arrayHolds(QPDFObjectHandle array, QPDFObjGen og)
{
    if (!array.isArray())
        return false;
    for (QPDFObjectHandle item : array.aitems())
        if (item.isIndirect() && item.getObjGen() == og)
            return true;
    return false;
}

// Reads the update; throws std::runtime_error with the reason when it does not hold together.
class UpdateReader
{
public:
    UpdateReader(const UpdateOrigin& origin, const MappedPdf& out) : origin_(origin), out_(out) {}

    int check()
    {
        const QByteArrayView bytes(out_.data(), out_.size());
        if (out_.size() <= origin_.base)
            fail("the output ends before its update");
        endsWithItsRevision(bytes);
        pdf_.setSuppressWarnings(true);
        // The output is read with the same recovery setting the input needed, so a kept, repaired
        // input still loads.
        pdf_.setAttemptRecovery(origin_.inputRepaired);
        out_.loadInto(pdf_);
        trailerContinuesTheInput();
        const std::vector<QPDFObjGen> added = addedObjects(bytes);
        const QPDFObjGen sig = signatureAmong(added, bytes);
        fieldOnPageAndForm(added, sig);
        return sig.getObj();
    }

private:
    [[noreturn]] static void fail(const char* why) { throw std::runtime_error(why); }

    // The last revision ends the file, its startxref naming a section inside the update.
    void endsWithItsRevision(QByteArrayView bytes)
    {
        const std::vector<RevisionEnd> ends = revisionEnds(out_.data(), out_.size());
        if (ends.empty() || ends.back().eof <= origin_.base || ends.back().limit != out_.size())
            fail("the output does not end with the update's %%EOF");
        // Only the last 4096 bytes, and never bytes before the update, are searched, and the last
        // startxref found there is taken.
        const qint64 tailAt = std::max<qint64>(origin_.base, out_.size() - 4096);
        const QByteArray tail = QByteArray::fromRawData(out_.data() + tailAt, out_.size() - tailAt);
        const qsizetype at = tail.lastIndexOf("startxref");
        if (at < 0)
            fail("the output has no startxref");
        const QByteArray number = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed();
        bool ok = false;
        const qint64 xref = number.toLongLong(&ok);
        // The section must start inside the update and before the startxref keyword itself.
        if (!ok || xref < origin_.base || xref >= tailAt + at)
            fail("startxref does not name the update's cross-reference section");
        const QByteArray target =
            QByteArray::fromRawData(bytes.data() + xref, std::min<qint64>(64, tailAt + at - xref));
        // Exactly at its first byte: readers forgive blanks before it, the writer leaves none.
        const char first = bytes[xref];
        // The named byte must be 'x' (a table) or a digit (the "n g obj" of a cross-reference
        // stream).
        if (lastStartXrefIn(tail, tailAt, target) != xref || !(first == 'x' || isDigit(first)))
            fail("startxref does not name a cross-reference section");
    }

    void trailerContinuesTheInput()
    {
        QPDFObjectHandle trailer = pdf_.getTrailer();
        QPDFObjectHandle prev = trailer.getKey("/Prev");
        // /Prev must equal the input's last section, so the update chains to the input's
        // revisions.
        if (!prev.isInteger() || prev.getIntValue() != origin_.prevXref)
            fail("/Prev does not name the input's cross-reference section");
        if (pdf_.getRoot().getObjGen() != origin_.input->getRoot().getObjGen())
            fail("the catalog is not the input's");
        QPDFObjectHandle inCount = origin_.input->getRoot().getKey("/Pages").getKey("/Count");
        QPDFObjectHandle outCount = pdf_.getRoot().getKey("/Pages").getKey("/Count");
        // Page counts are compared only when both are integers; two missing counts also pass.
        if (inCount.isInteger() != outCount.isInteger() ||
            (inCount.isInteger() && inCount.getIntValue() != outCount.getIntValue()))
            fail("the page tree is not the input's");
    }

    // The objects the update writes or rewrites: each stands at its offset in the update as
    // "n g obj" and parses; every object of the input is still listed.
    std::vector<QPDFObjGen> addedObjects(QByteArrayView bytes)
    {
        const auto before = origin_.input->getXRefTable();
        const auto after = pdf_.getXRefTable();
        // The update may add or move objects but must drop none of the input's.
        for (const auto& [og, entry] : before)
            if (!after.count(og))
                fail("an object of the input is no longer listed");
        std::vector<QPDFObjGen> added;
        for (const auto& [og, entry] : after) {
            const auto old = before.find(og);
            // Entries unchanged since the input are the input's own objects; any new or moved
            // entry belongs to the update.
            if (old != before.end() && sameEntry(old->second, entry))
                continue;
            // Every object of the update must be a plain offset entry in [base, file size);
            // objects inside object streams are refused.
            if (entry.getType() != 1 || entry.getOffset() < origin_.base ||
                entry.getOffset() >= out_.size())
                fail("an object of the update is listed outside it");
            const QByteArray head =
                QByteArray::number(og.getObj()) + ' ' + QByteArray::number(og.getGen()) + " obj";
            // "12 0 obj" must begin exactly at the offset, with no blanks before it.
            if (!bytes.sliced(entry.getOffset()).startsWith(head))
                fail("an object of the update is not where its offset says");
            if (pdf_.getObjectByObjGen(og).isNull())
                fail("an object of the update does not parse");
            added.push_back(og);
        }
        return added;
    }

    // The one signature dictionary the update adds, with /ByteRange [0 a b c] covering the
    // whole file but the hexadecimal string of /Contents, which stands between a and b.
    QPDFObjGen signatureAmong(const std::vector<QPDFObjGen>& added, QByteArrayView bytes)
    {
        QPDFObjGen found;
        for (const QPDFObjGen& og : added) {
            QPDFObjectHandle h = pdf_.getObjectByObjGen(og);
            if (!h.isDictionary() || !h.getKey("/Type").isNameAndEquals("/Sig"))
                continue;
            if (found.getObj() != 0)
                fail("the update adds more than one signature");
            found = og;
        }
        if (found.getObj() == 0)
            fail("the output does not show the new signature");
        QPDFObjectHandle sig = pdf_.getObjectByObjGen(found);
        QPDFObjectHandle range = sig.getKey("/ByteRange");
        std::vector<long long> r;
        if (range.isArray())
            for (QPDFObjectHandle v : range.aitems())
                r.push_back(v.isInteger() ? v.getIntValue() : -1);
        // With a 30000-byte file and "<" at 16000 followed by 10000 digits, ">" is at 26001 and
        // the range is [0 16000 26002 3998], which ends at 30000.
        if (r.size() != 4 || r[0] != 0 || r[1] < origin_.base || r[2] <= r[1] + 1 ||
            r[2] + r[3] != out_.size() || r[3] < 0)
            fail("/ByteRange does not cover the file");
        if (bytes[r[1]] != '<' || bytes[r[2] - 1] != '>')
            fail("/ByteRange does not leave out /Contents");
        for (qint64 i = r[1] + 1; i < r[2] - 1; ++i)
            if (!isHexDigit(bytes[i]))
                fail("/Contents is not hexadecimal");
        if (!sig.getKey("/Contents").isString())
            fail("the signature has no /Contents");
        return found;
    }

    // The field whose value is the signature is a widget on a page that lists it, and the form
    // lists it too.
    void fieldOnPageAndForm(const std::vector<QPDFObjGen>& added, QPDFObjGen sig)
    {
        for (const QPDFObjGen& og : added) {
            QPDFObjectHandle field = pdf_.getObjectByObjGen(og);
            if (!field.isDictionary() || !field.getKey("/V").isIndirect() ||
                field.getKey("/V").getObjGen() != sig)
                continue;
            // The field's /P must be a page whose /Annots lists the field by reference.
            if (!arrayHolds(field.getKey("/P").getKey("/Annots"), og))
                fail("the signature's page does not list its field");
            QPDFObjectHandle form = pdf_.getRoot().getKey("/AcroForm");
            if (!arrayHolds(form.getKey("/Fields"), og))
                fail("the form does not list the signature's field");
            // /SigFlags must have both bits 1 and 2 set: signatures exist, and the file is to be
            // changed only by appending.
            if (!form.getKey("/SigFlags").isInteger() ||
                (form.getKey("/SigFlags").getIntValue() & 3) != 3)
                fail("the form does not say it is signed");
            return;
        }
        fail("no field holds the new signature");
    }

    const UpdateOrigin& origin_;
    const MappedPdf& out_;
    QPDF pdf_;
};

} // namespace

int checkSignedUpdate(const UpdateOrigin& origin, const QString& outPath, QString& error)
{
    const MappedPdf out(outPath);
    // A missing input or an unreadable output returns 0 without any parsing.
    if (!out.ok() || !origin.input) {
        error = QStringLiteral("the output cannot be read back");
        return 0;
    }
    try {
        return UpdateReader(origin, out).check();
    } catch (const std::exception& e) {
        error = QStringLiteral("the output does not read back: ") + QString::fromUtf8(e.what());
    }
    return 0;
}
