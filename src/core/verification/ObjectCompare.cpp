/*
 * Compares PDF objects from two versions of a file in two strengths. same() and sameExcept() judge
 * values as written: an indirect reference equals only a reference to the same object and
 * generation. sameContent() instead follows references into the objects they name, and compares
 * streams by their dictionaries and raw data. Both recurse through arrays and dictionaries and
 * return false once past kMaxDepth. sameContent() also spends one unit of a caller-held budget per
 * call. differingKeys(), within() and listDiff() build on same() to report which dictionary keys
 * or list items changed.
 */
#include "core/verification/ObjectCompare.h"

#include "core/verification/ChangeLimits.h"

#include <qpdf/Buffer.hh>

#include <algorithm>

namespace changes {

using Og = QPDFObjGen;
using Oh = QPDFObjectHandle;

// Type 1 entries match by byte offset, and type 2 entries by object stream number and index within
// that stream. Entries of any other type, such as free ones, match on type alone.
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

bool same(Oh a, Oh b, int depth)
{
    // Past kMaxDepth the objects count as different, so deep nesting ends the recursion with a
    // false.
    if (depth > kMaxDepth)
        return false;
    // An indirect reference never equals a direct value here, even one with identical contents,
    // and the referenced object itself is not read.
    if (a.isIndirect() || b.isIndirect())
        return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
    // Numbers by value: a writer may put 1 where the file had 1.0.
    if (a.isNumber() && b.isNumber())
        return a.getNumericValue() == b.getNumericValue();
    // Type codes are compared only after numbers. So an integer and a real of equal value match (1
    // against 1.0), but no other pair of different types does.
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
    // sameExcept() adds one to the depth for each key, so the depth is passed on unchanged.
    if (a.isDictionary())
        return sameExcept(a, b, {}, depth);
    if (a.isString())
        return a.getStringValue() == b.getStringValue();
    return a.unparse() == b.unparse();
}

bool sameExcept(Oh a, Oh b, const std::set<std::string>& ignored, int depth)
{
    if (!a.isDictionary() || !b.isDictionary())
        return false;
    // Going over the union of both key sets catches a key present on one side only. For example,
    // {/A 1} against {/A 1 /B 2} fails at /B through hasKey.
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

namespace {

// Unlike same(), this follows two different objects and compares their contents, so a rewritten
// but equal object still matches.
bool sameContentAt(Oh a, Oh b, int depth, size_t& budget)
{
    if (depth > kMaxDepth)
        return false;
    // The budget is checked before it is decremented, so it never wraps. A budget of 3 allows
    // three calls, and the fourth throws.
    if (budget == 0)
        throw tooLarge();
    --budget;
    // A reference to the same object and generation counts as equal without being read further.
    if (a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen())
        return true;
    if (a.isStream() || b.isStream()) {
        if (!a.isStream() || !b.isStream())
            return false;
        Oh da = a.getDict(), db = b.getDict();
        std::set<std::string> keys = da.getKeys();
        for (const auto& k : db.getKeys())
            keys.insert(k);
        // /Length is left out of the stream dictionaries because the sizes of the data are
        // compared directly below.
        for (const auto& k : keys)
            if (k != "/Length" && (!da.hasKey(k) || !db.hasKey(k) ||
                                   !sameContentAt(da.getKey(k), db.getKey(k), depth + 1, budget)))
                return false;
        // Raw data are the bytes as stored, still encoded, so the same content under a different
        // filter counts as different.
        auto ra = a.getRawStreamData(), rb = b.getRawStreamData();
        return ra->getSize() == rb->getSize() &&
               std::equal(ra->getBuffer(), ra->getBuffer() + ra->getSize(), rb->getBuffer());
    }
    if (a.isNumber() && b.isNumber())
        return a.getNumericValue() == b.getNumericValue();
    if (a.getTypeCode() != b.getTypeCode())
        return false;
    if (a.isArray()) {
        const int n = a.getArrayNItems();
        if (n != b.getArrayNItems())
            return false;
        for (int i = 0; i < n; ++i)
            if (!sameContentAt(a.getArrayItem(i), b.getArrayItem(i), depth + 1, budget))
                return false;
        return true;
    }
    if (a.isDictionary()) {
        // Here the key sets must match exactly, unlike the stream dictionary above, which skips
        // /Length.
        if (a.getKeys() != b.getKeys())
            return false;
        for (const auto& k : a.getKeys())
            if (!sameContentAt(a.getKey(k), b.getKey(k), depth + 1, budget))
                return false;
        return true;
    }
    if (a.isString())
        return a.getStringValue() == b.getStringValue();
    return a.unparseResolved() == b.unparseResolved();
}

} // namespace

bool sameContent(Oh a, Oh b, size_t& budget)
{
    return sameContentAt(a, b, 0, budget);
}

// A key present on one side only counts as differing. So does a value that same() rejects,
// including an indirect reference replaced by an equal direct value.
std::set<std::string> differingKeys(Oh a, Oh b)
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
    // An empty key set is always within any allowed set.
    return std::all_of(keys.begin(), keys.end(), [&](const auto& k) { return allowed.count(k); });
}

namespace {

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

} // namespace

std::pair<std::vector<Oh>, std::vector<Oh>> listDiff(const std::vector<Oh>& before,
                                                     const std::vector<Oh>& after)
{
    std::set<Og> was, is;
    std::vector<Oh> directBefore, directAfter;
    // Indirect items go into sets for lookup by object. Direct ones are set aside so stillListed()
    // can compare them by value.
    for (const auto& h : before)
        h.isIndirect() ? void(was.insert(h.getObjGen())) : directBefore.push_back(h);
    for (const auto& h : after)
        h.isIndirect() ? void(is.insert(h.getObjGen())) : directAfter.push_back(h);
    // Direct items are compared by value, each against each.
    if (double(directBefore.size()) * double(directAfter.size()) > 1e6)
        throw tooLarge();
    std::pair<std::vector<Oh>, std::vector<Oh>> out;
    // Output keeps the input order, and each occurrence is judged alone. For example, two
    // references to object 5 in before and none in after give two removed items.
    for (const auto& h : before)
        if (h.isIndirect() ? !is.count(h.getObjGen()) : !stillListed(h, directAfter))
            out.first.push_back(h);
    for (const auto& h : after)
        if (h.isIndirect() ? !was.count(h.getObjGen()) : !stillListed(h, directBefore))
            out.second.push_back(h);
    return out;
}

} // namespace changes
