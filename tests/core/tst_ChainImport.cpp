// Importing a chain of authorities from a ZIP archive of certificate files: the intermediate
// authorities go to the user's intermediate certificates and then complete the chains of
// signatures that carry only the signer's certificate; a root is taken only when the program
// ships it; everything else is named and left out; what is no archive of certificates is
// refused.

#include "Fixtures.h"
#include "TestPki.h"
#include "VerifFixtures.h"
#include "core/settings/ChainImport.h"
#include "core/verification/CertificateFiles.h"
#include "core/verification/SignatureVerifier.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using pki::CertOrder;
using pki::TestCert;

namespace {

// Tests TrustedRoots::importChain against a small PKI built in a temporary folder. SetUp places a
// root and an intermediate in a shipped trust tree, issues a new intermediate that exists only in
// the archive, and zips these three together with a foreign root, a personal certificate, a broken
// .crt and a text file. The first test checks the counts, the reason given for each ignored entry
// and the files written. It then shows that a signature carrying only its signer goes from
// Indeterminate to Valid, and that a second import adds nothing. The second test checks the
// refused inputs, which leave the user folders uncreated. authority() builds the CA orders used
// for every authority.
CertOrder authority(const QString& name)
{
    CertOrder s;
    s.commonName = name;
    s.ca = true;
    return s;
}

class ChainImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The shipped folder has the roots and intermediates subfolders; importChain receives it
        // so it can tell which roots the program ships.
        shipped = dir.filePath("trust");
        QDir().mkpath(shipped + "/roots");
        QDir().mkpath(shipped + "/intermediates");
        files = dir.filePath("pacote");
        QDir().mkpath(files);
        // The user folders are only paths at this point; the refusal test depends on them not
        // existing until an import succeeds.
        userRoots = dir.filePath("certificados-raiz/");
        userIntermediates = dir.filePath("certificados-intermediarios/");
        // A null issuer makes this certificate self-signed, and it is written under shipped/roots.
        root = pki::issue(authority("Raiz ICP Teste"), nullptr, shipped + "/roots",
                          "icpbrasil-raiz-teste");
        shippedMid = pki::issue(authority("AC Embarcada"), &root, shipped + "/intermediates",
                                "ac-embarcada");
        // The .orig file is only the issue output; the archive gets a DER copy named ac-nova.crt
        // through crt.
        newMid = pki::issue(authority("AC Nova"), &root, files, "ac-nova.orig");
        // The archive as ITI publishes it: DER .crt files, here with some that do not belong.
        const auto crt = [&](const TestCert& c, const QString& name) {
            // crt writes the certificate as DER into the package folder and returns the path, so
            // each call can sit in the makeZip list.
            writeFile(files + "/" + name, CertificateFiles::der(c.cert.get()));
            return files + "/" + name;
        };
        // This root is self-signed but stored outside the shipped tree, so no shipped root matches
        // it.
        const TestCert strangeRoot = pki::issue(authority("Raiz Estranha"), nullptr, files, "x");
        // The default order, unlike authority(), does not ask for a CA certificate.
        const TestCert person = pki::issue(CertOrder{}, &newMid, files, "pessoa.orig");
        writeFile(files + "/lixo.crt", "não sou um certificado");
        writeFile(files + "/leia-me.txt", "certificados da cadeia");
        archive = dir.filePath("ACcompactado.zip");
        // There are seven entries: three authorities that chain to the shipped root, plus four
        // that must be ignored.
        makeZip(archive, {crt(newMid, "ac-nova.crt"), crt(shippedMid, "ac-embarcada.crt"),
                          crt(root, "raiz.crt"), crt(strangeRoot, "raiz-estranha.crt"),
                          crt(person, "pessoa.crt"), files + "/lixo.crt", files + "/leia-me.txt"});
    }

    // The fixture's folders are passed on; erro may be null when the reason is not checked.
    std::optional<TrustedRoots::ChainImport> importar(const QString& zip, QString* erro = nullptr)
    {
        return TrustedRoots::importChain(zip, erro, userIntermediates, userRoots, shipped);
    }

    QTemporaryDir dir;
    QString shipped, files, userRoots, userIntermediates, archive;
    TestCert root, shippedMid, newMid;
};

TEST_F(ChainImportTest, IntermediatesAreAddedAndCompleteSignerOnlyChains)
{
    // A signature that carries only its signer's certificate, under the new authority.
    const TestCert signer = pki::issue(CertOrder{}, &newMid, dir.path(), "assinante");
    const QString plain = dir.filePath("plain.pdf"), signedFile = dir.filePath("assinado.pdf");
    makePdf(plain, 1);
    verif::CraftOptions o;
    o.cms.signer = &signer;
    ASSERT_TRUE(verif::craftSigned(plain, signedFile, o));
    // Both user folders are still empty, so the chain cannot reach a root and the result is
    // Indeterminate.
    TrustAnchors anchors{false, {userRoots}, {}};
    anchors.intermediateFolders << userIntermediates;
    EXPECT_EQ(SignatureVerifier(signedFile, anchors).result(0).status,
              SignatureStatus::Indeterminate);

    QString erro;
    const auto first = importar(archive, &erro);
    ASSERT_TRUE(first.has_value()) << erro.toStdString();
    // Worked numbers: ac-nova is added (1); the root matches the shipped one and is copied to the
    // user roots (1); ac-embarcada is already shipped (1); the other 4 entries are ignored, for 7
    // in total.
    EXPECT_EQ(first->intermediatesAdded, 1);
    EXPECT_EQ(first->rootsAdded, 1); // the shipped root, by its fingerprint
    EXPECT_EQ(first->alreadyPresent, 1);
    EXPECT_EQ(first->ignored,
              (QStringList{"raiz-estranha.crt: autoridade raiz que não está entre as do programa",
                           "pessoa.crt: não é o certificado de uma autoridade certificadora",
                           "lixo.crt: não é um certificado (PEM ou DER)",
                           "leia-me.txt: não é um arquivo de certificado"}));
    const QString newSha = QString::fromLatin1(CertificateFiles::sha256Hex(newMid.cert.get()));
    // The intermediate is stored as a PEM file named by its SHA-256 hex fingerprint.
    EXPECT_EQ(QDir(userIntermediates).entryList(QDir::Files), QStringList{newSha + ".pem"});
    ASSERT_EQ(TrustedRoots::list(userRoots).size(), 1);
    EXPECT_EQ(TrustedRoots::list(userRoots)[0].subjectName, "Raiz ICP Teste");

    // The same anchors now find the new intermediate and the root, so the signature is Valid.
    const SignatureResult r = SignatureVerifier(signedFile, anchors).result(0);
    EXPECT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
    EXPECT_EQ(r.certificate.trustReason, "cadeia confiável até a autoridade raiz Raiz ICP Teste");

    // Again: nothing new.
    const auto second = importar(archive);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->intermediatesAdded, 0);
    EXPECT_EQ(second->rootsAdded, 0);
    // All three authorities are now already present, and the folder still holds one file.
    EXPECT_EQ(second->alreadyPresent, 3);
    EXPECT_EQ(QDir(userIntermediates).entryList(QDir::Files).size(), 1);
}

TEST_F(ChainImportTest, WhatIsNoArchiveOfAuthoritiesIsRefused)
{
    // Text under a .zip name: the content is checked, not the extension.
    const QString text = dir.filePath("cadeia.zip");
    writeFile(text, "não sou um arquivo zip");
    const QString noAuthority = dir.filePath("sem-ac.zip");
    // pessoa.crt already exists because SetUp wrote it through crt.
    makeZip(noAuthority, {files + "/leia-me.txt", files + "/pessoa.crt", files + "/lixo.crt"});
    struct Case
    {
        QString zip;
        const char* reason;
    };
    const Case cases[] = {
        {text, "o arquivo não é um arquivo ZIP válido"},
        {noAuthority, "o arquivo ZIP não contém certificados de autoridades certificadoras"},
        {dir.filePath("nao-existe.zip"), "o arquivo não foi encontrado ou não pôde ser lido"},
        {dir.path(), "o arquivo não foi encontrado ou não pôde ser lido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zip.toStdString());
        QString erro;
        EXPECT_FALSE(importar(c.zip, &erro).has_value());
        EXPECT_EQ(erro, QString::fromUtf8(c.reason));
    }
    // A refused import creates neither user folder.
    EXPECT_FALSE(QFileInfo::exists(userIntermediates));
    EXPECT_FALSE(QFileInfo::exists(userRoots));
}

} // namespace
