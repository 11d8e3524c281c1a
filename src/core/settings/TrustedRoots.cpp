#include "core/settings/TrustedRoots.h"

#include "core/platform/AppPaths.h"
#include "core/signing/CmsHandles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/pem.h>

#include <algorithm>

namespace {

const QStringList kSuffixes{QStringLiteral("crt"), QStringLiteral("cer"), QStringLiteral("pem")};

QDateTime fromAsn1(const ASN1_TIME* t)
{
    std::tm tm{};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

QString nameText(X509_NAME* name)
{
    if (!name)
        return {};
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (at >= 0) {
        unsigned char* utf8 = nullptr;
        const int n =
            ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
        if (n >= 0) {
            const ssl::Bytes owned(utf8);
            return QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
        }
    }
    const ssl::Bio out(BIO_new(BIO_s_mem()));
    X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long len = BIO_get_mem_data(out.get(), &data);
    return QString::fromUtf8(data, int(len));
}

ssl::Cert parse(const QByteArray& bytes)
{
    const ssl::Bio pem(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    if (ssl::Cert cert{PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr)})
        return cert;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    ssl::Cert cert{d2i_X509(nullptr, &p, long(bytes.size()))};
    return cert;
}

bool hasCertificateSuffix(const QString& path)
{
    return kSuffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

namespace TrustedRoots {

QString folder()
{
    return AppPaths::configFolder() + QStringLiteral("certificados-raiz/");
}

std::optional<Root> read(const QString& path, QString* erro)
{
    const auto fail = [&](const QString& why) -> std::optional<Root> {
        if (erro)
            *erro = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("o arquivo não foi encontrado ou não pôde ser lido"));
    // A certificate is a few kilobytes; a bundle of a few hundred stays far below this.
    if (file.size() > 4 * 1024 * 1024)
        return fail(QStringLiteral("o arquivo não é um certificado (PEM ou DER)"));
    const ssl::Cert cert = parse(file.readAll());
    if (!cert)
        return fail(QStringLiteral("o arquivo não é um certificado (PEM ou DER)"));
    Root root;
    root.path = QFileInfo(path).absoluteFilePath();
    root.subjectName = nameText(X509_get_subject_name(cert.get()));
    root.notBefore = fromAsn1(X509_get0_notBefore(cert.get()));
    root.notAfter = fromAsn1(X509_get0_notAfter(cert.get()));
    unsigned char* der = nullptr;
    const int n = i2d_X509(cert.get(), &der);
    if (n > 0) {
        const ssl::Bytes owned(der);
        root.der = QByteArray(reinterpret_cast<const char*>(der), n);
    }
    return root;
}

QList<Root> list(const QString& dir)
{
    QList<Root> roots;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files)
        if (hasCertificateSuffix(fi.fileName()))
            if (auto root = read(fi.absoluteFilePath()))
                roots << *root;
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        return QString::localeAwareCompare(a.subjectName, b.subjectName) < 0;
    });
    return roots;
}

QString add(const QString& file, QString* erro, const QString& dir)
{
    const auto fail = [&](const QString& why) {
        if (erro)
            *erro = why;
        return QString();
    };
    if (!hasCertificateSuffix(file))
        return fail(QStringLiteral("o arquivo deve ter a extensão .crt, .cer ou .pem"));
    QString why;
    const auto root = read(file, &why);
    if (!root)
        return fail(why);
    for (const Root& existing : list(dir))
        if (existing.der == root->der)
            return fail(QStringLiteral("este certificado já está na lista"));
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("não foi possível gravar na pasta de configuração"));
    const QFileInfo source(file);
    QString target = AppPaths::withTrailingSeparator(dir) + source.fileName();
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = AppPaths::withTrailingSeparator(dir) + source.completeBaseName() +
                 QStringLiteral("-%1.").arg(n) + source.suffix();
    if (!QFile::copy(file, target))
        return fail(QStringLiteral("não foi possível gravar na pasta de configuração"));
    // The copy is ours: writable by its owner whatever the source's mode was.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    return target;
}

bool remove(const QString& path, QString* erro)
{
    if (QFile::remove(path))
        return true;
    if (erro)
        *erro = QStringLiteral("não foi possível remover o arquivo");
    return false;
}

TrustAnchors anchors(const QStringList& files, const QString& dir)
{
    TrustAnchors a;
    a.useSystemStore = true;
    a.folders << dir;
    a.files = files;
    return a;
}

} // namespace TrustedRoots
