#pragma once
// Certification (DocMDP) signatures: the first signature of a document can state which
// changes it allows after it (/TransformParams /P of its /DocMDP reference): 1 none, 2 form
// filling and signing, 3 also annotations.

#include <optional>

class QPDF;
class QPDFObjectHandle;
class QString;

// The /P of `sigDict` when it is a certification signature of `doc`: it carries a /Reference
// entry whose /TransformMethod is /DocMDP, or the catalog's /Perms /DocMDP names it. /P is 2
// when absent; a value other than 1, 2 or 3 counts as 1 (the strictest). Nothing for an
// approval signature. Never throws.
std::optional<int> certificationP(QPDF& doc, QPDFObjectHandle sigDict);

// The /P of the certification signature `doc` holds (the one its catalog's /Perms /DocMDP
// names, else the first signature field whose value is a certification), or nothing when
// the document is not certified. Bounded on hostile forms; never throws.
std::optional<int> documentCertificationP(QPDF& doc);

// The same for the file at `path`; nothing when it is not certified or cannot be read.
std::optional<int> fileCertificationP(const QString& path);
