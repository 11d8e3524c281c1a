// zolvane-cli writes the outputs it was told to write, as scripts expect, and names every file
// that existed and was replaced; its refusals and end lines name the right files.

#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

fixtures::ToolResult cli(const QStringList& args)
{
    return fixtures::runTool(fixtures::binPath("zolvane-cli"), args);
}

// Builds the exact line that standard error carries for each replaced file; the tests compare all
// of standard error against joins of these lines.
QString substituido(const QString& path)
{
    return "zolvane-cli: " + path + ": arquivo existente substituído\n";
}

TEST(CliSubstituir, EveryReplacedFileIsNamed)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf"), b = dir.filePath("b.pdf");
    fixtures::makePdf(a, 2, "Alfa");
    fixtures::makePdf(b, 1, "Beta");
    const QString saida = dir.filePath("saida/");
    QDir().mkpath(saida);

    // A first run replaces nothing and says nothing about it.
    const QString unido = saida + "unido.pdf";
    auto r = cli({"unir", "--sem-pdfa", "-o", unido, a, b});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("substituído"));
    // Overwrites the merged output with other bytes, so the second merge has an existing file to
    // replace.
    fixtures::writeFile(unido, "anterior");
    r = cli({"unir", "--sem-pdfa", "-o", unido, a, b});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, unido + "\n");
    EXPECT_EQ(r.err, substituido(unido));
    // 2 pages from a and 1 from b give 3, so the old bytes were replaced by a full merge.
    EXPECT_EQ(fixtures::pdfinfoPages(unido), 3);

    // The second split into one folder names each part of the first that it wrote over; -q
    // does not hide it.
    r = cli({"dividir", "--cada", "1", "--sem-pdfa", "-d", saida, a});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The first split finds no a-Parte files in the folder yet, so standard error stays empty.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    r = cli({"dividir", "-q", "--cada", "1", "--sem-pdfa", "-d", saida, a});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // a has 2 pages and --cada 1 makes one part per page, so exactly two lines are expected, in
    // page order.
    EXPECT_EQ(r.err, substituido(saida + "a-Parte1.pdf") + substituido(saida + "a-Parte2.pdf"));

    // The first export only creates b-Pagina00001.png; its result is not checked, only the second
    // run's report of the replacement.
    r = cli({"exportar", "--tipo", "png", "-d", saida, b});
    r = cli({"exportar", "--tipo", "png", "-d", saida, b});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, substituido(saida + "b-Pagina00001.png"));

    // Per-file jobs: only the outputs that existed are named.
    fixtures::writeFile(saida + "a-Otimizado.pdf", "anterior");
    // a-Otimizado.pdf already existed and b-Otimizado.pdf did not, so only the first is named, and
    // its line comes before the size lines.
    r = cli({"otimizar", "--sem-pdfa", "-d", saida, a, b});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(substituido(saida + "a-Otimizado.pdf"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(saida + "b-Otimizado.pdf: arquivo existente"));
}

TEST(CliSubstituir, TheReplacedReportIsNamed)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf"), relatorio = dir.filePath("relatório.pdf");
    fixtures::makePdf(a, 1);
    fixtures::writeFile(relatorio, "anterior");
    // With --json the replacement notice still goes to standard error, so standard output keeps
    // its JSON shape.
    const auto r = cli({"verificar", "--json", "--relatorio", relatorio, a});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("[")) << r.out.toStdString(); // the JSON keeps its shape
    EXPECT_EQ(r.err, substituido(relatorio));
    EXPECT_GE(fixtures::pdfinfoPages(relatorio), 1);
}

TEST(CliSubstituir, OptimiseSaysWhatItAchieved)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    fixtures::makePdf(a, 2, "Alfa");
    const auto r = cli({"otimizar", "--sem-pdfa", a});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString saida = dir.filePath("a-Otimizado.pdf");
    const qint64 antes = QFileInfo(a).size(), depois = QFileInfo(saida).size();
    ASSERT_GT(antes, 0);
    EXPECT_TRUE(r.err.contains("zolvane-cli: " + saida + ": de ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("(quase não reduziu)")) << r.err.toStdString(); // a copy
    // The same size in bytes as the input shows the output is a plain copy.
    EXPECT_EQ(antes, depois);
}

TEST(CliSubstituir, ThreeDamagedFilesAreNamedAtOnce)
{
    QTemporaryDir dir;
    const QString bom = dir.filePath("bom.pdf"), lixo = dir.filePath("lixo.pdf"),
                  cortado = dir.filePath("cortado.pdf"), sumiu = dir.filePath("sumiu.pdf");
    fixtures::makePdf(bom, 2);
    fixtures::makeTruncatedPdf(bom, cortado, 200);
    fixtures::writeFile(lixo, "nada");
    // Both a per-file job and the merge gather every bad input into one message and exit 2 before
    // doing any work.
    for (const char* verbo : {"otimizar", "unir"}) {
        SCOPED_TRACE(verbo);
        QStringList args{verbo};
        if (QString(verbo) == "unir")
            args << "-o" << dir.filePath("u.pdf");
        args << bom << lixo << cortado << sumiu;
        const auto r = cli(args);
        EXPECT_EQ(r.exitCode, 2);
        // bom is left out, the three bad files appear in argument order, and this message is the
        // whole of standard error.
        EXPECT_EQ(r.err, "Os arquivos:\n" + lixo + "\n" + cortado + "\n" + sumiu +
                             "\nestão danificados ou não foram encontrados. Corrija os arquivos "
                             "ou remova-os da lista antes de prosseguir.\n");
    }
}

} // namespace
