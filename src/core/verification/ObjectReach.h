#pragma once
// The objects each part of a PDF file reaches, from its trailer and catalog.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <map>
#include <optional>
#include <set>

namespace changes {

using Og = QPDFObjGen;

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

// The objects the document `q` reaches, each part apart, among the objects it `held`. In the
// signed revision (`fresh`: the objects only the whole file has), a reference to an object it
// did not hold reads as null; a later revision that defines that object changes what the
// signed revision shows, and the walk stops there. Throws Stop on a structure too large.
Reach reach(QPDF& q, const std::map<Og, QPDFXRefEntry>& held, const std::set<Og>* fresh = nullptr);

} // namespace changes
