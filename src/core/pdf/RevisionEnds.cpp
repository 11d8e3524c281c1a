#include "core/pdf/RevisionEnds.h"

#include <cstring>
#include <string_view>

namespace {

bool isPdfBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// True when "startxref", blanks, digits and blanks stand right before `pos`; `end` gets where
// the keyword starts and the number.
bool startxrefBefore(const char* data, qint64 pos, RevisionEnd& end)
{
    qint64 i = pos;
    while (i > 0 && isPdfBlank(data[i - 1]))
        --i;
    const qint64 digitsEnd = i;
    while (i > 0 && data[i - 1] >= '0' && data[i - 1] <= '9' && digitsEnd - i < 20)
        --i;
    if (i == digitsEnd)
        return false;
    const qint64 blanksEnd = i;
    while (i > 0 && isPdfBlank(data[i - 1]) && blanksEnd - i < 64)
        --i;
    if (i == blanksEnd)
        return false;
    static constexpr char kKeyword[] = "startxref";
    constexpr qint64 n = sizeof(kKeyword) - 1;
    if (i < n || std::memcmp(data + i - n, kKeyword, n) != 0)
        return false;
    end.startxrefAt = i - n;
    // More digits than any file has offsets for: no offset at all.
    end.xref = digitsEnd - blanksEnd > 18 ? -1 : 0;
    for (qint64 d = blanksEnd; d < digitsEnd && end.xref >= 0; ++d)
        end.xref = end.xref * 10 + (data[d] - '0');
    return true;
}

} // namespace

std::vector<RevisionEnd> revisionEnds(const char* data, qint64 size)
{
    std::vector<RevisionEnd> ends;
    static constexpr char kMarker[] = "%%EOF";
    constexpr qint64 n = sizeof(kMarker) - 1;
    qint64 pos = 0;
    while (pos + n <= size) {
        const void* hit = std::memchr(data + pos, '%', size_t(size - n + 1 - pos));
        if (!hit)
            break;
        const qint64 p = static_cast<const char*>(hit) - data;
        RevisionEnd e;
        if (std::memcmp(data + p, kMarker, n) == 0 && startxrefBefore(data, p, e)) {
            e.eof = p + n;
            e.limit = e.eof;
            while (e.limit < size && isPdfBlank(data[e.limit]))
                ++e.limit;
            ends.push_back(e);
            pos = e.eof;
        } else {
            pos = p + 1;
        }
    }
    return ends;
}

const RevisionEnd* revisionHolding(const std::vector<RevisionEnd>& ends, qint64 offset)
{
    for (const auto& e : ends)
        if (e.eof > offset)
            return &e;
    return nullptr;
}

bool onlyPadding(const char* data, qint64 from, qint64 size)
{
    for (qint64 i = from; i < size; ++i)
        if (!isPdfBlank(data[i]))
            return false;
    return true;
}

bool holdsPdfObjects(const char* data, qint64 from, qint64 size)
{
    if (from >= size)
        return false;
    const std::string_view tail(data + from, size_t(size - from));
    for (const char* keyword : {"obj", "stream", "xref", "trailer"})
        if (tail.find(keyword) != std::string_view::npos)
            return true;
    return false;
}
