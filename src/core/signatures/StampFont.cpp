#include "StampFont.h"

#include <QFile>
#include <QList>

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

QString fontNameOf(const QByteArray& cleartext)
{
    const qsizetype k = cleartext.indexOf("/FontName");
    if (k < 0)
        return {};
    qsizetype i = cleartext.indexOf('/', k + 9);
    if (i < 0)
        return {};
    qsizetype e = i + 1;
    while (e < cleartext.size() && !QByteArray(" \t\r\n/[]()<>{}%").contains(cleartext[e]))
        ++e;
    return QString::fromLatin1(cleartext.mid(i + 1, e - i - 1));
}

std::optional<StampFontProgram> parsePfb(const QByteArray& file)
{
    StampFontProgram out;
    qsizetype i = 0;
    bool sawBinary = false;
    while (i + 2 <= file.size() && static_cast<unsigned char>(file[i]) == 0x80) {
        const int type = file[i + 1];
        if (type == 3)
            break;
        if (i + 6 > file.size())
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(file.constData()) + i + 2;
        const qint64 len =
            qint64(p[0]) | qint64(p[1]) << 8 | qint64(p[2]) << 16 | qint64(p[3]) << 24;
        if (len < 0 || i + 6 + len > file.size())
            return std::nullopt;
        const QByteArray data = file.mid(i + 6, qsizetype(len));
        if (type == 1 && !sawBinary)
            out.cleartext += data;
        else if (type == 2) {
            out.encrypted += data;
            sawBinary = true;
        }
        i += 6 + qsizetype(len);
    }
    if (out.cleartext.isEmpty() || out.encrypted.isEmpty())
        return std::nullopt;
    return out;
}

// A text font file: the clear-text part, then after "eexec" the encrypted part, in
// hexadecimal or (as URW ships its .t1 files) raw binary, then 512 zeros and cleartomark.
std::optional<StampFontProgram> parsePfa(const QByteArray& file)
{
    const qsizetype eexec = file.indexOf("eexec");
    if (eexec < 0)
        return std::nullopt;
    qsizetype start = eexec + 5;
    if (start < file.size() && file[start] == '\r')
        ++start;
    if (start < file.size() && (file[start] == '\n' || file[start] == ' ' || file[start] == '\t'))
        ++start;
    // The end of the encrypted part: back from cleartomark over exactly 512 zeros (and the ends
    // of line among them).
    qsizetype end = file.lastIndexOf("cleartomark");
    if (end < start)
        return std::nullopt;
    int zeros = 0;
    while (zeros < 512 && end > start) {
        const char c = file[end - 1];
        if (c == '0')
            ++zeros;
        else if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            return std::nullopt;
        --end;
    }
    if (zeros < 512)
        return std::nullopt;
    while (end > start && (file[end - 1] == '\r' || file[end - 1] == '\n'))
        --end;

    StampFontProgram out;
    out.cleartext = file.left(start);
    bool hex = end - start >= 4;
    for (qsizetype i = start; hex && i < start + 4; ++i)
        hex = isHex(file[i]);
    if (!hex) {
        out.encrypted = file.mid(start, end - start);
        return out.encrypted.isEmpty() ? std::nullopt : std::optional(out);
    }
    QByteArray digits;
    digits.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        if (isHex(file[i]))
            digits.append(file[i]);
        else if (file[i] != ' ' && file[i] != '\r' && file[i] != '\n' && file[i] != '\t')
            return std::nullopt;
    }
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    out.encrypted = QByteArray::fromHex(digits);
    return out;
}

} // namespace

std::optional<StampFontProgram> parseType1Font(const QByteArray& file)
{
    std::optional<StampFontProgram> font;
    if (file.size() > 2 && static_cast<unsigned char>(file[0]) == 0x80)
        font = parsePfb(file);
    else if (file.startsWith("%!PS-AdobeFont") || file.startsWith("%!FontType1"))
        font = parsePfa(file);
    if (!font)
        return std::nullopt;
    font->fontName = fontNameOf(font->cleartext);
    if (font->fontName.isEmpty())
        return std::nullopt;
    return font;
}

void readAfmMetrics(const QByteArray& afm, StampFontProgram& font)
{
    for (const QByteArray& raw : afm.split('\n')) {
        const QList<QByteArray> f = raw.trimmed().split(' ');
        if (f.isEmpty())
            continue;
        bool ok = true;
        auto number = [&](int i) {
            bool one = false;
            const int v = i < f.size() ? int(f[i].toDouble(&one)) : 0;
            ok = ok && one;
            return v;
        };
        if (f[0] == "FontBBox" && f.size() >= 5) {
            const std::array<int, 4> b{number(1), number(2), number(3), number(4)};
            if (ok)
                font.bbox = b;
        } else if (f[0] == "ItalicAngle") {
            const int v = number(1);
            if (ok)
                font.italicAngle = v;
        } else if (f[0] == "Ascender") {
            const int v = number(1);
            if (ok && v > 0) // some metric files carry 0 here
                font.ascent = v;
        } else if (f[0] == "Descender") {
            const int v = number(1);
            if (ok && v < 0)
                font.descent = v;
        } else if (f[0] == "CapHeight") {
            const int v = number(1);
            if (ok)
                font.capHeight = v;
        } else if (f[0] == "StdVW") {
            const int v = number(1);
            if (ok)
                font.stemV = v;
        }
    }
}

const std::optional<StampFontProgram>& stampFont()
{
    static const std::optional<StampFontProgram> font = [] {
        const struct
        {
            const char* program;
            const char* metrics;
        } places[] = {
            {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
             "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm"},
            {"/usr/share/fonts/urw-base35/NimbusSans-Regular.t1",
             "/usr/share/fonts/urw-base35/NimbusSans-Regular.afm"},
            {"/usr/share/fonts/type1/gsfonts/n019003l.pfb",
             "/usr/share/fonts/type1/gsfonts/n019003l.afm"},
        };
        for (const auto& p : places) {
            QFile f(QString::fromLatin1(p.program));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            auto parsed = parseType1Font(f.readAll());
            if (!parsed)
                continue;
            QFile afm(QString::fromLatin1(p.metrics));
            if (afm.open(QIODevice::ReadOnly))
                readAfmMetrics(afm.readAll(), *parsed);
            return parsed;
        }
        return std::optional<StampFontProgram>();
    }();
    return font;
}
