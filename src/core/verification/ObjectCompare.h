#pragma once
// Two versions of the objects of a PDF file compared as written.

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace changes {

// Whether two cross-reference entries place an object at the same spot.
bool sameEntry(const QPDFXRefEntry& a, const QPDFXRefEntry& b);

// Equal as written: indirect references must name the same object (whose own change is
// judged on its own), direct values must match item by item.
bool same(QPDFObjectHandle a, QPDFObjectHandle b, int depth = 0);

// Two dictionaries equal as written but for the keys of `ignored`.
bool sameExcept(QPDFObjectHandle a, QPDFObjectHandle b, const std::set<std::string>& ignored,
                int depth = 0);

// Equal in what they hold: like same(), but two different objects (or an object and a direct
// value) are compared by their contents, down to the objects they share; streams by their
// dictionaries (but /Length) and their data as written. Each object compared takes one from
// `budget`; throws Stop when it runs out.
bool sameContent(QPDFObjectHandle a, QPDFObjectHandle b, size_t& budget);

// The keys whose values differ between two dictionaries.
std::set<std::string> differingKeys(QPDFObjectHandle a, QPDFObjectHandle b);

bool within(const std::set<std::string>& keys, const std::set<std::string>& allowed);

// The items of `before` missing from `after`, and those `after` adds. Throws Stop when the
// lists are too large to compare.
std::pair<std::vector<QPDFObjectHandle>, std::vector<QPDFObjectHandle>>
listDiff(const std::vector<QPDFObjectHandle>& before, const std::vector<QPDFObjectHandle>& after);

} // namespace changes
