#pragma once
// Certification (DocMDP) signatures: the first signature of a document can state which
// changes it allows after it (/TransformParams /P of its /DocMDP reference): 1 none, 2 form
// filling and signing, 3 also annotations. Any signature can also lock form fields against
// changes after it (FieldMDP).

#include <optional>
#include <string>
#include <vector>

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

// Form fields a signature locks: all of them, those named, or all but those named. A name
// is a field's full name (its partial names joined by dots, in UTF-8) and covers the fields
// below it.
struct FieldLock
{
    enum class Action
    {
        All,
        Include,
        Exclude,
    };
    Action action = Action::All;
    std::vector<std::string> fields;

    // Whether changing the value of the field named `name` (its own, or the one its kids
    // inherit) changes a locked field.
    bool locks(const std::string& name) const;
};

// The locks of `sigDict` in `doc`: its /Reference entries whose /TransformMethod is
// /FieldMDP, and the /Lock of the signature field that holds it. An action the lock does not
// name or know locks every field. Bounded on hostile forms; never throws.
std::vector<FieldLock> fieldLocks(QPDF& doc, QPDFObjectHandle sigDict);
