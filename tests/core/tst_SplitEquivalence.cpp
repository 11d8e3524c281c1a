// The split against the way it was done before (one page run, then one Ghostscript join per
// part) on a few real-looking files: what a reader gets from each part must be the same (pages,
// the text of each page, page sizes and rotation, which fonts are embedded, PDF/A-2B where
// asked), and every part must pass qpdf --check. Bytes may differ.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/PdfA.h"
#include "core/jobs/untDividir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A PDF as an office produces it: text in an embedded TrueType font shared by every page,
// portrait and landscape pages, a page turned by /Rotate and, every fifth page, a photo-like
// image. Page i shows "<label> pagina <i>".
void makeOfficePdf(const QString& path, int pages, const QString& label)
{
    QFile ttf(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(ttf.open(QIODevice::ReadOnly));
    const QByteArray font = ttf.readAll();
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(7 + i * 3) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    QByteArray widths;
    for (int c = 32; c <= 126; ++c)
        widths += "600 ";
    objects << "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 "
               "/LastChar 126 /Widths [" +
                   widths + "] /Encoding /WinAnsiEncoding /FontDescriptor 4 0 R >>";
    objects << "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 "
               "1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 "
               "/FontFile2 5 0 R >>";
    objects << "<< /Length " + QByteArray::number(font.size()) + " /Length1 " +
                   QByteArray::number(font.size()) + " >>\nstream\n" + font + "\nendstream";
    // A 64x64 RGB gradient.
    QByteArray pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels += char(x * 4) + QByteArray(1, char(y * 4)) + char(128);
    objects << "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB "
               "/BitsPerComponent 8 /Length " +
                   QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream";
    for (int i = 0; i < pages; ++i) {
        const int pageObj = 7 + i * 3;
        const bool landscape = i % 4 == 1;
        const QByteArray box = landscape ? "[0 0 842 595]" : "[0 0 595 842]";
        const QByteArray rotate = i % 4 == 2 ? " /Rotate 90" : "";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox " + box + rotate +
                       " /Resources << /Font << /F1 3 0 R >> /XObject << /Im 6 0 R >> >> "
                       "/Contents " +
                       QByteArray::number(pageObj + 1) + " 0 R >>";
        QByteArray text = "BT /F1 20 Tf 72 500 Td (" + label.toLatin1() + " pagina " +
                          QByteArray::number(i + 1) + ") Tj 0 -30 Td (Processo " +
                          QByteArray::number(1000 + i) + ", folha " + QByteArray::number(i + 1) +
                          ") Tj ET";
        if (i % 5 == 4)
            text += " q 200 0 0 150 72 100 cm /Im Do Q";
        objects << "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text +
                       "\nendstream";
        objects << "<< /Producer (escritorio) >>"; // an unused object, as real files carry
    }
    QByteArray pdf = "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
    QList<qint64> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qint64 xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    fixtures::writeFile(path, pdf);
}

// What a reader gets from a PDF: per page its text and the size it is shown at (its box turned by
// its rotation); the fonts with whether each is embedded (subset tags left out); whether it
// says it is PDF/A-2B with its colour profile.
struct Reading
{
    QStringList pages;
    QStringList fonts;
    bool pdfa2b = false;

    bool operator==(const Reading& o) const
    {
        return pages == o.pages && fonts == o.fonts && pdfa2b == o.pdfa2b;
    }
};

Reading read(const QString& pdf)
{
    Reading r;
    const int n = fixtures::pdfinfoPages(pdf);
    const QString info =
        fixtures::runTool("pdfinfo", {"-f", "1", "-l", QString::number(n), pdf}).out;
    for (int p = 1; p <= n; ++p) {
        // The page as it is shown: its size turned by its rotation. (Ghostscript turns pages by
        // the direction of their text; the box and /Rotate it writes differ from one pass to
        // two, the page shown does not.)
        const auto fact = [&](const char* what) {
            return QRegularExpression(QString("Page +%1 %2: *([^\n]*)").arg(p).arg(what))
                .match(info)
                .captured(1)
                .trimmed();
        };
        const auto size = QRegularExpression("^([0-9.]+) x ([0-9.]+)").match(fact("size"));
        const bool turned = fact("rot").toInt() % 180 == 90;
        r.pages << fixtures::pdfText(pdf, p).simplified() + " | " + size.captured(turned ? 2 : 1) +
                       " x " + size.captured(turned ? 1 : 2);
    }
    const QStringList rows =
        fixtures::runTool("pdffonts", {pdf}).out.split('\n', Qt::SkipEmptyParts).mid(2);
    static const QRegularExpression subset("^[A-Z]{6}\\+");
    for (const auto& row : rows) {
        const QStringList cols = row.simplified().split(' ');
        if (cols.size() >= 5)
            r.fonts << QString(cols[0]).remove(subset) + " emb=" + cols[cols.size() - 5];
    }
    r.fonts.removeDuplicates();
    r.fonts.sort();
    const QString meta = fixtures::runTool("pdfinfo", {"-meta", pdf}).out;
    r.pdfa2b = meta.contains(QRegularExpression("pdfaid:part(='|>)2")) &&
               meta.contains(QRegularExpression("pdfaid:conformance(='|>)B")) &&
               fixtures::runTool("qpdf", {"--json", "--json-key=qpdf", pdf})
                   .out.contains("/OutputIntents");
    return r;
}

std::ostream& operator<<(std::ostream& os, const Reading& r)
{
    return os << r.pages.join('\n').toStdString() << "\nfonts: " << r.fonts.join(", ").toStdString()
              << "\nPDF/A-2B: " << r.pdfa2b;
}

// The split as it was done before: every page by one Ghostscript run into the folder `work`,
// then each part joined from its page files by a Ghostscript run of its own (the last part of
// the size and every-n rules without the PDF/A compatibility policy).
QStringList splitAsBefore(const QString& input, const QString& out, const QString& work,
                          const SplitRequest& r)
{
    auto gs = [](std::vector<std::string> v) {
        const auto res = runGhostscript(v);
        EXPECT_TRUE(res.ok()) << res.output.toStdString();
    };
    gs({"gs", "-sDEVICE=pdfwrite", "-dBATCH", "-dSAFER", "-dNOPAUSE", "-dQUIET",
        "-sPDFPassword= ! ", "-dFirstPage=1", gsOutputFilePatternArg(work + "/Temp", "%05d.pdf"),
        input.toStdString()});
    const int n = int(QDir(work).entryList({"Temp*.pdf"}, QDir::Files).size());
    std::vector<qint64> sizes;
    for (int p = 1; p <= n; ++p)
        sizes.push_back(QFileInfo(arquivoPagina(work, "", p)).size());
    const PlanoDividir plano =
        r.modo == SplitRequest::Modo::Tamanho ? agruparPorTamanho(sizes, limiteBytes(*r.tamanho))
        : r.modopaginas == kParesImpares      ? agruparParesImpares(n)
                                              : agruparPorQuantidade(n, *r.paginasporarquivo);
    const QString def = r.pdfa ? writePdfaDefinition(work) : QString();
    QStringList parts;
    for (size_t i = 0; i < plano.partes.size(); ++i) {
        const auto& parte = plano.partes[i];
        if (parte.paginas.empty())
            continue;
        const bool last = r.modopaginas != kParesImpares && i + 1 == plano.partes.size();
        const QString name = nomeParte(out, input, parte.tipo, parte.numero);
        std::vector<std::string> v{"gs", "-dSAFER", "-sDEVICE=pdfwrite", "-dNOPAUSE", "-dQUIET"};
        if (!last)
            v.push_back("-dBATCH");
        if (r.pdfa) {
            v.push_back("-dPDFA=2");
            if (!last)
                v.push_back("-dPDFACompatibilityPolicy=1");
            for (const auto& a : pdfaOptionArgs())
                v.push_back(a);
        }
        if (last)
            v.push_back("-dBATCH");
        v.push_back(gsOutputFileArg(name));
        if (r.pdfa)
            v.push_back(def.toStdString());
        for (int p : parte.paginas)
            v.push_back(arquivoPagina(work, "", p).toStdString());
        gs(v);
        parts << name;
    }
    return parts;
}

TEST(SplitEquivalence, PartsReadAsTheGhostscriptJoinsDid)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("Processo.pdf");
    makeOfficePdf(input, 12, "Processo");
    // A larger file for the size rule: parts of a few pages each under 1 MB.
    const QString fotos = dir.filePath("Fotos.pdf");
    fixtures::makePdf(fotos, 9, "Foto", 150'000);

    const auto pedido = [](const QString& in, bool pdfa, SplitRequest::Modo modo, int regra,
                           int n) {
        SplitRequest r;
        r.inputFile = in;
        r.pdfa = pdfa;
        r.modo = modo;
        r.modopaginas = regra;
        r.paginasporarquivo = n;
        r.tamanho = 1;
        r.apagarPaginasAoFinal = true;
        return r;
    };
    const struct
    {
        const char* name;
        SplitRequest r;
    } cases[] = {
        {"every page", pedido(input, false, SplitRequest::Modo::Paginas, kCadaPagina, 1)},
        {"every 5 pages, PDF/A",
         pedido(input, true, SplitRequest::Modo::Paginas, kCadaNPaginas, 5)},
        {"odd and even", pedido(input, false, SplitRequest::Modo::Paginas, kParesImpares, 0)},
        {"odd and even, PDF/A", pedido(input, true, SplitRequest::Modo::Paginas, kParesImpares, 0)},
        {"1 MB", pedido(fotos, false, SplitRequest::Modo::Tamanho, 0, 0)},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = dir.filePath(QString("antes%1/").arg(k));
        const QString work = dir.filePath(QString("trabalho%1").arg(k));
        const QString now = dir.filePath(QString("agora%1/").arg(k++));
        for (const auto& d : {before, work, now})
            QDir().mkpath(d);
        const QStringList expected = splitAsBefore(c.r.inputFile, before, work, c.r);

        SplitRequest r = c.r;
        r.outDrct = now;
        r.diretorio = work + "-novo";
        RecordingHost host;
        ASSERT_TRUE(runJobToEnd(new TDividir(host, r)));
        ASSERT_TRUE(host.report().succeeded())
            << host.failureLines().join('\n').toStdString() << " "
            << (host.report().failures.isEmpty() ? QString() : host.report().failures[0].detail)
                   .toStdString();
        ASSERT_EQ(host.report().written.size(), expected.size());
        ASSERT_GE(expected.size(), 2);
        for (const auto& old : expected) {
            const QString part = now + QFileInfo(old).fileName();
            SCOPED_TRACE(part.toStdString());
            EXPECT_TRUE(host.report().written.contains(part));
            EXPECT_TRUE(fixtures::qpdfCheck(part));
            const Reading got = read(part);
            EXPECT_EQ(got, read(old));
            EXPECT_EQ(got.pdfa2b, c.r.pdfa);
            if (c.r.modo == SplitRequest::Modo::Tamanho) {
                EXPECT_LE(QFileInfo(part).size(), limiteBytes(1));
            }
        }
        EXPECT_TRUE(QDir(r.diretorio).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

} // namespace
