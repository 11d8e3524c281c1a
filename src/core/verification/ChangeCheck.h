#pragma once
// The change analysis of one signed revision against the whole file: the object-level
// bookkeeping here, the rules for the catalog and the form in FormChangeRules.cpp and for the
// pages in PageChangeRules.cpp. Each rule throws Stop at the first change it does not allow.

#include "core/verification/ObjectReach.h"
#include "core/verification/StandardKeys.h"
#include "core/verification/VerifChanges.h"

#include <QString>
#include <QStringList>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <set>
#include <vector>

namespace changes {

using Oh = QPDFObjectHandle;

class ChangeCheck
{
public:
    ChangeCheck(QPDF& s, QPDF& f, const ChangeRules& rules) : s_(s), f_(f), rules_(rules) {}

    QStringList additions() const { return additions_; }

    // Runs every rule; throws Stop at the first change that is not allowed.
    void run();

private:
    bool p1() const { return rules_.docMdpP == 1; }
    bool formFilling() const { return rules_.docMdpP && *rules_.docMdpP >= 2; }
    bool annotating() const { return rules_.docMdpP == 3; }

    // Notes an addition (a short Portuguese phrase) once.
    void add(const QString& phrase);

    // Takes the keys outside the standard for `dict` out of `keys`, each noted as an addition.
    void acceptKeysOutsideStandard(std::set<std::string>& keys, StructuralDict dict);

    // Objects whose definition differs between the two (redefined, deleted, or held by an
    // object stream that was redefined), and objects only the whole file has.
    void findChangedObjects();

    bool isChanged(const Oh& h) const { return h.isIndirect() && changed_.count(h.getObjGen()); }

    // The whole file's version of a handle read from the signed revision.
    Oh inWhole(const Oh& h) { return h.isIndirect() ? f_.getObject(h.getObjGen()) : h; }

    // Some signers write objects again as they were (when they drop the object stream that
    // held them): the same dictionary, array or value, and for a stream the same data.
    bool rewrittenAsItWas(const Og& og);

    void checkTrailer();
    void checkCatalog();

    // The form (FormChangeRules.cpp).
    bool verifiesOnItsOwn(Oh value, bool shows);
    std::vector<Oh> widgetsOf(Oh field);
    bool paintsAnew(Oh widget);
    void judgeSignatureField(Oh field);
    void acceptNewField(Oh field, int depth, bool inheritedSig);
    void checkOldField(Oh sv, std::set<Og>& seen, int depth, bool valueChanged,
                       const std::string& parentName);
    bool locked(const std::string& fieldName) const;
    void acceptAppearanceRewritten(Oh widget);
    void checkAcroForm();
    void checkResources(Oh sdr, Oh fdr, Og sHolder, Og fHolder);
    void acceptChangedResource(Oh sv, Og sHolder, Og fHolder);

    // The pages (PageChangeRules.cpp).
    bool acceptUnlistedWidget(Oh annot);
    void checkPages();

    void checkRemaining();
    bool isContainer(const Og& og);
    void noteUnreferenced();

    QPDF& s_;
    QPDF& f_;
    const ChangeRules& rules_;
    std::map<Og, QPDFXRefEntry> xs_, xf_;
    std::set<Og> changed_, fresh_, accounted_, newWidgets_, newValues_, judgedFields_, newFields_;
    Reach sReach_, fReach_;
    QStringList additions_;
};

} // namespace changes
