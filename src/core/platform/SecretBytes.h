#pragma once
// A password held in memory only as long as it is needed: one buffer, never copied, wiped when
// it goes away or is cleared.

#include <QString>
#include <cstddef>
#include <memory>

class SecretBytes
{
public:
    SecretBytes() = default;
    // Takes the UTF-8 bytes of `text` after the normalisation PDF passwords use (NFKC); the
    // intermediate copies made on the way are wiped.
    static SecretBytes fromText(const QString& text);
    // Takes `bytes` (UTF-8) and wipes the caller's buffer.
    static SecretBytes takeUtf8(QByteArray& bytes);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    // The bytes, NUL-terminated ("" when empty).
    const char* c_str() const { return data_ ? data_.get() : ""; }
    std::size_t size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }

    // Wipes the bytes and releases the buffer.
    void clear();

private:
    explicit SecretBytes(const char* bytes, std::size_t size);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

// Overwrites `size` bytes at `p` with zeros in a way the compiler does not drop.
void wipeMemory(void* p, std::size_t size);

// Wipes the characters of `text` when this copy owns them alone, then empties it.
void wipeString(QString& text);
