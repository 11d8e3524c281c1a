/*
 * Imports certification-authority certificates from a ZIP archive into the user's root and
 * intermediate folders. It reads the archive within a size cap, then builds sets of what is
 * already known from the shipped list and the user's roots. Each entry is then walked:
 * non-certificate files and non-CA certificates are recorded as ignored. Self-signed roots are
 * written only when they match a shipped root that has no recorded problem; other CAs are written
 * as intermediates unless already known. Each file is named by the certificate's SHA-256 hex plus
 * ".pem". A write failure stops the import with an error, and files already written stay.
 */
#include "core/settings/ChainImport.h"

#include "core/platform/AppPaths.h"
#include "core/platform/ZipReader.h"
#include "core/verification/CertificateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

// The archive of all ICP-Brasil authorities is about a megabyte.
constexpr qint64 kMaxArchive = 64 * 1024 * 1024;

QByteArray pemOf(X509* cert)
{
    const ssl::Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return {};
    char* data = nullptr;
    // `data` points into the BIO's buffer. It is copied into the QByteArray before the BIO is
    // freed when the function returns.
    const long len = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(len));
}

bool writeNew(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write never leaves a partial file at `path`.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

namespace TrustedRoots {

std::optional<ChainImport> importChain(const QString& zipPath, QString* erro,
                                       const QString& intermediates, const QString& roots,
                                       const QString& shipped)
{
    const auto fail = [&](const QString& why) -> std::optional<ChainImport> {
        if (erro)
            *erro = why;
        return std::nullopt;
    };
    QFile file(zipPath);
    // isFile() rejects directories and missing paths before any read is attempted.
    if (!QFileInfo(zipPath).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("o arquivo não foi encontrado ou não pôde ser lido"));
    // The size is checked before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > kMaxArchive)
        return fail(QStringLiteral("o arquivo é grande demais para um pacote de certificados"));
    QString why;
    const auto archive = ZipReader::read(file.readAll(), {}, &why);
    if (!archive)
        return fail(why);

    // What is already there: the shipped certificates, the user's roots and intermediates.
    QSet<QByteArray> shippedRoots, known;
    // `known` holds every shipped hash, intermediates and problem entries included. `shippedRoots`
    // holds only roots with no problem, the only roots allowed in.
    for (const ShippedTrust::Entry& e : ShippedTrust::list(shipped)) {
        known.insert(e.sha256);
        if (e.root && e.problem.isEmpty())
            shippedRoots.insert(e.sha256);
    }
    QSet<QByteArray> userRoots;
    // User roots are compared by their DER bytes, not by hash.
    for (const Root& r : list(roots))
        userRoots.insert(r.der);

    ChainImport result;
    int authorities = 0;
    const QStringList suffixes{QStringLiteral("crt"), QStringLiteral("cer"), QStringLiteral("pem"),
                               QStringLiteral("der")};
    for (const ZipReader::Entry& entry : archive->entries) {
        const auto ignore = [&](const QString& reason) {
            result.ignored << entry.name + QStringLiteral(": ") + reason;
        };
        // The suffix is lower-cased first, so "AC.CER" counts as a certificate file.
        if (!suffixes.contains(QFileInfo(entry.name).suffix().toLower())) {
            ignore(QStringLiteral("não é um arquivo de certificado"));
            continue;
        }
        // One entry may hold several certificates, such as a PEM bundle; each one is judged on its
        // own below.
        const std::vector<ssl::Cert> certs = CertificateFiles::certificatesIn(entry.data);
        if (certs.empty()) {
            ignore(QStringLiteral("não é um certificado (PEM ou DER)"));
            continue;
        }
        for (const ssl::Cert& cert : certs) {
            X509* x = cert.get();
            const bool selfSigned = X509_get_extension_flags(x) & EXFLAG_SS;
            // X509_check_ca returns 0 for a certificate that is not a CA; any positive value is
            // some form of CA.
            if (X509_check_ca(x) < 1) {
                ignore(QStringLiteral("não é o certificado de uma autoridade certificadora"));
                continue;
            }
            // Every CA certificate counts here, even one skipped later as unlisted or already
            // present. An archive whose CAs are all imported already still succeeds.
            ++authorities;
            const QByteArray sha = CertificateFiles::sha256Hex(x);
            if (selfSigned) {
                if (!shippedRoots.contains(sha)) {
                    ignore(QStringLiteral("autoridade raiz que não está entre as do programa"));
                    continue;
                }
                const QByteArray der = CertificateFiles::der(x);
                if (userRoots.contains(der)) {
                    ++result.alreadyPresent;
                    continue;
                }
                if (!QDir().mkpath(roots) ||
                    !writeNew(AppPaths::withTrailingSeparator(roots) + QString::fromLatin1(sha) +
                                  QStringLiteral(".pem"),
                              pemOf(x)))
                    return fail(QStringLiteral("não foi possível gravar na pasta de configuração"));
                // Recording the new root means a second copy later in the same archive counts as
                // already present.
                userRoots.insert(der);
                ++result.rootsAdded;
                continue;
            }
            const QString target = AppPaths::withTrailingSeparator(intermediates) +
                                   QString::fromLatin1(sha) + QStringLiteral(".pem");
            // The check finds intermediates that are shipped, already written earlier in this
            // archive, or already on disk from an earlier import.
            if (known.contains(sha) || QFileInfo::exists(target)) {
                ++result.alreadyPresent;
                continue;
            }
            if (!QDir().mkpath(intermediates) || !writeNew(target, pemOf(x)))
                return fail(QStringLiteral("não foi possível gravar na pasta de configuração"));
            known.insert(sha);
            ++result.intermediatesAdded;
        }
    }
    // Discards OpenSSL errors queued by the parsing attempts, so they do not show up in later,
    // unrelated checks.
    ERR_clear_error();
    // Entries that the archive reader skipped are listed after the per-entry reasons.
    for (const QString& skipped : archive->skipped)
        result.ignored << skipped;
    // An archive with no CA certificate is an error even though its entries are listed in
    // `ignored`; the caller gets only the message.
    if (authorities == 0)
        return fail(QStringLiteral("o arquivo ZIP não contém certificados de autoridades "
                                   "certificadoras"));
    return result;
}

} // namespace TrustedRoots
