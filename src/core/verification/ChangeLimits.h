#pragma once
// What the change analysis shares: its limits and the way it stops at the first change.

#include <QString>

#include <cstddef>

namespace changes {

// Walks of hostile files stop here instead of running out of memory or time.
constexpr size_t kMaxObjects = 4'000'000;
constexpr int kMaxDepth = 64;
// Objects compared by content (ObjectCompare's sameContent) in one rule.
constexpr size_t kMaxCompared = 100'000;

// Thrown at the first change that is not allowed, with its reason (Portuguese).
struct Stop
{
    QString why;
};

// The stop for a structure too large to walk.
inline Stop tooLarge()
{
    return Stop{QStringLiteral("estrutura do documento grande demais para ser conferida")};
}

} // namespace changes
