/*
 * Reads the DocMDP and FieldMDP data of a signature from the qpdf object graph. A certification's
 * /P comes from the first /DocMDP entry of a signature's /Reference array; when there is none, the
 * signature counts as a certification with /P 2 if the catalog's /Perms /DocMDP is the same
 * indirect object. For the document as a whole, the /Perms entry is tried first, then the form
 * field tree is walked. Field locks come from /FieldMDP reference entries and from the /Lock of
 * any field whose /V is the signature. The public functions catch exceptions: reads that fail give
 * no certification, or add one lock of every field.
 */
#include "core/verification/VerifCertification.h"

#include "core/pdf/MappedPdf.h"
#include "core/verification/ObjectWalk.h"

#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using Oh = QPDFObjectHandle;

// Bounds for hostile files: depth and total fields of the walked field tree, /Reference entries
// examined, and /Fields names read. Anything past a bound is ignored.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxFields = 100'000;
constexpr int kMaxReferences = 64;
constexpr int kMaxLockedNames = 10'000;

// The /P of a /DocMDP entry of /Reference, or nothing when `sigDict` has none.
std::optional<int> docMdpReferenceP(Oh sigDict)
{
    if (!sigDict.isDictionary())
        return std::nullopt;
    Oh refs = sigDict.getKey("/Reference");
    if (!refs.isArray())
        return std::nullopt;
    // Only the first /DocMDP entry counts, because the loop returns on it.
    const int n = std::min(refs.getArrayNItems(), kMaxReferences);
    for (int i = 0; i < n; ++i) {
        Oh r = refs.getArrayItem(i);
        if (!r.isDictionary() || !r.getKey("/TransformMethod").isNameAndEquals("/DocMDP"))
            continue;
        Oh params = r.getKey("/TransformParams");
        // A missing or non-dictionary /TransformParams gives a null /P, which means 2. A
        // non-integer or out-of-range /P gives 1: /P 3 yields 3, and /P 5 or /P 2.0 yields 1.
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

// Null when the catalog has no /Perms dictionary.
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
    // Identity is judged by object and generation number, so a direct signature dictionary never
    // matches the catalog entry.
    if (named.isIndirect() && sigDict.isIndirect() && named.getObjGen() == sigDict.getObjGen())
        return 2;
    return std::nullopt;
}

// A lock from a /FieldMDP entry's /TransformParams or a field's /Lock dictionary.
FieldLock lockFrom(Oh params)
{
    // The default lock is All with no names, so a missing params dictionary or an unknown /Action
    // locks every field.
    FieldLock lock;
    if (!params.isDictionary())
        return lock;
    Oh action = params.getKey("/Action");
    if (action.isNameAndEquals("/Include"))
        lock.action = FieldLock::Action::Include;
    else if (action.isNameAndEquals("/Exclude"))
        lock.action = FieldLock::Action::Exclude;
    Oh names = params.getKey("/Fields");
    // /Fields is read only for Include and Exclude. Non-string entries are skipped but still count
    // toward kMaxLockedNames.
    if (lock.action != FieldLock::Action::All && names.isArray()) {
        const int n = std::min(names.getArrayNItems(), kMaxLockedNames);
        for (int i = 0; i < n; ++i) {
            Oh name = names.getArrayItem(i);
            if (name.isString())
                lock.fields.push_back(name.getUTF8Value());
        }
    }
    return lock;
}

// The /Lock of the form fields whose value is `sigDict`.
void fieldLockDictionaries(QPDF& doc, Oh sigDict, std::vector<FieldLock>& out)
{
    // A field's /V is matched by object identity, so a direct signature dictionary has no field
    // locks here.
    if (!sigDict.isIndirect())
        return;
    Oh form = doc.getRoot().getKey("/AcroForm");
    Oh fields = form.isDictionary() ? form.getKey("/Fields") : Oh::newNull();
    if (!fields.isArray())
        return;
    std::vector<WalkItem> stack;
    for (auto& f : fields.getArrayAsVector())
        stack.push_back({f, 0});
    // The callback pushes kids onto the same stack one level deeper, so kMaxFields and kMaxDepth
    // bound the whole tree.
    walkObjects(stack, kMaxFields, kMaxDepth, [&](Oh field, int depth) {
        Oh value = field.getKey("/V");
        if (value.isIndirect() && value.getObjGen() == sigDict.getObjGen() &&
            field.getKey("/Lock").isDictionary())
            out.push_back(lockFrom(field.getKey("/Lock")));
        Oh kids = field.getKey("/Kids");
        if (kids.isArray())
            for (auto& k : kids.getArrayAsVector())
                stack.push_back({k, depth + 1});
        return true;
    });
}

bool startsWithField(const std::string& name, const std::string& field)
{
    // A name must extend `field` with a dot: "a.b" is under "a", but "ab" and "a" itself are not.
    return name.size() > field.size() && name.compare(0, field.size(), field) == 0 &&
           name[field.size()] == '.';
}

} // namespace

bool FieldLock::locks(const std::string& name) const
{
    switch (action) {
    case Action::All:
        return true;
    case Action::Include:
        // A value of a field above a locked one is inherited by it.
        return std::any_of(fields.begin(), fields.end(), [&](const std::string& f) {
            // With fields {"a.b"}, the name "a" is locked because startsWithField("a.b", "a")
            // holds, and "a.b.c" is locked as a descendant.
            return f == name || startsWithField(name, f) || startsWithField(f, name);
        });
    case Action::Exclude:
        return std::none_of(fields.begin(), fields.end(), [&](const std::string& f) {
            // With fields {"a"}, both "a" and "a.b" are unlocked. A parent "x" of an excluded
            // "x.y" stays locked, because only descendants are exempt.
            return f == name || startsWithField(name, f);
        });
    }
    // Reached only for an Action value outside the enum, which then locks everything.
    return true;
}

std::vector<FieldLock> fieldLocks(QPDF& doc, QPDFObjectHandle sigDict)
{
    std::vector<FieldLock> out;
    // An exception keeps the locks pushed so far and appends an All lock.
    try {
        if (!sigDict.isDictionary())
            return out;
        Oh refs = sigDict.getKey("/Reference");
        if (refs.isArray()) {
            const int n = std::min(refs.getArrayNItems(), kMaxReferences);
            for (int i = 0; i < n; ++i) {
                Oh r = refs.getArrayItem(i);
                if (r.isDictionary() && r.getKey("/TransformMethod").isNameAndEquals("/FieldMDP"))
                    out.push_back(lockFrom(r.getKey("/TransformParams")));
            }
        }
        fieldLockDictionaries(doc, sigDict, out);
    } catch (const std::exception&) {
        // A lock that cannot be read locks every field.
        out.push_back(FieldLock{});
    }
    return out;
}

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
        // Whatever the field tree holds, a /Perms /DocMDP dictionary decides: it yields its own
        // /Reference /P, or 2.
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
        // Once a field's /V is a certification, its kids are not pushed and the callback returns
        // false. Otherwise `found` is reset at every field.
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
        // A file that cannot be mapped or parsed throws, and the throw becomes "not certified".
        const MappedPdf file(path);
        QPDF q;
        q.setSuppressWarnings(true);
        file.loadInto(q);
        return documentCertificationP(q);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
