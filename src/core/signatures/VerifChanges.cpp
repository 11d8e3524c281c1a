#include "VerifChanges.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Og = QPDFObjGen;
using Oh = QPDFObjectHandle;

// Walks of hostile files stop here instead of running out of memory or time.
constexpr size_t kMaxObjects = 4'000'000;
constexpr int kMaxDepth = 64;

struct Stop
{
    QString why;
};

QString tr(const char* text)
{
    return QString::fromUtf8(text);
}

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

class ChangeCheck
{
public:
    ChangeCheck(QPDF& s, QPDF& f) : s_(s), f_(f) {}

    QString run()
    {
        findChangedObjects();
        checkTrailer();
        if (changed_.empty() && fresh_.empty())
            return {};
        checkDanglingReferences();
        checkCatalog();
        checkAcroForm();
        checkPages();
        checkSideData();
        for (const Og& og : changed_)
            if (!accounted_.count(og) && !isContainer(og) && !rewrittenAsItWas(og))
                throw Stop{tr("o documento foi alterado depois da assinatura (objeto ") +
                           QString::fromStdString(og.unparse(' ')) + tr(")")};
        return {};
    }

private:
    // Objects whose definition differs between the two (redefined, deleted, or held by an
    // object stream that was redefined), and objects only the whole file has.
    void findChangedObjects()
    {
        xs_ = s_.getXRefTable();
        xf_ = f_.getXRefTable();
        for (const auto& [og, e] : xs_) {
            auto it = xf_.find(og);
            if (it == xf_.end() || !sameEntry(e, it->second)) {
                changed_.insert(og);
            } else if (e.getType() == 2) {
                const Og holder(e.getObjStreamNumber(), 0);
                auto hs = xs_.find(holder);
                auto hf = xf_.find(holder);
                if (hs == xs_.end() || hf == xf_.end() || !sameEntry(hs->second, hf->second))
                    changed_.insert(og);
            }
        }
        for (const auto& [og, e] : xf_)
            if (!xs_.count(og))
                fresh_.insert(og);
    }

    // Object streams and cross-reference streams of the signed revision only hold or index
    // other objects, each judged on its own: rewriting or dropping them changes nothing shown.
    bool isContainer(const Og& og)
    {
        Oh h = s_.getObject(og);
        if (!h.isStream())
            return false;
        Oh type = h.getDict().getKey("/Type");
        return type.isNameAndEquals("/ObjStm") || type.isNameAndEquals("/XRef");
    }

    // Some signers write objects again as they were (when they drop the object stream that
    // held them): the same dictionary, array or value, and for a stream the same data.
    bool rewrittenAsItWas(const Og& og)
    {
        if (!xf_.count(og))
            return false;
        Oh a = s_.getObject(og), b = f_.getObject(og);
        if (a.isStream() != b.isStream())
            return false;
        if (!a.isStream())
            return a.getTypeCode() == b.getTypeCode() &&
                   (a.isDictionary() ? sameExcept(a, b, {})
                                     : same(a.shallowCopy(), b.shallowCopy()));
        if (!sameExcept(a.getDict(), b.getDict(), {"/Length"}))
            return false;
        auto da = a.getRawStreamData(), db = b.getRawStreamData();
        return da->getSize() == db->getSize() &&
               std::equal(da->getBuffer(), da->getBuffer() + da->getSize(), db->getBuffer());
    }

    bool isChanged(const Oh& h) const { return h.isIndirect() && changed_.count(h.getObjGen()); }

    // Equal as written: indirect references must name the same object (whose own change is
    // judged on its own), direct values must match item by item.
    bool same(Oh a, Oh b, int depth = 0)
    {
        if (depth > kMaxDepth)
            return false;
        if (a.isIndirect() || b.isIndirect())
            return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
        // Numbers by value: a writer may put 1 where the file had 1.0.
        if (a.isNumber() && b.isNumber())
            return a.getNumericValue() == b.getNumericValue();
        const auto type = a.getTypeCode();
        if (type != b.getTypeCode())
            return false;
        if (a.isArray()) {
            const int n = a.getArrayNItems();
            if (n != b.getArrayNItems())
                return false;
            for (int i = 0; i < n; ++i)
                if (!same(a.getArrayItem(i), b.getArrayItem(i), depth + 1))
                    return false;
            return true;
        }
        if (a.isDictionary())
            return sameExcept(a, b, {}, depth);
        if (a.isString())
            return a.getStringValue() == b.getStringValue();
        return a.unparse() == b.unparse();
    }

    bool sameExcept(Oh a, Oh b, const std::set<std::string>& ignored, int depth = 0)
    {
        if (!a.isDictionary() || !b.isDictionary())
            return false;
        std::set<std::string> keys = a.getKeys();
        for (const auto& k : b.getKeys())
            keys.insert(k);
        for (const auto& k : keys) {
            if (ignored.count(k))
                continue;
            if (!a.hasKey(k) || !b.hasKey(k) || !same(a.getKey(k), b.getKey(k), depth + 1))
                return false;
        }
        return true;
    }

    // The items of an array (direct or not), or none.
    static std::vector<Oh> items(Oh h)
    {
        if (!h.isArray())
            return {};
        return h.getArrayAsVector();
    }

    // True when `h` (an item of an old array) is still among `now`.
    bool stillListed(Oh h, const std::vector<Oh>& now)
    {
        for (const auto& n : now)
            if (same(h, n))
                return true;
        return false;
    }

    void checkTrailer()
    {
        Oh st = s_.getTrailer(), ft = f_.getTrailer();
        if (!same(st.getKey("/Root"), ft.getKey("/Root")))
            throw Stop{tr("o catálogo do documento foi substituído depois da assinatura")};
        Oh se = st.getKey("/Encrypt"), fe = ft.getKey("/Encrypt");
        if (se.isNull() != fe.isNull() ||
            (!se.isNull() && se.unparseResolved() != fe.unparseResolved()))
            throw Stop{tr("a criptografia do documento foi alterada depois da assinatura")};
    }

    // A reference of the signed revision to an object it did not hold reads as null; a later
    // revision that defines that object changes what the signed revision shows.
    void checkDanglingReferences()
    {
        if (fresh_.empty())
            return;
        std::set<Og> seen;
        std::vector<Oh> stack{s_.getTrailer()};
        while (!stack.empty()) {
            Oh h = stack.back();
            stack.pop_back();
            if (h.isIndirect()) {
                const Og og = h.getObjGen();
                if (!xs_.count(og)) {
                    if (fresh_.count(og))
                        throw Stop{tr("um objeto que faltava na versão assinada foi acrescentado "
                                      "depois da assinatura")};
                    continue;
                }
                if (!seen.insert(og).second)
                    continue;
                if (seen.size() > kMaxObjects)
                    throw Stop{tr("estrutura do documento grande demais para ser conferida")};
            }
            if (h.isStream())
                h = h.getDict();
            if (h.isArray()) {
                for (auto& item : h.getArrayAsVector())
                    stack.push_back(item);
            } else if (h.isDictionary()) {
                for (auto& [k, v] : h.getDictAsMap())
                    stack.push_back(v);
            }
            if (stack.size() > kMaxObjects)
                throw Stop{tr("estrutura do documento grande demais para ser conferida")};
        }
    }

    void checkCatalog()
    {
        Oh sr = s_.getRoot(), fr = f_.getRoot();
        if (!isChanged(sr))
            return;
        if (!sameExcept(sr, fr, {"/AcroForm", "/DSS", "/Metadata", "/Extensions", "/Version"}))
            throw Stop{tr("o catálogo do documento foi alterado depois da assinatura")};
        accounted_.insert(sr.getObjGen());
    }

    // New fields and widgets that a later signature may add.
    void acceptNewSignatureField(Oh field, int depth)
    {
        if (depth > kMaxDepth || !field.isDictionary())
            throw Stop{tr("campo de formulário ilegível acrescentado depois da assinatura")};
        Oh ft = field.getKey("/FT");
        if (!(ft.isNameAndEquals("/Sig") || (ft.isNull() && depth > 0)))
            throw Stop{tr("um campo de formulário que não é de assinatura foi acrescentado "
                          "depois da assinatura")};
        if (field.getKey("/Subtype").isNameAndEquals("/Widget") && field.isIndirect())
            newWidgets_.insert(field.getObjGen());
        for (auto& kid : items(field.getKey("/Kids")))
            acceptNewSignatureField(kid, depth + 1);
    }

    // A new signature widget that a signer put on the page without listing its field in the
    // form (some signers do so when the form dictionary sits inside the catalog).
    bool unlistedSignatureWidget(Oh annot) const
    {
        return annot.isIndirect() && fresh_.count(annot.getObjGen()) &&
               annot.getKey("/Subtype").isNameAndEquals("/Widget") && isSignatureField(annot);
    }

    static bool isSignatureField(Oh field)
    {
        for (int up = 0; up < kMaxDepth && field.isDictionary(); ++up) {
            Oh ft = field.getKey("/FT");
            if (!ft.isNull())
                return ft.isNameAndEquals("/Sig");
            field = field.getKey("/Parent");
        }
        return false;
    }

    // A field of the signed revision that a later revision redefined: only an empty signature
    // field may be filled (with its widgets' appearance), and a field node may gain new
    // signature fields among its kids.
    void checkOldField(Oh field, std::set<Og>& seen, int depth)
    {
        if (depth > kMaxDepth || !field.isDictionary())
            return;
        if (field.isIndirect() && !seen.insert(field.getObjGen()).second)
            return;
        Oh sv = field;
        Oh fv = field.isIndirect() ? f_.getObject(field.getObjGen()) : Oh();
        const std::set<std::string> widgetKeys{"/AP", "/AS", "/F", "/P", "/DA", "/MK", "/Border"};
        if (isChanged(field)) {
            const bool fill = isSignatureField(sv) && !sv.getKey("/V").isDictionary() &&
                              fv.isDictionary() && fv.getKey("/V").isDictionary();
            if (fill) {
                std::set<std::string> keys = widgetKeys;
                keys.insert({"/V", "/Lock", "/SV"});
                if (!sameExcept(sv, fv, keys))
                    throw Stop{tr("um campo de assinatura foi alterado além do preenchimento")};
                filled_.insert(field.getObjGen());
                accounted_.insert(field.getObjGen());
                for (auto& kid : items(sv.getKey("/Kids"))) {
                    if (!kid.isIndirect() || !isChanged(kid))
                        continue;
                    Oh fk = f_.getObject(kid.getObjGen());
                    if (!kid.getKey("/Subtype").isNameAndEquals("/Widget") ||
                        !sameExcept(kid, fk, widgetKeys))
                        throw Stop{tr("um campo de assinatura foi alterado além do "
                                      "preenchimento")};
                    accounted_.insert(kid.getObjGen());
                }
                return;
            }
            if (!sv.hasKey("/Kids") || !sameExcept(sv, fv, {"/Kids"}))
                throw Stop{tr("um campo de formulário foi alterado depois da assinatura")};
            accounted_.insert(field.getObjGen());
        }
        Oh fkids = fv.isDictionary() ? fv.getKey("/Kids") : sv.getKey("/Kids");
        if (isChanged(sv.getKey("/Kids")))
            accounted_.insert(sv.getKey("/Kids").getObjGen());
        const auto oldKids = items(sv.getKey("/Kids"));
        const auto newKids = items(fkids);
        for (auto& k : oldKids)
            if (!stillListed(k, newKids))
                throw Stop{tr("um campo de formulário foi removido depois da assinatura")};
        for (auto& k : newKids)
            if (!stillListed(k, oldKids))
                acceptNewSignatureField(k, 1);
        for (auto& k : oldKids)
            checkOldField(k, seen, depth + 1);
    }

    void checkAcroForm()
    {
        Oh saf = s_.getRoot().getKey("/AcroForm");
        Oh faf = f_.getRoot().getKey("/AcroForm");
        if (!saf.isDictionary()) {
            if (faf.isDictionary())
                for (auto& field : items(faf.getKey("/Fields")))
                    acceptNewSignatureField(field, 0);
            return;
        }
        if (!faf.isDictionary())
            throw Stop{tr("o formulário do documento foi removido depois da assinatura")};
        if (saf.isIndirect() && faf.isIndirect() && saf.getObjGen() != faf.getObjGen() &&
            !fresh_.count(faf.getObjGen()))
            throw Stop{tr("o formulário do documento foi substituído depois da assinatura")};
        // A default appearance may be added where there was none (for the new field's text).
        const bool daAdded = !saf.hasKey("/DA") && faf.getKey("/DA").isString();
        if (!sameExcept(saf, faf, {"/Fields", "/SigFlags", "/DR", daAdded ? "/DA" : "/Fields"}))
            throw Stop{tr("o formulário do documento foi alterado depois da assinatura")};
        if (isChanged(saf))
            accounted_.insert(saf.getObjGen());
        checkResources(saf.getKey("/DR"), faf.getKey("/DR"));

        Oh sfields = saf.getKey("/Fields");
        if (isChanged(sfields))
            accounted_.insert(sfields.getObjGen());
        const auto oldFields = items(sfields);
        const auto newFields = items(faf.getKey("/Fields"));
        for (auto& f : oldFields)
            if (!stillListed(f, newFields))
                throw Stop{tr("um campo de formulário foi removido depois da assinatura")};
        for (auto& f : newFields)
            if (!stillListed(f, oldFields))
                acceptNewSignatureField(f, 0);
        std::set<Og> seen;
        for (auto& f : oldFields)
            checkOldField(f, seen, 0);
    }

    // The form's default resources may gain entries (a font for a new signature's
    // appearance); the entries already there stay as they were.
    void checkResources(Oh sdr, Oh fdr)
    {
        if (sdr.isNull())
            return;
        if (!sdr.isDictionary() || !fdr.isDictionary())
            throw Stop{tr("os recursos do formulário foram alterados depois da assinatura")};
        if (isChanged(sdr))
            accounted_.insert(sdr.getObjGen());
        for (const auto& key : sdr.getKeys()) {
            Oh sv = sdr.getKey(key), fv = fdr.getKey(key);
            if (sv.isDictionary() && fv.isDictionary() && !sv.isStream()) {
                if (sv.isIndirect() && fv.isIndirect() && sv.getObjGen() != fv.getObjGen())
                    throw Stop{tr("os recursos do formulário foram alterados depois da "
                                  "assinatura")};
                if (isChanged(sv))
                    accounted_.insert(sv.getObjGen());
                for (const auto& k : sv.getKeys())
                    if (!fv.hasKey(k) || !same(sv.getKey(k), fv.getKey(k)))
                        throw Stop{tr("os recursos do formulário foram alterados depois da "
                                      "assinatura")};
            } else if (!same(sv, fv)) {
                throw Stop{tr("os recursos do formulário foram alterados depois da assinatura")};
            }
        }
    }

    struct PageTree
    {
        std::vector<Oh> pages;
        std::vector<Oh> nodes; // the /Pages nodes
    };

    static PageTree pageTree(QPDF& q)
    {
        PageTree t;
        std::set<Og> seen;
        std::vector<std::pair<Oh, int>> stack{{q.getRoot().getKey("/Pages"), 0}};
        while (!stack.empty()) {
            auto [node, depth] = stack.back();
            stack.pop_back();
            if (!node.isDictionary() || depth > 256)
                continue;
            if (node.isIndirect() && !seen.insert(node.getObjGen()).second)
                continue;
            if (seen.size() > kMaxObjects)
                throw Stop{tr("estrutura do documento grande demais para ser conferida")};
            if (node.hasKey("/Kids") && !node.getKey("/Type").isNameAndEquals("/Page")) {
                t.nodes.push_back(node);
                auto kids = items(node.getKey("/Kids"));
                for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                    stack.push_back({*it, depth + 1});
            } else {
                t.pages.push_back(node);
            }
        }
        return t;
    }

    void checkPages()
    {
        const PageTree st = pageTree(s_);
        const PageTree ft = pageTree(f_);
        if (st.pages.size() != ft.pages.size())
            throw Stop{tr("páginas foram acrescentadas ou removidas depois da assinatura")};
        for (size_t i = 0; i < st.pages.size(); ++i)
            if (!same(st.pages[i], ft.pages[i]))
                throw Stop{tr("as páginas foram alteradas depois da assinatura")};
        for (auto node : st.nodes) {
            if (!isChanged(node))
                continue;
            if (!sameExcept(node, f_.getObject(node.getObjGen()), {}))
                throw Stop{tr("a árvore de páginas foi alterada depois da assinatura")};
            accounted_.insert(node.getObjGen());
        }
        for (size_t i = 0; i < st.pages.size(); ++i) {
            Oh sp = st.pages[i], fp = ft.pages[i];
            Oh sa = sp.getKey("/Annots"), fa = fp.getKey("/Annots");
            const bool pageChanged = isChanged(sp);
            if (pageChanged) {
                if (!sameExcept(sp, fp, {"/Annots"}))
                    throw Stop{tr("a página ") + QString::number(i + 1) +
                               tr(" foi alterada depois da assinatura")};
                accounted_.insert(sp.getObjGen());
            }
            if (!pageChanged && !isChanged(sa))
                continue;
            if (isChanged(sa))
                accounted_.insert(sa.getObjGen());
            const auto oldAnnots = items(sa);
            const auto newAnnots = items(fa);
            for (auto& a : oldAnnots)
                if (!stillListed(a, newAnnots))
                    throw Stop{tr("uma anotação da página ") + QString::number(i + 1) +
                               tr(" foi removida depois da assinatura")};
            for (auto& a : newAnnots)
                if (!stillListed(a, oldAnnots) &&
                    !(a.isIndirect() && newWidgets_.count(a.getObjGen())) &&
                    !unlistedSignatureWidget(a))
                    throw Stop{tr("uma anotação foi acrescentada à página ") +
                               QString::number(i + 1) + tr(" depois da assinatura")};
        }
    }

    // Objects of the signed revision reachable from `root` (the document security store).
    std::set<Og> reachable(Oh root)
    {
        std::set<Og> seen;
        std::vector<std::pair<Oh, int>> stack{{root, 0}};
        while (!stack.empty()) {
            auto [h, depth] = stack.back();
            stack.pop_back();
            if (depth > kMaxDepth)
                continue;
            if (h.isIndirect() && !seen.insert(h.getObjGen()).second)
                continue;
            if (seen.size() > kMaxObjects)
                throw Stop{tr("estrutura do documento grande demais para ser conferida")};
            if (h.isStream())
                continue;
            if (h.isArray())
                for (auto& item : h.getArrayAsVector())
                    stack.push_back({item, depth + 1});
            else if (h.isDictionary())
                for (auto& [k, v] : h.getDictAsMap())
                    stack.push_back({v, depth + 1});
        }
        return seen;
    }

    // The document information dictionary, the XMP metadata and the security store of the
    // signed revision may be rewritten: they do not change what the pages show.
    void checkSideData()
    {
        Oh info = s_.getTrailer().getKey("/Info");
        if (isChanged(info)) {
            Oh now = f_.getObject(info.getObjGen());
            bool onlyText = now.isDictionary() || now.isNull();
            if (now.isDictionary())
                for (auto& [k, v] : now.getDictAsMap())
                    if (v.isIndirect() || !(v.isString() || v.isName()))
                        onlyText = false;
            if (onlyText)
                accounted_.insert(info.getObjGen());
        }
        Oh meta = s_.getRoot().getKey("/Metadata");
        if (isChanged(meta)) {
            Oh now = f_.getObject(meta.getObjGen());
            if (now.isStream() && now.getDict().getKey("/Subtype").isNameAndEquals("/XML"))
                accounted_.insert(meta.getObjGen());
        }
        Oh dss = s_.getRoot().getKey("/DSS");
        if (dss.isDictionary())
            for (const Og& og : reachable(dss))
                if (changed_.count(og))
                    accounted_.insert(og);
    }

    QPDF& s_;
    QPDF& f_;
    std::map<Og, QPDFXRefEntry> xs_, xf_;
    std::set<Og> changed_, fresh_, accounted_, newWidgets_, filled_;
};

} // namespace

QString changeAfterSigning(QPDF& signedRevision, QPDF& whole)
{
    try {
        return ChangeCheck(signedRevision, whole).run();
    } catch (const Stop& stop) {
        return stop.why;
    } catch (const std::exception&) {
        return tr("a estrutura do documento depois da assinatura não pôde ser lida");
    }
}
