/*
 * Checks a JPEG file before it is drawn by walking its marker segments from the start signature to
 * the end-of-image marker. Each segment's length moves the walk to the next marker. A frame
 * segment gives the size and is tested for precision and sides, and an APP1 segment may give the
 * orientation. After a start-of-scan, the coded data is skipped up to the next real marker. Only
 * at the end marker, after a frame and a scan, does scanJpeg decode the data, and its verdict
 * decides the result.
 */
#include "core/jobs/JpegHeader.h"

#include "core/image/JpegScan.h"

#include <QFile>

#include <cstring>

namespace {

const QString kDanificado = QStringLiteral("arquivo danificado ou ilegível");
const QString kNaoSuportado = QStringLiteral("imagem JPEG em formato não suportado");

// Markers with no length field after them, which the walk passes over without reading a segment.
bool isStandalone(unsigned m)
{
    return m == 0x01 || (m >= 0xD0 && m <= 0xD7);
}

// The start-of-frame range C0 to CF, less C4, C8 and CC, which fall in that range but are not
// frames.
bool isFrame(unsigned m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// A header with only a reason: its size stays 0 and its orientation 1.
JpegHeader falha(const QString& motivo)
{
    JpegHeader h;
    h.motivo = motivo;
    return h;
}

} // namespace

int orientacaoExif(const unsigned char* seg, qsizetype len)
{
    // "Exif\0\0", then a TIFF header: byte order, 42, offset of the first directory.
    static const unsigned char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (len < 14 || std::memcmp(seg, kExif, 6) != 0)
        return 0;
    const unsigned char* tiff = seg + 6;
    const qsizetype n = len - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 0;
    // u16 and u32 read at offsets counted from the TIFF header, in the byte order it declares.
    const auto u16 = [&](qsizetype at) -> unsigned {
        return little ? unsigned(tiff[at]) | unsigned(tiff[at + 1]) << 8
                      : unsigned(tiff[at]) << 8 | unsigned(tiff[at + 1]);
    };
    const auto u32 = [&](qsizetype at) -> quint32 {
        return little ? quint32(u16(at)) | quint32(u16(at + 2)) << 16
                      : quint32(u16(at)) << 16 | quint32(u16(at + 2));
    };
    if (u16(2) != 42)
        return 0;
    const quint32 ifd = u32(4);
    // The directory must lie past the 8-byte header and leave room for its 2-byte entry count.
    if (ifd < 8 || qsizetype(ifd) + 2 > n)
        return 0;
    const unsigned entries = u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        // Entries are 12 bytes each (tag, type, count, value). With the directory at 8, entry 0
        // spans bytes 10 to 22, and a segment shorter than that ends the search with 0.
        const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (at + 12 > n)
            return 0;
        if (u16(at) != 0x0112)
            continue;
        // An orientation tag that is not a single SHORT, or whose value is outside 1 to 8, gives 0
        // without looking further.
        if (u16(at + 2) != 3 || u32(at + 4) != 1) // one SHORT
            return 0;
        const unsigned o = u16(at + 8);
        return o >= 1 && o <= 8 ? int(o) : 0;
    }
    return 0;
}

JpegHeader lerCabecalhoJPEG(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return falha(QStringLiteral("arquivo não encontrado"));
    if (!f.open(QIODevice::ReadOnly))
        return falha(kDanificado);
    const QByteArray data = f.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return falha(kDanificado);

    JpegHeader h;
    bool frame = false;
    bool scan = false;
    bool exifSeen = false;
    qsizetype p = 2;
    // At the top of each pass, p must sit on the 0xFF of a marker; any other byte means the
    // segment lengths do not line up.
    for (;;) {
        if (p >= n || b[p] != 0xFF)
            return falha(kDanificado);
        while (p < n && b[p] == 0xFF)
            ++p; // fill bytes before a marker
        if (p >= n)
            return falha(kDanificado);
        const unsigned m = b[p++];
        // Reaching the end-of-image marker is the only successful way out; running out of data
        // first means the file is cut short.
        if (m == 0xD9) { // end of image
            if (!frame || !scan)
                return falha(kDanificado);
            // The header may claim a frame its data cannot fill.
            switch (scanJpeg(data)) {
            case JpegScan::Complete:
                return h;
            case JpegScan::Damaged:
                return falha(QStringLiteral("imagem JPEG danificada"));
            case JpegScan::TooLarge:
                return falha(kNaoSuportado);
            case JpegScan::Unreadable:
                break;
            }
            return falha(kDanificado);
        }
        if (isStandalone(m))
            continue;
        if (m == 0xD8 || m == 0x00 || p + 2 > n)
            return falha(kDanificado);
        // The length counts its own two bytes, so the body is len - 2 bytes at p + 2. For example,
        // len 17 at p 20 puts the next marker at 37.
        const qsizetype len = (qsizetype(b[p]) << 8) | b[p + 1];
        if (len < 2 || p + len > n)
            return falha(kDanificado);
        const unsigned char* seg = b + p + 2;
        // exifSeen is set only when an orientation was found, so a later APP1 may still supply
        // one; if none does, orientacao keeps its default of 1.
        if (m == 0xE1 && !exifSeen) {
            if (const int o = orientacaoExif(seg, len - 2)) {
                h.orientacao = o;
                exifSeen = true;
            }
        }
        if (isFrame(m)) {
            // viewjpeg.ps draws baseline, extended sequential and progressive Huffman frames
            // of 8 bits per component only.
            if (m > 0xC2)
                return falha(kNaoSuportado);
            if (len < 8)
                return falha(kDanificado);
            const unsigned precision = seg[0];
            const unsigned height = (unsigned(seg[1]) << 8) | seg[2];
            const unsigned width = (unsigned(seg[3]) << 8) | seg[4];
            const unsigned components = seg[5];
            // The JPEG library Ghostscript draws with refuses sides above 65500 pixels.
            if (precision != 8 || height > 65500 || width > 65500)
                return falha(kNaoSuportado);
            if (height == 0 || width == 0 ||
                (components != 1 && components != 3 && components != 4))
                return falha(kDanificado);
            // Only the first frame sets the size; later frames are still tested.
            if (!frame) {
                h.largura = int(width);
                h.altura = int(height);
            }
            frame = true;
        }
        p += len;
        // The walk steps over the coded bytes, where FF 00 is a stuffed byte, FF D0 to D7 a
        // restart marker and FF FF fill. It stops with p on the 0xFF of any other marker.
        if (m == 0xDA) { // start of scan: entropy-coded data up to the next marker
            if (!frame)
                return falha(kDanificado);
            scan = true;
            for (;;) {
                if (p + 1 >= n)
                    return falha(kDanificado); // the data stops before the image's end
                if (b[p] == 0xFF) {
                    const unsigned next = b[p + 1];
                    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                        p += 2;
                        continue;
                    }
                    if (next == 0xFF) {
                        ++p;
                        continue;
                    }
                    break;
                }
                ++p;
            }
        }
    }
}
