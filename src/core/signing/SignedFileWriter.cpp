/*
 * Copies the input and then the update into the output, and in the same pass hashes exactly the
 * bytes the signature covers. updateBaseOf must come first: it decides whether a newline separates
 * the input from the update. writeSignedCopy puts that newline into both the output and the
 * digest, so the offsets inside the update stay true.
 */
#include "core/signing/SignedFileWriter.h"

#include <openssl/evp.h>

UpdateBase updateBaseOf(QFile& input)
{
    UpdateBase base;
    base.inputSize = input.size();
    base.needEol = true;
    if (base.inputSize > 0) {
        input.seek(base.inputSize - 1);
        char last = 0;
        input.getChar(&last);
        // An input ending in \n or \r needs no extra byte; an empty input always gets one.
        base.needEol = last != '\n' && last != '\r';
        // Rewinds, so writeSignedCopy reads the input from its first byte.
        input.seek(0);
    }
    return base;
}

std::optional<QByteArray> writeSignedCopy(QFile& input, const UpdateBase& base,
                                          const SignatureUpdate& update, QFile& output,
                                          QString& error)
{
    auto fail = [&error](const char* why) -> std::optional<QByteArray> {
        error = QString::fromLatin1(why);
        return std::nullopt;
    };
    ssl::MdCtx md(EVP_MD_CTX_new());
    EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
    qint64 copied = 0;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(1 << 20);
        if (chunk.isEmpty())
            break;
        EVP_DigestUpdate(md.get(), chunk.constData(), size_t(chunk.size()));
        if (output.write(chunk) != chunk.size())
            return fail("cannot write the output");
        copied += chunk.size();
    }
    if (copied != base.inputSize || input.error() != QFileDevice::NoError)
        return fail("cannot read the input");
    if (base.needEol) {
        EVP_DigestUpdate(md.get(), "\n", 1);
        output.write("\n", 1);
    }
    const QByteArray& bytes = update.builder.bytes();
    // The skipped gap runs from the "<" of /Contents through its ">": hexLength digits plus the
    // two delimiters, the same bytes /ByteRange leaves out.
    const qsizetype gapEnd = update.contentsAt + update.hexLength + 2;
    EVP_DigestUpdate(md.get(), bytes.constData(), size_t(update.contentsAt));
    EVP_DigestUpdate(md.get(), bytes.constData() + gapEnd, size_t(bytes.size() - gapEnd));
    if (output.write(bytes) != bytes.size())
        return fail("cannot write the output");
    QByteArray digest(32, '\0');
    unsigned int dlen = 0;
    EVP_DigestFinal_ex(md.get(), reinterpret_cast<unsigned char*>(digest.data()), &dlen);
    return digest;
}
