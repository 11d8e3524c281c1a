// The rules for the document's form: which fields, values and appearances a later revision
// may add or change.

#include "core/verification/AnnotationKinds.h"
#include "core/verification/ChangeCheck.h"
#include "core/verification/ChangeLimits.h"
#include "core/verification/ObjectCompare.h"

#include <algorithm>

namespace changes {

// A signature value that stands for a signature of its own: a dictionary written after the
// signed revision (not an object of it) and not given to another field, that verifies. `shows`
// tells the caller whether its widgets paint on a page.
bool ChangeCheck::verifiesOnItsOwn(Oh value, bool shows)
{
    if (!value.isDictionary() || value.isStream())
        return false;
    if (value.isIndirect()) {
        const Og og = value.getObjGen();
        if (!fresh_.count(og) || !newValues_.insert(og).second)
            return false;
    }
    return rules_.laterSignatureVerifies && rules_.laterSignatureVerifies(value, shows);
}

// Widgets of a terminal field: the field itself when it is one, and its widget kids.
std::vector<Oh> ChangeCheck::widgetsOf(Oh field)
{
    std::vector<Oh> out;
    if (isWidget(field))
        out.push_back(field);
    for (auto& kid : items(field.getKey("/Kids")))
        if (isWidget(kid) && !kid.hasKey("/T"))
            out.push_back(kid);
    return out;
}

// A widget (its whole-file version) that paints on the page, but for a widget of the signed
// revision that painted the same appearance there already.
bool ChangeCheck::paintsAnew(Oh widget)
{
    if (!paintsOnPage(widget))
        return false;
    if (!widget.isIndirect() || fresh_.count(widget.getObjGen()))
        return true;
    Oh was = s_.getObject(widget.getObjGen());
    return !paintsOnPage(was) || !same(was.getKey("/AP"), widget.getKey("/AP")) ||
           !same(was.getKey("/AS"), widget.getKey("/AS"));
}

// A signature field that a later revision added or filled (its whole-file version): it
// may show something only when it carries a signature that verifies; after a
// certification without changes, only an invisible document time-stamp may come.
void ChangeCheck::judgeSignatureField(Oh field)
{
    if (field.isIndirect() && !judgedFields_.insert(field.getObjGen()).second)
        return;
    Oh value = field.getKey("/V");
    bool shows = false;
    for (auto& w : widgetsOf(field)) {
        if (w.hasKey("/A") || w.hasKey("/AA"))
            throw Stop{QStringLiteral("um campo de assinatura com ações foi acrescentado depois da "
                                      "assinatura")};
        shows = shows || showsSomething(w);
    }
    const bool signs = value.isDictionary();
    const bool timeStamp = signs && (value.getKey("/Type").isNameAndEquals("/DocTimeStamp") ||
                                     value.getKey("/SubFilter").isNameAndEquals("/ETSI.RFC3161"));
    // A time-stamp vouches for the time of the bytes, not for anyone's drawing: what its
    // widget paints is an overlay nobody signed.
    if (timeStamp)
        for (auto& w : widgetsOf(field))
            if (paintsAnew(w))
                throw Stop{QStringLiteral(
                    "um carimbo do tempo do documento que desenha sobre a página foi acrescentado "
                    "depois da assinatura; o que ele mostra não foi assinado por ninguém")};
    const bool verifies = signs && verifiesOnItsOwn(value, shows);
    if (shows && !verifies)
        throw Stop{signs ? QStringLiteral("um campo de assinatura visível cuja assinatura não se "
                                          "confirma foi acrescentado depois da assinatura")
                         : QStringLiteral("um campo de assinatura visível e sem assinatura foi "
                                          "acrescentado depois da assinatura")};
    if (p1() && !(timeStamp && verifies && !shows))
        throw Stop{
            QStringLiteral("um campo de assinatura foi acrescentado ou preenchido depois de uma "
                           "certificação sem permissão de alterações")};
    if (!signs)
        add(QStringLiteral("campo de assinatura vazio"));
    else if (!verifies)
        add(QStringLiteral("campo de assinatura invisível com assinatura que não se confirma"));
    else
        add(timeStamp ? QStringLiteral("carimbo do tempo do documento")
                      : QStringLiteral("nova assinatura"));
}

// A field node that a later revision added to the form.
void ChangeCheck::acceptNewField(Oh field, int depth, bool inheritedSig)
{
    if (depth > kMaxDepth || !field.isDictionary())
        throw Stop{
            QStringLiteral("campo de formulário ilegível acrescentado depois da assinatura")};
    if (field.isIndirect() && !newFields_.insert(field.getObjGen()).second)
        return;
    if (field.hasKey("/A") || field.hasKey("/AA"))
        throw Stop{QStringLiteral("um campo de formulário com ações foi acrescentado depois da "
                                  "assinatura")};
    Oh ft = field.getKey("/FT");
    const bool sig = ft.isName() ? ft.isNameAndEquals("/Sig") : inheritedSig;
    if (!sig)
        throw Stop{QStringLiteral("um campo de formulário que não é de assinatura foi acrescentado "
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
void ChangeCheck::checkOldField(Oh sv, std::set<Og>& seen, int depth, bool valueChanged,
                                const std::string& parentName)
{
    if (depth > kMaxDepth || !sv.isDictionary())
        return;
    if (sv.isIndirect() && !seen.insert(sv.getObjGen()).second)
        return;
    Oh fv = inWhole(sv);
    const bool sigField = isSignatureField(sv);
    Oh partial = sv.getKey("/T");
    const std::string name = !partial.isString()  ? parentName
                             : parentName.empty() ? partial.getUTF8Value()
                                                  : parentName + "." + partial.getUTF8Value();
    if (isChanged(sv)) {
        if (!fv.isDictionary())
            throw Stop{QStringLiteral("um campo de formulário foi removido depois da assinatura")};
        const auto keys = differingKeys(sv, fv);
        if ((keys.count("/V") || keys.count("/RV")) && locked(name))
            throw Stop{QStringLiteral("o campo de formulário \"%1\", bloqueado por esta "
                                      "assinatura, foi alterado depois dela")
                           .arg(QString::fromStdString(name).left(80))};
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
                throw Stop{
                    QStringLiteral("um campo de assinatura foi alterado depois da assinatura")};
            if (!formFilling() && (keys.count("/V") || keys.count("/AP")))
                throw Stop{
                    QStringLiteral("um campo de formulário foi preenchido ou alterado depois da "
                                   "assinatura")};
            throw Stop{QStringLiteral("um campo de formulário foi alterado além do preenchimento "
                                      "depois da assinatura")};
        }
        if (filled)
            judgeSignatureField(fv);
        else if (keys.count("/V") || keys.count("/AP") || keys.count("/AS"))
            add(QStringLiteral("preenchimento de formulário"));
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
        throw Stop{QStringLiteral("um campo de formulário foi removido depois da assinatura")};
    for (auto& k : addedKids)
        acceptNewField(k, depth + 1, sigField);
    for (auto& k : oldKids)
        checkOldField(k, seen, depth + 1, valueChanged, name);
}

bool ChangeCheck::locked(const std::string& fieldName) const
{
    return std::any_of(rules_.fieldLocks.begin(), rules_.fieldLocks.end(),
                       [&](const FieldLock& lock) { return lock.locks(fieldName); });
}

// A form filler may write the appearance of a filled widget over its old appearance
// objects, as long as nothing but that widget (or its appearance dictionaries) refers to
// them, in the signed revision and in the whole file.
void ChangeCheck::acceptAppearanceRewritten(Oh widget)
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
                    add(QStringLiteral("preenchimento de formulário"));
                }
            }
            if (h.isDictionary() && !h.isStream())
                for (auto& [k, v] : h.getDictAsMap())
                    next.push_back({v, at});
        }
        level = std::move(next);
    }
}

void ChangeCheck::checkAcroForm()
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
        throw Stop{QStringLiteral("o formulário do documento foi removido depois da assinatura")};
    if (saf.isIndirect() && faf.isIndirect() && saf.getObjGen() != faf.getObjGen() &&
        !fresh_.count(faf.getObjGen()))
        throw Stop{
            QStringLiteral("o formulário do documento foi substituído depois da assinatura")};
    // A default appearance may be added where there was none (for the new field's text).
    std::set<std::string> free{"/Fields", "/SigFlags", "/DR"};
    if (!saf.hasKey("/DA") && faf.getKey("/DA").isString())
        free.insert("/DA");
    auto keys = differingKeys(saf, faf);
    acceptKeysOutsideStandard(keys, StructuralDict::AcroForm);
    if (!within(keys, free))
        throw Stop{QStringLiteral("o formulário do documento foi alterado depois da assinatura")};
    if (isChanged(saf))
        accounted_.insert(saf.getObjGen());
    const Og catalog = s_.getRoot().getObjGen();
    checkResources(saf.getKey("/DR"), faf.getKey("/DR"),
                   saf.isIndirect() ? saf.getObjGen() : catalog,
                   faf.isIndirect() ? faf.getObjGen() : catalog);

    Oh sfields = saf.getKey("/Fields");
    if (isChanged(sfields))
        accounted_.insert(sfields.getObjGen());
    const auto oldFields = items(sfields);
    const auto [removedFields, addedFields] = listDiff(oldFields, items(faf.getKey("/Fields")));
    if (!removedFields.empty())
        throw Stop{QStringLiteral("um campo de formulário foi removido depois da assinatura")};
    for (auto& f : addedFields)
        acceptNewField(f, 0, false);
    std::set<Og> seen;
    for (auto& f : oldFields)
        checkOldField(f, seen, 0, false, {});
}

// The form's default resources may gain entries (a font for a new signature's appearance);
// the entries already there stay as they were, or are written again as they were (in a new
// dictionary or object). `sHolder` and `fHolder` are the objects that hold the resources in
// the signed revision and in the whole file.
void ChangeCheck::checkResources(Oh sdr, Oh fdr, Og sHolder, Og fHolder)
{
    const auto noteAdded = [&](const std::string& key) {
        add(key == "/Font" ? QStringLiteral("fontes nos recursos do formulário")
                           : QStringLiteral("recursos do formulário"));
    };
    if (sdr.isNull()) {
        if (fdr.isDictionary())
            for (const auto& key : fdr.getKeys())
                noteAdded(key);
        return;
    }
    const Stop changed{
        QStringLiteral("os recursos do formulário foram alterados depois da assinatura")};
    if (!sdr.isDictionary() || !fdr.isDictionary())
        throw changed;
    acceptChangedResource(sdr, sHolder, fHolder);
    // Objects the comparison of old entries with their new versions may visit.
    size_t budget = kMaxCompared;
    const Og sAt = sdr.isIndirect() ? sdr.getObjGen() : sHolder;
    const Og fAt = fdr.isIndirect() ? fdr.getObjGen() : fHolder;
    for (const auto& key : sdr.getKeys()) {
        Oh sv = sdr.getKey(key), fv = fdr.getKey(key);
        if (sv.isDictionary() && fv.isDictionary() && !sv.isStream() && !fv.isStream()) {
            acceptChangedResource(sv, sAt, fAt);
            for (const auto& k : sv.getKeys())
                if (!fv.hasKey(k) || !sameContent(sv.getKey(k), fv.getKey(k), budget))
                    throw changed;
            if (fv.getKeys().size() > sv.getKeys().size())
                noteAdded(key);
        } else if (!sameContent(sv, fv, budget)) {
            throw changed;
        }
    }
    for (const auto& key : fdr.getKeys())
        if (!sdr.hasKey(key))
            noteAdded(key);
}

// A dictionary of the form's resources that a later revision wrote again: a page (or anything
// else the document shows) may not share it, or the names it gains would reach what the page
// draws.
void ChangeCheck::acceptChangedResource(Oh sv, Og sHolder, Og fHolder)
{
    if (!isChanged(sv))
        return;
    const Og og = sv.getObjGen();
    if (!sReach_.only(og, sHolder) || (fReach_.doc.count(og) && !fReach_.only(og, fHolder)))
        throw Stop{QStringLiteral("os recursos do formulário, que o documento usa também fora "
                                  "do formulário, foram alterados depois da assinatura")};
    accounted_.insert(og);
}

} // namespace changes
