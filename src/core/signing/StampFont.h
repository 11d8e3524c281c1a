#pragma once
// The font program of the stamp's text: Nimbus Sans, the metric twin of Helvetica that comes
// with Ghostscript's fonts, embedded as a Type 1 font so the stamp prints the same on every
// reader and a PDF/A input keeps all its fonts embedded. Without it on the machine the stamp
// cannot be drawn and the signature says why.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct StampFontProgram
{
    QString fontName;     // the PostScript name ("NimbusSans-Regular")
    QByteArray cleartext; // the clear-text part, up to "eexec" and its end of line (/Length1)
    QByteArray encrypted; // the eexec-encrypted part, binary (/Length2)
    std::array<int, 4> bbox{-166, -225, 1000, 931};
    int italicAngle = 0;
    int ascent = 718;
    int descent = -207;
    int capHeight = 718;
    int stemV = 88;
};

// Splits a Type 1 font file, PFA (text with the encrypted part in hexadecimal) or PFB (binary
// segments), into its clear-text and binary encrypted parts; the 512 zeros and cleartomark of
// the end are left out. Nothing when the bytes are not such a font.
std::optional<StampFontProgram> parseType1Font(const QByteArray& file);

// Reads FontBBox, ItalicAngle, Ascender, Descender, CapHeight and StdVW from AFM text into
// `font` (members absent from the text, and an ascender or descender of 0, keep their values).
void readAfmMetrics(const QByteArray& afm, StampFontProgram& font);

// The glyph name of WinAnsiEncoding code `code` (nullptr below 32 and for unused codes).
const char* winAnsiGlyphName(int code);

// The font cut down to the glyphs that the WinAnsiEncoding bytes `text` use, plus .notdef, the
// space and the accents that accented letters may be built from; `charSet` receives the
// /CharSet text of the glyphs kept ("/A/Atilde/..."). The glyph programs are copied as they
// are; only the private part is decrypted, cut and encrypted again. Nothing when that part
// cannot be read: the caller then embeds the whole font.
std::optional<StampFontProgram> subsetType1Font(const StampFontProgram& font,
                                                const QByteArray& text, QByteArray* charSet);

// The fontconfig pattern of the stamp's font.
inline constexpr char kStampFontPattern[] = "Nimbus Sans:style=Regular:fontformat=Type 1";

// The installed files of the stamp's font, found through fontconfig: those with their metrics
// file (.afm) beside them first.
QStringList stampFontFiles();

// The stamp's font from the first of stampFontFiles() that reads as a Type 1 font, read once
// per process; nothing when none is installed (fonts-urw-base35).
const std::optional<StampFontProgram>& stampFont();
