#include "core/platform/ZipReader.h"

#include <zlib.h>

namespace {

constexpr quint32 kEndOfCentralDirectory = 0x06054b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kCentralHeaderSize = 46;
constexpr qint64 kLocalHeaderSize = 30;
constexpr quint32 kZip64Marker = 0xffffffff;

// Little-endian fields of `bytes`, read only where they lie inside it.
class Fields
{
public:
    explicit Fields(const QByteArray& bytes) : bytes_(bytes) {}
    bool has(qint64 at, qint64 length) const
    {
        return at >= 0 && length >= 0 && at <= bytes_.size() && length <= bytes_.size() - at;
    }
    quint32 u16(qint64 at) const { return byte(at) | byte(at + 1) << 8; }
    quint32 u32(qint64 at) const { return u16(at) | u16(at + 2) << 16; }

private:
    quint32 byte(qint64 at) const { return quint32(uchar(bytes_[at])); }
    const QByteArray& bytes_;
};

// The offset of the end-of-central-directory record: the last one within the 64 KiB comment
// it may be followed by.
qint64 endRecord(const QByteArray& zip, const Fields& f)
{
    const qint64 last = zip.size() - kEndRecordSize;
    for (qint64 at = last; at >= 0 && at >= last - 0xffff; --at)
        if (f.u32(at) == kEndOfCentralDirectory &&
            at + kEndRecordSize + f.u16(at + 20) == zip.size())
            return at;
    return -1;
}

// `size` bytes inflated from the raw deflate stream `in`; empty optional when the stream is
// damaged or does not give exactly `size` bytes.
std::optional<QByteArray> inflateRaw(const char* in, qint64 inSize, qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    zs.avail_in = uInt(inSize);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(size);
    const int status = inflate(&zs, Z_FINISH);
    const bool whole = status == Z_STREAM_END && zs.total_out == uLong(size);
    inflateEnd(&zs);
    if (!whole)
        return std::nullopt;
    return out;
}

} // namespace

namespace ZipReader {

std::optional<Contents> read(const QByteArray& zip, const Limits& limits, QString* erro)
{
    const auto fail = [&](const QString& why) -> std::optional<Contents> {
        if (erro)
            *erro = why;
        return std::nullopt;
    };
    const QString notZip = QStringLiteral("o arquivo não é um arquivo ZIP válido");
    const Fields f(zip);
    const qint64 end = zip.size() >= kEndRecordSize ? endRecord(zip, f) : -1;
    if (end < 0)
        return fail(notZip);
    const quint32 count = f.u16(end + 10);
    const qint64 directorySize = f.u32(end + 12);
    const qint64 directory = f.u32(end + 16);
    if (f.u16(end + 4) != 0 || f.u16(end + 6) != 0 || f.u16(end + 8) != count)
        return fail(QStringLiteral("arquivos ZIP divididos em partes não são aceitos"));
    if (directory == kZip64Marker || count == 0xffff)
        return fail(QStringLiteral("arquivos ZIP64 não são aceitos"));
    if (!f.has(directory, directorySize) || directory + directorySize > end)
        return fail(notZip);
    if (int(count) > limits.maxEntries)
        return fail(QStringLiteral("o arquivo ZIP tem arquivos demais"));

    Contents contents;
    qint64 total = 0;
    qint64 at = directory;
    for (quint32 i = 0; i < count; ++i) {
        if (!f.has(at, kCentralHeaderSize) || f.u32(at) != kCentralHeader)
            return fail(notZip);
        const quint32 flags = f.u16(at + 8);
        const quint32 method = f.u16(at + 10);
        const quint32 crc = f.u32(at + 16);
        const qint64 packed = f.u32(at + 20);
        const qint64 size = f.u32(at + 24);
        const qint64 nameLength = f.u16(at + 28);
        const qint64 next = at + kCentralHeaderSize + nameLength + f.u16(at + 30) + f.u16(at + 32);
        const qint64 local = f.u32(at + 42);
        if (!f.has(at, next - at) || next > directory + directorySize)
            return fail(notZip);
        const QByteArray rawName = zip.mid(at + kCentralHeaderSize, nameLength);
        // Bit 11: the name is UTF-8; otherwise it is in the archiver's code page, of which
        // only the ASCII part is sure.
        const QString name =
            (flags & 0x800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        at = next;
        if (name.endsWith(QLatin1Char('/')))
            continue;
        const auto skip = [&](const char* why) {
            contents.skipped << name + QStringLiteral(" (") + QString::fromUtf8(why) +
                                    QLatin1Char(')');
        };
        if (packed == kZip64Marker || size == kZip64Marker || local == kZip64Marker) {
            skip("ZIP64");
            continue;
        }
        if (flags & 0x1) {
            skip("protegido por senha");
            continue;
        }
        if (method != 0 && method != 8) {
            skip("compressão não suportada");
            continue;
        }
        if (size > limits.maxEntrySize) {
            skip("grande demais");
            continue;
        }
        total += size;
        if (total > limits.maxTotalSize)
            return fail(QStringLiteral("o conteúdo do arquivo ZIP é grande demais"));
        // The data starts after the local header's own name and extra field.
        if (!f.has(local, kLocalHeaderSize) || f.u32(local) != kLocalHeader) {
            skip("danificado");
            continue;
        }
        const qint64 data = local + kLocalHeaderSize + f.u16(local + 26) + f.u16(local + 28);
        if (!f.has(data, packed) || (method == 0 && packed != size)) {
            skip("danificado");
            continue;
        }
        std::optional<QByteArray> bytes = method == 0
                                              ? std::optional<QByteArray>(zip.mid(data, size))
                                              : inflateRaw(zip.constData() + data, packed, size);
        if (!bytes || crc32(0, reinterpret_cast<const Bytef*>(bytes->constData()),
                            uInt(bytes->size())) != crc) {
            skip("danificado");
            continue;
        }
        contents.entries << Entry{name, *std::move(bytes)};
    }
    return contents;
}

} // namespace ZipReader
