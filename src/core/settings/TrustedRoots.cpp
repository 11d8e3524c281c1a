#include "core/settings/TrustedRoots.h"

#include "core/platform/AppPaths.h"
#include "core/settings/TDadosConfiguracao.h"
#include "core/verification/CertificateFiles.h"
#include "core/verification/ShippedTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QStringList kSuffixes{QStringLiteral("crt"), QStringLiteral("cer"), QStringLiteral("pem")};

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
    if (file.size() > CertificateFiles::kMaxFileSize)
        return fail(QStringLiteral("o arquivo não é um certificado (PEM ou DER)"));
    const std::vector<ssl::Cert> certs = CertificateFiles::certificatesIn(file.readAll());
    if (certs.empty())
        return fail(QStringLiteral("o arquivo não é um certificado (PEM ou DER)"));
    X509* cert = certs.front().get();
    Root root;
    root.path = QFileInfo(path).absoluteFilePath();
    root.subjectName = CertificateFiles::nameText(X509_get_subject_name(cert));
    root.notBefore = CertificateFiles::utcTime(X509_get0_notBefore(cert));
    root.notAfter = CertificateFiles::utcTime(X509_get0_notAfter(cert));
    root.der = CertificateFiles::der(cert);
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

QString intermediateFolder()
{
    return AppPaths::configFolder() + QStringLiteral("certificados-intermediarios/");
}

TrustAnchors anchors(const QStringList& files, const QStringList& disabledGroups,
                     const QString& dir)
{
    TrustAnchors a;
    a.useSystemStore = true;
    a.shippedFolder = ShippedTrust::folder();
    a.disabledGroups = disabledGroups;
    a.folders << dir;
    a.files = files;
    a.intermediateFolders << intermediateFolder();
    return a;
}

QString* groupSetting(TDadosConfiguracao& dados, const QString& group)
{
    return const_cast<QString*>(groupSetting(std::as_const(dados), group));
}

const QString* groupSetting(const TDadosConfiguracao& dados, const QString& group)
{
    if (group == QLatin1String("icp-brasil"))
        return &dados.raizesicpbrasil;
    if (group == QLatin1String("gov.br"))
        return &dados.raizesgovbr;
    return nullptr;
}

bool groupTrusted(const TDadosConfiguracao& dados, const QString& group)
{
    const QString* value = groupSetting(dados, group);
    return !value || value->trimmed() != QLatin1String("0");
}

QStringList disabledGroups(const TDadosConfiguracao& dados)
{
    QStringList off;
    for (const ShippedTrust::Group& g : ShippedTrust::groups())
        if (!groupTrusted(dados, g.id))
            off << g.id;
    return off;
}

} // namespace TrustedRoots
