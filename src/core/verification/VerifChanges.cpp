/*
 * Compares the signed revision (s_) with the whole file (f_) and either throws a Stop naming the
 * first disallowed change or collects allowed changes into additions_. run first computes changed_
 * (object numbers whose cross-reference entry, or whose holding object stream's entry, differs or
 * vanished) and fresh_ (object numbers only in the whole file). It then checks the trailer and, if
 * anything changed, computes reachability for both revisions before the catalog, form, page and
 * remaining checks. Checks record the objects they have settled in accounted_ so that
 * checkRemaining skips them. changeAfterSigning turns a Stop or any other exception into the
 * problem text and still returns the additions gathered before it.
 */
#include "core/verification/VerifChanges.h"

#include "core/verification/ChangeCheck.h"
#include "core/verification/ChangeLimits.h"
#include "core/verification/ObjectCompare.h"

#include <qpdf/Buffer.hh>

namespace changes {

void ChangeCheck::run()
{
    // The trailer is checked even when no object changed, so a swapped /Root or /Encrypt is never
    // missed.
    findChangedObjects();
    checkTrailer();
    if (changed_.empty() && fresh_.empty())
        return;
    // Reachability must follow findChangedObjects, because the signed walk takes fresh_.
    sReach_ = reach(s_, xs_, &fresh_);
    fReach_ = reach(f_, xf_);
    checkCatalog();
    checkAcroForm();
    checkPages();
    checkRemaining();
    noteUnreferenced();
}

void ChangeCheck::add(const QString& p)
{
    // Keeps each phrase once, in first-seen order.
    if (!additions_.contains(p))
        additions_ << p;
}

// (A certification that allows no change allows none of these either.)
void ChangeCheck::acceptKeysOutsideStandard(std::set<std::string>& keys, StructuralDict dict)
{
    // Under /P 1 the keys stay in the set, so the caller's within() check rejects them.
    if (p1())
        return;
    for (const auto& k : keysOutsideStandard(keys, dict)) {
        add(keyOutsideStandardPhrase(k, dict));
        // Erasing listed keys keeps them from failing the allowed-keys test that follows.
        keys.erase(k);
    }
}

void ChangeCheck::findChangedObjects()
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

bool ChangeCheck::rewrittenAsItWas(const Og& og)
{
    // An object dropped from the whole file is never "rewritten as it was".
    if (!xf_.count(og))
        return false;
    Oh a = s_.getObject(og), b = f_.getObject(og);
    if (a.isStream() != b.isStream())
        return false;
    if (!a.isStream())
        return a.getTypeCode() == b.getTypeCode() &&
               (a.isDictionary() ? sameExcept(a, b, {}) : same(a.shallowCopy(), b.shallowCopy()));
    // /Length is ignored because the raw stream bytes are compared right after, size included.
    if (!sameExcept(a.getDict(), b.getDict(), {"/Length"}))
        return false;
    auto da = a.getRawStreamData(), db = b.getRawStreamData();
    return da->getSize() == db->getSize() &&
           std::equal(da->getBuffer(), da->getBuffer() + da->getSize(), db->getBuffer());
}

void ChangeCheck::checkTrailer()
{
    Oh st = s_.getTrailer(), ft = f_.getTrailer();
    if (!same(st.getKey("/Root"), ft.getKey("/Root")))
        throw Stop{QStringLiteral("o catálogo do documento foi substituído depois da assinatura")};
    Oh se = st.getKey("/Encrypt"), fe = ft.getKey("/Encrypt");
    // Encryption added, removed, or with a different resolved dictionary is always fatal.
    if (se.isNull() != fe.isNull() ||
        (!se.isNull() && se.unparseResolved() != fe.unparseResolved()))
        throw Stop{QStringLiteral("a criptografia do documento foi alterada depois da assinatura")};
    // Under /P 1 an /Info change stops. Otherwise it is only listed as an addition.
    if (!same(st.getKey("/Info"), ft.getKey("/Info"))) {
        if (p1())
            throw Stop{QStringLiteral("as informações do documento foram alteradas depois de uma "
                                      "certificação que não permite alterações")};
        add(QStringLiteral("informações do documento"));
    }
}

void ChangeCheck::checkCatalog()
{
    Oh sr = s_.getRoot(), fr = f_.getRoot();
    if (!isChanged(sr))
        return;
    std::set<std::string> free{"/AcroForm", "/DSS", "/Extensions", "/Version"};
    if (!p1())
        free.insert("/Metadata");
    auto changedKeys = differingKeys(sr, fr);
    acceptKeysOutsideStandard(changedKeys, StructuralDict::Catalog);
    // Under /P 1, a changed /Metadata gets its own message. Any other key outside `free` is a
    // catalog change.
    if (!within(changedKeys, free))
        throw Stop{
            p1() && changedKeys.count("/Metadata")
                ? QStringLiteral("os metadados do documento foram alterados depois de uma "
                                 "certificação que não permite alterações")
                : QStringLiteral("o catálogo do documento foi alterado depois da assinatura")};
    if (changedKeys.count("/DSS"))
        add(QStringLiteral("dados de validação (DSS)"));
    if (changedKeys.count("/Metadata"))
        add(QStringLiteral("metadados XMP"));
    // Marks the catalog as settled so checkRemaining does not reject it as a changed object.
    accounted_.insert(sr.getObjGen());
}

// What no rule accounted for: changed objects the document reaches are changes; outside
// it, validation data, the XMP stream and the information dictionary may change (not
// after a certification without changes, but for validation data), and unreferenced
// object and cross-reference streams may be dropped or rewritten.
void ChangeCheck::checkRemaining()
{
    Oh sMeta = s_.getRoot().getKey("/Metadata");
    for (const Og& og : changed_) {
        if (accounted_.count(og) || rewrittenAsItWas(og))
            continue;
        // An object either revision reaches as part of the document has no exception here and ends
        // at the throw.
        const bool inDoc = sReach_.doc.count(og) || fReach_.doc.count(og);
        if (!inDoc) {
            // Validation data is accepted even under /P 1, unlike the XMP and /Info cases below.
            if (sReach_.dss.count(og) || fReach_.dss.count(og)) {
                add(QStringLiteral("dados de validação (DSS)"));
                continue;
            }
            if (!p1() && sMeta.isIndirect() && sMeta.getObjGen() == og) {
                add(QStringLiteral("metadados XMP"));
                continue;
            }
            if (!p1() && (sReach_.info.count(og) || fReach_.info.count(og))) {
                add(QStringLiteral("informações do documento"));
                continue;
            }
            // Only object and cross-reference streams of the signed revision that neither revision
            // reaches may be dropped or rewritten.
            if (!sReach_.any(og) && !fReach_.any(og) && isContainer(og))
                continue;
        }
        // The message carries the object and generation numbers, for example "12 0".
        throw Stop{QStringLiteral("o documento foi alterado depois da assinatura (objeto ") +
                   QString::fromStdString(og.unparse(' ')) + QStringLiteral(")")};
    }
}

// An object or cross-reference stream of the signed revision.
bool ChangeCheck::isContainer(const Og& og)
{
    Oh h = s_.getObject(og);
    if (!h.isStream())
        return false;
    Oh type = h.getDict().getKey("/Type");
    return type.isNameAndEquals("/ObjStm") || type.isNameAndEquals("/XRef");
}

void ChangeCheck::noteUnreferenced()
{
    for (const Og& og : fresh_) {
        // Fresh objects the whole file reaches are skipped here.
        if (fReach_.any(og))
            continue;
        Oh h = f_.getObject(og);
        Oh type = h.isStream() ? h.getDict().getKey("/Type") : Oh::newNull();
        if (type.isNameAndEquals("/ObjStm") || type.isNameAndEquals("/XRef"))
            continue;
        // The phrase is added once, at the first qualifying object, and the loop ends.
        add(QStringLiteral("objetos não referenciados"));
        return;
    }
}

} // namespace changes

ChangeAnalysis changeAfterSigning(QPDF& signedRevision, QPDF& whole, const ChangeRules& rules)
{
    ChangeAnalysis out;
    changes::ChangeCheck check(signedRevision, whole, rules);
    try {
        check.run();
    } catch (const changes::Stop& stop) {
        out.problem = stop.why;
    } catch (const std::exception&) {
        out.problem =
            QStringLiteral("a estrutura do documento depois da assinatura não pôde ser lida");
    }
    // Additions are read after the catch, so those added before a Stop are kept.
    out.additions = check.additions();
    return out;
}
