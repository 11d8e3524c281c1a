// The user's trusted roots: certificate files read in PEM and DER, copied into the roots
// folder, refused when they are not certificates or already there, listed and removed.

#include "Fixtures.h"
#include "core/settings/TDadosConfiguracao.h"
#include "core/settings/TrustedRoots.h"
#include "core/verification/ShippedTrust.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Each test gets a fresh temporary folder holding two self-signed roots, Beta as PEM and Alfa as
// DER, and a path for the roots folder inside it.
class TrustedRootsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters because the tests build expected paths by appending file
        // names directly; the folder itself is not created here.
        roots = dir.filePath("raizes/");
        pem = makeRoot("Raiz Zolvane Beta", "beta.pem");
        der = dir.filePath("alfa.cer");
        // Alfa is first made as PEM and then converted by OpenSSL to DER under a .cer name, so
        // read has to recognise both encodings.
        const QString alfaPem = makeRoot("Raiz Zolvane Alfa", "alfa-origem.pem");
        ASSERT_EQ(
            runTool("openssl", {"x509", "-in", alfaPem, "-outform", "DER", "-out", der}).exitCode,
            0);
    }

    // A self-signed CA certificate valid for 3650 days from now.
    QString makeRoot(const QString& cn, const QString& name)
    {
        const QString out = dir.filePath(name);
        const auto r = runTool("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                           "-keyout", dir.filePath(name + ".key"), "-out", out,
                                           "-utf8", "-subj", "/CN=" + cn, "-days", "3650"});
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return out;
    }

    QTemporaryDir dir;
    QString roots, pem, der;
};

// read yields the subject's common name, the validity dates in UTC and the DER bytes, whichever
// encoding the file had.
TEST_F(TrustedRootsTest, ReadsPemAndDer)
{
    QString erro;
    const auto a = TrustedRoots::read(pem, &erro);
    ASSERT_TRUE(a.has_value()) << erro.toStdString();
    EXPECT_EQ(a->subjectName, "Raiz Zolvane Beta");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_LE(a->notBefore, now);
    // notBefore is the moment OpenSSL made the root, so it falls within the last hour, and 3650
    // days separate it from notAfter.
    EXPECT_GT(a->notBefore, now.addSecs(-3600));
    EXPECT_EQ(a->notBefore.daysTo(a->notAfter), 3650);
    EXPECT_EQ(a->notAfter.timeSpec(), Qt::UTC);
    EXPECT_FALSE(a->der.isEmpty());

    const auto b = TrustedRoots::read(der);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->subjectName, "Raiz Zolvane Alfa");
}

TEST_F(TrustedRootsTest, FilesThatAreNotCertificatesAreRefused)
{
    const QString text = dir.filePath("nota.pem");
    writeFile(text, "isto não é um certificado\n");
    const QString key = dir.filePath("beta.pem.key");
    const QString pdf = dir.filePath("documento.crt");
    // A PDF named .crt passes any extension check, so only its content can get it refused.
    makePdf(pdf, 1);
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        {text, "o arquivo não é um certificado (PEM ou DER)"},
        {key, "o arquivo não é um certificado (PEM ou DER)"},
        {pdf, "o arquivo não é um certificado (PEM ou DER)"},
        {dir.filePath("nao-existe.pem"), "o arquivo não foi encontrado ou não pôde ser lido"},
        {dir.path(), "o arquivo não foi encontrado ou não pôde ser lido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString erro;
        EXPECT_FALSE(TrustedRoots::read(c.path, &erro).has_value());
        EXPECT_EQ(erro, c.reason);
        // Cleared so that add must write its own message rather than keep the one read left.
        erro.clear();
        EXPECT_TRUE(TrustedRoots::add(c.path, &erro, roots).isEmpty());
        EXPECT_FALSE(erro.isEmpty());
    }
    EXPECT_TRUE(TrustedRoots::list(roots).isEmpty());
}

TEST_F(TrustedRootsTest, AddListAndRemove)
{
    QString erro;
    const QString beta = TrustedRoots::add(pem, &erro, roots);
    // add returns the path of the copy, which keeps the source's file name.
    ASSERT_EQ(beta, roots + "beta.pem") << erro.toStdString();
    const QString alfa = TrustedRoots::add(der, &erro, roots);
    ASSERT_EQ(alfa, roots + "alfa.cer") << erro.toStdString();
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes(pem), bytes(beta)); // copied as it was

    // The same certificate again, even under another name, is refused.
    const QString copia = dir.filePath("copia.crt");
    // copia.crt holds Beta's exact bytes, so the refusal is by content, not by name.
    QFile::copy(pem, copia);
    EXPECT_TRUE(TrustedRoots::add(copia, &erro, roots).isEmpty());
    EXPECT_EQ(erro, "este certificado já está na lista");
    // A wrong extension is refused before anything is read.
    const QString txt = dir.filePath("raiz.txt");
    QFile::copy(pem, txt);
    EXPECT_TRUE(TrustedRoots::add(txt, &erro, roots).isEmpty());
    EXPECT_EQ(erro, "o arquivo deve ter a extensão .crt, .cer ou .pem");
    // Another certificate whose file has a name already taken gets a number.
    QDir().mkpath(dir.filePath("outra"));
    const QString gama = dir.filePath("outra/beta.pem");
    QFile::copy(makeRoot("Raiz Zolvane Gama", "gama.pem"), gama);
    // Gama's file is also called beta.pem, so its copy is numbered beta-2.pem instead of replacing
    // Beta's.
    EXPECT_EQ(TrustedRoots::add(gama, &erro, roots), roots + "beta-2.pem");

    // Files that are not certificates in the folder are ignored; the list is by name.
    writeFile(roots + "lixo.pem", "nada");
    writeFile(roots + "leia-me.txt", "nada");
    // lixo.pem has an accepted extension but no certificate, and leia-me.txt has neither; both are
    // left out, and the three entries come sorted by subject name.
    const auto list = TrustedRoots::list(roots);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].subjectName, "Raiz Zolvane Alfa");
    EXPECT_EQ(list[1].subjectName, "Raiz Zolvane Beta");
    EXPECT_EQ(list[2].subjectName, "Raiz Zolvane Gama");
    EXPECT_EQ(list[0].path, alfa);

    EXPECT_TRUE(TrustedRoots::remove(alfa, &erro));
    EXPECT_FALSE(QFileInfo::exists(alfa));
    EXPECT_EQ(TrustedRoots::list(roots).size(), 2);
    // Removing a path that is already gone fails and says so.
    EXPECT_FALSE(TrustedRoots::remove(alfa, &erro));
    EXPECT_EQ(erro, "não foi possível remover o arquivo");
    EXPECT_TRUE(QFileInfo::exists(pem)); // the user's own files are never touched
}

TEST_F(TrustedRootsTest, FolderAndAnchors)
{
    // ZOLVANE_HOME sets the folder under which the roots and intermediates folders are named; it
    // is unset at the end so later tests do not inherit it.
    qputenv("ZOLVANE_HOME", QFile::encodeName(dir.path()));
    EXPECT_EQ(TrustedRoots::folder(), dir.path() + "/certificados-raiz/");
    // The files passed to anchors are carried into its files list beside the roots folder.
    const TrustAnchors a = TrustedRoots::anchors({pem});
    EXPECT_TRUE(a.useSystemStore);
    EXPECT_EQ(a.folders, QStringList{dir.path() + "/certificados-raiz/"});
    EXPECT_EQ(a.files, QStringList{pem});
    // Out of the box: the shipped data, every group on, and the user's intermediates.
    EXPECT_EQ(a.shippedFolder, ShippedTrust::folder());
    EXPECT_FALSE(a.shippedFolder.isEmpty());
    EXPECT_TRUE(a.disabledGroups.isEmpty());
    EXPECT_EQ(a.intermediateFolders, QStringList{dir.path() + "/certificados-intermediarios/"});
    EXPECT_EQ(TrustedRoots::anchors({}, {"gov.br"}).disabledGroups, QStringList{"gov.br"});
    qunsetenv("ZOLVANE_HOME");
}

// Each group setting is a string: "-1" and an empty value from an older config leave the group on,
// "0" turns it off, and "1" also leaves it on.
TEST_F(TrustedRootsTest, GroupSettingsTurnShippedGroupsOff)
{
    struct Case
    {
        const char* icpBrasil;
        const char* govBr;
        QStringList disabled;
    };
    const Case cases[] = {
        {"-1", "-1", {}},
        {"", "", {}}, // a config.ini from before these settings
        {"0", "-1", {"icp-brasil"}},
        {"1", "0", {"gov.br"}},
        {"0", "0", {"icp-brasil", "gov.br"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.icpBrasil) + "/" + c.govBr);
        TDadosConfiguracao dados;
        *TrustedRoots::groupSetting(dados, "icp-brasil") = c.icpBrasil;
        *TrustedRoots::groupSetting(dados, "gov.br") = c.govBr;
        EXPECT_EQ(dados.raizesicpbrasil, c.icpBrasil);
        EXPECT_EQ(dados.raizesgovbr, c.govBr);
        // When both groups are off, icp-brasil comes before gov.br in the list.
        EXPECT_EQ(TrustedRoots::disabledGroups(dados), c.disabled);
    }
    EXPECT_TRUE(TrustedRoots::disabledGroups(TDadosConfiguracao{}).isEmpty());
    EXPECT_EQ(TrustedRoots::groupSetting(TDadosConfiguracao{}, "outro"), nullptr);
}

} // namespace
