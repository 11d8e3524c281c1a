// The signature verifier against signatures made by independent signers (pdfsig, @signpdf,
// podofosign) and by openssl over chosen byte ranges, and against tampered copies of them.

#include "Fixtures.h"
#include "VerifFixtures.h"
#include "core/verification/SignatureVerifier.h"

#include <QDateTime>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <functional>
#include <random>

using namespace fixtures;
using namespace verif;

namespace {

class SignatureVerifierTest : public ::testing::Test
{
protected:
    // Aborts the test if the temporary directory or the test signer is unusable, since every case
    // writes into that directory and most sign with that signer; then writes the one-page unsigned
    // input that the tests sign or tamper with.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(testSigner().ok);
        plain = path("plain.pdf");
        makePdf(plain, 1, QStringLiteral("Contrato"));
    }

    // Joins with a plain "/" and does no checks, so `name` must be a bare file name; for example,
    // path("x.pdf") gives the temporary directory followed by "/x.pdf".
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // Signs `input` with the signer named `by` into a new file and returns its path.
    QString signWith(const QString& by, const QString& input, const QString& name)
    {
        const QString out = path(name);
        bool ok = false;
        // An unknown `by` leaves `ok` false: the EXPECT below records the failure without
        // aborting, and the caller still gets a path to a file that was never written.
        if (by == "pdfsig")
            ok = signWithPdfsig(input, out);
        else if (by == "signpdf")
            ok = signWithSignpdf(input, out);
        else if (by == "podofosign")
            ok = signWithPodofo(input, out);
        else if (by == "openssl")
            ok = craftSigned(input, out);
        EXPECT_TRUE(ok) << by.toStdString();
        return out;
    }

    // Builds a new verifier on each call with no trust anchors, so each call parses the file again
    // and reads only the one signature at `index`.
    static SignatureResult verify(const QString& file, int index)
    {
        return SignatureVerifier(file).result(index);
    }

    static bool valid(const QString& file, int index)
    {
        return verify(file, index).integrity == Integrity::Intact;
    }

    QTemporaryDir dir;
    QString plain;
};

// The four names that signWith knows; "openssl" goes through craftSigned with its default options.
const char* const kSigners[] = {"pdfsig", "signpdf", "podofosign", "openssl"};

TEST_F(SignatureVerifierTest, IndependentSignersAreValid)
{
    for (const char* by : kSigners) {
        SCOPED_TRACE(by);
        const QString signedFile = signWith(by, plain, QString(by) + ".pdf");
        SignatureVerifier v(signedFile);
        // ASSERT inside the loop ends the whole test at the first signer whose file fails to load,
        // so later signers are not tried.
        ASSERT_TRUE(v.loaded());
        ASSERT_EQ(v.numSignatures(), 1);
        const SignatureResult r = v.result(0);
        EXPECT_EQ(r.integrity, Integrity::Intact) << r.integrityProblem.toStdString();
        // Raw PDF dates have the form D:YYYY…, so the prefix shows that the signing time came back
        // as the undecoded string with a year from 2000 to 2099.
        EXPECT_TRUE(r.pdfDate.startsWith("D:20")) << r.pdfDate.toStdString();
        // poppler agrees that the file is intact.
        EXPECT_TRUE(runTool("pdfsig", {"-nocert", signedFile}).out.contains("Signature is Valid."));
    }
}

TEST_F(SignatureVerifierTest, SignerNameAsTheSignersWriteIt)
{
    struct Case
    {
        const char* by;
        bool hasName;
        QString name;
    };
    // Each case expects the exact name that the signer wrote into its signature dictionary; for
    // podofosign an empty name is expected, so both checks below expect "no name".
    const Case cases[] = {
        {"pdfsig", true, QStringLiteral("José da Silva Teste")}, // UTF-8 without a mark
        {"signpdf", true, QStringLiteral("Assinante signpdf")},
        {"podofosign", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        const SignatureResult r = verify(signWith(c.by, plain, QString(c.by) + ".pdf"), 0);
        EXPECT_EQ(!r.declaredName.isEmpty(), c.hasName);
        EXPECT_EQ(r.declaredName, c.name);
    }
}

TEST_F(SignatureVerifierTest, UnsignedDamagedMissingAndLockedFilesHaveNoSignatures)
{
    const QString truncated = path("cortado.pdf");
    makeTruncatedPdf(plain, truncated, 200);
    const QString locked = path("senha.pdf");
    makeLockedPdf(plain, locked);
    const QString empty = path("vazio.pdf");
    writeFile(empty, {});
    const QString notPdf = path("texto.pdf");
    writeFile(notPdf, "isto não é um PDF\n");
    const QString fifo = path("fila.pdf");
    // A named pipe is a path that exists but is not a regular file; this case expects the same
    // reason as a directory. ASSERT stops the test if the pipe cannot be created.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case
    {
        QString file;
        bool loads;
        QString reason;
    };
    // Only the plain file loads, and it has an empty reason and zero signatures; each failing case
    // expects the exact reason string returned by loadFailure.
    const Case cases[] = {
        {plain, true, {}},
        {truncated, false, "arquivo danificado ou ilegível"},
        {empty, false, "arquivo danificado ou ilegível"},
        {notPdf, false, "arquivo danificado ou ilegível"},
        {locked, false, "arquivo bloqueado por senha"},
        {path("nao-existe.pdf"), false, "arquivo não encontrado"},
        {dir.path(), false, "arquivo danificado ou ilegível"},
        {fifo, false, "arquivo danificado ou ilegível"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        SignatureVerifier v(c.file);
        EXPECT_EQ(v.loaded(), c.loads);
        EXPECT_EQ(v.loadFailure(), c.reason);
        EXPECT_EQ(v.numSignatures(), 0);
        // Index 0 is read although there are no signatures, so an out-of-range index must still
        // give a result that is not Intact.
        EXPECT_NE(v.result(0).integrity, Integrity::Intact);
    }
}

// Replaces the first `from` after `after` by `to` (same length: the offsets stay).
QByteArray patched(QByteArray pdf, const QByteArray& from, const QByteArray& to, qint64 after = 0)
{
    // The lengths must match so that every later byte offset, including the ByteRange and
    // cross-reference offsets, stays where it was and only the content differs.
    EXPECT_EQ(from.size(), to.size());
    const qint64 at = pdf.indexOf(from, after);
    EXPECT_GE(at, 0) << from.toStdString();
    // If `from` is not found, the failure is recorded and the copy is returned unchanged; `after`
    // moves the search, for example past the hole, so that the patch lands in the second signed
    // range.
    if (at >= 0)
        pdf.replace(at, from.size(), to);
    return pdf;
}

TEST_F(SignatureVerifierTest, TamperedCopiesAreNotValid)
{
    for (const char* by : {"signpdf", "pdfsig", "podofosign"}) {
        SCOPED_TRACE(by);
        const QString signedFile = signWith(by, plain, QString(by) + ".pdf");
        const QByteArray pdf = readAll(signedFile);
        // br.v[1] is the length of the first range, which is where the hole starts (a); br.v[2] is
        // where the second range starts (b). The /Contents hex string, with its angle brackets,
        // fills [a, b).
        const ByteRange br = byteRange(pdf);
        ASSERT_GT(br.at, 0);
        const qint64 a = br.v[1], b = br.v[2];
        // Treated below as the page object: its /MediaBox is patched, and it is the object that
        // the annotation case rewrites.
        const QByteArray pageText = objectText(signedFile, 4);
        struct Case
        {
            const char* what;
            std::function<QByteArray()> make;
            const char* reason; // a part of the reason given
        };
        const Case cases[] = {
            {"byte changed in the first range",
             [&] { return patched(pdf, "Contrato pagina 1", "Contrato pagina 2"); },
             "resumo não confere"},
            {"byte changed in the second range",
             [&] { return patched(pdf, "trailer", "Trailer", b); }, "resumo não confere"},
            {"contents zeroed",
             [&] {
                 QByteArray p = pdf;
                 // Keeps the '<' at a and the '>' at b-1 and zeros every digit between them; with
                 // a=100 and b=110, bytes 101 to 108 become '0'.
                 p.replace(a + 1, b - a - 2, QByteArray(b - a - 2, '0'));
                 return p;
             },
             "vazio ou ilegível"},
            {"contents emptied",
             [&] {
                 QByteArray p = pdf;
                 // An empty hex string padded with b-a-2 spaces, so the hole keeps its length of
                 // b-a bytes.
                 p.replace(a, b - a, "<>" + QByteArray(b - a - 2, ' '));
                 return p;
             },
             "(/Contents)"},
            {"content stream replaced by a later update", [&] { return withContentChanged(pdf); },
             "alterado depois da assinatura (objeto 5 0)"},
            {"page changed by a later update",
             [&] {
                 QByteArray page = pageText;
                 page.replace("/MediaBox [ 0 0 595 842 ]", "/MediaBox [ 0 0 300 300 ]");
                 return appendUpdate(pdf, {{4, page}});
             },
             "página 1 foi alterada"},
            {"annotation added by a later update",
             [&] {
                 const QByteArray freeText = "<< /Type /Annot /Subtype /FreeText /Rect [ 50 50 "
                                             "400 100 ] /Contents (Pago) /DA (/Helv 12 Tf 0 g) >>";
                 static const QRegularExpression indirect("/Annots (\\d+) 0 R");
                 const auto m = indirect.match(QString::fromLatin1(pageText));
                 // The page's /Annots may be an indirect array, an inline array or absent; each
                 // layout gets the new annotation, object 90, put first in its list.
                 if (m.hasMatch()) { // the page's annotations are an object of their own
                     const int n = m.captured(1).toInt();
                     QByteArray list = objectText(signedFile, n);
                     list.replace("[ ", "[ 90 0 R ");
                     return appendUpdate(pdf, {{n, list}, {90, freeText}});
                 }
                 QByteArray page = pageText;
                 if (page.contains("/Annots [ "))
                     page.replace("/Annots [ ", "/Annots [ 90 0 R ");
                 else
                     page.replace("/Type /Page", "/Annots [ 90 0 R ] /Type /Page");
                 return appendUpdate(pdf, {{4, page}, {90, freeText}});
             },
             "anotação foi acrescentada à página 1"},
            {"page added by a later update",
             [&] {
                 // Rewrites page tree object 2 with a second kid and /Count 2, so that the update
                 // adds a page and changes no existing page.
                 return appendUpdate(
                     pdf, {{2, "<< /Type /Pages /Kids [ 4 0 R 91 0 R ] /Count 2 >>"},
                           {91, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 595 842 ] >>"}});
             },
             "páginas foram acrescentadas"},
            {"catalog action added by a later update",
             [&] {
                 // This case gives no reason text, so `reason` stays null and the substring check
                 // below is made against an empty string; only the not-intact check tells this
                 // case apart.
                 QByteArray root = objectText(signedFile, 1);
                 root.replace("/Type /Catalog", "/OpenAction 92 0 R /Type /Catalog");
                 return appendUpdate(pdf,
                                     {{1, root}, {92, "<< /S /URI /URI (http://127.0.0.1/) >>"}});
             }},
            {"junk appended after the last revision",
             [&] { return pdf + "\n5 0 obj\n<< /Length 3 >>\nstream\nxyz\nendstream\nendobj\n"; },
             "final do arquivo"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const QString file = path(QString(by) + "-tampered.pdf");
            // Each case overwrites the same file, so every verifier reads only the bytes of its
            // own case.
            writeAll(file, c.make());
            SignatureVerifier v(file);
            ASSERT_EQ(v.numSignatures(), 1);
            const SignatureResult r = v.result(0);
            EXPECT_NE(r.integrity, Integrity::Intact);
            EXPECT_TRUE(r.integrityProblem.contains(QString::fromUtf8(c.reason)))
                << r.integrityProblem.toStdString();
        }
    }
}

TEST_F(SignatureVerifierTest, HarmlessLaterUpdatesKeepTheSignature)
{
    const QString signedFile = signWith("signpdf", plain, "signpdf.pdf");
    const QByteArray pdf = readAll(signedFile);
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"document information added",
         appendUpdate(pdf, {{95, "<< /Title (Contrato) /Producer (Outro) >>"}}, "/Info 95 0 R")},
        {"catalog written again unchanged", appendUpdate(pdf, {{1, objectText(signedFile, 1)}})},
        {"font written again unchanged", appendUpdate(pdf, {{3, objectText(signedFile, 3)}})},
        {"page written again with 595.0 for 595",
         appendUpdate(pdf, {{4, objectText(signedFile, 4).replace("595", "595.0")}})},
        {"padding after the last end of file", pdf + QByteArray("\r\n\0\0  \n", 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("later.pdf");
        writeAll(file, c.bytes);
        const SignatureResult r = verify(file, 0);
        EXPECT_EQ(r.integrity, Integrity::Intact) << r.integrityProblem.toStdString();
    }
}

// The second signer signs the first signer's output, so both signatures must stay intact; a later
// content change must then break both of them.
TEST_F(SignatureVerifierTest, FirstSignatureStaysValidAfterASecondOne)
{
    const struct
    {
        const char* first;
        const char* second;
    } pairs[] = {{"pdfsig", "pdfsig"},
                 {"pdfsig", "podofosign"},
                 {"signpdf", "pdfsig"},
                 {"openssl", "podofosign"},
                 {"podofosign", "pdfsig"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.first) + " then " + p.second);
        const QString once = signWith(p.first, plain, "once.pdf");
        const QString twice = signWith(p.second, once, "twice.pdf");
        SignatureVerifier v(twice);
        ASSERT_EQ(v.numSignatures(), 2);
        for (int i = 0; i < 2; ++i) {
            const SignatureResult r = v.result(i);
            EXPECT_EQ(r.integrity, Integrity::Intact)
                << i << ": " << r.integrityProblem.toStdString();
        }
        // A change after both makes both not valid.
        const QString changed = path("changed.pdf");
        writeAll(changed, withContentChanged(readAll(twice)));
        SignatureVerifier w(changed);
        ASSERT_EQ(w.numSignatures(), 2);
        EXPECT_NE(w.result(0).integrity, Integrity::Intact);
        EXPECT_NE(w.result(1).integrity, Integrity::Intact);
    }
}

TEST_F(SignatureVerifierTest, ObjectStreamsAndLinearizedFiles)
{
    // Inputs written by qpdf with object streams (and a cross-reference stream) or linearized;
    // the second signer may rewrite objects out of the object streams as they were.
    const struct
    {
        const char* layout;
        const char* second;
    } cases[] = {{"--object-streams=generate", "podofosign"},
                 {"--object-streams=generate", "pdfsig"},
                 {"--linearize", "pdfsig"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " then " + c.second);
        const QString input = path("layout.pdf");
        // qpdf rewrites the plain input either with object streams and a cross-reference stream or
        // linearized, before the two signatures.
        ASSERT_EQ(runTool("qpdf", {c.layout, plain, input}).exitCode, 0);
        const QString once = signWith("pdfsig", input, "layout-once.pdf");
        const QString twice = signWith(c.second, once, "layout-twice.pdf");
        SignatureVerifier v(twice);
        ASSERT_EQ(v.numSignatures(), 2);
        for (int i = 0; i < 2; ++i) {
            const SignatureResult r = v.result(i);
            EXPECT_EQ(r.integrity, Integrity::Intact)
                << i << ": " << r.integrityProblem.toStdString();
        }
        // The font changed by a later update: the first signature is no longer valid.
        const QString changed = path("layout-changed.pdf");
        int font = 0;
        // The rewrite can renumber objects, so objects 1 to 19 are searched for the Helvetica
        // font; the loop stops at the first match, and the ASSERT fails if none is found.
        for (int n = 1; n < 20 && !font; ++n)
            if (objectText(twice, n).contains("/BaseFont /Helvetica"))
                font = n;
        ASSERT_GT(font, 0);
        writeAll(changed,
                 appendUpdate(readAll(twice),
                              {{font, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}}));
        EXPECT_NE(SignatureVerifier(changed).result(0).integrity, Integrity::Intact);
    }
}

TEST_F(SignatureVerifierTest, HostileLayoutsEndWithAVerdict)
{
    struct Case
    {
        const char* what;
        CraftOptions options;
    };
    const auto with = [](auto change) {
        CraftOptions o;
        change(o);
        return o;
    };
    // Each case changes only the ByteRange numbers, compared with the "0 %1 %2 %3" layout whose
    // other variants the layout test checks.
    const Case cases[] = {
        {"huge numbers", with([](CraftOptions& o) { o.rangeFormat = "0 %1 99999999999999 %3"; })},
        {"negative numbers", with([](CraftOptions& o) { o.rangeFormat = "0 -%1 %2 %3"; })},
        {"ranges overlapping", with([](CraftOptions& o) { o.rangeFormat = "0 %2 %1 %3"; })},
        {"reference instead of numbers",
         with([](CraftOptions& o) { o.rangeFormat = "0 %1 1 0 R"; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("hostil.pdf");
        // The result of craftSigned is not checked here; the cases expect the verifier still to
        // find one signature and to refuse it.
        craftSigned(plain, file, c.options);
        SignatureVerifier v(file);
        ASSERT_EQ(v.numSignatures(), 1);
        EXPECT_NE(v.result(0).integrity, Integrity::Intact);
    }

    // Fields and pages that point back at themselves.
    const QByteArray base = readAll(plain);
    QByteArray catalog = objectText(plain, 1);
    // Drops the catalog's closing ">>" so that the /AcroForm entry can be added and the dictionary
    // closed again.
    catalog.chop(2);
    catalog += "/AcroForm << /Fields [ 10 0 R ] >> >>";
    const QString loops = path("lacos.pdf");
    // Page tree 2 lists itself as a kid, field 10 lists itself, and field 11 points back at 10.
    // The verifier must stop walking these cycles and still report the one signature.
    writeAll(loops, appendUpdate(base, {{1, catalog},
                                        {2, "<< /Type /Pages /Kids [ 4 0 R 2 0 R ] /Count 1 >>"},
                                        {10, "<< /FT /Sig /Kids [ 10 0 R 11 0 R ] /V 12 0 R >>"},
                                        {11, "<< /Parent 10 0 R /Kids [ 10 0 R 11 0 R ] >>"},
                                        {12, "<< /Type /Sig /ByteRange [ 0 1 2 3 ] /Contents <00> "
                                             "/M (D:20240101000000Z) >>"}}));
    SignatureVerifier v(loops);
    ASSERT_EQ(v.numSignatures(), 1);
    const SignatureResult r = v.result(0);
    EXPECT_NE(r.integrity, Integrity::Intact);
    // The /M date is read even though the signature's ranges and contents are bogus.
    EXPECT_EQ(r.pdfDate, "D:20240101000000Z");
}

TEST_F(SignatureVerifierTest, DamagedCopiesNeverCrash)
{
    // A fixed series of random damage (flipped bytes, cuts, inserted junk) on a file with two
    // signatures: every copy loads or not, and every signature gets a verdict.
    const QString once = signWith("signpdf", plain, "once.pdf");
    const QByteArray pdf = readAll(signWith("pdfsig", once, "twice.pdf"));
    // A fixed seed makes the same series of damage on every run, so a failing round can be
    // repeated.
    std::mt19937 rng(20240315);
    const QString file = path("danificado.pdf");
    int verdicts = 0;
    for (int round = 0; round < 150; ++round) {
        QByteArray copy = pdf;
        // Rounds take turns among flipped bytes, a cut and an insert, 50 rounds each.
        const int kind = round % 3;
        // Draws an offset below the copy's current size; the copy never shrinks before the draw,
        // so the size is never zero.
        const auto at = [&] { return qsizetype(rng() % quint32(copy.size())); };
        if (kind == 0) {
            // Flips 1 to 8 bytes; for example, round 9 is kind 0 and flips 1 + 9 % 8 = 2 bytes.
            for (int i = 0; i < 1 + round % 8; ++i)
                copy[at()] = char(rng());
        } else if (kind == 1) {
            copy.truncate(at());
        } else {
            // Inserts a run of 1 to 64 copies of one random byte at a random offset.
            copy.insert(at(), QByteArray(1 + rng() % 64, char(rng())));
        }
        writeAll(file, copy);
        // The test CA is trusted, so an intact copy can reach Valid and the status check below can
        // tell intact from broken.
        SignatureVerifier v(file, TrustAnchors{false, {}, {testSigner().caPem}});
        for (int i = 0; i < v.numSignatures(); ++i) {
            const SignatureResult r = v.result(i);
            // A damaged copy may still hold an intact signature, never a valid changed one;
            // a broken one always says why.
            EXPECT_EQ(r.integrityProblem.isEmpty(), r.integrity == Integrity::Intact);
            EXPECT_EQ(r.status == SignatureStatus::Invalid, r.integrity != Integrity::Intact);
            ++verdicts;
        }
    }
    EXPECT_GT(verdicts, 0);
}

TEST_F(SignatureVerifierTest, ByteRangeLayoutsAreChecked)
{
    struct Case
    {
        const char* what;
        CraftOptions options;
        bool valid;
    };
    const auto with = [](auto change) {
        CraftOptions o;
        change(o);
        return o;
    };
    // Default options make a valid signature over the whole revision; each other case changes one
    // option. Those marked false must not come out intact, whether because of the ranges, the hex
    // layout or a SHA-1 digest.
    const Case cases[] = {
        {"whole revision", {}, true},
        {"SHA-512", with([](CraftOptions& o) { o.digest = "sha512"; }), true},
        {"odd number of hex digits", with([](CraftOptions& o) { o.hexDigits = 16383; }), true},
        {"document time-stamp", with([](CraftOptions& o) { o.docTimeStamp = true; }), true},
        {"document time-stamp short of its revision", with([](CraftOptions& o) {
             o.docTimeStamp = true;
             o.shortBy = 8;
         }),
         false},
        {"range short of its revision", with([](CraftOptions& o) { o.shortBy = 12; }), false},
        {"five numbers", with([](CraftOptions& o) { o.rangeFormat = "0 %1 %2 %3 0"; }), false},
        {"a real number", with([](CraftOptions& o) { o.rangeFormat = "0 %1 %2 %3.0"; }), false},
        {"does not start at 0", with([](CraftOptions& o) { o.rangeFormat = "1 %1 %2 %3"; }), false},
        {"gap past the closing bracket", with([](CraftOptions& o) {
             o.rangeFormat = "0 %1 %2 %3";
             // Closes the hex string early, adds a key inside the hole, and reopens a hex string,
             // so the gap holds more than the /Contents value.
             o.gapExtra = "> /Evil (x) /Pad <00";
         }),
         false},
        {"SHA-1 digest", with([](CraftOptions& o) { o.digest = "sha1"; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("crafted.pdf");
        ASSERT_TRUE(craftSigned(plain, file, c.options));
        SignatureVerifier v(file);
        ASSERT_EQ(v.numSignatures(), 1);
        const SignatureResult r = v.result(0);
        EXPECT_EQ(r.integrity == Integrity::Intact, c.valid) << r.integrityProblem.toStdString();
    }
}

TEST_F(SignatureVerifierTest, ForgeryAndWrappingAreNeverValid)
{
    // An honest layout (valid against the test CA), then forged and wrapped copies of it: none
    // may come out valid, whatever else they are.
    const TrustAnchors testCa{false, {}, {testSigner().caPem}};
    CraftOptions honest;
    const QString honestFile = path("honesto.pdf");
    ASSERT_TRUE(craftSigned(plain, honestFile, honest));
    {
        const SignatureResult r = SignatureVerifier(honestFile, testCa).result(0);
        // The honest file must be fully Valid against the test CA before its forged copies mean
        // anything.
        ASSERT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
        EXPECT_EQ(r.certificate.holder, QStringLiteral("José da Silva Teste"));
        EXPECT_EQ(r.declaredName, "Fulano de Tal");
    }
    const QByteArray pdf = readAll(honestFile);
    const ByteRange br = byteRange(pdf);
    const qint64 a = br.v[1], b = br.v[2];
    // Puts `value` in the whole hole, padded with spaces to b-a; for example, "null" in a 10-byte
    // hole becomes "null" plus 6 spaces, so the offsets hold.
    const auto hole = [&](const QByteArray& value) { // the /Contents value, same length
        QByteArray p = pdf;
        p.replace(a, b - a, value.leftJustified(b - a, ' '));
        return p;
    };
    const auto crafted = [&](auto change) {
        // Starts from the honest options, so each case differs by one change. Every case writes
        // the same file, but its bytes are read back at once, before the next case runs.
        CraftOptions o = honest;
        change(o);
        const QString file = path("forjado-craft.pdf");
        EXPECT_TRUE(craftSigned(plain, file, o));
        return readAll(file);
    };
    static const QRegularExpression value("/V (\\d+) 0 R");
    // Takes the first "/V n 0 R" in the file as the signature dictionary's object number; a
    // missing match gives toInt() of an empty capture, which is 0, and the ASSERT catches that.
    const int sigObj = value.match(QString::fromLatin1(pdf)).captured(1).toInt();
    ASSERT_GT(sigObj, 0);
    const QByteArray sigText = objectText(honestFile, sigObj);
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"/Contents missing", patched(pdf, "/Contents <", "/Contentz <")},
        {"/Contents null", hole("null")},
        {"/Contents empty", hole("<>")},
        {"/Contents zeroed", hole("<" + QByteArray(b - a - 2, '0') + ">")},
        {"/Contents a name", hole("/Assinado")},
        {"/ByteRange missing", patched(pdf, "/ByteRange [", "/ByteRangx [")},
        {"/ByteRange null", crafted([](CraftOptions& o) { o.byteRangeValue = "null"; })},
        {"/ByteRange indirect", crafted([](CraftOptions& o) { o.byteRangeValue = "1 0 R"; })},
        {"/ByteRange too short", crafted([](CraftOptions& o) { o.byteRangeValue = "[0 %1 %2]"; })},
        {"/ByteRange [0 0 0 0]", crafted([](CraftOptions& o) { o.byteRangeValue = "[0 0 0 0]"; })},
        {"/ByteRange overlapping", crafted([](CraftOptions& o) { o.rangeFormat = "0 %2 %1 %3"; })},
        {"/ByteRange past the end",
         crafted([](CraftOptions& o) { o.rangeFormat = "0 %1 %2 99999999"; })},
        {"/ByteRange covering nothing after the hole",
         crafted([](CraftOptions& o) { o.rangeFormat = "0 %1 %2 0"; })},
        {"revision injected into the gap", crafted([](CraftOptions& o) {
             o.gapExtra = ">>\nendobj\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
         })},
        {"signature dictionary written again later with another /Name",
         appendUpdate(
             pdf, {{sigObj, QByteArray(sigText).replace("(Fulano de Tal)", "(Beltrano Falso)")}})},
        {"content changed after signing", withContentChanged(pdf)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("forjado.pdf");
        writeAll(file, c.bytes);
        SignatureVerifier v(file, testCa);
        // A copy in which no signature is found needs no verdict here; each signature that is
        // found must be not Valid and not qualified, and must carry a reason.
        for (int i = 0; i < v.numSignatures(); ++i) {
            const SignatureResult r = v.result(i);
            EXPECT_NE(r.status, SignatureStatus::Valid);
            EXPECT_FALSE(r.qualified);
            EXPECT_FALSE(r.reason.isEmpty());
        }
    }

    // Rewritten with object streams: the signature dictionary is compressed, or the bytes
    // moved; either way it is not the signed file any more.
    const QString packed = path("compactado.pdf");
    ASSERT_EQ(runTool("qpdf", {"--object-streams=generate", honestFile, packed}).exitCode, 0);
    SignatureVerifier v(packed, testCa);
    ASSERT_EQ(v.numSignatures(), 1);
    // After the rewrite the signed bytes are no longer where the ByteRange says, so the verdict
    // must be Invalid outright.
    EXPECT_EQ(v.result(0).status, SignatureStatus::Invalid);
}

TEST_F(SignatureVerifierTest, IndependentSignersAreValidAgainstTheirRoot)
{
    const TrustAnchors testCa{false, {}, {testSigner().caPem}};
    for (const char* by : {"pdfsig", "signpdf", "podofosign"}) {
        SCOPED_TRACE(by);
        const QString signedFile = signWith(by, plain, QString(by) + ".pdf");
        const SignatureResult r = SignatureVerifier(signedFile, testCa).result(0);
        EXPECT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
        EXPECT_TRUE(r.certificate.trusted);
        EXPECT_EQ(r.certificate.holder, QStringLiteral("José da Silva Teste"));
        EXPECT_EQ(r.certificate.issuer, "Zolvane Teste CA");
        EXPECT_TRUE(r.coversWholeFile);
        EXPECT_FALSE(r.qualified);
        // Against the system store alone the test CA is unknown.
        const SignatureResult untrusted = SignatureVerifier(signedFile).result(0);
        EXPECT_EQ(untrusted.status, SignatureStatus::Indeterminate);
    }
}

} // namespace
