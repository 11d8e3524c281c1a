#pragma once
// The token's PIN: a buffer that wipes itself, and the prompt each front end provides (a
// dialog in the windows, the terminal or standard input in zolvane-cli, a scripted answer in
// the tests). The PIN is never logged, stored or shown.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

// Bytes that are overwritten with zeros when they are replaced or go out of scope. Always
// NUL-terminated for the C interfaces that take the PIN.
class SecretBytes
{
public:
    SecretBytes() { data_.push_back('\0'); }
    ~SecretBytes() { wipe(); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;

    // Copies `size` bytes in; the caller wipes its own copy.
    void assign(const char* data, std::size_t size);
    // Takes the bytes of `bytes` and wipes `bytes` (which must not be shared).
    void takeFrom(QByteArray& bytes);
    // Takes the UTF-8 form of `text` and wipes `text`.
    void takeFrom(QString& text);

    const char* c_str() const { return data_.data(); }
    std::size_t size() const { return data_.size() - 1; }
    bool empty() const { return size() == 0; }

    // Overwrites the bytes and leaves the buffer empty.
    void wipe();

private:
    std::vector<char> data_;
};

// Overwrites the bytes of a QByteArray or QString in place (after detaching it).
void wipeBytes(QByteArray& bytes);
void wipeText(QString& text);

class TokenPinPrompt
{
public:
    virtual ~TokenPinPrompt() = default;

    // Asks for the PIN of the token called `tokenLabel` and puts it into `pin`. Returns false
    // when the user cancelled (or nothing could be read): the login then fails like a wrong PIN.
    // Called on the thread that loads the certificate (the job's thread); an implementation
    // that shows a window hands the question to its user-interface thread itself.
    virtual bool askPin(const QString& tokenLabel, SecretBytes& pin) = 0;
};
