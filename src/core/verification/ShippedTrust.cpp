/*
 * Finds the trust folder shipped with the program and lists the certificate files in it. groups()
 * is a fixed table, and groupOfFile() matches a root file's name against each group's prefix.
 * folderFor() tries the program's own trust folder first, then ../share/zolvane/trust, and takes
 * the first that has a roots subfolder. list() reads roots and then intermediates, each folder
 * sorted by file name, and takes the first certificate in each file. A file that cannot be used
 * stays in the list with its problem text set.
 */
#include "core/verification/ShippedTrust.h"

#include "core/platform/AppPaths.h"
#include "core/verification/CertificateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ShippedTrust {

// The table is a function-local static, built on the first call. That is why groupOfFile can hand
// out pointers into it that stay valid for the rest of the run.
const QList<Group>& groups()
{
    static const QList<Group> all{
        {QStringLiteral("icp-brasil"), QStringLiteral("ICP-Brasil"), QStringLiteral("icpbrasil-")},
        {QStringLiteral("gov.br"), QStringLiteral("gov.br"), QStringLiteral("govbr-")},
    };
    return all;
}

// The match is a case-sensitive prefix test, and the first group in groups() order wins:
// "govbr-raiz.pem" belongs to gov.br, while "GOVBR-raiz.pem" belongs to no group.
const Group* groupOfFile(const QString& fileName)
{
    for (const Group& g : groups())
        if (fileName.startsWith(g.filePrefix))
            return &g;
    return nullptr;
}

// The strings are joined with no separator, so programFolder must end with one: "/opt/app/bin/"
// gives "/opt/app/bin/trust". An empty folder returns at once rather than probing paths relative
// to the working directory.
QString folderFor(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return {};
    for (const QString& candidate : {programFolder + QStringLiteral("trust"),
                                     programFolder + QStringLiteral("../share/zolvane/trust")}) {
        // cleanPath folds the "..": "/opt/app/bin/../share/zolvane/trust" becomes
        // "/opt/app/share/zolvane/trust".
        const QString clean = QDir::cleanPath(candidate);
        if (QFileInfo(clean + QStringLiteral("/roots")).isDir())
            return clean + QLatin1Char('/');
    }
    return {};
}

QString folder()
{
    return folderFor(AppPaths::programFolder());
}

QList<Entry> list(const QString& folder)
{
    QList<Entry> entries;
    if (folder.isEmpty())
        return entries;
    // true comes first, so every root entry precedes every intermediate entry.
    for (const bool root : {true, false}) {
        QDir dir(AppPaths::withTrailingSeparator(folder) +
                 (root ? QStringLiteral("roots") : QStringLiteral("intermediates")));
        dir.setNameFilters(
            {QStringLiteral("*.pem"), QStringLiteral("*.crt"), QStringLiteral("*.cer")});
        dir.setFilter(QDir::Files);
        dir.setSorting(QDir::Name);
        for (const QString& name : dir.entryList()) {
            Entry e;
            e.path = dir.filePath(name);
            e.root = root;
            // Intermediates never get a group, even when their names carry a group prefix.
            if (const Group* g = root ? groupOfFile(name) : nullptr)
                e.group = g->id;
            QFile file(e.path);
            std::vector<ssl::Cert> certs;
            // A file that will not open or is larger than kMaxFileSize is reported as holding no
            // readable certificate, the same as a file that does not parse.
            if (file.open(QIODevice::ReadOnly) && file.size() <= CertificateFiles::kMaxFileSize)
                certs = CertificateFiles::certificatesIn(file.readAll());
            if (certs.empty()) {
                e.problem = QStringLiteral("o arquivo não contém um certificado legível");
                entries << e;
                continue;
            }
            // Only the first certificate in a file is used; any others in the same file are
            // ignored.
            X509* cert = certs.front().get();
            e.subjectName = CertificateFiles::nameText(X509_get_subject_name(cert));
            e.notBefore = CertificateFiles::utcTime(X509_get0_notBefore(cert));
            e.notAfter = CertificateFiles::utcTime(X509_get0_notAfter(cert));
            e.sha256 = CertificateFiles::sha256Hex(cert);
            e.der = CertificateFiles::der(cert);
            // The key problem takes precedence: a root whose key type is unknown and that has no
            // group shows only the key message.
            if (!CertificateFiles::keyUsable(cert))
                e.problem = QStringLiteral("o OpenSSL deste sistema não conhece o tipo de chave "
                                           "do certificado (%1)")
                                .arg(CertificateFiles::keyAlgorithm(cert));
            else if (root && e.group.isEmpty())
                // Every shipped root can be turned off with its group.
                e.problem = QStringLiteral("a raiz não pertence a nenhum grupo");
            entries << e;
        }
    }
    return entries;
}

} // namespace ShippedTrust
