#pragma once
// What changed in a PDF file after a signed revision. A signature stays valid only when the
// revisions written after it add later signatures or their validation data, nothing else.

#include <QString>

class QPDF;

// Compares `signedRevision` (the file cut at the end of the signed revision) with `whole` (the
// complete file) as a reader shows them. Allowed after signing:
// - new signature fields with their widget annotations (listed in /AcroForm /Fields and in the
//   /Annots of their pages), and empty signature fields of the signed revision being filled;
// - the /AcroForm entries that signing touches (/SigFlags, new resources in /DR);
// - the document security store (/DSS, /VRI: certificates, revocation data, time-stamps), the
//   /Extensions of the catalog, the document information dictionary and the XMP metadata.
// Anything else (page content, the page tree, other annotations or form fields, catalog
// entries such as /OpenAction or /Names, encryption, a reference of the signed revision that
// pointed nowhere and now points to an object) is a change. Returns the first change found, in
// Portuguese, or an empty string when there is none. Never throws: a structure that cannot be
// read counts as a change.
QString changeAfterSigning(QPDF& signedRevision, QPDF& whole);
