/*
 * Turns an installed Type 1 font into the parts a PDF embeds, and cuts it down to the glyphs the
 * stamp's text uses. stampFont() walks stampFontFiles() and splits the first file that
 * parseType1Font() accepts into its clear-text and binary encrypted parts. It then adds metrics
 * from an .afm file beside it through readAfmMetrics() and keeps the result for the whole process.
 * subsetType1Font() decrypts that encrypted part with the eexec cipher, keeps only the CharStrings
 * entries named by winAnsiGlyphName() for the text's bytes plus a fixed set, and encrypts the
 * result again. The glyph-name table is indexed by code minus 32, so its 224 entries must stay in
 * step with WinAnsiEncoding.
 */
#include "core/signing/StampFont.h"

#include "core/platform/SystemFonts.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

namespace {

// Glyph names of WinAnsiEncoding's codes 32 to 255.
constexpr const char* kWinAnsiNames[224] = {
    "space",
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quotesingle",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "grave",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
    nullptr,
    "Euro",
    nullptr,
    "quotesinglbase",
    "florin",
    "quotedblbase",
    "ellipsis",
    "dagger",
    "daggerdbl",
    "circumflex",
    "perthousand",
    "Scaron",
    "guilsinglleft",
    "OE",
    nullptr,
    "Zcaron",
    nullptr,
    nullptr,
    "quoteleft",
    "quoteright",
    "quotedblleft",
    "quotedblright",
    "bullet",
    "endash",
    "emdash",
    "tilde",
    "trademark",
    "scaron",
    "guilsinglright",
    "oe",
    nullptr,
    "zcaron",
    "Ydieresis",
    "space",
    "exclamdown",
    "cent",
    "sterling",
    "currency",
    "yen",
    "brokenbar",
    "section",
    "dieresis",
    "copyright",
    "ordfeminine",
    "guillemotleft",
    "logicalnot",
    "hyphen",
    "registered",
    "macron",
    "degree",
    "plusminus",
    "twosuperior",
    "threesuperior",
    "acute",
    "mu",
    "paragraph",
    "periodcentered",
    "cedilla",
    "onesuperior",
    "ordmasculine",
    "guillemotright",
    "onequarter",
    "onehalf",
    "threequarters",
    "questiondown",
    "Agrave",
    "Aacute",
    "Acircumflex",
    "Atilde",
    "Adieresis",
    "Aring",
    "AE",
    "Ccedilla",
    "Egrave",
    "Eacute",
    "Ecircumflex",
    "Edieresis",
    "Igrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Eth",
    "Ntilde",
    "Ograve",
    "Oacute",
    "Ocircumflex",
    "Otilde",
    "Odieresis",
    "multiply",
    "Oslash",
    "Ugrave",
    "Uacute",
    "Ucircumflex",
    "Udieresis",
    "Yacute",
    "Thorn",
    "germandbls",
    "agrave",
    "aacute",
    "acircumflex",
    "atilde",
    "adieresis",
    "aring",
    "ae",
    "ccedilla",
    "egrave",
    "eacute",
    "ecircumflex",
    "edieresis",
    "igrave",
    "iacute",
    "icircumflex",
    "idieresis",
    "eth",
    "ntilde",
    "ograve",
    "oacute",
    "ocircumflex",
    "otilde",
    "odieresis",
    "divide",
    "oslash",
    "ugrave",
    "uacute",
    "ucircumflex",
    "udieresis",
    "yacute",
    "thorn",
    "ydieresis",
};

// The accents of StandardEncoding, which composite glyphs (seac) are built from.
constexpr const char* kAccents[] = {"grave",        "acute",     "circumflex", "tilde",   "macron",
                                    "breve",        "dotaccent", "dieresis",   "ring",    "cedilla",
                                    "hungarumlaut", "ogonek",    "caron",      "dotlessi"};

// Starting key of the eexec cipher. Both directions share it, so a decrypt followed by an encrypt
// gives back the same bytes.
constexpr unsigned short kEexecKey = 55665;

// Each plain byte is the cipher byte XOR the high byte of r, and r advances from the cipher byte.
// The output is as long as the input, leading bytes included.
QByteArray eexecDecrypt(const QByteArray& in)
{
    unsigned short r = kEexecKey;
    QByteArray out(in.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        out[i] = char(c ^ (r >> 8));
        r = static_cast<unsigned short>((c + r) * 52845 + 22719);
    }
    return out;
}

// Inverse of eexecDecrypt: r advances from the cipher byte just produced, not from the plain byte,
// which is what lets eexecDecrypt undo it byte for byte.
QByteArray eexecEncrypt(const QByteArray& in)
{
    unsigned short r = kEexecKey;
    QByteArray out(in.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(static_cast<unsigned char>(in[i]) ^ (r >> 8));
        out[i] = char(c);
        r = static_cast<unsigned short>((c + r) * 52845 + 22719);
    }
    return out;
}

bool isSpaceChar(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Takes the name after the first /FontName, from the next slash up to a blank or PostScript
// delimiter: "/FontName /NimbusSans-Regular def" gives "NimbusSans-Regular". Gives an empty string
// when either part is missing.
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

// Each PFB segment is 0x80, a type byte, a little-endian 32-bit length and that many bytes; type 3
// ends the file. Clear-text segments after the first binary one (the trailing zeros and
// cleartomark) are dropped, and the binary segments are joined. Fails when a length runs past the
// file or when either part ends up empty.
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
        // Length bytes 10 27 00 00 give 0x2710, that is 10000.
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
    // The first "eexec" ends the clear text. A CR, an LF, a CRLF, a blank or a tab right after it
    // still belongs to the clear text, so /Length1 counts it.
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
    // Walks back over blanks and line ends until 512 '0' characters are counted. Any other
    // character before that rejects the file, and so does reaching the start first.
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
    // Line ends just before the zeros are not part of the encrypted data.
    while (end > start && (file[end - 1] == '\r' || file[end - 1] == '\n'))
        --end;

    StampFontProgram out;
    out.cleartext = file.left(start);
    // The part is read as hexadecimal when its first four characters are all hex digits; otherwise
    // its bytes are taken raw, as in binary .t1 files.
    bool hex = end - start >= 4;
    for (qsizetype i = start; hex && i < start + 4; ++i)
        hex = isHex(file[i]);
    if (!hex) {
        out.encrypted = file.mid(start, end - start);
        return out.encrypted.isEmpty() ? std::nullopt : std::optional(out);
    }
    QByteArray digits;
    digits.reserve(end - start);
    // Blanks and line ends between the digits are skipped. Any other non-hex byte, or an odd
    // number of digits, rejects the file.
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

// Chooses the layout from the first bytes: 0x80 for PFB, a PostScript font header for PFA;
// anything else fails. A font whose clear text has no /FontName also fails.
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
    // The single-number keys, with the sign a value must have (0: any); some metric files
    // carry 0 for the ascender and descender.
    const struct
    {
        const char* key;
        int StampFontProgram::*member;
        int sign;
    } keys[] = {
        {"ItalicAngle", &StampFontProgram::italicAngle, 0},
        {"Ascender", &StampFontProgram::ascent, 1},
        {"Descender", &StampFontProgram::descent, -1},
        {"CapHeight", &StampFontProgram::capHeight, 0},
        {"StdVW", &StampFontProgram::stemV, 0},
    };
    for (const QByteArray& raw : afm.split('\n')) {
        // Fields are split on single blanks after trimming, so runs of blanks give empty fields,
        // and those fail to read as numbers.
        const QList<QByteArray> f = raw.trimmed().split(' ');
        if (f.isEmpty())
            continue;
        bool ok = true;
        // Reads field i as a number truncated to int, so "-12.5" gives -12. A missing or
        // unreadable field gives 0 and clears ok for the rest of this line.
        auto number = [&](int i) {
            bool one = false;
            const int v = i < f.size() ? int(f[i].toDouble(&one)) : 0;
            ok = ok && one;
            return v;
        };
        // FontBBox is taken only when all four numbers read; otherwise the default box stays.
        if (f[0] == "FontBBox" && f.size() >= 5) {
            const std::array<int, 4> b{number(1), number(2), number(3), number(4)};
            if (ok)
                font.bbox = b;
            continue;
        }
        for (const auto& k : keys) {
            if (f[0] != k.key)
                continue;
            const int v = number(1);
            // A sign rule of 1 or -1 rejects 0 and the wrong sign, so "Descender 0" leaves -207 in
            // place.
            if (ok && (k.sign == 0 || (k.sign > 0 ? v > 0 : v < 0)))
                font.*k.member = v;
        }
    }
}

QStringList stampFontFiles()
{
    // Fontconfig lists the font wherever the system keeps it; the files with their metrics
    // (.afm) beside them come first.
    QStringList withMetrics, without;
    for (const QString& file : fontFilesMatching(QString::fromLatin1(kStampFontPattern))) {
        // The metrics file shares the program's path with its extension replaced: "font.pfb" pairs
        // with "font.afm".
        const QString afm = file.left(file.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".afm");
        (QFileInfo::exists(afm) ? withMetrics : without) << file;
    }
    return withMetrics + without;
}

const std::optional<StampFontProgram>& stampFont()
{
    // Built once, on the first call, as a function-local static; later calls return the same
    // result even if fonts are installed meanwhile.
    static const std::optional<StampFontProgram> font = [] {
        for (const QString& program : stampFontFiles()) {
            QFile f(program);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            auto parsed = parseType1Font(f.readAll());
            if (!parsed)
                continue;
            QFile afm(program.left(program.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".afm"));
            // A missing or unreadable .afm is not a failure: the defaults in StampFontProgram
            // stand.
            if (afm.open(QIODevice::ReadOnly))
                readAfmMetrics(afm.readAll(), *parsed);
            return parsed;
        }
        return std::optional<StampFontProgram>();
    }();
    return font;
}

// Code 65 maps to index 33, which is "A"; the nullptr entries of the table give nullptr.
const char* winAnsiGlyphName(int code)
{
    return code >= 32 && code <= 255 ? kWinAnsiNames[code - 32] : nullptr;
}

std::optional<StampFontProgram> subsetType1Font(const StampFontProgram& font,
                                                const QByteArray& text, QByteArray* charSet)
{
    // .notdef is always wanted, and the accents are kept so that composite glyphs still find their
    // parts. Each byte of text adds its WinAnsi glyph name; codes without a name add nothing.
    QSet<QByteArray> keep = {".notdef", "space"};
    for (const char* a : kAccents)
        keep.insert(a);
    for (const char ch : text)
        if (const char* n = winAnsiGlyphName(static_cast<unsigned char>(ch)))
            keep.insert(n);

    // The decrypted text keeps its leading bytes and everything outside CharStrings. Re-encrypting
    // the cut text therefore gives the unchanged prefix the same cipher bytes as before.
    const QByteArray plain = eexecDecrypt(font.encrypted);
    const qsizetype cs = plain.indexOf("/CharStrings");
    if (cs < 0)
        return std::nullopt;
    // "/CharStrings <count> dict dup begin", then "/<name> <len> RD <len bytes> ND" entries,
    // then "end".
    qsizetype p = cs + 12;
    while (p < plain.size() && isSpaceChar(plain[p]))
        ++p;
    // The position of the count is remembered so that the count can be replaced by the number of
    // glyphs kept.
    const qsizetype countAt = p;
    while (p < plain.size() && plain[p] >= '0' && plain[p] <= '9')
        ++p;
    const qsizetype countEnd = p;
    const qsizetype begin = plain.indexOf("begin", countEnd);
    if (countEnd == countAt || begin < 0)
        return std::nullopt;
    p = begin + 5;
    QByteArray kept;
    QList<QByteArray> names;
    while (true) {
        // One entry per pass. The loop ends only at the token "end"; running out of text, or
        // meeting anything other than a slash or "end", fails the subset.
        qsizetype q = p;
        while (q < plain.size() && isSpaceChar(plain[q]))
            ++q;
        if (q >= plain.size())
            return std::nullopt;
        if (plain[q] != '/') {
            if (plain.mid(q, 3) != "end")
                return std::nullopt;
            p = q;
            break;
        }
        qsizetype e = q + 1;
        while (e < plain.size() && !isSpaceChar(plain[e]))
            ++e;
        const QByteArray name = plain.mid(q + 1, e - q - 1);
        while (e < plain.size() && isSpaceChar(plain[e]))
            ++e;
        qsizetype l = e;
        while (l < plain.size() && plain[l] >= '0' && plain[l] <= '9')
            ++l;
        bool ok = false;
        // The length counts binary glyph bytes, which may hold any byte value. The scan therefore
        // jumps over them rather than searching for the closing token.
        const qsizetype len = plain.mid(e, l - e).toLongLong(&ok);
        if (!ok || len < 0)
            return std::nullopt;
        // " RD " (or " -| "), exactly one blank before the binary bytes.
        qsizetype t = l;
        while (t < plain.size() && isSpaceChar(plain[t]))
            ++t;
        qsizetype te = t;
        while (te < plain.size() && !isSpaceChar(plain[te]))
            ++te;
        // The binary data starts exactly one byte after the RD token: in "/A 186 RD " the glyph's
        // 186 bytes begin at te+1.
        const qsizetype data = te + 1;
        if (data + len > plain.size())
            return std::nullopt;
        // The closing token: "ND" or "|-" (or "noaccess def").
        qsizetype z = data + len;
        while (z < plain.size() && isSpaceChar(plain[z]))
            ++z;
        qsizetype ze = z;
        while (ze < plain.size() && !isSpaceChar(plain[ze]))
            ++ze;
        // When "noaccess def" closes the entry, the second word is skipped too, so ze lands after
        // the whole closing.
        if (plain.mid(z, ze - z) == "noaccess") {
            while (ze < plain.size() && isSpaceChar(plain[ze]))
                ++ze;
            while (ze < plain.size() && !isSpaceChar(plain[ze]))
                ++ze;
        }
        // A kept entry is copied whole, from its slash through its closing token, on a line of its
        // own. Entries keep the font's order.
        if (keep.contains(name)) {
            kept += "\n" + plain.mid(q, ze - q);
            names << name;
        }
        p = ze;
    }
    // Without .notdef the subset fails, and the caller embeds the whole font.
    if (!names.contains(".notdef"))
        return std::nullopt;
    StampFontProgram out = font;
    // Rebuilds the text: everything before the count, the new count, the text from after the count
    // through "begin", the kept entries, then everything from "end" on. Keeping 3 of 600 glyphs
    // turns "/CharStrings 600 dict dup begin" into "/CharStrings 3 dict dup begin".
    const QByteArray cut = plain.left(countAt) + QByteArray::number(names.size()) +
                           plain.mid(countEnd, begin + 5 - countEnd) + kept + "\n" + plain.mid(p);
    out.encrypted = eexecEncrypt(cut);
    // The CharSet lists every kept glyph except .notdef, in the order found. Glyphs asked for but
    // absent from the font do not appear.
    if (charSet) {
        charSet->clear();
        for (const QByteArray& n : names)
            if (n != ".notdef")
                *charSet += "/" + n;
    }
    return out;
}
