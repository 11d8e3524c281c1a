#include "core/verification/TrustStore.h"

#include "core/signing/CmsHandles.h"

#include <QDir>
#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>

namespace {

// Anchor files are certificates: anything larger is not one.
constexpr qint64 kMaxAnchorFile = 4 * 1024 * 1024;

// The certificates of `bytes`: every PEM certificate in it, or the one DER certificate it is.
std::vector<ssl::Cert> certificatesIn(const QByteArray& bytes)
{
    std::vector<ssl::Cert> certs;
    ssl::Bio bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    while (bio) {
        ssl::Cert cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (!cert)
            break;
        certs.push_back(std::move(cert));
    }
    if (certs.empty()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        if (ssl::Cert cert{d2i_X509(nullptr, &p, long(bytes.size()))})
            certs.push_back(std::move(cert));
    }
    ERR_clear_error();
    return certs;
}

} // namespace

struct TrustStore::Impl
{
    ssl::Store store{X509_STORE_new()};
    int userAnchors = 0;
    QStringList unreadable;

    void addFile(const QString& path)
    {
        QFile f(path);
        std::vector<ssl::Cert> certs;
        if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxAnchorFile)
            certs = certificatesIn(f.readAll());
        if (certs.empty()) {
            unreadable << path;
            return;
        }
        for (const auto& cert : certs)
            if (X509_STORE_add_cert(store.get(), cert.get()) == 1)
                ++userAnchors;
        ERR_clear_error(); // a certificate already in the store is not an error
    }
};

TrustStore::TrustStore(const TrustAnchors& anchors) : d(std::make_unique<Impl>())
{
    if (!d->store)
        throw std::bad_alloc();
    if (anchors.useSystemStore)
        X509_STORE_set_default_paths(d->store.get());
    ERR_clear_error();
    const QStringList masks{QStringLiteral("*.crt"), QStringLiteral("*.cer"),
                            QStringLiteral("*.pem")};
    for (const QString& folder : anchors.folders) {
        QDir dir(folder);
        dir.setNameFilters(masks);
        dir.setFilter(QDir::Files | QDir::Readable);
        dir.setSorting(QDir::Name);
        for (const QString& name : dir.entryList())
            d->addFile(dir.filePath(name));
    }
    for (const QString& file : anchors.files)
        d->addFile(file);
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

int TrustStore::userAnchorCount() const
{
    return d->userAnchors;
}

QStringList TrustStore::unreadable() const
{
    return d->unreadable;
}
