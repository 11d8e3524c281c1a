// Ghostscript through its library: output collected, codes, "%" in output names, the
// watchdog and where a run may write.

#include "Fixtures.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/WrittenPagesWatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

TEST(GhostscriptRun, OutputFileArgumentDoublesPercentOnlyInThePath)
{
    // Ghostscript reads "%" in an output file name as a format directive, so a literal percent in
    // the path is doubled. The pattern's own "%05d" stays single because only the path part is
    // escaped.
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
    // The argument vector begins with "gs" in the argv[0] place. The callback given second must be
    // called during the run, which `called` records.
    const auto r = runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
                                   gsOutputFileArg(out), in.toStdString()},
                                  [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(r.ok()) << r.output.toStdString();
    // pdfinfo confirms the two pages were written at the path with "%" and accents, not at a name
    // changed by the escaping.
    EXPECT_EQ(fixtures::pdfinfoPages(out), 2);
}

// A host whose numbers follow a decimal-comma locale (a Qt program under pt_BR.UTF-8 that has
// not reset LC_NUMERIC): Ghostscript still reads pdfmark's reals and extracts text.
TEST(GhostscriptRun, DecimalCommaLocaleOfTheHostDoesNotReachGhostscript)
{
    // The current LC_NUMERIC is saved before the switch. Restore's destructor puts it back on
    // every exit from the test, including a failed ASSERT below.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
        GTEST_SKIP() << "the pt_BR.UTF-8 locale is not installed";
    struct Restore
    {
        std::string locale;
        ~Restore() { std::setlocale(LC_NUMERIC, locale.c_str()); }
    } restore{before};
    char decimal[8];
    // This proves the switch took effect: under pt_BR the C library formats 0.5 as "0,5", the
    // condition the runs below must withstand.
    std::snprintf(decimal, sizeof decimal, "%.1f", 0.5);
    ASSERT_STREQ(decimal, "0,5");

    QTemporaryDir dir;
    const QString in = dir.filePath("entrada.pdf");
    fixtures::makePdf(in, 2, "Texto");
    const QString marked = dir.filePath("marcado.pdf");
    // The fractional coordinates in the pdfmark are the numbers a decimal-comma parse would
    // misread.
    const auto r = runGhostscript(
        {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
         gsOutputFileArg(marked), "-c",
         "[ /Rect [10.5 10.25 120.75 60.5] /Contents (nota) /Subtype /Text /ANN pdfmark", "-f",
         in.toStdString()});
    EXPECT_TRUE(r.ok()) << r.output.toStdString();
    EXPECT_EQ(fixtures::pdfinfoPages(marked), 2);

    // gsOutputFileArg escapes only the folder part, and "%d.txt" is appended unescaped, so
    // txtwrite writes one file per page: p1.txt and p2.txt.
    const auto t =
        runGhostscript({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=txtwrite",
                        gsOutputFileArg(dir.filePath("p")) + "%d.txt", in.toStdString()});
    EXPECT_TRUE(t.ok()) << t.output.toStdString();
    QFile page(dir.filePath("p2.txt"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // simplified() collapses the layout whitespace of the extracted text, so only the words are
    // compared.
    EXPECT_EQ(QString::fromUtf8(page.readAll()).simplified(), QString("Texto pagina 2"));
}

TEST(GhostscriptRun, FailuresAreCollectedNotPrinted)
{
    QTemporaryDir dir;
    // The input does not exist, so the run fails. Its messages are collected in r.output instead
    // of being printed, and firstErrorLine must find a non-empty line among them.
    const auto r = runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                   gsOutputFileArg(dir.filePath("x.pdf")),
                                   dir.filePath("nao-existe.pdf").toStdString()});
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.firstErrorLine().isEmpty()) << r.output.toStdString();
}

TEST(GhostscriptRun, VersionIsReadFromTheLibrary)
{
    // The version must be digits, a dot, exactly two digits, a dot and one digit, with nothing
    // before or after.
    EXPECT_TRUE(ghostscriptVersion().contains(QRegularExpression("^\\d+\\.\\d\\d\\.\\d$")))
        << ghostscriptVersion().toStdString();
}

TEST(GhostscriptRun, TimeLimitGrowsWithTheInput)
{
    const qint64 mib = 1024 * 1024;
    const struct
    {
        qint64 bytes;
        long seconds;
    } cases[] = {{0, 300}, {1, 600}, {mib, 600}, {mib + 1, 900}, {100 * mib, 30'300}};
    // The cases fit 300 s plus 300 s per started MiB: 0 bytes gives 300, and 1 byte or exactly 1
    // MiB gives 600. One byte more gives 900, and 100 MiB gives 300 + 100 × 300 = 30300.
    for (const auto& c : cases)
        EXPECT_EQ(ghostscriptTimeLimit(c.bytes).count(), c.seconds) << c.bytes;
}

TEST(GhostscriptRun, WritingIsPermittedInTheOutputFoldersOnly)
{
    // The permit comes from the -sOutputFile value. The doubled "%%" is undone, the file name with
    // its page pattern is dropped, and the folder with its trailing slash is allowed for writing.
    // Arguments without an output file give no permit at all.
    EXPECT_EQ(
        ghostscriptPermitArgs({"gs", "-dSAFER", "-sOutputFile=/a/50%% b/x%05d.pdf", "/in/c.pdf"}),
        (std::vector<std::string>{"--permit-file-write=/a/50% b/"}));
    EXPECT_TRUE(ghostscriptPermitArgs({"gs", "-dSAFER", "/in/c.pdf"}).empty());
}

// A PostScript program that never ends, also when it tries to catch the interruption.
TEST(GhostscriptRun, WatchdogEndsARunThatDoesNotFinish)
{
    QTemporaryDir dir;
    // The second program wraps its loop in "stopped" and loops again, so ending the run must not
    // depend on the program letting the interruption through.
    for (const QByteArray& program :
         {QByteArray("%!PS\n{} loop\n"), QByteArray("%!PS\n{ { {} loop } stopped pop } loop\n")}) {
        const QString ps = dir.filePath("laco.ps");
        fixtures::writeFile(ps, program);
        QElapsedTimer clock;
        clock.start();
        // A limit of 1.5 s; the expected message below states it as "2 segundos".
        const auto r = runGhostscript(
            {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", ps.toStdString()}, {},
            std::chrono::milliseconds(1500));
        // The 20 s bound leaves room for slow machines while still proving that the run did not go
        // on for ever.
        EXPECT_LT(clock.elapsed(), 20'000);
        EXPECT_TRUE(r.timedOut);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.firstErrorLine(), "o processamento foi interrompido por não terminar em 2 "
                                      "segundos (o arquivo pode estar danificado ou ter conteúdo "
                                      "malicioso)");
    }
}

// Under -dSAFER a program writes only where the run permits: the output's folder and the
// temporary folder (which the front ends point into the run folder).
TEST(GhostscriptRun, SafeRunsWriteOnlyBesideTheirOutput)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("saida"));
    QDir().mkpath(dir.filePath("outra"));
    QDir().mkpath(dir.filePath("privada"));
    // TMPDIR is saved and pointed at "privada" for the run. It is restored right after, unset if
    // it was not set before, so later tests see the original environment.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.filePath("privada")));
    const QString ps = dir.filePath("grava.ps");
    // The write into "outra" sits inside "stopped", so its refusal does not end the program. The
    // write into "saida", beside the output, must then succeed.
    fixtures::writeFile(ps, "%!PS\n"
                            "{ (" +
                                dir.filePath("outra/fora.txt").toUtf8() +
                                ") (w) file closefile } stopped pop\n"
                                "(" +
                                dir.filePath("saida/dentro.txt").toUtf8() +
                                ") (w) file closefile\n");
    const auto r = runGhostscript({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                   gsOutputFileArg(dir.filePath("saida/x.pdf")), ps.toStdString()});
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
    EXPECT_FALSE(QFile::exists(dir.filePath("outra/fora.txt"))) << r.output.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("saida/dentro.txt"))) << r.output.toStdString();
}

// The pages a run has written, counted from what it leaves on the disk: the content streams of
// one PDF (also when the file is read piece by piece as it grows), the files of a numbered
// output.
TEST(GhostscriptRun, WrittenPagesAreCountedFromTheOutput)
{
    // Two of the four stream headers are counted. The image XObject's header is not, and the last
    // header counts although the data is cut off right after it, as happens while a file is still
    // growing.
    EXPECT_EQ(WrittenPagesWatch::contentStreams(
                  "5 0 obj\n<</Length 6 0 R/Filter /FlateDecode>>stream\nxx\nendstream\n"
                  "7 0 obj\n<</Type/XObject/Subtype/Image/Width 2/Length 9>>stream\nyy\n"
                  "8 0 obj\n<</Length 12>>\nstream\nzz\n"
                  "9 0 obj\n<</Filter/FlateDecode/Length1 3/Length 40>>stream\n"),
              2);

    QTemporaryDir dir;
    const QString in = dir.filePath("entrada.pdf");
    fixtures::makePdf(in, 40);
    const QString out = dir.filePath("saida.pdf");
    const std::vector<std::string> merge{"gs",
                                         "-dBATCH",
                                         "-dNOPAUSE",
                                         "-q",
                                         "-sDEVICE=pdfwrite",
                                         gsOutputFileArg(out),
                                         in.toStdString()};
    ASSERT_TRUE(runGhostscript(merge).ok());
    QFile whole(out);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString growing = dir.filePath("crescendo.pdf");
    auto watchArgs = merge;
    // Index 5 of `merge` is the -sOutputFile argument, so this watch looks at "crescendo.pdf",
    // which the loop below grows from the finished output.
    watchArgs[5] = gsOutputFileArg(growing);
    WrittenPagesWatch watch(watchArgs);
    int last = 0;
    // Each step rewrites the file with a prefix 997 bytes longer. The count may only stay or grow,
    // and once the whole file is present it must reach all 40 pages.
    for (qsizetype at = 0; at < bytes.size(); at += 997) {
        fixtures::writeFile(growing, bytes.left(at + 997));
        const int pages = watch.pages();
        EXPECT_GE(pages, last);
        last = pages;
    }
    EXPECT_EQ(last, 40);
    // A watch built from the original arguments reads the finished output at once and counts the
    // same 40 pages.
    EXPECT_EQ(WrittenPagesWatch(merge).pages(), 40);

    // The folder name holds a "%", so the watch must find the folder through the doubled percent
    // of the pattern argument. The 40 pages give files numbered 00001 to 00040, and the last has
    // no successor yet, so the watch counts 39.
    const QString pages = dir.filePath("50% paginas/");
    QDir().mkpath(pages);
    ASSERT_TRUE(
        runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
                        gsOutputFilePatternArg(pages + "Doc", "%05d.pdf"), in.toStdString()})
            .ok());
    // The newest file may still be open: it counts once the next one exists.
    EXPECT_EQ(WrittenPagesWatch({"gs", gsOutputFilePatternArg(pages + "Doc", "%05d.pdf")}).pages(),
              39);
}
