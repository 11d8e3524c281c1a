/*
 * Builds, once per verification pass, the OpenSSL store of trust anchors and the stack of helper
 * intermediates that a TrustAnchors value describes. The constructor fills Impl in a fixed order:
 * system default paths, shipped entries, the user's root folders, single files, then intermediate
 * folders. Nothing changes Impl afterwards; the accessors only hand out what it holds. OpenSSL's
 * error queue is cleared after the steps that may fill it, so those entries do not reach a later
 * error report on the same thread.
 */
#include "core/verification/TrustStore.h"

#include "core/signing/CmsHandles.h"
#include "core/verification/CertificateFiles.h"
#include "core/verification/ShippedTrust.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <openssl/err.h>

namespace {

// Shipped certificates that cannot be used are told here (QT_LOGGING_RULES=
// "zolvane.confianca.info=true"), besides the settings window's list.
Q_LOGGING_CATEGORY(lcTrust, "zolvane.confianca", QtWarningMsg)

const QStringList kMasks{QStringLiteral("*.crt"), QStringLiteral("*.cer"), QStringLiteral("*.pem")};

// Only readable regular files that match kMasks are returned, in name order, so anchors load in
// the same order on every run. A missing or empty folder gives an empty list.
QStringList certificateFilesOf(const QString& folder)
{
    QDir dir(folder);
    dir.setNameFilters(kMasks);
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setSorting(QDir::Name);
    QStringList paths;
    for (const QString& name : dir.entryList())
        paths << dir.filePath(name);
    return paths;
}

std::vector<ssl::Cert> certificatesOfFile(const QString& path)
{
    QFile f(path);
    // A file that does not open, or that is larger than CertificateFiles::kMaxFileSize, yields no
    // certificates. addFile then reports it as unreadable, the same as a file that holds none.
    if (!f.open(QIODevice::ReadOnly) || f.size() > CertificateFiles::kMaxFileSize)
        return {};
    return CertificateFiles::certificatesIn(f.readAll());
}

} // namespace

struct TrustStore::Impl
{
    ssl::Store store{X509_STORE_new()};
    ssl::CertStack intermediates{sk_X509_new_null()};
    int userAnchors = 0;
    int shippedAnchors = 0;
    QStringList unreadable;
    QList<NotLoadable> notLoadable;
    // Roots of groups turned off, with their group's caption.
    std::vector<std::pair<ssl::Cert, QString>> disabledRoots;

    bool addAnchor(X509* cert)
    {
        // Returns true only when OpenSSL took the certificate, and callers count only those, so a
        // duplicate adds nothing to the counts.
        const bool added = X509_STORE_add_cert(store.get(), cert) == 1;
        ERR_clear_error(); // a certificate already in the store is not an error
        return added;
    }

    void addIntermediate(ssl::Cert cert)
    {
        // On a successful push the stack holds the certificate and the handle lets go of it. On
        // failure the handle still owns the certificate and frees it when it leaves scope.
        if (sk_X509_push(intermediates.get(), cert.get()))
            cert.release();
    }

    void addFile(const QString& path)
    {
        const std::vector<ssl::Cert> certs = certificatesOfFile(path);
        // A file counts as unreadable only when it yields no certificate. A file whose
        // certificates were all already in the store is not listed.
        if (certs.empty()) {
            unreadable << path;
            return;
        }
        for (const auto& cert : certs)
            if (addAnchor(cert.get()))
                ++userAnchors;
    }

    void addShipped(const TrustAnchors& anchors)
    {
        for (const ShippedTrust::Entry& e : ShippedTrust::list(anchors.shippedFolder)) {
            // An entry with a problem is kept for notLoadable() and logged at info level, which
            // the category hides unless enabled. DER that does not parse is skipped with no
            // record.
            if (!e.problem.isEmpty()) {
                notLoadable << NotLoadable{e.path, e.subjectName, e.problem};
                qCInfo(lcTrust).noquote() << "certificado embarcado não carregado:" << e.path
                                          << e.subjectName << "-" << e.problem;
                continue;
            }
            const auto* p = reinterpret_cast<const unsigned char*>(e.der.constData());
            ssl::Cert cert(d2i_X509(nullptr, &p, long(e.der.size())));
            if (!cert)
                continue;
            // Only roots are held back for a disabled group; that group's intermediates still
            // reach the stack. A root whose group id matches no ShippedTrust group is dropped
            // without being kept.
            if (e.root && anchors.disabledGroups.contains(e.group)) {
                for (const ShippedTrust::Group& g : ShippedTrust::groups())
                    if (g.id == e.group)
                        disabledRoots.emplace_back(std::move(cert), g.caption);
                continue;
            }
            if (!e.root)
                addIntermediate(std::move(cert));
            else if (addAnchor(cert.get()))
                ++shippedAnchors;
        }
        ERR_clear_error();
    }
};

TrustStore::TrustStore(const TrustAnchors& anchors) : d(std::make_unique<Impl>())
{
    // If either OpenSSL object fails to allocate, the constructor throws std::bad_alloc, so
    // store() and intermediates() never return null.
    if (!d->store || !d->intermediates)
        throw std::bad_alloc();
    if (anchors.useSystemStore)
        X509_STORE_set_default_paths(d->store.get());
    ERR_clear_error();
    if (!anchors.shippedFolder.isEmpty())
        d->addShipped(anchors);
    for (const QString& folder : anchors.folders)
        for (const QString& path : certificateFilesOf(folder))
            d->addFile(path);
    for (const QString& file : anchors.files)
        d->addFile(file);
    for (const QString& folder : anchors.intermediateFolders)
        for (const QString& path : certificateFilesOf(folder))
            for (auto& cert : certificatesOfFile(path))
                d->addIntermediate(std::move(cert));
}

TrustStore::~TrustStore() = default;

std::shared_ptr<const TrustStore> TrustStore::load(const TrustAnchors& anchors)
{
    return std::make_shared<const TrustStore>(anchors);
}

X509_STORE* TrustStore::store() const
{
    return d->store.get();
}

stack_st_X509* TrustStore::intermediates() const
{
    return d->intermediates.get();
}

int TrustStore::userAnchorCount() const
{
    return d->userAnchors;
}

int TrustStore::shippedAnchorCount() const
{
    return d->shippedAnchors;
}

QStringList TrustStore::unreadable() const
{
    return d->unreadable;
}

QString TrustStore::disabledGroupOf(const X509_NAME* subject) const
{
    // Matches on subject name only and returns the caption of the first matching disabled root; a
    // null subject always gives an empty string.
    for (const auto& [root, caption] : d->disabledRoots)
        if (subject && X509_NAME_cmp(X509_get_subject_name(root.get()), subject) == 0)
            return caption;
    return {};
}

QList<TrustStore::NotLoadable> TrustStore::notLoadable() const
{
    return d->notLoadable;
}
