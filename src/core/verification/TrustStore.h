#pragma once
// The trust anchors of one verification pass, read once: the system's CA store, the shipped
// roots of the groups the user trusts, the user's folder of roots and single certificate
// files; and the intermediate certificates that help to build chains. One store serves every
// file of the pass (and every thread: OpenSSL locks its store inside, and the intermediates
// are only read).

#include "core/verification/TrustAnchors.h"

#include <QList>
#include <QStringList>
#include <memory>

typedef struct x509_store_st X509_STORE;
typedef struct X509_name_st X509_NAME;
struct stack_st_X509;

class TrustStore
{
public:
    // Reads the anchors: the system store through OpenSSL's default paths (the bundle file and
    // the hashed folder, whose certificates are read when a chain asks for them), the shipped
    // roots of every group not disabled, then every .crt/.cer/.pem of each folder (not its
    // subfolders) and each file, in PEM (one or more certificates) or DER. A file that holds
    // no certificate is listed in unreadable(); a missing folder adds nothing. The shipped
    // intermediates and the certificates of the intermediate folders go to intermediates().
    explicit TrustStore(const TrustAnchors& anchors);
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    // A store shared by the verifiers of one pass.
    static std::shared_ptr<const TrustStore> load(const TrustAnchors& anchors);

    // The OpenSSL store to verify chains against (never null).
    X509_STORE* store() const;
    // Certificates that only help to build a chain, never end one (never null).
    stack_st_X509* intermediates() const;
    // How many certificates the user's folders and files gave.
    int userAnchorCount() const;
    // How many shipped roots are anchors.
    int shippedAnchorCount() const;
    // The folder entries and files that held no readable certificate.
    QStringList unreadable() const;

    // The caption of the shipped group ("ICP-Brasil") whose root named `subject` is not
    // trusted because the group is turned off; empty when there is none.
    QString disabledGroupOf(const X509_NAME* subject) const;

    // A shipped certificate that cannot be used, and why (Portuguese).
    struct NotLoadable
    {
        QString path;
        QString subjectName;
        QString problem;
    };
    QList<NotLoadable> notLoadable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
