#include "core/pdf/PdfRevisions.h"

#include <QFile>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool looksLikeXrefStart(const QByteArray& head)
{
    qsizetype i = 0;
    while (i < head.size() && isSpace(head[i]))
        ++i;
    const QByteArray rest = head.mid(i);
    if (rest.startsWith("xref"))
        return true;
    // "n g obj"
    qsizetype j = 0;
    auto digits = [&] {
        const qsizetype s = j;
        while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9')
            ++j;
        return j > s;
    };
    auto spaces = [&] {
        const qsizetype s = j;
        while (j < rest.size() && isSpace(rest[j]))
            ++j;
        return j > s;
    };
    return digits() && spaces() && digits() && spaces() && rest.mid(j, 3) == "obj";
}

// The number after the last "startxref" of `tail` (at `at`), when there is one.
std::optional<qint64> startXrefValue(const QByteArray& tail, qsizetype& at)
{
    at = tail.lastIndexOf("startxref");
    if (at < 0)
        return std::nullopt;
    qsizetype i = at + 9;
    while (i < tail.size() && isSpace(tail[i]))
        ++i;
    const qsizetype s = i;
    while (i < tail.size() && tail[i] >= '0' && tail[i] <= '9' && i - s < 15)
        ++i;
    bool ok = false;
    const qint64 offset = tail.mid(s, i - s).toLongLong(&ok);
    if (i == s || !ok || offset < 0)
        return std::nullopt;
    return offset;
}

} // namespace

std::optional<qint64> lastStartXrefIn(const QByteArray& tail, qint64 tailOffset,
                                      const QByteArray& atTarget)
{
    qsizetype k = 0;
    const auto offset = startXrefValue(tail, k);
    if (!offset || *offset >= tailOffset + k || !looksLikeXrefStart(atTarget))
        return std::nullopt;
    return offset;
}

std::optional<qint64> lastStartXref(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = f.size();
    const qint64 tailStart = std::max<qint64>(0, size - 4096);
    if (!f.seek(tailStart))
        return std::nullopt;
    const QByteArray tail = f.read(size - tailStart);
    // Read where it points, then let the shared check decide.
    qsizetype k = 0;
    const auto offset = startXrefValue(tail, k);
    if (!offset || *offset >= size || !f.seek(*offset))
        return std::nullopt;
    return lastStartXrefIn(tail, tailStart, f.read(64));
}

bool xrefSectionIsStream(const QString& path, qint64 offset)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return false;
    QByteArray head = f.read(64);
    qsizetype i = 0;
    while (i < head.size() && isSpace(head[i]))
        ++i;
    return !head.mid(i).startsWith("xref") && looksLikeXrefStart(head);
}
