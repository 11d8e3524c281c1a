// The check of a file the program has just written: a complete file passes with its page
// count; a file cut short, whose cross-reference table points past its end or whose page tree
// lies about its count does not.

#include "Fixtures.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/pdf/WrittenPdf.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(WrittenPdf, OnlyACompleteFilePasses)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("entrada.pdf");
    fixtures::makePdf(in, 5);
    const QString out = dir.filePath("escrito.pdf");
    ASSERT_TRUE(runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite",
                                gsOutputFileArg(out), in.toStdString()})
                    .ok());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QByteArray pastTheEnd = bytes;
    const auto entry = QRegularExpression("\n(\\d{10}) 00000 n").match(QString::fromLatin1(bytes));
    ASSERT_TRUE(entry.hasMatch());
    pastTheEnd.replace(entry.capturedStart(1), 10, "0099999999");
    // The root's /Count says another number of pages than its kids hold.
    ASSERT_TRUE(bytes.contains("/Count 5"));
    QByteArray countDown = bytes, countUp = bytes;
    countDown.replace("/Count 5", "/Count 1");
    countUp.replace("/Count 5", "/Count 9");

    const struct
    {
        const char* name;
        QByteArray content;
        PdfState state;
        int pages;
    } cases[] = {
        {"complete", bytes, PdfState::Ok, 5},
        {"cut in half", bytes.left(bytes.size() / 2), PdfState::Damaged, 0},
        {"without its trailer", bytes.left(bytes.size() - 30), PdfState::Damaged, 0},
        {"empty", QByteArray(), PdfState::Damaged, 0},
        {"an object past the end", pastTheEnd, PdfState::Damaged, 0},
        {"a /Count below its pages", countDown, PdfState::Damaged, 0},
        {"a /Count above its pages", countUp, PdfState::Damaged, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString("%1.pdf").arg(c.name));
        fixtures::writeFile(file, c.content);
        for (const PdfInfo& info : {inspectWrittenPdf(file), inspectWrittenPdf(c.content)}) {
            EXPECT_EQ(info.state, c.state) << info.detail.toStdString();
            EXPECT_EQ(info.pages, c.pages);
        }
    }
    EXPECT_EQ(inspectWrittenPdf(dir.filePath("falta.pdf")).state, PdfState::Missing);
}

// A file readers take only by mending a stream is complete, but not pristine.
TEST(WrittenPdf, PristineMeansEveryObjectParsesAsItStands)
{
    QTemporaryDir dir;
    const QString sound = dir.filePath("inteiro.pdf");
    fixtures::makePdf(sound, 2);
    QFile f(sound);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(f.readAll());
    const auto length = QRegularExpression("/Length (\\d\\d) ").match(text);
    ASSERT_TRUE(length.hasMatch());
    text.replace(length.capturedStart(1), 2, "99");
    const QString mended = dir.filePath("comprimento-errado.pdf");
    fixtures::writeFile(mended, text.toLatin1());

    EXPECT_EQ(inspectPristinePdf(sound).state, PdfState::Ok);
    EXPECT_EQ(inspectPristinePdf(sound).pages, 2);
    EXPECT_EQ(inspectWrittenPdf(mended).state, PdfState::Ok);
    EXPECT_EQ(inspectPristinePdf(mended).state, PdfState::Damaged);
}

} // namespace
