// The windowed program's command line: help, version, files (paths and file:// URLs), "--".

#include "ui/app/AppCommandLine.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(AppCommandLine, ReadsOptionsAndFiles)
{
    const QString here = QDir::currentPath();
    // Each row gives the arguments and the expected flags, files and error. A relative name is
    // joined to the current folder ("b.pdf" becomes here + "/b.pdf"), and a file URL is
    // percent-decoded (%20 becomes a space, %25 a percent sign). After "--", even "--help" is a
    // file name, and an unknown option leaves no files.
    const struct
    {
        QStringList args;
        bool help, version;
        QStringList files;
        QString error;
    } cases[] = {
        {{}, false, false, {}, {}},
        {{"--help"}, true, false, {}, {}},
        {{"-h"}, true, false, {}, {}},
        {{"--version"}, false, true, {}, {}},
        {{"/docs/a.pdf", "b.pdf"}, false, false, {"/docs/a.pdf", here + "/b.pdf"}, {}},
        {{"file:///docs/relat%C3%B3rio%2050%25.pdf"},
         false,
         false,
         {QString::fromUtf8("/docs/relatório 50%.pdf")},
         {}},
        {{"--", "-x.pdf", "--help"}, false, false, {here + "/-x.pdf", here + "/--help"}, {}},
        {{"--abrir", "a.pdf"}, false, false, {}, "Opção desconhecida: --abrir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const AppCommandLine got = readAppCommandLine(c.args);
        EXPECT_EQ(got.help, c.help);
        EXPECT_EQ(got.version, c.version);
        EXPECT_EQ(got.files, c.files);
        EXPECT_EQ(got.error, c.error);
    }
    // The help text opens with the usage line.
    EXPECT_TRUE(appHelpText().startsWith("Uso: zolvane "));
}
