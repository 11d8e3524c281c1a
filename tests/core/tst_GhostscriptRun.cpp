// Ghostscript through its library: output collected, codes, "%" in output names.

#include "Fixtures.h"
#include "ghostscript/GhostscriptRun.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GhostscriptRun, OutputFileArgumentDoublesPercentOnlyInThePath)
{
    EXPECT_EQ(gsOutputFileArg("/tmp/50% off/x.pdf"), "-sOutputFile=/tmp/50%% off/x.pdf");
    EXPECT_EQ(gsOutputFileArg("/tmp/a.pdf"), "-sOutputFile=/tmp/a.pdf");
    EXPECT_EQ(gsOutputFilePatternArg("/tmp/100%/Doc-Pagina", "%05d.jpg"),
              "-sOutputFile=/tmp/100%%/Doc-Pagina%05d.jpg");
}

TEST(GhostscriptRun, WritesIntoAFolderWithPercentAndAccents)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("entrada ç.pdf");
    fixtures::makePdf(in, 2);
    const QString out = dir.filePath("50% ação/saída.pdf");
    QDir().mkpath(QFileInfo(out).absolutePath());
    bool called = false;
    const auto r = runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
                                   gsOutputFileArg(out), in.toStdString()},
                                  [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(r.ok()) << r.output.toStdString();
    EXPECT_EQ(fixtures::pdfinfoPages(out), 2);
}

TEST(GhostscriptRun, FailuresAreCollectedNotPrinted)
{
    QTemporaryDir dir;
    const auto r = runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                   gsOutputFileArg(dir.filePath("x.pdf")),
                                   dir.filePath("nao-existe.pdf").toStdString()});
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.firstErrorLine().isEmpty()) << r.output.toStdString();
}

TEST(GhostscriptRun, VersionIsReadFromTheLibrary)
{
    EXPECT_TRUE(ghostscriptVersion().contains(QRegularExpression("^\\d+\\.\\d\\d\\.\\d$")))
        << ghostscriptVersion().toStdString();
}
