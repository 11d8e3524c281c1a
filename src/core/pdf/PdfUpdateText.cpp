#include "core/pdf/PdfUpdateText.h"

#include <QString>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <iterator>
#include <memory>

namespace {

QByteArray rc4(const std::string& key, const QByteArray& data)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    const size_t klen = key.size();
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[size_t(i) % klen])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    int i = 0, j = 0;
    for (qsizetype n = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = char(data[n] ^ char(s[(s[i] + s[j]) & 0xFF]));
    }
    return out;
}

QByteArray aesCbc(const std::string& key, const QByteArray& data)
{
    const EVP_CIPHER* cipher = key.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc();
    unsigned char iv[16];
    if (RAND_bytes(iv, sizeof iv) != 1)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), cipher, nullptr,
                                   reinterpret_cast<const unsigned char*>(key.data()), iv) != 1)
        return {};
    QByteArray out(qsizetype(sizeof iv) + data.size() + 16, Qt::Uninitialized);
    std::memcpy(out.data(), iv, sizeof iv);
    int len1 = 0, len2 = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data()) + sizeof iv;
    if (EVP_EncryptUpdate(ctx.get(), dst, &len1,
                          reinterpret_cast<const unsigned char*>(data.constData()),
                          int(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), dst + len1, &len2) != 1)
        return {};
    out.resize(qsizetype(sizeof iv) + len1 + len2);
    return out;
}

} // namespace

PdfObjectCipher::PdfObjectCipher(QPDF& pdf)
{
    QPDF::encryption_method_e file = QPDF::e_none;
    int P = 0;
    encrypted_ = pdf.isEncrypted(R_, P, V_, streamMethod_, stringMethod_, file);
    if (!encrypted_)
        return;
    key_ = pdf.getEncryptionKey();
    if (V_ < 4) // before crypt filters, everything is RC4 (qpdf reports no method then)
        streamMethod_ = stringMethod_ = QPDF::e_rc4;
    auto known = [](QPDF::encryption_method_e m) {
        return m == QPDF::e_none || m == QPDF::e_rc4 || m == QPDF::e_aes || m == QPDF::e_aesv3;
    };
    supported_ = !key_.empty() && known(streamMethod_) && known(stringMethod_);
}

QByteArray PdfObjectCipher::encrypt(const QByteArray& plain, int objid, int gen,
                                    QPDF::encryption_method_e method) const
{
    if (!encrypted_ || method == QPDF::e_none)
        return plain;
    if (method == QPDF::e_aesv3)
        return aesCbc(key_, plain);
    const bool aes = method == QPDF::e_aes;
    const std::string k = QPDF::compute_data_key(key_, objid, gen, aes, V_, R_);
    return aes ? aesCbc(k, plain) : rc4(k, plain);
}

QByteArray PdfObjectCipher::encryptString(const QByteArray& plain, int objid, int gen) const
{
    return encrypt(plain, objid, gen, stringMethod_);
}

QByteArray PdfObjectCipher::encryptStream(const QByteArray& plain, int objid, int gen) const
{
    return encrypt(plain, objid, gen, streamMethod_);
}

QByteArray PdfObjectText::string(const QByteArray& bytes, int objid, int gen) const
{
    return "<" + cipher_.encryptString(bytes, objid, gen).toHex() + ">";
}

QByteArray PdfObjectText::value(QPDFObjectHandle h, int objid, int gen) const
{
    if (h.isIndirect())
        return QByteArray::number(h.getObjectID()) + " " + QByteArray::number(h.getGeneration()) +
               " R";
    if (h.isString()) {
        const std::string s = h.getStringValue();
        return string(QByteArray(s.data(), qsizetype(s.size())), objid, gen);
    }
    if (h.isArray())
        return arrayWith(h, {}, objid, gen);
    if (h.isDictionary())
        return dictionary(h, {}, objid, gen);
    if (h.isStream() || h.isReserved())
        return "null"; // streams are never direct; nothing else can stand here
    const std::string text = h.unparse();
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray PdfObjectText::dictionary(QPDFObjectHandle dict,
                                     const std::map<std::string, QByteArray>& changes, int objid,
                                     int gen) const
{
    QByteArray out = "<<";
    for (const auto& key : dict.getKeys()) {
        if (changes.count(key))
            continue;
        QPDFObjectHandle v = dict.getKey(key);
        if (v.isNull() && !v.isIndirect())
            continue; // a null member is the same as no member
        const std::string name = QPDFObjectHandle::newName(key).unparse();
        out += " " + QByteArray(name.data(), qsizetype(name.size())) + " " + value(v, objid, gen);
    }
    for (const auto& [key, text] : changes) {
        if (text.isEmpty())
            continue;
        const std::string name = QPDFObjectHandle::newName(key).unparse();
        out += " " + QByteArray(name.data(), qsizetype(name.size())) + " " + text;
    }
    return out + " >>";
}

QByteArray PdfObjectText::arrayWith(QPDFObjectHandle array, const std::vector<QByteArray>& extra,
                                    int objid, int gen) const
{
    QByteArray out = "[";
    if (array.isArray())
        for (const auto& item : array.aitems())
            out += value(item, objid, gen) + " ";
    for (const auto& e : extra)
        out += e + " ";
    if (out.endsWith(' '))
        out.chop(1);
    return out + "]";
}

QByteArray pdfTextStringBytes(const QString& text)
{
    bool docEncoding = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 0x20 && u <= 0x7E) || (u >= 0xA1 && u <= 0xFF && u != 0xAD)))
            docEncoding = false;
    }
    if (docEncoding)
        return text.toLatin1();
    QByteArray out("\xFE\xFF", 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

qsizetype PdfUpdateBuilder::addObject(int objid, int gen, const QByteArray& body)
{
    offsets_[objid] = {base_ + bytes_.size(), gen};
    bytes_ += QByteArray::number(objid) + " " + QByteArray::number(gen) + " obj\n";
    const qsizetype at = bytes_.size();
    bytes_ += body;
    bytes_ += "\nendobj\n";
    return at;
}

namespace {

using Offsets = std::map<int, std::pair<qint64, int>>;

// Calls `run(first, end)` for each run of consecutive object numbers of `offsets`, in order.
template <typename Run> void forEachRun(const Offsets& offsets, Run run)
{
    auto it = offsets.begin();
    while (it != offsets.end()) {
        auto end = it;
        int next = it->first;
        while (end != offsets.end() && end->first == next) {
            ++end;
            ++next;
        }
        run(it, end);
        it = end;
    }
}

} // namespace

void PdfUpdateBuilder::finish(const QByteArray& trailerEntries)
{
    const qint64 xref = base_ + bytes_.size();
    bytes_ += "xref\n";
    // One subsection per run of consecutive object numbers.
    forEachRun(offsets_, [this](Offsets::const_iterator it, Offsets::const_iterator end) {
        bytes_ +=
            QByteArray::number(it->first) + " " + QByteArray::number(std::distance(it, end)) + "\n";
        for (auto e = it; e != end; ++e)
            bytes_ += QByteArray::number(e->second.first).rightJustified(10, '0') + " " +
                      QByteArray::number(e->second.second).rightJustified(5, '0') + " n\r\n";
    });
    bytes_ += "trailer\n<<" + trailerEntries + " >>\nstartxref\n" + QByteArray::number(xref) +
              "\n%%EOF\n";
}

void PdfUpdateBuilder::finishWithStream(const QByteArray& trailerEntries, int streamObj)
{
    const qint64 at = base_ + bytes_.size();
    offsets_[streamObj] = {at, 0};
    const int offsetBytes = at > 0xFFFFFFFFLL ? 8 : 4;
    QByteArray index, data;
    forEachRun(offsets_, [&](Offsets::const_iterator it, Offsets::const_iterator end) {
        index +=
            QByteArray::number(it->first) + " " + QByteArray::number(std::distance(it, end)) + " ";
        for (auto e = it; e != end; ++e) {
            data.append(char(1));
            for (int b = offsetBytes - 1; b >= 0; --b)
                data.append(char((e->second.first >> (8 * b)) & 0xFF));
            data.append(char((e->second.second >> 8) & 0xFF));
            data.append(char(e->second.second & 0xFF));
        }
    });
    index.chop(1);
    bytes_ += QByteArray::number(streamObj) + " 0 obj\n<< /Type /XRef /Index [" + index +
              "] /W [1 " + QByteArray::number(offsetBytes) + " 2] /Length " +
              QByteArray::number(data.size()) + trailerEntries + " >>\nstream\n" + data +
              "\nendstream\nendobj\nstartxref\n" + QByteArray::number(at) + "\n%%EOF\n";
}
