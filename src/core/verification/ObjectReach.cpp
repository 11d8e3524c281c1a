/*
 * Walks the object graph of one PDF revision depth first, sorting what it reaches into four parts.
 * The document proper comes from the trailer, while the trailer's /Info and the catalog's
 * /Metadata and /DSS each get a walk of their own. Only objects listed in `held` are entered. A
 * reference to any other object is skipped, or, in the document walk, raises Stop when it names an
 * object in `fresh`. The document walk also records the referrer of each object, which Reach::only
 * reads.
 */
#include "core/verification/ObjectReach.h"

#include "core/verification/ChangeLimits.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace changes {

using Oh = QPDFObjectHandle;

namespace {

// Walks from `roots`; `fresh`, when given, names the objects whose appearance behind a
// dangling reference is a change.
void walk(std::vector<Oh> roots, const std::map<Og, QPDFXRefEntry>& held, const std::set<Og>* fresh,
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
            // A reference outside `held` names nothing in this revision, so the walk does not
            // enter it.
            if (!held.count(og)) {
                if (fresh && fresh->count(og))
                    throw Stop{
                        QStringLiteral("um objeto que faltava na versão assinada foi acrescentado "
                                       "depois da assinatura")};
                continue;
            }
            if (referrer) {
                // The referrer is recorded before the seen check, so every reference counts. The
                // first referrer is kept, and a second, different one clears it to nullopt for
                // good.
                auto [it, first] = referrer->try_emplace(og, from);
                if (!first && it->second != from)
                    it->second = std::nullopt;
            }
            if (!seen.insert(og).second)
                continue;
            if (seen.size() > kMaxObjects)
                throw tooLarge();
            // This catalog flag keeps /Metadata and /DSS out of the document walk. A direct /Root
            // gives object number 0 and so marks no catalog.
            isCatalog = og == catalog && catalog.getObj() != 0;
            from = og;
        }
        // Only a stream's dictionary is searched for references, never its data.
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
        // The stack is bounded as well as the seen set, because direct nesting can push many
        // handles without adding any new object.
        if (stack.size() > kMaxObjects)
            throw tooLarge();
    }
}

} // namespace

Reach reach(QPDF& q, const std::map<Og, QPDFXRefEntry>& held, const std::set<Og>* fresh)
{
    Reach r;
    Oh trailer = q.getTrailer();
    Oh root = trailer.getKey("/Root");
    const Og catalog = root.isIndirect() ? root.getObjGen() : Og();
    std::vector<Oh> docRoots;
    // Every trailer entry but /Info is a document root, /Root among them.
    for (auto& [k, v] : trailer.getDictAsMap())
        if (k != "/Info")
            docRoots.push_back(v);
    walk(docRoots, held, fresh, catalog, r.doc, &r.referrer);
    // Each walk has its own seen set, so an object shared by, say, /Info and the catalog is listed
    // in both parts.
    walk({trailer.getKey("/Info")}, held, nullptr, Og(), r.info);
    if (root.isDictionary()) {
        walk({root.getKey("/Metadata")}, held, nullptr, Og(), r.meta);
        walk({root.getKey("/DSS")}, held, nullptr, Og(), r.dss);
    }
    return r;
}

} // namespace changes
