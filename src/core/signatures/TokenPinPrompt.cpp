#include "TokenPinPrompt.h"

#include <openssl/crypto.h>

#include <utility>

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : data_(std::move(other.data_))
{
    other.data_.assign(1, '\0');
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        wipe();
        data_ = std::move(other.data_);
        other.data_.assign(1, '\0');
    }
    return *this;
}

void SecretBytes::assign(const char* data, std::size_t size)
{
    wipe();
    std::vector<char> fresh(size + 1, '\0');
    for (std::size_t i = 0; i < size; ++i)
        fresh[i] = data[i];
    data_.swap(fresh);
    OPENSSL_cleanse(fresh.data(), fresh.size());
}

void SecretBytes::takeFrom(QByteArray& bytes)
{
    assign(bytes.constData(), std::size_t(bytes.size()));
    wipeBytes(bytes);
}

void SecretBytes::takeFrom(QString& text)
{
    QByteArray utf8 = text.toUtf8();
    takeFrom(utf8);
    wipeText(text);
}

void SecretBytes::wipe()
{
    if (!data_.empty())
        OPENSSL_cleanse(data_.data(), data_.size());
    data_.assign(1, '\0');
}

void wipeBytes(QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    bytes.detach();
    OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

void wipeText(QString& text)
{
    if (text.isEmpty())
        return;
    text.detach();
    OPENSSL_cleanse(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}
