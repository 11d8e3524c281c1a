// Where settings and work files live, base names, and emptying the work folder.

#include "Fixtures.h"
#include "core/platform/AppPaths.h"
#include "core/platform/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks how AppPaths picks the config and work folders from a program folder and the environment,
// and how it splits file paths into base name and folder. It also checks FileOps on a temporary
// folder: ApagaArquivos removes only that folder's own files, and replaceFile puts one file in
// place of another. The first test sets process environment variables and removes ZOLVANE_HOME
// again at its end.
TEST(AppPaths, OnlyAMarkedCopyIsPortable)
{
    // ZOLVANE_HOME is cleared first because it overrides every other choice. The XDG variables
    // move the user's folders into the temporary home, so the expected paths can be built from it.
    qunsetenv("ZOLVANE_HOME");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    const QString userConfig = home.path() + "/config/Zolvane/";
    const QString userWork = home.path() + "/cache/Zolvane/Temp";

    // A writable program folder, even one holding an old config.ini, is not portable until
    // the marker is there; then that config.ini is the one used.
    QTemporaryDir dir;
    const QString program = dir.path() + "/";
    fixtures::writeFile(program + "config.ini", "[DADOS]\n");
    // config.ini alone does not count: both folders still resolve under the XDG roots, with the
    // Zolvane subfolder appended.
    EXPECT_EQ(AppPaths::configFolderFor(program), userConfig);
    EXPECT_EQ(AppPaths::workFolderFor(program), userWork);
    // The marker is empty, because only its presence is checked.
    fixtures::writeFile(program + AppPaths::kPortableMarker, "");
    EXPECT_EQ(AppPaths::configFolderFor(program), program);
    EXPECT_EQ(AppPaths::workFolderFor(program), program + "Temp");

    // A read-only folder such as /usr/bin uses the user's folders.
    const QString readOnly = "/proc/1/";
    // An ordinary user cannot write to /proc/1/, so it serves as a read-only program folder
    // without a real install.
    EXPECT_EQ(AppPaths::configFolderFor(readOnly), userConfig);
    EXPECT_EQ(AppPaths::workFolderFor(readOnly), userWork);

    // ZOLVANE_HOME wins over both.
    qputenv("ZOLVANE_HOME", home.path().toUtf8());
    // With the variable set, the config folder ends in a separator, and config.ini and Temp sit
    // directly under the home path, even for the marked program folder.
    EXPECT_EQ(AppPaths::configFolderFor(program), home.path() + "/");
    EXPECT_EQ(AppPaths::configFile(), home.path() + "/config.ini");
    EXPECT_EQ(AppPaths::workFolder(), home.path() + "/Temp");
    // Removed again so that later tests in the same process do not inherit it.
    qunsetenv("ZOLVANE_HOME");
}

// The table shows that only a final ".pdf" is dropped, in any letter case, and only when a name
// comes before it; a bare name with no folder works too.
TEST(AppPaths, NamesAndFolders)
{
    const struct
    {
        const char* path;
        const char* base;
    } nomes[] = {
        {"/docs/Contrato.PDF", "Contrato"},
        {"/docs/relatório 2024.pdf", "relatório 2024"},
        {"/docs/a.pDf", "a"},
        {"/docs/sem-extensão", "sem-extensão"}, // four characters are not an extension
        {"/docs/foto.jpeg", "foto.jpeg"},
        {"/docs/x.pdf.bak", "x.pdf.bak"},
        {"/docs/.pdf", ".pdf"},
        {"nome.pdf", "nome"},
    };
    for (const auto& n : nomes)
        EXPECT_EQ(AppPaths::baseName(QString::fromUtf8(n.path)), QString::fromUtf8(n.base))
            << n.path;
    // folderPart keeps the trailing separator and gives an empty string for a bare name, and
    // withTrailingSeparator adds a separator only when one is missing.
    EXPECT_EQ(AppPaths::folderPart("/docs/sub/a.pdf"), QString("/docs/sub/"));
    EXPECT_EQ(AppPaths::folderPart("a.pdf"), QString());
    EXPECT_EQ(AppPaths::withTrailingSeparator("/saida"), QString("/saida/"));
    EXPECT_EQ(AppPaths::withTrailingSeparator("/saida/"), QString("/saida/"));
}

TEST(FileOps, ApagaArquivosDeletesFilesButNotFolders)
{
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("a.pdf"), "x");
    fixtures::writeFile(dir.filePath(".oculto"), "x");
    fixtures::writeFile(dir.filePath("sub/dentro.pdf"), "x");
    // Hidden files are deleted as well, while subfolders and their contents stay.
    ApagaArquivos(dir.path() + "/");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.pdf")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(".oculto")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("sub/dentro.pdf")));
    // A folder that does not exist must pass without failing the test.
    ApagaArquivos(dir.filePath("nao-existe/")); // nothing to do, nothing reported
}

TEST(FileOps, ReplaceFileSwapsInOneStep)
{
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath("novo"), "novo");
    fixtures::writeFile(dir.filePath("velho"), "velho");
    // After the swap, the target holds the source's bytes and the source name is gone.
    EXPECT_TRUE(replaceFile(dir.filePath("novo"), dir.filePath("velho")));
    QFile f(dir.filePath("velho"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("novo"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("novo")));
    // The temporary name lies in the target's own folder and starts with a dot, the file name and
    // a dot.
    EXPECT_TRUE(temporarySibling(dir.filePath("x.pdf")).startsWith(dir.path() + "/.x.pdf."));
}
