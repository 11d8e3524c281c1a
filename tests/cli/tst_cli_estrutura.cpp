// What the rewriting subcommands keep of a document besides its pages: bookmarks, attachments,
// links and form fields, on the pages they became; what a PDF/A output cannot hold, and active
// content, named in the output instead of vanishing. Judged with qpdf.

#include "Fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// Two pages with a two-level outline (the inner item by a named destination), an attached
// planilha.csv (in the document's attachments and as an annotation), a link from page 1 to
// page 2, a filled text field "nome" and JavaScript run on opening.
void makeStructuredPdf(const QString& path)
{
    const QByteArray raw = R"(%PDF-1.7
1 0 obj << /Type /Catalog /Pages 2 0 R /Outlines 10 0 R
  /Names << /EmbeddedFiles << /Names [(planilha.csv) 20 0 R] >> /Dests << /Names [(cap2) [4 0 R /Fit]] >> >>
  /AcroForm << /Fields [30 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R >> >> >>
  /OpenAction << /S /JavaScript /JS (app.alert\('oi'\);) >> >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 5 0 R
  /Resources << /Font << /F1 6 0 R >> >> /Annots [40 0 R 30 0 R 41 0 R] >> endobj
4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 7 0 R
  /Resources << /Font << /F1 6 0 R >> >> >> endobj
5 0 obj << /Length 44 >> stream
BT /F1 24 Tf 72 760 Td (Doc pagina 1) Tj ET
endstream endobj
7 0 obj << /Length 44 >> stream
BT /F1 24 Tf 72 760 Td (Doc pagina 2) Tj ET
endstream endobj
6 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> endobj
10 0 obj << /Type /Outlines /First 11 0 R /Last 11 0 R /Count 2 >> endobj
11 0 obj << /Title (Capitulo 1) /Parent 10 0 R /Dest [3 0 R /XYZ 0 800 0] /First 12 0 R /Last 12 0 R /Count 1 >> endobj
12 0 obj << /Title (Secao 1.1) /Parent 11 0 R /Dest (cap2) >> endobj
20 0 obj << /Type /Filespec /F (planilha.csv) /UF (planilha.csv) /EF << /F 21 0 R >> >> endobj
21 0 obj << /Type /EmbeddedFile /Subtype /text#2Fcsv /Length 12 >> stream
a;b
1;2
3;4
endstream endobj
30 0 obj << /FT /Tx /T (nome) /V (Maria) /DA (/Helv 12 Tf 0 g) /Type /Annot /Subtype /Widget
  /Rect [72 600 300 620] /P 3 0 R /F 4 /AP << /N 50 0 R >> >> endobj
50 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 228 20] /Resources << /Font << /Helv 6 0 R >> >> /Length 39 >> stream
BT /Helv 12 Tf 2 5 Td (Maria) Tj ET
endstream endobj
40 0 obj << /Type /Annot /Subtype /Link /Rect [72 690 300 720] /Border [0 0 0] /Dest [4 0 R /Fit] >> endobj
41 0 obj << /Type /Annot /Subtype /FileAttachment /Rect [400 700 420 720] /FS 20 0 R /Contents (planilha) /F 4 /AP << /N 51 0 R >> >> endobj
51 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 20 >> stream
0 0 1 rg 0 0 20 20 re f
endstream endobj
trailer << /Root 1 0 R >>
%%EOF
)";
    // qpdf finds the objects and writes the file with a proper cross-reference table.
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("estrutura", raw.constData(), size_t(raw.size()));
    const QByteArray name = QFile::encodeName(path);
    QPDFWriter w(pdf, name.constData());
    w.write();
}

QJsonObject qpdfJson(const QString& path, const QString& password)
{
    const auto r = fixtures::runTool("qpdf", {"--json", "--json-key=outlines",
                                              "--json-key=acroform", "--json-key=pages",
                                              "--json-key=qpdf", "--password=" + password, path});
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

// "title -> page" for each outline item, depth marked by indentation.
QStringList outlineLines(const QJsonArray& items, const QString& indent = {})
{
    QStringList out;
    for (const auto& v : items) {
        const QJsonObject o = v.toObject();
        out << indent + o["title"].toString() + " -> " +
                   QString::number(o["destpageposfrom1"].toInt());
        out << outlineLines(o["kids"].toArray(), indent + "  ");
    }
    return out;
}

// The page (from 1) each link annotation of page `page` leads to.
QList<int> linkTargets(const QJsonObject& json, int page)
{
    const QJsonArray pages = json["pages"].toArray();
    const QJsonObject objects = json["qpdf"].toArray()[1].toObject();
    QList<int> out;
    const QJsonObject pageDict = objects["obj:" + pages[page - 1].toObject()["object"].toString()]
                                     .toObject()["value"]
                                     .toObject();
    for (const auto& a : pageDict["/Annots"].toArray()) {
        const QJsonObject annot = objects["obj:" + a.toString()].toObject()["value"].toObject();
        if (annot["/Subtype"].toString() != "/Link")
            continue;
        const QString target = annot["/Dest"].toArray()[0].toString();
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i].toObject()["object"].toString() == target)
                out << i + 1;
    }
    return out;
}

// The file as qpdf writes it with every stream uncompressed.
QString uncompressed(const QString& path, const QString& password)
{
    return fixtures::runTool("qpdf", {"--qdf", "--object-streams=disable", "--decrypt",
                                      "--password=" + password, path, "-"})
        .out;
}

TEST(CliEstrutura, KeepsOrNamesWhatTheDocumentCarries)
{
    QTemporaryDir dir, home;
    const QString fx = dir.filePath("processo.pdf");
    const QString capa = dir.filePath("capa.pdf");
    makeStructuredPdf(fx);
    fixtures::makePdf(capa, 1, "Capa");
    const QString merged = dir.filePath("unido.pdf");

    const struct
    {
        QStringList args;
        QString output;
        QByteArray stdinData; // the password, for proteger
        bool pdfa;
        int offset; // the pages before the fixture's in the output
    } cases[] = {
        {{"unir", "-o", merged, capa, fx}, merged, {}, true, 1},
        {{"unir", "--sem-pdfa", "-o", merged, capa, fx}, merged, {}, false, 1},
        {{"otimizar", fx}, dir.filePath("processo-Otimizado.pdf"), {}, true, 0},
        {{"otimizar", "--sem-pdfa", fx}, dir.filePath("processo-Otimizado.pdf"), {}, false, 0},
        {{"proteger", fx}, dir.filePath("processo-Protegido.pdf"), "segredo\n", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = fixtures::runTool(fixtures::binPath("zolvane-cli"), c.args, c.stdinData,
                                         {"ZOLVANE_HOME=" + home.path()});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString password = c.stdinData.trimmed();
        EXPECT_TRUE(fixtures::qpdfCheck(c.output, password));
        const QJsonObject json = qpdfJson(c.output, password);
        const QString raw = uncompressed(c.output, password);
        const QString p1 = QString::number(c.offset + 1), p2 = QString::number(c.offset + 2);

        // Bookmarks: the fixture's two levels, on its pages' new places; a merge puts each
        // input's under one with its file name.
        QStringList expected{"Capitulo 1 -> " + p1, "  Secao 1.1 -> " + p2};
        if (c.offset > 0)
            expected = QStringList{"capa.pdf -> 1", "processo.pdf -> 2"} +
                       expected.replaceInStrings(QRegularExpression("^"), "  ");
        EXPECT_EQ(outlineLines(json["outlines"].toArray()), expected);
        EXPECT_EQ(linkTargets(json, c.offset + 1), QList<int>{c.offset + 2});

        const QString line = "zolvane-cli: " + c.output + ": ";
        EXPECT_TRUE(r.err.contains(line + "conteúdo ativo não mantido: JavaScript"))
            << r.err.toStdString();
        EXPECT_FALSE(raw.contains("/JavaScript"));
        EXPECT_FALSE(raw.contains("/OpenAction"));

        const auto attachments =
            fixtures::runTool("qpdf", {"--list-attachments", "--password=" + password, c.output});
        const QJsonArray fields = json["acroform"].toObject()["fields"].toArray();
        if (c.pdfa) {
            // Kept out and said so; the field's value is on the page, as fixed content.
            EXPECT_TRUE(attachments.out.contains("has no embedded files"));
            EXPECT_FALSE(raw.contains("/EmbeddedFile"));
            EXPECT_FALSE(raw.contains("/AcroForm"));
            EXPECT_TRUE(r.err.contains(line + "anexos não mantidos no PDF/A: planilha.csv"));
            EXPECT_TRUE(r.err.contains(
                line + "campos de formulário gravados como conteúdo fixo no PDF/A: nome"));
            EXPECT_TRUE(fixtures::pdfText(c.output, c.offset + 1).contains("Maria"));
            EXPECT_TRUE(QRegularExpression("pdfaid:part(>|=.)2").match(raw).hasMatch());
            EXPECT_TRUE(raw.contains("/OutputIntents"));
        } else {
            EXPECT_TRUE(attachments.out.contains("planilha.csv")) << attachments.out.toStdString();
            const auto data = fixtures::runTool(
                "qpdf", {"--show-attachment=planilha.csv", "--password=" + password, c.output});
            EXPECT_EQ(data.out, "a;b\n1;2\n3;4\n");
            ASSERT_EQ(fields.size(), 1);
            const QJsonObject nome = fields[0].toObject();
            EXPECT_EQ(nome["fullname"].toString(), "nome");
            EXPECT_EQ(nome["value"].toString(), "u:Maria");
            EXPECT_EQ(nome["pageposfrom1"].toInt(), c.offset + 1);
            EXPECT_FALSE(r.err.contains("não mantidos no PDF/A"));
            // Drawn once, by the field: not also into the page.
            EXPECT_EQ(fixtures::pdfText(c.output, c.offset + 1, password).count("Maria"), 1);
        }
    }
}

} // namespace
