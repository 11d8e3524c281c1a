#pragma once
// Writing PDF objects into an incremental update: the text of objects read with qpdf (strings
// encrypted again with the input's own security handler when it has one), and the assembly
// of the update itself (objects, a classic cross-reference section, a trailer with /Prev).

#include <QByteArray>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <string>
#include <vector>

// The input's encryption, reproduced for the strings and streams written into the update.
class PdfObjectCipher
{
public:
    // No encryption (the trailer and the encryption dictionary are never encrypted).
    PdfObjectCipher() = default;
    // The encryption of `pdf`, when it has one.
    explicit PdfObjectCipher(QPDF& pdf);

    bool encrypted() const { return encrypted_; }
    // False for an encryption this writer cannot reproduce (an unknown crypt filter).
    bool supported() const { return supported_; }

    // The bytes of a string or a stream's data as they are stored for object `objid`/`gen`:
    // unchanged when the file is not encrypted, else RC4 or AES-CBC (random IV, PKCS#5
    // padding) with the object's key.
    QByteArray encryptString(const QByteArray& plain, int objid, int gen) const;
    QByteArray encryptStream(const QByteArray& plain, int objid, int gen) const;

private:
    QByteArray encrypt(const QByteArray& plain, int objid, int gen,
                       QPDF::encryption_method_e method) const;

    bool encrypted_ = false;
    bool supported_ = true;
    int V_ = 0, R_ = 0;
    QPDF::encryption_method_e streamMethod_ = QPDF::e_none;
    QPDF::encryption_method_e stringMethod_ = QPDF::e_none;
    std::string key_;
};

// The PDF text of values read with qpdf.
class PdfObjectText
{
public:
    explicit PdfObjectText(const PdfObjectCipher& cipher) : cipher_(cipher) {}

    // `h` as PDF text inside object `objid`/`gen`: an indirect object as a reference, a string
    // as a hexadecimal string (encrypted as the file wants), arrays and dictionaries member by
    // member, everything else as qpdf writes it.
    QByteArray value(QPDFObjectHandle h, int objid, int gen) const;

    // The dictionary `dict` (read as a direct value) with `changes` applied: each key given is
    // replaced by (or added with) the raw PDF text given; an empty text removes the key.
    QByteArray dictionary(QPDFObjectHandle dict, const std::map<std::string, QByteArray>& changes,
                          int objid, int gen) const;

    // The array `array` with raw PDF text items appended.
    QByteArray arrayWith(QPDFObjectHandle array, const std::vector<QByteArray>& extra, int objid,
                         int gen) const;

    // A string value for object `objid`/`gen`, hexadecimal.
    QByteArray string(const QByteArray& bytes, int objid, int gen) const;

private:
    const PdfObjectCipher& cipher_;
};

// A PDF text string: PDFDocEncoding when every character has a code there, else UTF-16BE with
// its byte order mark.
QByteArray pdfTextStringBytes(const QString& text);

// An incremental update being assembled: objects appended one after the other, then the
// cross-reference section and the trailer.
class PdfUpdateBuilder
{
public:
    // `base` is the offset in the output file where the update's first byte goes.
    explicit PdfUpdateBuilder(qint64 base) : base_(base) {}

    // Appends object `objid`/`gen` with `body` (a dictionary or array, or a stream's
    // dictionary followed by its stream) and returns the offset of `body` within the update.
    qsizetype addObject(int objid, int gen, const QByteArray& body);

    // Ends the update: the cross-reference section of the objects added, the trailer holding
    // `trailerEntries` (the text between "<<" and ">>", /Size and /Prev included by the
    // caller), startxref and %%EOF.
    void finish(const QByteArray& trailerEntries);

    // Ends the update with a cross-reference stream instead (object `streamObj`, which counts
    // among the objects it lists), for inputs whose last section is a stream: some readers
    // cannot follow a table's /Prev into a stream. `trailerEntries` as for finish(), /Size
    // included; the stream is never encrypted.
    void finishWithStream(const QByteArray& trailerEntries, int streamObj);

    QByteArray& bytes() { return bytes_; }
    const QByteArray& bytes() const { return bytes_; }
    qint64 base() const { return base_; }

private:
    qint64 base_;
    QByteArray bytes_;
    std::map<int, std::pair<qint64, int>> offsets_; // object -> (file offset, generation)
};
