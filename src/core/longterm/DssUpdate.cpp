/*
 * Writes an incremental update that adds certificates, OCSP responses and CRLs to the document's
 * DSS, with per-signature VRI entries. StreamList indexes the streams already in one DSS list by
 * their decoded bytes, so identical DER reuses the existing reference and only new DER becomes a
 * new stream object. writeDssUpdate takes the DSS object number first, fills the three lists, and
 * merges each VRI entry into an existing one under the same key. It then writes the new DSS
 * dictionary and a catalog pointing to it, and finishes through finishUpdate.
 */
#include "core/longterm/DssUpdate.h"

#include "core/longterm/UpdateStep.h"
#include "core/signing/SignatureObjects.h"

#include <QCryptographicHash>

#include <map>
#include <set>
#include <stdexcept>

namespace {

using Oh = QPDFObjectHandle;

// The streams of one of the store's lists: what they hold (decoded) and how to refer to them.
class StreamList
{
public:
    // Reads the existing list `list` (an array of streams; anything else holds nothing).
    explicit StreamList(Oh list) : existing_(list)
    {
        if (!list.isArray())
            return;
        for (Oh item : list.getArrayAsVector()) {
            // Only indirect streams are indexed, since a match must be given back as an object
            // reference.
            if (!item.isStream() || !item.isIndirect())
                continue;
            try {
                // Decoded at the generalized level so that a compressed stream still matches its
                // plain DER.
                const auto buffer = item.getStreamData(qpdf_dl_generalized);
                // emplace keeps the first reference when two streams hold the same bytes.
                refs_.emplace(QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                                         qsizetype(buffer->getSize())),
                              pdfRef(item.getObjectID(), item.getGeneration()));
            } catch (const std::exception&) {
                // A stream that does not decode is kept as it is, and matches nothing.
            }
        }
    }

    // The reference of `der`: a stream of the list, or a new one written into `upd`.
    QByteArray add(const QByteArray& der, int& nextObj, const PdfObjectCipher& cipher,
                   PdfUpdateBuilder& upd)
    {
        auto found = refs_.find(der);
        if (found != refs_.end())
            return found->second;
        const int obj = nextObj++;
        // Encrypted for its own object number with generation 0, the same numbers given to
        // addObject.
        const QByteArray data = cipher.encryptStream(der, obj, 0);
        upd.addObject(obj, 0,
                      "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
                          "\nendstream");
        const QByteArray r = pdfRef(obj);
        refs_.emplace(der, r);
        // New references are kept in order of addition, and text() appends them after the existing
        // items.
        added_.push_back(r);
        return r;
    }

    // The list as PDF text: the existing items, then the new streams.
    QByteArray text(const PdfObjectText& objects, int objid) const
    {
        return objects.arrayWith(existing_, added_, objid, 0);
    }
    // True only when nothing was added and the store had no array for this list.
    bool empty() const { return added_.empty() && !existing_.isArray(); }

private:
    mutable Oh existing_;                   // qpdf reads through non-const handles
    std::map<QByteArray, QByteArray> refs_; // DER -> reference
    std::vector<QByteArray> added_;
};

std::string pdfName(const QByteArray& key)
{
    return "/" + key.toStdString();
}

} // namespace

QByteArray vriKey(const QByteArray& contents)
{
    // The key is 40 uppercase hex digits: the SHA-1 of the signature's contents.
    return QCryptographicHash::hash(contents, QCryptographicHash::Sha1).toHex().toUpper();
}

bool writeDssUpdate(const QString& source, const DssAddition& addition, const QString& target,
                    QString& error)
{
    std::optional<UpdateSource> src = openUpdateSource(source, error);
    if (!src)
        return false;
    try {
        QPDF& pdf = src->pdf->pdf;
        Oh root = pdf.getRoot();
        if (!root.isIndirect()) {
            error = QStringLiteral("o catálogo do documento não é um objeto do arquivo");
            return false;
        }
        const PdfObjectCipher& cipher = *src->cipher;
        const PdfObjectText text(cipher);
        PdfUpdateBuilder upd(src->base);
        int next = src->nextObj;
        // The DSS number is taken before any stream, so streams and VRI entries get the numbers
        // after it.
        const int dssObj = next++;

        Oh dss = root.getKey("/DSS");
        // Without a DSS, an empty dictionary serves as the base for the new one.
        if (!dss.isDictionary())
            dss = Oh::newDictionary();
        StreamList certs(dss.getKey("/Certs")), ocsps(dss.getKey("/OCSPs")),
            crls(dss.getKey("/CRLs"));
        // Repeated DER within one call yields one reference: the same certificate twice gives a
        // single entry.
        auto refs = [&](StreamList& list, const std::vector<QByteArray>& ders) {
            std::vector<QByteArray> out;
            std::set<QByteArray> seen;
            for (const QByteArray& der : ders) {
                const QByteArray r = list.add(der, next, cipher, upd);
                if (seen.insert(r).second)
                    out.push_back(r);
            }
            return out;
        };
        // The returned references are not needed here; these calls write the streams and fill the
        // three lists.
        refs(certs, addition.certs);
        refs(ocsps, addition.ocsps);
        refs(crls, addition.crls);

        // The VRI entries: the existing ones, each of ours added or merged into the one of the
        // same key.
        Oh oldVri = dss.getKey("/VRI");
        std::map<std::string, QByteArray> vriChanges;
        for (const DssAddition::Vri& v : addition.vri) {
            const std::string key = pdfName(vriKey(v.contents));
            Oh old = oldVri.isDictionary() ? oldVri.getKey(key) : Oh::newNull();
            if (!old.isDictionary())
                old = Oh::newDictionary();
            std::map<std::string, QByteArray> entry;
            const std::pair<const char*, std::pair<StreamList*, const std::vector<QByteArray>*>>
                lists[] = {{"/Cert", {&certs, &v.certs}},
                           {"/OCSP", {&ocsps, &v.ocsps}},
                           {"/CRL", {&crls, &v.crls}}};
            for (const auto& [name, list] : lists) {
                // The VRI's DER go through the same StreamList, so each VRI reference is also an
                // item of the DSS-wide list, and DER already listed are not written again.
                const std::vector<QByteArray> r = refs(*list.first, *list.second);
                // A key is written only when it gains references or already held an array;
                // otherwise the old entry keeps its value.
                if (!r.empty() || old.getKey(name).isArray())
                    entry[name] = text.arrayWith(old.getKey(name), r, dssObj, 0);
            }
            vriChanges[key] = text.dictionary(old, entry, dssObj, 0);
        }

        std::map<std::string, QByteArray> changes;
        changes["/Certs"] = certs.empty() ? QByteArray() : certs.text(text, dssObj);
        changes["/OCSPs"] = ocsps.empty() ? QByteArray() : ocsps.text(text, dssObj);
        changes["/CRLs"] = crls.empty() ? QByteArray() : crls.text(text, dssObj);
        // The VRI dictionary is rewritten only when this addition has VRI entries.
        if (!vriChanges.empty())
            changes["/VRI"] = text.dictionary(oldVri.isDictionary() ? oldVri : Oh::newDictionary(),
                                              vriChanges, dssObj, 0);
        upd.addObject(dssObj, 0, text.dictionary(dss, changes, dssObj, 0));
        // The catalog is rewritten under its own number and generation, with /DSS pointing to the
        // new dictionary.
        upd.addObject(root.getObjectID(), root.getGeneration(),
                      text.dictionary(root, {{"/DSS", pdfRef(dssObj)}}, root.getObjectID(),
                                      root.getGeneration()));

        // Only the catalog and the next free number are set, since no signature objects are added.
        SignaturePlan plan;
        plan.root = root;
        plan.nextObj = next;
        const SignatureTarget t{&pdf,          nullptr,         &cipher, src->base,
                                src->prevXref, src->streamXref, {}};
        finishUpdate(plan, t, upd);
        return writeNewFile(target, src->head() + upd.bytes(), error);
    } catch (const std::exception& e) {
        error = QStringLiteral("não foi possível montar os dados de validação: %1")
                    .arg(QString::fromUtf8(e.what()));
        return false;
    }
}
