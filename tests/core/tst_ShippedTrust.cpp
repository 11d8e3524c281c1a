// The trust data that comes with the program: every certificate pinned by its SHA-256
// fingerprint (in the source tree and in the copy the programs find), where the programs find
// it (portable copy, installation), how its roots fall into groups, and what the store makes of
// it: the roots as anchors but for the one this OpenSSL cannot load, which is reported.

#include "Fixtures.h"
#include "core/settings/TrustedRoots.h"
#include "core/verification/ShippedTrust.h"
#include "core/verification/SignaturePolicies.h"
#include "core/verification/TrustStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/x509.h>

using namespace fixtures;

namespace {

// The published SHA-256 of each certificate (of its DER form, not of the download file).
const QMap<QString, QByteArray> kPinned{
    {"intermediates/ac-certisign-g7.pem",
     "94ebd763dcd39a858748d1433854f7d472b1dd47ddd27043236f83802faaf1ab"},
    {"intermediates/ac-certisign-rfb-g5.pem",
     "e4c03634bfb8140aecc38eb87125e1e94a91a5438c25eb3e63fe2a05f9c7e54d"},
    {"intermediates/ac-digitalsign-rfb-g2.pem",
     "7cfaf77a82f5207ded3b12e24625dd2c20aa163606c13ee93167b75d30ebd0a7"},
    {"intermediates/ac-final-do-governo-federal-do-brasil-v1.pem",
     "96bb5c41859fc51d88f305517be641d9ef4a5d601b1bb2352e7161e97ff8b852"},
    {"intermediates/ac-intermediaria-do-governo-federal-do-brasil-v1.pem",
     "c96f8b6de022119717dfd2aeb6334e98036aaeb5c3818b4d84be1d267926d2e7"},
    {"intermediates/ac-notarial-rfb-g4.pem",
     "a9b2f6467ee2d778c6f64d2ce59a4166a5d264302173e22340ed0aa04fe1967e"},
    {"intermediates/ac-oab-g3.pem",
     "336978ed70470d51cd65ca230a8680541671c6d7186a630255f068e7a9e71e11"},
    {"intermediates/ac-secretaria-da-receita-federal-do-brasil-v3.pem",
     "b123a861174f40c01e50d039652e64f9e34df9f762f36891987e2ab371627ef9"},
    {"intermediates/ac-secretaria-da-receita-federal-do-brasil-v4.pem",
     "2c7a8ad75458f7e2fe8d7f7884a585127e4f242bd5c3ebea499dacb630315e21"},
    {"intermediates/ac-serasa-rfb-v2.pem",
     "498d3379f39a398afcca536c528f91a013d0a868feaeffa1114ec3b6938249f0"},
    {"intermediates/ac-syngularid-multipla-a8926532.pem",
     "a8926532136f0a2671ba0c15cedb7a768a136990fc14174bf15b15d028605056"},
    {"intermediates/ac-syngularid-multipla.pem",
     "80286f924af578f8a9792a41ab99ee8a5153a310440896b26a07a775a20ddb53"},
    {"intermediates/ac-syngularid.pem",
     "c7a8c891431df21d862b1ce626190451e96ab83138455c8dfaeee34a8b4b3db1"},
    {"intermediates/autoridade-certificadora-serprorfbv5.pem",
     "b1e93a025411fed62316e99953d61446f1bc3c205f7d8a746c4d8149c24959ab"},
    {"roots/govbr-raiz-v1.pem", "163bd003bc0df2beab88174b6d5b450b6e1dc973a64b2dc2a33218544f49ef4e"},
    {"roots/icpbrasil-raiz-v0.pem",
     "687ea89089309d2cfe107db059fb10d676f45d3283aee056903eea0cf3c188f8"},
    {"roots/icpbrasil-raiz-v1.pem",
     "cbd8ed38d4a2d677d453d70dd8890af4f6374cba6299943f1ab3a6936c6fd795"},
    {"roots/icpbrasil-raiz-v10.pem",
     "6e0bff069a26994c15de2c4888cc54af84882e5495b7fbf66be9ccffec7489f6"},
    {"roots/icpbrasil-raiz-v11.pem",
     "1406710058180fa4081aab3f246f1702429c552a11fa3143b84c88cb3ab8e5e7"},
    {"roots/icpbrasil-raiz-v12.pem",
     "d8478e37ce19c690cf657381e68fe600e4e1a042536830f06847e03e554c4b01"},
    {"roots/icpbrasil-raiz-v13.pem",
     "2b07d0bc02c4a6e0478ed22d0d99e8f97e1827b269097696a7feb6aad30c3ac8"},
    {"roots/icpbrasil-raiz-v2.pem",
     "fb47d92a9909fd4fa9bec02737543e1f3514ced747407a8d9cfa397b0915067c"},
    {"roots/icpbrasil-raiz-v3.pem",
     "1226ebf38af7335ffb346de68840d5652d9be7413a65b989375edac6a7f16172"},
    {"roots/icpbrasil-raiz-v4.pem",
     "f0c15afd258fb674e7a96e1a50ff873149364b9ec70d4d93c7a9f1eb6060d020"},
    {"roots/icpbrasil-raiz-v5.pem",
     "caa53fc6091c6951887c976e378f6ef89aa6377c55d97b6475422b71ed7e9b17"},
    {"roots/icpbrasil-raiz-v6.pem",
     "3bdb9b509352f1d3d71c2bf64d9a38a4e6cebda27809d77f7ac476cbde6e314a"},
    {"roots/icpbrasil-raiz-v7.pem",
     "5657e70580eb678983f3ed7dfce091d84cae6549389a47fccda8d0e4dc2cf576"},
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing file reads as empty, so a missing certificate fails its pin instead of aborting
    // the run.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The SHA-256 of the one certificate of a PEM file, from its Base64 text: no certificate
// parser involved, so a file OpenSSL cannot load is pinned all the same.
QByteArray pemFingerprint(const QString& path)
{
    const QString text = QString::fromLatin1(readAll(path));
    // The non-greedy match with DotMatchesEverythingOption lets a body span lines and end at the
    // first END marker.
    const QRegularExpression block(
        QStringLiteral("-----BEGIN CERTIFICATE-----(.*?)-----END CERTIFICATE-----"),
        QRegularExpression::DotMatchesEverythingOption);
    auto blocks = block.globalMatch(text);
    if (!blocks.hasNext())
        return {};
    // QByteArray::fromBase64 skips the line breaks inside the captured text in its default mode,
    // so the body decodes to the DER bytes.
    const QByteArray der = QByteArray::fromBase64(blocks.next().captured(1).toLatin1());
    // A second certificate in one file returns a marker that can never equal a hex pin, so that
    // file fails its check.
    if (blocks.hasNext())
        return "more than one certificate";
    // Lowercase hex, the same form as the pins.
    return QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex();
}

QStringList certificateFiles(const QString& folder)
{
    QStringList files;
    // Intermediates are listed before roots, each folder sorted by name. The result then has the
    // same order as kPinned's sorted keys and compares as a list.
    for (const char* sub : {"intermediates", "roots"})
        for (const QString& name : QDir(folder + sub).entryList(QDir::Files, QDir::Name))
            files << QString::fromLatin1(sub) + "/" + name;
    return files;
}

TEST(ShippedTrust, EveryCertificateIsPinnedInTheSourceAndInTheCopyTheProgramsFind)
{
    // Checks the source tree's copy, which comes from the build definitions, and the copy
    // ShippedTrust::folder() finds, which must be the one beside the built programs.
    const QString source = QStringLiteral(ZOLVANE_SOURCE_DIR "/resources/trust/");
    const QString found = ShippedTrust::folder();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(QDir(found).canonicalPath(),
              QDir(QStringLiteral(ZOLVANE_BIN_DIR "/trust")).canonicalPath());
    for (const QString& folder : {source, found}) {
        SCOPED_TRACE(folder.toStdString());
        // No certificate more, none less, none swapped.
        EXPECT_EQ(certificateFiles(folder), QStringList(kPinned.keys()));
        for (auto it = kPinned.begin(); it != kPinned.end(); ++it)
            EXPECT_EQ(pemFingerprint(folder + it.key()), it.value()) << it.key().toStdString();
        // The table that comes with the data says the same.
        QMap<QString, QByteArray> listed;
        // mid(1) skips the header row. Only rows with exactly five tab-separated cells count, with
        // the first cell as the path and the fifth as the hash.
        for (const QByteArray& line : readAll(folder + "fingerprints.tsv").split('\n').mid(1))
            if (const auto cells = line.split('\t'); cells.size() == 5)
                listed.insert(QString::fromUtf8(cells[0]), cells[4]);
        EXPECT_EQ(listed, kPinned);
        EXPECT_TRUE(QFile::exists(folder + "README.md"));
        EXPECT_TRUE(QFile::exists(folder + "icp-brasil-pades-policies.tsv"));
    }
    // What the program reads agrees with the pins (OpenSSL's own digest of the DER).
    for (const ShippedTrust::Entry& e : ShippedTrust::list(found)) {
        // ShippedTrust gives absolute paths, so they are made relative to match kPinned's keys.
        const QString relative = QDir(found).relativeFilePath(e.path);
        EXPECT_EQ(e.sha256, kPinned.value(relative)) << relative.toStdString();
    }
}

TEST(ShippedTrust, FoundBesideTheProgramOrInTheInstallation)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Each candidate trust folder is given a roots subfolder. The bare vazio/bin prefix gets none.
    const auto makeData = [](const QString& folder) { QDir().mkpath(folder + "/roots"); };
    makeData(root + "/portatil/trust");
    QDir().mkpath(root + "/usr/bin");
    makeData(root + "/usr/share/zolvane/trust");
    QDir().mkpath(root + "/vazio/bin");
    struct Case
    {
        const char* what;
        QString program;
        QString expected;
    };
    // A program folder that holds trust wins. Otherwise share/zolvane/trust under the parent of
    // the program's folder is used. With neither, or with no program folder at all, the result is
    // empty. Found folders end with a slash.
    const Case cases[] = {
        {"portable copy: beside the executable", root + "/portatil/", root + "/portatil/trust/"},
        {"installed: share/zolvane/trust of the prefix", root + "/usr/bin/",
         root + "/usr/share/zolvane/trust/"},
        {"nowhere", root + "/vazio/bin/", QString()},
        {"no program folder", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShippedTrust::folderFor(c.program), c.expected);
    }
}

TEST(ShippedTrust, RootsFallIntoGroupsAndTheUnloadableOneIsReported)
{
    const QList<ShippedTrust::Entry> entries = ShippedTrust::list();
    int roots = 0, intermediates = 0;
    for (const ShippedTrust::Entry& e : entries) {
        const QString name = QFileInfo(e.path).fileName();
        SCOPED_TRACE(name.toStdString());
        // Intermediates belong to no group and must all load without a problem.
        if (!e.root) {
            ++intermediates;
            EXPECT_TRUE(e.group.isEmpty());
            EXPECT_TRUE(e.problem.isEmpty()) << e.problem.toStdString();
            continue;
        }
        ++roots;
        // The group comes from the file name: the govbr- prefix gives gov.br, and every other root
        // gives icp-brasil.
        EXPECT_EQ(e.group, name.startsWith("govbr-") ? "gov.br" : "icp-brasil");
        if (name == "icpbrasil-raiz-v7.pem") {
            EXPECT_EQ(e.subjectName, "Autoridade Certificadora Raiz Brasileira v7");
            EXPECT_EQ(e.problem, "o OpenSSL deste sistema não conhece o tipo de chave do "
                                 "certificado (1.3.6.1.4.1.44588.2.1)");
        } else {
            EXPECT_TRUE(e.problem.isEmpty()) << e.problem.toStdString();
            EXPECT_TRUE(e.subjectName.startsWith("Autoridade Certificadora Raiz"));
        }
    }
    // 13 roots and 14 intermediates make the 27 pinned files.
    EXPECT_EQ(roots, 13);
    EXPECT_EQ(intermediates, 14);

    // The verification's store: every loadable root of the groups left on is an anchor, v7 is
    // reported, and the intermediates only help to build chains.
    struct Case
    {
        QStringList disabled;
        int anchors;
    };
    const Case cases[] = {
        {{}, 12}, {{"icp-brasil"}, 1}, {{"gov.br"}, 11}, {{"icp-brasil", "gov.br"}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disabled.join(',').toStdString());
        // No extra roots are given, and the folder for them does not exist, so only the shipped
        // roots count.
        TrustAnchors anchors = TrustedRoots::anchors({}, c.disabled, QDir::tempPath() + "/nada");
        // The system store is turned off, so shippedAnchorCount sees only the shipped data.
        anchors.useSystemStore = false;
        const auto store = TrustStore::load(anchors);
        EXPECT_EQ(store->shippedAnchorCount(), c.anchors);
        // All 14 intermediates are loaded whichever groups are off, since they only help build
        // chains.
        EXPECT_EQ(sk_X509_num(store->intermediates()), 14);
        // v7 is reported even when its group is turned off.
        ASSERT_EQ(store->notLoadable().size(), 1);
        EXPECT_TRUE(store->notLoadable()[0].path.endsWith("/roots/icpbrasil-raiz-v7.pem"));
        EXPECT_EQ(store->notLoadable()[0].subjectName,
                  "Autoridade Certificadora Raiz Brasileira v7");
    }
}

} // namespace

// The policies a new signature names are the ones in force, with the hash a signature carries
// (the one inside the policy file, which ITI's validator expects), not the hash of the file.
TEST(ShippedTrust, PolicyTableGivesThePoliciesInForceWithTheirPublishedHashes)
{
    // A fixed day is used instead of the clock, so the set of policies in force does not change as
    // time passes.
    const QDate today(2026, 12, 13);
    const struct
    {
        const char* family;
        const char* oid;
        const char* hash;
    } inForce[] = {
        {"AD-RB", "2.16.76.1.7.1.11.1.3",
         "23e4be4b9b362172e4ebb0e72b86a133ece5aad843d8651c6e38a0ba3f08fc60"},
        {"AD-RT", "2.16.76.1.7.1.12.1.3",
         "21d6e8d9f85e5626dc71307337a7cabd6ffef8d085038746775cf0ce6ba4d3b5"},
        {"AD-RC", "2.16.76.1.7.1.13.1.4",
         "712f18a9f0163c1e90da6ff0b7165543378a18a0f06d3cb21668067cac229bd2"},
        {"AD-RA", "2.16.76.1.7.1.14.1.4",
         "ffa9fd474812f6ce63d625679c9ef235a6547b017be941b2c094aa868e67e123"},
    };
    for (const auto& row : inForce) {
        SCOPED_TRACE(row.family);
        const SignaturePolicy* p = policyInForce(QString::fromLatin1(row.family), today);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->oid, QLatin1String(row.oid));
        EXPECT_EQ(p->hash.toHex(), QByteArray(row.hash));
        // The URI is built from the family with '-' turned into '_' and from the version with '.'
        // turned into '_'. AD-RB becomes AD_RB, and a version 1.0 would become 1_0.
        EXPECT_EQ(p->uri, QStringLiteral("http://politicas.icpbrasil.gov.br/PA_PAdES_%1_v%2.der")
                              .arg(QString::fromLatin1(row.family).replace('-', '_'),
                                   QString(p->version).replace('.', '_')));
    }
    // Older versions stay known for the signatures that name them.
    EXPECT_EQ(signaturePolicyName(QStringLiteral("2.16.76.1.7.1.11.1")),
              QStringLiteral("ICP-Brasil PAdES AD-RB v1.0"));
    // The table holds 18 policies, the older versions included, even though only four are in force
    // on the test day.
    EXPECT_EQ(shippedPolicies().size(), 18);
    // On a day far past the test day, no AD-RB policy is in force, so the lookup returns null.
    EXPECT_EQ(policyInForce(QStringLiteral("AD-RB"), QDate(2040, 1, 1)), nullptr);
}
