#pragma once
// The trust anchors of one verification pass, read once: the system's CA store, the user's
// folder of roots and single certificate files. One store serves every file of the pass (and
// every thread: OpenSSL locks its store inside).

#include "core/verification/TrustAnchors.h"

#include <QStringList>
#include <memory>

typedef struct x509_store_st X509_STORE;

class TrustStore
{
public:
    // Reads the anchors: the system store through OpenSSL's default paths (the bundle file and
    // the hashed folder, whose certificates are read when a chain asks for them), then every
    // .crt/.cer/.pem of each folder (not its subfolders) and each file, in PEM (one or more
    // certificates) or DER. A file that holds no certificate is listed in unreadable(); a
    // missing folder adds nothing.
    explicit TrustStore(const TrustAnchors& anchors);
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    // A store shared by the verifiers of one pass.
    static std::shared_ptr<const TrustStore> load(const TrustAnchors& anchors);

    // The OpenSSL store to verify chains against (never null).
    X509_STORE* store() const;
    // How many certificates the folders and files gave.
    int userAnchorCount() const;
    // The folder entries and files that held no readable certificate.
    QStringList unreadable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
