#include "core/verification/VerifChanges.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Og = QPDFObjGen;
using Oh = QPDFObjectHandle;

// Walks of hostile files stop here instead of running out of memory or time.
constexpr size_t kMaxObjects = 4'000'000;
constexpr int kMaxDepth = 64;

// Annotation flags that keep an annotation from being shown: Hidden and NoView.
constexpr long long kHiddenFlags = 2 | 32;

// Icons of text notes and carets are small, and pop-ups are drawn by the reader without an
// appearance of their own; an appearance larger than this (in points) on one of them can
// paint over the page like any stamp.
constexpr double kMaxNoteSide = 64;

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

// The items of an array (direct or not), or none.
std::vector<Oh> items(Oh h)
{
    if (!h.isArray())
        return {};
    return h.getArrayAsVector();
}

// Width and height of an annotation's /Rect; zero when it has none.
std::pair<double, double> rectSize(Oh annot)
{
    Oh r = annot.getKey("/Rect");
    if (!r.isArray() || r.getArrayNItems() != 4)
        return {0, 0};
    double v[4];
    for (int i = 0; i < 4; ++i) {
        Oh n = r.getArrayItem(i);
        if (!n.isNumber())
            return {0, 0};
        v[i] = n.getNumericValue();
    }
    const double w = std::fabs(v[2] - v[0]), h = std::fabs(v[3] - v[1]);
    if (!std::isfinite(w) || !std::isfinite(h))
        return {1e9, 1e9};
    return {w, h};
}

// Whether an annotation paints something on the page: not hidden, a /Rect of some size and an
// appearance stream. A reader draws an annotation only through its appearance (the appearance
// is fitted into the /Rect), so one without any is not drawn by the readers that matter.
bool showsSomething(Oh annot)
{
    Oh flags = annot.getKey("/F");
    if (flags.isInteger() && (flags.getIntValue() & kHiddenFlags))
        return false;
    const auto [w, h] = rectSize(annot);
    if (w < 1 || h < 1)
        return false;
    Oh ap = annot.getKey("/AP");
    if (!ap.isDictionary())
        return false;
    Oh normal = ap.getKey("/N");
    return normal.isStream() || (normal.isDictionary() && !normal.getKeys().empty());
}

// Comment annotations: a note's icon, its pop-up, text marked over the page's own text. They
// do not paint over content, as long as an appearance on a note, caret or pop-up stays
// icon-sized.
bool isComment(Oh annot)
{
    if (!annot.isDictionary() || annot.hasKey("/A") || annot.hasKey("/AA"))
        return false;
    Oh st = annot.getKey("/Subtype");
    if (st.isNameAndEquals("/Highlight") || st.isNameAndEquals("/Underline") ||
        st.isNameAndEquals("/Squiggly") || st.isNameAndEquals("/StrikeOut"))
        return true;
    if (st.isNameAndEquals("/Text") || st.isNameAndEquals("/Caret") ||
        st.isNameAndEquals("/Popup")) {
        if (!showsSomething(annot))
            return true;
        const auto [w, h] = rectSize(annot);
        return w <= kMaxNoteSide && h <= kMaxNoteSide;
    }
    return false;
}

bool isSignatureField(Oh field)
{
    for (int up = 0; up < kMaxDepth && field.isDictionary(); ++up) {
        Oh ft = field.getKey("/FT");
        if (!ft.isNull())
            return ft.isNameAndEquals("/Sig");
        field = field.getKey("/Parent");
    }
    return false;
}

bool isWidget(Oh h)
{
    return h.isDictionary() && h.getKey("/Subtype").isNameAndEquals("/Widget");
}

// The keys whose values differ between two dictionaries, as `same` compares them.
template <class Same> std::set<std::string> differingKeys(Oh a, Oh b, Same same)
{
    std::set<std::string> keys = a.getKeys();
    for (const auto& k : b.getKeys())
        keys.insert(k);
    std::set<std::string> out;
    for (const auto& k : keys)
        if (!a.hasKey(k) || !b.hasKey(k) || !same(a.getKey(k), b.getKey(k)))
            out.insert(k);
    return out;
}

bool within(const std::set<std::string>& keys, const std::set<std::string>& allowed)
{
    return std::all_of(keys.begin(), keys.end(), [&](const auto& k) { return allowed.count(k); });
}

// The objects a part of a document reaches.
struct Reach
{
    std::set<Og> doc;  // from the trailer and the catalog, but the three below
    std::set<Og> info; // from the trailer's /Info
    std::set<Og> meta; // from the catalog's /Metadata
    std::set<Og> dss;  // from the catalog's /DSS
    // Within the document: the object that refers to each object, when only one does (an
    // object referred to more than once, or by the trailer, maps to nothing).
    std::map<Og, std::optional<Og>> referrer;

    bool only(const Og& og, const Og& from) const
    {
        auto it = referrer.find(og);
        return it != referrer.end() && it->second == from;
    }

    bool any(const Og& og) const
    {
        return doc.count(og) || info.count(og) || meta.count(og) || dss.count(og);
    }
};

class ChangeCheck
{
public:
    ChangeCheck(QPDF& s, QPDF& f, const ChangeRules& rules) : s_(s), f_(f), rules_(rules) {}

    QStringList additions() const { return additions_; }

    QString run()
    {
        findChangedObjects();
        checkTrailer();
        if (changed_.empty() && fresh_.empty())
            return {};
        sReach_ = reach(s_, xs_, true);
        fReach_ = reach(f_, xf_, false);
        checkCatalog();
        checkAcroForm();
        checkPages();
        checkRemaining();
        noteUnreferenced();
        return {};
    }

private:
    bool p1() const { return rules_.docMdpP == 1; }
    bool formFilling() const { return rules_.docMdpP && *rules_.docMdpP >= 2; }
    bool annotating() const { return rules_.docMdpP == 3; }

    void add(const char* phrase)
    {
        const QString p = tr(phrase);
        if (!additions_.contains(p))
            additions_ << p;
    }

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

    // The objects the document reaches, each part apart. In the signed revision, a reference
    // to an object it did not hold reads as null; a later revision that defines that object
    // changes what the signed revision shows.
    Reach reach(QPDF& q, const std::map<Og, QPDFXRefEntry>& held, bool isSigned)
    {
        Reach r;
        Oh trailer = q.getTrailer();
        Oh root = trailer.getKey("/Root");
        const Og catalog = root.isIndirect() ? root.getObjGen() : Og();
        std::vector<Oh> docRoots;
        for (auto& [k, v] : trailer.getDictAsMap())
            if (k != "/Info")
                docRoots.push_back(v);
        walk(docRoots, held, isSigned, catalog, r.doc, &r.referrer);
        walk({trailer.getKey("/Info")}, held, false, Og(), r.info);
        if (root.isDictionary()) {
            walk({root.getKey("/Metadata")}, held, false, Og(), r.meta);
            walk({root.getKey("/DSS")}, held, false, Og(), r.dss);
        }
        return r;
    }

    void walk(std::vector<Oh> roots, const std::map<Og, QPDFXRefEntry>& held, bool dangling,
              const Og& catalog, std::set<Og>& seen,
              std::map<Og, std::optional<Og>>* referrer = nullptr)
    {
        // Each handle with the object that holds it (none for the trailer's entries).
        std::vector<std::pair<Oh, std::optional<Og>>> stack;
        for (auto& r : roots)
            stack.push_back({r, std::nullopt});
        while (!stack.empty()) {
            auto [h, from] = stack.back();
            stack.pop_back();
            bool isCatalog = false;
            if (h.isIndirect()) {
                const Og og = h.getObjGen();
                if (!held.count(og)) {
                    if (dangling && fresh_.count(og))
                        throw Stop{tr("um objeto que faltava na versão assinada foi acrescentado "
                                      "depois da assinatura")};
                    continue;
                }
                if (referrer) {
                    auto [it, first] = referrer->try_emplace(og, from);
                    if (!first && it->second != from)
                        it->second = std::nullopt;
                }
                if (!seen.insert(og).second)
                    continue;
                if (seen.size() > kMaxObjects)
                    throw Stop{tr("estrutura do documento grande demais para ser conferida")};
                isCatalog = og == catalog && catalog.getObj() != 0;
                from = og;
            }
            if (h.isStream())
                h = h.getDict();
            if (h.isArray()) {
                for (auto& item : h.getArrayAsVector())
                    stack.push_back({item, from});
            } else if (h.isDictionary()) {
                for (auto& [k, v] : h.getDictAsMap())
                    if (!isCatalog || (k != "/Metadata" && k != "/DSS"))
                        stack.push_back({v, from});
            }
            if (stack.size() > kMaxObjects)
                throw Stop{tr("estrutura do documento grande demais para ser conferida")};
        }
    }

    bool isChanged(const Oh& h) const { return h.isIndirect() && changed_.count(h.getObjGen()); }

    // The whole file's version of a handle read from the signed revision.
    Oh inWhole(const Oh& h) { return h.isIndirect() ? f_.getObject(h.getObjGen()) : h; }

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

    std::set<std::string> diff(Oh a, Oh b)
    {
        return differingKeys(a, b, [this](Oh x, Oh y) { return same(x, y); });
    }

    // True when `h` (an item of an old array) is still among `now`: the same object, or for
    // a direct item, an equal value.
    bool stillListed(Oh h, const std::vector<Oh>& now)
    {
        if (h.isIndirect()) {
            for (const auto& n : now)
                if (n.isIndirect() && n.getObjGen() == h.getObjGen())
                    return true;
            return false;
        }
        for (const auto& n : now)
            if (!n.isIndirect() && same(h, n))
                return true;
        return false;
    }

    // The items of `before` missing from `after`, and those `after` adds.
    std::pair<std::vector<Oh>, std::vector<Oh>> listDiff(const std::vector<Oh>& before,
                                                         const std::vector<Oh>& after)
    {
        std::set<Og> was, is;
        std::vector<Oh> directBefore, directAfter;
        for (const auto& h : before)
            h.isIndirect() ? void(was.insert(h.getObjGen())) : directBefore.push_back(h);
        for (const auto& h : after)
            h.isIndirect() ? void(is.insert(h.getObjGen())) : directAfter.push_back(h);
        // Direct items are compared by value, each against each.
        if (double(directBefore.size()) * double(directAfter.size()) > 1e6)
            throw Stop{tr("estrutura do documento grande demais para ser conferida")};
        std::pair<std::vector<Oh>, std::vector<Oh>> out;
        for (const auto& h : before)
            if (h.isIndirect() ? !is.count(h.getObjGen()) : !stillListed(h, directAfter))
                out.first.push_back(h);
        for (const auto& h : after)
            if (h.isIndirect() ? !was.count(h.getObjGen()) : !stillListed(h, directBefore))
                out.second.push_back(h);
        return out;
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
        if (!same(st.getKey("/Info"), ft.getKey("/Info"))) {
            if (p1())
                throw Stop{tr("as informações do documento foram alteradas depois de uma "
                              "certificação que não permite alterações")};
            add("informações do documento");
        }
    }

    void checkCatalog()
    {
        Oh sr = s_.getRoot(), fr = f_.getRoot();
        if (!isChanged(sr))
            return;
        std::set<std::string> free{"/AcroForm", "/DSS", "/Extensions", "/Version"};
        if (!p1())
            free.insert("/Metadata");
        const auto changedKeys = diff(sr, fr);
        if (!within(changedKeys, free))
            throw Stop{p1() && changedKeys.count("/Metadata")
                           ? tr("os metadados do documento foram alterados depois de uma "
                                "certificação que não permite alterações")
                           : tr("o catálogo do documento foi alterado depois da assinatura")};
        if (changedKeys.count("/DSS"))
            add("dados de validação (DSS)");
        if (changedKeys.count("/Metadata"))
            add("metadados XMP");
        accounted_.insert(sr.getObjGen());
    }

    // A signature value that stands for a signature of its own: a dictionary written after the
    // signed revision (not an object of it) and not given to another field, that verifies.
    bool verifiesOnItsOwn(Oh value)
    {
        if (!value.isDictionary() || value.isStream())
            return false;
        if (value.isIndirect()) {
            const Og og = value.getObjGen();
            if (!fresh_.count(og) || !newValues_.insert(og).second)
                return false;
        }
        return rules_.laterSignatureVerifies && rules_.laterSignatureVerifies(value);
    }

    // Widgets of a terminal field: the field itself when it is one, and its widget kids.
    std::vector<Oh> widgetsOf(Oh field)
    {
        std::vector<Oh> out;
        if (isWidget(field))
            out.push_back(field);
        for (auto& kid : items(field.getKey("/Kids")))
            if (isWidget(kid) && !kid.hasKey("/T"))
                out.push_back(kid);
        return out;
    }

    // A signature field that a later revision added or filled (its whole-file version): it
    // may show something only when it carries a signature that verifies; after a
    // certification without changes, only an invisible document time-stamp may come.
    void judgeSignatureField(Oh field)
    {
        if (field.isIndirect() && !judgedFields_.insert(field.getObjGen()).second)
            return;
        Oh value = field.getKey("/V");
        bool shows = false;
        for (auto& w : widgetsOf(field)) {
            if (w.hasKey("/A") || w.hasKey("/AA"))
                throw Stop{tr("um campo de assinatura com ações foi acrescentado depois da "
                              "assinatura")};
            shows = shows || showsSomething(w);
        }
        const bool signs = value.isDictionary();
        const bool timeStamp = signs && value.getKey("/Type").isNameAndEquals("/DocTimeStamp");
        const bool verifies = signs && verifiesOnItsOwn(value);
        if (shows && !verifies)
            throw Stop{signs ? tr("um campo de assinatura visível cuja assinatura não se "
                                  "confirma foi acrescentado depois da assinatura")
                             : tr("um campo de assinatura visível e sem assinatura foi "
                                  "acrescentado depois da assinatura")};
        if (p1() && !(timeStamp && verifies && !shows))
            throw Stop{tr("um campo de assinatura foi acrescentado ou preenchido depois de uma "
                          "certificação sem permissão de alterações")};
        if (!signs)
            add("campo de assinatura vazio");
        else if (!verifies)
            add("campo de assinatura invisível com assinatura que não se confirma");
        else
            add(timeStamp ? "carimbo do tempo do documento" : "nova assinatura");
    }

    // A field node that a later revision added to the form.
    void acceptNewField(Oh field, int depth, bool inheritedSig)
    {
        if (depth > kMaxDepth || !field.isDictionary())
            throw Stop{tr("campo de formulário ilegível acrescentado depois da assinatura")};
        if (field.isIndirect() && !newFields_.insert(field.getObjGen()).second)
            return;
        if (field.hasKey("/A") || field.hasKey("/AA"))
            throw Stop{tr("um campo de formulário com ações foi acrescentado depois da "
                          "assinatura")};
        Oh ft = field.getKey("/FT");
        const bool sig = ft.isName() ? ft.isNameAndEquals("/Sig") : inheritedSig;
        if (!sig)
            throw Stop{tr("um campo de formulário que não é de assinatura foi acrescentado "
                          "depois da assinatura")};
        if (isWidget(field) && field.isIndirect())
            newWidgets_.insert(field.getObjGen());
        bool terminal = true;
        for (auto& kid : items(field.getKey("/Kids"))) {
            if (isWidget(kid) && !kid.hasKey("/T")) {
                if (kid.isIndirect())
                    newWidgets_.insert(kid.getObjGen());
                continue;
            }
            terminal = false;
            acceptNewField(kid, depth + 1, true);
        }
        if (terminal)
            judgeSignatureField(field);
    }

    // A field of the signed revision (and its kids): a later revision may add signature
    // fields among its kids, fill it when it is an empty signature field, and, when the
    // certification allows form filling, change its value and its widgets' appearance.
    void checkOldField(Oh sv, std::set<Og>& seen, int depth, bool valueChanged)
    {
        if (depth > kMaxDepth || !sv.isDictionary())
            return;
        if (sv.isIndirect() && !seen.insert(sv.getObjGen()).second)
            return;
        Oh fv = inWhole(sv);
        const bool sigField = isSignatureField(sv);
        if (isChanged(sv)) {
            if (!fv.isDictionary())
                throw Stop{tr("um campo de formulário foi removido depois da assinatura")};
            const auto keys = diff(sv, fv);
            const bool filled =
                sigField && !sv.getKey("/V").isDictionary() && fv.getKey("/V").isDictionary();
            const bool ownValue = keys.count("/V") > 0;
            std::set<std::string> allowed{"/Kids"};
            if (filled) {
                allowed.insert({"/V", "/AP", "/AS", "/F", "/P", "/DA", "/MK", "/Border"});
            } else if (!sigField && formFilling()) {
                allowed.insert({"/V", "/RV"});
                if (isWidget(sv) && (ownValue || valueChanged))
                    allowed.insert({"/AP", "/AS"});
            }
            if (!within(keys, allowed)) {
                if (sigField)
                    throw Stop{tr("um campo de assinatura foi alterado depois da assinatura")};
                if (!formFilling() && (keys.count("/V") || keys.count("/AP")))
                    throw Stop{tr("um campo de formulário foi preenchido ou alterado depois da "
                                  "assinatura")};
                throw Stop{tr("um campo de formulário foi alterado além do preenchimento "
                              "depois da assinatura")};
            }
            if (filled)
                judgeSignatureField(fv);
            else if (keys.count("/V") || keys.count("/AP") || keys.count("/AS"))
                add("preenchimento de formulário");
            valueChanged = valueChanged || ownValue;
            accounted_.insert(sv.getObjGen());
        }
        if (valueChanged && !sigField && formFilling() && isWidget(sv) && sv.isIndirect())
            acceptAppearanceRewritten(sv);
        Oh skids = sv.getKey("/Kids");
        Oh fkids = fv.isDictionary() ? fv.getKey("/Kids") : inWhole(skids);
        if (isChanged(skids))
            accounted_.insert(skids.getObjGen());
        const auto oldKids = items(skids);
        const auto [removedKids, addedKids] = listDiff(oldKids, items(fkids));
        if (!removedKids.empty())
            throw Stop{tr("um campo de formulário foi removido depois da assinatura")};
        for (auto& k : addedKids)
            acceptNewField(k, depth + 1, sigField);
        for (auto& k : oldKids)
            checkOldField(k, seen, depth + 1, valueChanged);
    }

    // A form filler may write the appearance of a filled widget over its old appearance
    // objects, as long as nothing but that widget (or its appearance dictionaries) refers to
    // them, in the signed revision and in the whole file.
    void acceptAppearanceRewritten(Oh widget)
    {
        std::vector<std::pair<Oh, Og>> level{{widget.getKey("/AP"), widget.getObjGen()}};
        for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
            std::vector<std::pair<Oh, Og>> next;
            for (auto& [h, holder] : level) {
                Og at = holder;
                if (h.isIndirect()) {
                    at = h.getObjGen();
                    const bool alone = sReach_.only(at, holder) &&
                                       (!fReach_.doc.count(at) || fReach_.only(at, holder));
                    if (!alone)
                        continue;
                    if (isChanged(h)) {
                        accounted_.insert(at);
                        add("preenchimento de formulário");
                    }
                }
                if (h.isDictionary() && !h.isStream())
                    for (auto& [k, v] : h.getDictAsMap())
                        next.push_back({v, at});
            }
            level = std::move(next);
        }
    }

    void checkAcroForm()
    {
        Oh saf = s_.getRoot().getKey("/AcroForm");
        Oh faf = f_.getRoot().getKey("/AcroForm");
        if (!saf.isDictionary()) {
            if (faf.isDictionary())
                for (auto& field : items(faf.getKey("/Fields")))
                    acceptNewField(field, 0, false);
            return;
        }
        if (!faf.isDictionary())
            throw Stop{tr("o formulário do documento foi removido depois da assinatura")};
        if (saf.isIndirect() && faf.isIndirect() && saf.getObjGen() != faf.getObjGen() &&
            !fresh_.count(faf.getObjGen()))
            throw Stop{tr("o formulário do documento foi substituído depois da assinatura")};
        // A default appearance may be added where there was none (for the new field's text).
        std::set<std::string> free{"/Fields", "/SigFlags", "/DR"};
        if (!saf.hasKey("/DA") && faf.getKey("/DA").isString())
            free.insert("/DA");
        if (!sameExcept(saf, faf, free))
            throw Stop{tr("o formulário do documento foi alterado depois da assinatura")};
        if (isChanged(saf))
            accounted_.insert(saf.getObjGen());
        checkResources(saf.getKey("/DR"), faf.getKey("/DR"));

        Oh sfields = saf.getKey("/Fields");
        if (isChanged(sfields))
            accounted_.insert(sfields.getObjGen());
        const auto oldFields = items(sfields);
        const auto [removedFields, addedFields] = listDiff(oldFields, items(faf.getKey("/Fields")));
        if (!removedFields.empty())
            throw Stop{tr("um campo de formulário foi removido depois da assinatura")};
        for (auto& f : addedFields)
            acceptNewField(f, 0, false);
        std::set<Og> seen;
        for (auto& f : oldFields)
            checkOldField(f, seen, 0, false);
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

    // A signature widget put on the page without its field in the form (some signers do so
    // when the form dictionary sits inside the catalog): judged like a new field.
    bool acceptUnlistedWidget(Oh annot)
    {
        if (!annot.isIndirect() || !fresh_.count(annot.getObjGen()) || !isWidget(annot) ||
            !isSignatureField(annot))
            return false;
        Oh field = annot.hasKey("/FT") || !annot.getKey("/Parent").isDictionary()
                       ? annot
                       : annot.getKey("/Parent");
        if (field.isIndirect() && !fresh_.count(field.getObjGen()))
            return false;
        acceptNewField(field, 0, true);
        return true;
    }

    QString onPage(const char* text, size_t page) { return tr(text).arg(page + 1); }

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
                    throw Stop{onPage("a página %1 foi alterada depois da assinatura", i)};
                accounted_.insert(sp.getObjGen());
            }
            const auto oldAnnots = items(sa);
            if (annotating())
                for (Oh a : oldAnnots)
                    if (isChanged(a) && !isWidget(a) && isComment(a) && isComment(inWhole(a))) {
                        accounted_.insert(a.getObjGen());
                        add("anotação de comentário");
                    }
            if (!pageChanged && !isChanged(sa))
                continue;
            if (isChanged(sa))
                accounted_.insert(sa.getObjGen());
            const auto [removedAnnots, addedAnnots] = listDiff(oldAnnots, items(fa));
            for (Oh a : removedAnnots) {
                if (annotating() && isComment(a)) {
                    add("anotação de comentário removida");
                    continue;
                }
                throw Stop{
                    onPage("uma anotação da página %1 foi removida depois da assinatura", i)};
            }
            for (Oh a : addedAnnots) {
                if ((a.isIndirect() && newWidgets_.count(a.getObjGen())) || acceptUnlistedWidget(a))
                    continue;
                if (annotating()) {
                    if (isComment(a)) {
                        add("anotação de comentário");
                        continue;
                    }
                    if (!isWidget(a) && !showsSomething(a) && !a.hasKey("/A") && !a.hasKey("/AA")) {
                        add("anotação invisível");
                        continue;
                    }
                    throw Stop{onPage("uma anotação que pode encobrir o conteúdo da página %1 "
                                      "foi acrescentada depois da assinatura",
                                      i)};
                }
                throw Stop{onPage("uma anotação foi acrescentada à página %1 depois da "
                                  "assinatura",
                                  i)};
            }
        }
    }

    // What no rule accounted for: changed objects the document reaches are changes; outside
    // it, validation data, the XMP stream and the information dictionary may change (not
    // after a certification without changes, but for validation data), and unreferenced
    // object and cross-reference streams may be dropped or rewritten.
    void checkRemaining()
    {
        Oh sMeta = s_.getRoot().getKey("/Metadata");
        for (const Og& og : changed_) {
            if (accounted_.count(og) || rewrittenAsItWas(og))
                continue;
            const bool inDoc = sReach_.doc.count(og) || fReach_.doc.count(og);
            if (!inDoc) {
                if (sReach_.dss.count(og) || fReach_.dss.count(og)) {
                    add("dados de validação (DSS)");
                    continue;
                }
                if (!p1() && sMeta.isIndirect() && sMeta.getObjGen() == og) {
                    add("metadados XMP");
                    continue;
                }
                if (!p1() && (sReach_.info.count(og) || fReach_.info.count(og))) {
                    add("informações do documento");
                    continue;
                }
                if (!sReach_.any(og) && !fReach_.any(og) && isContainer(og))
                    continue;
            }
            throw Stop{tr("o documento foi alterado depois da assinatura (objeto ") +
                       QString::fromStdString(og.unparse(' ')) + tr(")")};
        }
    }

    // An object or cross-reference stream of the signed revision.
    bool isContainer(const Og& og)
    {
        Oh h = s_.getObject(og);
        if (!h.isStream())
            return false;
        Oh type = h.getDict().getKey("/Type");
        return type.isNameAndEquals("/ObjStm") || type.isNameAndEquals("/XRef");
    }

    void noteUnreferenced()
    {
        for (const Og& og : fresh_) {
            if (fReach_.any(og))
                continue;
            Oh h = f_.getObject(og);
            Oh type = h.isStream() ? h.getDict().getKey("/Type") : Oh::newNull();
            if (type.isNameAndEquals("/ObjStm") || type.isNameAndEquals("/XRef"))
                continue;
            add("objetos não referenciados");
            return;
        }
    }

    QPDF& s_;
    QPDF& f_;
    const ChangeRules& rules_;
    std::map<Og, QPDFXRefEntry> xs_, xf_;
    std::set<Og> changed_, fresh_, accounted_, newWidgets_, newValues_, judgedFields_, newFields_;
    Reach sReach_, fReach_;
    QStringList additions_;
};

} // namespace

ChangeAnalysis changeAfterSigning(QPDF& signedRevision, QPDF& whole, const ChangeRules& rules)
{
    ChangeAnalysis out;
    ChangeCheck check(signedRevision, whole, rules);
    try {
        out.problem = check.run();
    } catch (const Stop& stop) {
        out.problem = stop.why;
    } catch (const std::exception&) {
        out.problem = tr("a estrutura do documento depois da assinatura não pôde ser lida");
    }
    out.additions = check.additions();
    return out;
}
