#pragma once
// A bounded depth-first walk over the object trees of a PDF file (form fields, page tree):
// hostile files may loop or nest without end.

#include <qpdf/QPDFObjectHandle.hh>

#include <set>
#include <utility>
#include <vector>

// An object waiting on the walk's stack, with its depth.
using WalkItem = std::pair<QPDFObjectHandle, int>;

// Takes items off `stack` (the last first) and calls `visit(node, depth)` for each dictionary
// no deeper than `maxDepth`, each indirect one once, until `maxSeen` indirect objects were
// seen. `visit` pushes the children it wants walked onto `stack` and returns false to stop.
template <class Visit>
void walkObjects(std::vector<WalkItem>& stack, size_t maxSeen, int maxDepth, Visit visit)
{
    std::set<QPDFObjGen> seen;
    while (!stack.empty() && seen.size() < maxSeen) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (!node.isDictionary() || depth > maxDepth)
            continue;
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second)
            continue;
        if (!visit(node, depth))
            return;
    }
}
