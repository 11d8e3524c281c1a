#include "core/platform/SecretBytes.h"

#include <openssl/crypto.h>

#include <cstring>
#include <utility>

void wipeMemory(void* p, std::size_t size)
{
    if (p && size > 0)
        OPENSSL_cleanse(p, size);
}

void wipeString(QString& text)
{
    // A copy that shares its characters with another string (a text field's) must not wipe
    // them: only this handle is dropped then.
    if (text.isDetached() && !text.isEmpty())
        wipeMemory(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text = QString();
}

SecretBytes::SecretBytes(const char* bytes, std::size_t size) : size_(size)
{
    data_ = std::make_unique<char[]>(size + 1);
    std::memcpy(data_.get(), bytes, size);
    data_[size] = '\0';
}

SecretBytes SecretBytes::fromText(const QString& text)
{
    QString normalized = text.normalized(QString::NormalizationForm_KC);
    QByteArray utf8 = normalized.toUtf8();
    wipeString(normalized);
    return takeUtf8(utf8);
}

SecretBytes SecretBytes::takeUtf8(QByteArray& bytes)
{
    SecretBytes s(bytes.constData(), std::size_t(bytes.size()));
    if (bytes.isDetached() && !bytes.isEmpty())
        wipeMemory(bytes.data(), std::size_t(bytes.size()));
    bytes = QByteArray();
    return s;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        clear();
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    clear();
}

void SecretBytes::clear()
{
    if (data_)
        wipeMemory(data_.get(), size_ + 1);
    data_.reset();
    size_ = 0;
}
