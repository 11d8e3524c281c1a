#include "core/verification/VerifCertification.h"

#include "core/pdf/MappedPdf.h"
#include "core/verification/ObjectWalk.h"

#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <set>
#include <vector>

namespace {

using Oh = QPDFObjectHandle;

constexpr int kMaxDepth = 32;
constexpr size_t kMaxFields = 100'000;

// The /P of a /DocMDP entry of /Reference, or nothing when `sigDict` has none.
std::optional<int> docMdpReferenceP(Oh sigDict)
{
    if (!sigDict.isDictionary())
        return std::nullopt;
    Oh refs = sigDict.getKey("/Reference");
    if (!refs.isArray())
        return std::nullopt;
    const int n = std::min(refs.getArrayNItems(), 64);
    for (int i = 0; i < n; ++i) {
        Oh r = refs.getArrayItem(i);
        if (!r.isDictionary() || !r.getKey("/TransformMethod").isNameAndEquals("/DocMDP"))
            continue;
        Oh params = r.getKey("/TransformParams");
        Oh p = params.isDictionary() ? params.getKey("/P") : Oh::newNull();
        if (p.isNull())
            return 2;
        if (!p.isInteger())
            return 1;
        const long long v = p.getIntValue();
        return v >= 1 && v <= 3 ? int(v) : 1;
    }
    return std::nullopt;
}

Oh permsDocMdp(QPDF& doc)
{
    Oh perms = doc.getRoot().getKey("/Perms");
    return perms.isDictionary() ? perms.getKey("/DocMDP") : Oh::newNull();
}

std::optional<int> certificationOf(QPDF& doc, Oh sigDict)
{
    if (!sigDict.isDictionary())
        return std::nullopt;
    if (auto p = docMdpReferenceP(sigDict))
        return p;
    Oh named = permsDocMdp(doc);
    if (named.isIndirect() && sigDict.isIndirect() && named.getObjGen() == sigDict.getObjGen())
        return 2;
    return std::nullopt;
}

} // namespace

std::optional<int> certificationP(QPDF& doc, QPDFObjectHandle sigDict)
{
    try {
        return certificationOf(doc, sigDict);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<int> documentCertificationP(QPDF& doc)
{
    try {
        Oh named = permsDocMdp(doc);
        if (named.isDictionary()) {
            // Named by the catalog: a certification even without its /Reference entry.
            if (auto p = docMdpReferenceP(named))
                return p;
            return 2;
        }
        Oh form = doc.getRoot().getKey("/AcroForm");
        Oh fields = form.isDictionary() ? form.getKey("/Fields") : Oh::newNull();
        if (!fields.isArray())
            return std::nullopt;
        std::vector<WalkItem> stack;
        for (auto& f : fields.getArrayAsVector())
            stack.push_back({f, 0});
        std::optional<int> found;
        walkObjects(stack, kMaxFields, kMaxDepth, [&](Oh field, int depth) {
            found = docMdpReferenceP(field.getKey("/V"));
            Oh kids = field.getKey("/Kids");
            if (!found && kids.isArray())
                for (auto& k : kids.getArrayAsVector())
                    stack.push_back({k, depth + 1});
            return !found;
        });
        return found;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<int> fileCertificationP(const QString& path)
{
    try {
        const MappedPdf file(path);
        QPDF q;
        q.setSuppressWarnings(true);
        file.loadInto(q);
        return documentCertificationP(q);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
