#pragma once
// What changed in a PDF file after a signed revision, judged by what a reader of the document
// sees, not by the kind of object that changed.

#include "core/verification/VerifCertification.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QPDF;
class QPDFObjectHandle;

struct ChangeRules
{
    // The certification in force for the signature judged: its own /P when it is a
    // certification signature, else the /P of the certification the signed revision holds;
    // nothing for an approval signature of a document that is not certified.
    std::optional<int> docMdpP;
    // The form fields the signature judged locks (FieldMDP): a change of their value after it
    // is a change, whatever the certification allows.
    std::vector<FieldLock> fieldLocks;
    // Whether a signature added by a later revision verifies. Called with that signature's
    // dictionary and whether its widgets paint on a page; unset counts as "does not verify".
    std::function<bool(QPDFObjectHandle sigDict, bool shows)> laterSignatureVerifies;
};

struct ChangeAnalysis
{
    QString problem;       // the first change that is not allowed (Portuguese); empty when none
    QStringList additions; // what the later revisions added, short Portuguese phrases
};

// Compares `signedRevision` (the file cut at the end of the signed revision) with `whole` (the
// complete file). Whatever its /Type, an object of the signed revision that the document
// reaches (catalog, pages, contents, resources, fonts, images, annotations, form, actions,
// names, outlines...) must read the same in the whole file, except where a rule allows:
// - always: new signature fields (and filled empty ones) whose signature verifies, or that
//   show nothing (no /AP, an empty /Rect, or hidden), but a document time-stamp that brings
//   an appearance painting on a page (a time-stamp vouches for no one's drawing); the
//   /AcroForm entries that signing touches (/SigFlags, new /DR resources, existing ones only
//   rewritten as they were); validation data under the catalog's /DSS (objects reached only
//   from it); /Extensions and /Version of the catalog; unreferenced object and
//   cross-reference streams of the signed revision being dropped or rewritten;
// - without a certification of /P 1: the catalog's XMP metadata stream and the document
//   information dictionary, each only when nothing but the catalog (or the trailer) refers to
//   it; keys the PDF standard does not define in the catalog, the page tree's nodes and
//   /AcroForm (no reader acts on them);
// - certification /P 1: nothing but validation data and document time-stamps that show
//   nothing;
// - /P 2 and 3: form filling too (field values and their widgets' appearances), but for the
//   fields the signature locks (FieldMDP);
// - /P 3: comment annotations (text notes, pop-ups, highlight, underline, squiggly, strike-out,
//   caret) created, changed or deleted, as long as the reader draws them or their own
//   appearance stays icon-sized; other annotations that show something can paint over the
//   page and are a change.
// A reference of the signed revision that pointed nowhere and now names an object is a change.
// Objects that nothing refers to may be appended: they are listed among the additions. Never
// throws; a structure that cannot be read counts as a change; walks stay bounded.
ChangeAnalysis changeAfterSigning(QPDF& signedRevision, QPDF& whole, const ChangeRules& rules);
