// zolvane-cli dividir and exportar, run as a user would: outputs, refusals and exit statuses.

#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CliDividir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && dir.isValid());
        fixtures::makePdf(path("Contrato.PDF"), 7, "C");
        QDir().mkpath(saida());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString saida() const { return dir.path() + "/partes 10%/"; }
    QStringList arquivos(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    fixtures::ToolResult cli(const QStringList& args) const
    {
        return fixtures::runTool(fixtures::binPath("zolvane-cli"), args, {},
                                 {"ZOLVANE_HOME=" + home.path()});
    }

    QTemporaryDir home; // the work folder lives here
    QTemporaryDir dir;
};

TEST_F(CliDividir, EveryThreePagesAndNoPageFilesLeft)
{
    const auto r =
        cli({"dividir", "--cada", "3", "--sem-pdfa", "-d", saida(), path("Contrato.PDF")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(arquivos(saida()),
              (QStringList{"Contrato-Parte1.pdf", "Contrato-Parte2.pdf", "Contrato-Parte3.pdf"}));
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "Contrato-Parte3.pdf"), 1);
    EXPECT_EQ(r.out.trimmed().split('\n'),
              (QStringList{saida() + "Contrato-Parte1.pdf", saida() + "Contrato-Parte2.pdf",
                           saida() + "Contrato-Parte3.pdf"}));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(arquivos(home.path() + "/Temp").isEmpty());
}

TEST_F(CliDividir, OddEvenBesideTheInputWithoutFolder)
{
    const auto r = cli({"dividir", "--pares-impares", path("Contrato.PDF")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(fixtures::pdfinfoPages(path("Contrato-Parte-PáginasÍmpares.pdf")), 4);
    EXPECT_EQ(fixtures::pdfinfoPages(path("Contrato-Parte-PáginasPares.pdf")), 3);
}

TEST_F(CliDividir, SizeModeAndRefusals)
{
    fixtures::writeFile(path("a.txt"), "apenas texto");
    fixtures::makePdf(path("Grande.pdf"), 3, "G", 700'000); // page files of about 1.5 MB
    fixtures::makeLockedPdf(path("Contrato.PDF"), path("Trancado.pdf"));
    const struct
    {
        QStringList args;
        const char* message;
    } refused[] = {
        {{"dividir", "-d", "X", "Contrato.PDF"}, "Informe uma forma de dividir"},
        {{"dividir", "--cada", "2", "--pares-impares", "Contrato.PDF"},
         "Informe uma forma de dividir"},
        {{"dividir", "--cada", "0", path("Contrato.PDF")},
         "Informe a quantidade de páginas por arquivo !"},
        {{"dividir", "--tamanho", "0", path("Grande.pdf")},
         "Informe um valor válido para o tamanho final máximo"},
        {{"dividir", "--tamanho", "11", path("Grande.pdf")},
         "Informe um valor válido para o tamanho final máximo"},
        {{"dividir", "--tamanho", "1", path("Contrato.PDF")}, "TAMANHO MÁXIMO !"},
        {{"dividir", "--cada", "1", path("Trancado.pdf")}, "está bloqueado por senha"},
        {{"dividir", "--cada", "1", path("Sumiu.pdf")}, "está danificado ou não foi encontrado"},
        // Judged by its content, not its name.
        {{"dividir", "--cada", "1", path("a.txt")}, "está danificado ou não foi encontrado"},
        {{"dividir", "--cada", "1"}, "Informe o arquivo PDF !"},
        {{"dividir", "--cada"}, "Falta a quantidade"},
        {{"dividir", "--depressa", "x.pdf"}, "Opção desconhecida"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_TRUE(arquivos(saida()).isEmpty());

    // Every page file is above 1 MB: the size rule stops with its own message (exit 1).
    const auto stop = cli({"dividir", "--tamanho", "1", "-d", saida(), path("Grande.pdf")});
    EXPECT_EQ(stop.exitCode, 1);
    EXPECT_EQ(stop.err, "zolvane-cli: " + path("Grande.pdf") +
                            ": a página 1 é maior que o tamanho máximo informado; ela e as "
                            "seguintes não foram gravadas. Tente um tamanho maior.\n");
    EXPECT_TRUE(arquivos(saida()).isEmpty());
    // At 2 MB (the input holds a little more) no two page files fit together.
    const auto ok =
        cli({"dividir", "--tamanho", "2", "--sem-pdfa", "-d", saida(), path("Grande.pdf")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(arquivos(saida()),
              (QStringList{"Grande-Parte1.pdf", "Grande-Parte2.pdf", "Grande-Parte3.pdf"}));
    EXPECT_EQ(fixtures::pdfText(saida() + "Grande-Parte2.pdf").simplified(), QString("G pagina 2"));
}

TEST_F(CliDividir, APdfWithoutItsExtensionIsSplitAndExported)
{
    ASSERT_TRUE(QFile::copy(path("Contrato.PDF"), path("contrato sem extensão")));
    const auto parte =
        cli({"dividir", "--cada", "4", "--sem-pdfa", "-d", saida(), path("contrato sem extensão")});
    EXPECT_EQ(parte.exitCode, 0) << parte.err.toStdString();
    const auto pagina =
        cli({"exportar", "--tipo", "txt", "-d", saida(), path("contrato sem extensão")});
    EXPECT_EQ(pagina.exitCode, 0) << pagina.err.toStdString();
    const QStringList todos = arquivos(saida());
    EXPECT_TRUE(todos.contains("contrato sem extensão-Parte1.pdf"))
        << todos.join('|').toStdString();
    EXPECT_TRUE(todos.contains("contrato sem extensão-Parte2.pdf"));
    EXPECT_TRUE(todos.contains("contrato sem extensão-Pagina00007.txt"));
    EXPECT_EQ(fixtures::pdfinfoPages(saida() + "contrato sem extensão-Parte2.pdf"), 3);
}

TEST_F(CliDividir, ExportKindsAndRefusals)
{
    const auto r = cli({"exportar", "--tipo", "txt", "-d", saida(), path("Contrato.PDF")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(arquivos(saida()).size(), 7);
    EXPECT_EQ(arquivos(saida()).first(), QString("Contrato-Pagina00001.txt"));
    QFile third(saida() + "Contrato-Pagina00003.txt");
    ASSERT_TRUE(third.open(QIODevice::ReadOnly));
    const QByteArray text = third.readAll();
    EXPECT_EQ(text.simplified(), QByteArray("C pagina 3"));
    EXPECT_TRUE(text.endsWith("\n") && !text.contains('\r')) << text.toStdString();

    const auto pdf = cli({"exportar", "--tipo", "PDF", path("Contrato.PDF")});
    EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
    EXPECT_TRUE(fixtures::runTool("pdfinfo", {"-meta", path("Contrato-Pagina00007.pdf")})
                    .out.contains("pdfaid:part='2'"));
    EXPECT_EQ(fixtures::pdfText(path("Contrato-Pagina00007.pdf")).simplified(),
              QString("C pagina 7"));

    for (const QStringList& args : {QStringList{"exportar", path("Contrato.PDF")},
                                    QStringList{"exportar", "--tipo", "gif", path("Contrato.PDF")},
                                    QStringList{"exportar", "--tipo", "png", path("Sumiu.pdf")},
                                    QStringList{"exportar", "--tipo", "png"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(cli(args).exitCode, 2);
    }
    const auto fail =
        cli({"exportar", "--tipo", "png", "-d", path("nao/ha"), path("Contrato.PDF")});
    EXPECT_EQ(fail.exitCode, 1);
    EXPECT_TRUE(fail.err.contains("não foi possível gravar o arquivo de destino"));
}

} // namespace
