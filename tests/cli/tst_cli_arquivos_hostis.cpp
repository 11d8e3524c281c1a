// Hostile inputs through every page subcommand: a PostScript program with a real PDF after it
// is read as the PDF (what viewers show), never run as a program.

#include "Fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CliArquivosHostis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && dir.isValid() && tmp.isValid());
        QDir().mkpath(saida());
        fixtures::makePdf(path("real.pdf"), 2, "Contrato");
        QFile real(path("real.pdf"));
        ASSERT_TRUE(real.open(QIODevice::ReadOnly));
        // The program writes a file beside the outputs (where Ghostscript may write), draws
        // other text and loops forever; the PDF follows it.
        const QByteArray programa =
            "%!PS-Adobe-3.0\n"
            "(" +
            (saida() + "invadido.txt").toUtf8() +
            ") (w) file dup (x) writestring closefile\n"
            "/Helvetica findfont 40 scalefont setfont 72 700 moveto (PAGAR 900 EUR) show\n"
            "showpage\n{} loop\n";
        fixtures::writeFile(path("poliglota.pdf"), programa + real.readAll());
        fixtures::makePdf(path("outro.pdf"), 1, "Anexo");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString saida() const { return dir.path() + "/saida/"; }
    fixtures::ToolResult cli(const QStringList& args, const QByteArray& input = {}) const
    {
        return fixtures::runTool(fixtures::binPath("zolvane-cli"), args, input,
                                 {"ZOLVANE_HOME=" + home.path(), "TMPDIR=" + tmp.path()});
    }
    // Every file under `folder`, relative to it.
    static QStringList todos(const QString& folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    QTemporaryDir home; // the work folder lives here
    QTemporaryDir dir;
    QTemporaryDir tmp; // the temporary folder the program is given
};

TEST_F(CliArquivosHostis, PolyglotIsReadAsItsPdfByEveryPageJob)
{
    const struct
    {
        QStringList args;
        QString output; // relative to saida(); text read with pdftotext (or read as text)
        QString password;
        QString expected;
    } cases[] = {
        {{"unir", "--sem-pdfa", "-o", saida() + "unido.pdf", path("poliglota.pdf"),
          path("outro.pdf")},
         "unido.pdf",
         {},
         "Contrato pagina 1"},
        {{"dividir", "--cada", "1", "-d", saida(), path("poliglota.pdf")},
         "poliglota-Parte2.pdf",
         {},
         "Contrato pagina 2"},
        {{"exportar", "--tipo", "pdf", "-d", saida(), path("poliglota.pdf")},
         "poliglota-Pagina00001.pdf",
         {},
         "Contrato pagina 1"},
        {{"exportar", "--tipo", "txt", "-d", saida(), path("poliglota.pdf")},
         "poliglota-Pagina00002.txt",
         {},
         "Contrato pagina 2"},
        {{"otimizar", "-d", saida(), path("poliglota.pdf")},
         "poliglota-Otimizado.pdf",
         {},
         "Contrato pagina 1"},
        {{"proteger", "-d", saida(), path("poliglota.pdf")},
         "poliglota-Protegido.pdf",
         "senha1",
         "Contrato pagina 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = cli(c.args, c.password.toUtf8() + "\n");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString out = saida() + c.output;
        QString text;
        if (out.endsWith(".txt")) {
            QFile f(out);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(f.readAll());
        } else {
            text = fixtures::pdfText(out, 0, c.password);
        }
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        EXPECT_FALSE(text.contains("PAGAR")) << text.toStdString();
        EXPECT_FALSE(QFile::exists(saida() + "invadido.txt"));
        EXPECT_TRUE(todos(tmp.path()).isEmpty()) << todos(tmp.path()).join(' ').toStdString();
        EXPECT_TRUE(todos(home.path()).isEmpty()) << todos(home.path()).join(' ').toStdString();
    }
    // The input is untouched and nothing else appeared beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"outro.pdf", "poliglota.pdf", "real.pdf"}));
}

// A file the PDF library cannot read at all is refused before Ghostscript sees it.
TEST_F(CliArquivosHostis, ProgramWithoutAPdfIsRefused)
{
    fixtures::writeFile(path("programa.pdf"), "%!PS\n(" + (saida() + "invadido.txt").toUtf8() +
                                                  ") (w) file closefile {} loop\n");
    const auto r = cli({"otimizar", "-d", saida(), path("programa.pdf")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("programa.pdf")) << r.err.toStdString();
    EXPECT_TRUE(todos(saida()).isEmpty()) << todos(saida()).join(' ').toStdString();
}

// Inputs that readers take in different ways: what is reported written is a sound file that
// every reader reads with the input's real pages.
TEST_F(CliArquivosHostis, OddInputsGiveSoundOutputs)
{
    QFile real(path("real.pdf"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    const QByteArray doisPaginas = real.readAll();
    ASSERT_TRUE(doisPaginas.contains("/Count 2"));
    const auto comCount = [&](const char* count) {
        return QByteArray(doisPaginas).replace("/Count 2", count);
    };
    // A content stream whose /Length is wrong: readers find its end by themselves.
    QString comprimentoErrado = QString::fromLatin1(doisPaginas);
    const auto length = QRegularExpression("/Length (\\d\\d) ").match(comprimentoErrado);
    ASSERT_TRUE(length.hasMatch());
    comprimentoErrado.replace(length.capturedStart(1), 2, "99");
    // The first page listed again in place of the second (the object numbers are one digit).
    QByteArray paginaRepetida = doisPaginas;
    const auto kids =
        QRegularExpression("/Kids \\[(\\d) 0 R (\\d) 0 R").match(QString::fromLatin1(doisPaginas));
    ASSERT_TRUE(kids.hasMatch());
    paginaRepetida[kids.capturedStart(2)] = kids.captured(1).at(0).toLatin1();
    const struct
    {
        const char* name;
        QByteArray content;
        QStringList args; // the input's path follows
        QString output;   // relative to saida()
        int pages;
    } cases[] = {
        // A copy of the input would keep the lie: the rewrite is the output.
        {"count-abaixo.pdf",
         comCount("/Count 1"),
         {"otimizar", "--sem-pdfa"},
         "count-abaixo-Otimizado.pdf",
         2},
        {"count-acima.pdf",
         comCount("/Count 9"),
         {"otimizar", "--sem-pdfa"},
         "count-acima-Otimizado.pdf",
         2},
        {"comprimento.pdf",
         comprimentoErrado.toLatin1(),
         {"otimizar", "--sem-pdfa"},
         "comprimento-Otimizado.pdf",
         2},
        {"repetida.pdf", paginaRepetida, {"otimizar", "--sem-pdfa"}, "repetida-Otimizado.pdf", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeFile(path(c.name), c.content);
        const auto r = cli(c.args + QStringList{"-d", saida(), path(c.name)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed(), saida() + c.output);
        // Not even a warning: the output needs no mending.
        EXPECT_EQ(fixtures::runTool("qpdf", {"--check", saida() + c.output}).exitCode, 0);
        EXPECT_EQ(fixtures::pdfinfoPages(saida() + c.output), c.pages);
    }
}

// Names near the 255 bytes a folder entry may have: an output whose name fits is written (the
// temporary name beside it fits too), one whose name cannot fit is refused in plain words.
TEST_F(CliArquivosHostis, LongNames)
{
    const QString longo = path(QString(240, 'x') + ".pdf");
    ASSERT_TRUE(QFile::copy(path("real.pdf"), longo));
    const QString base = saida() + QString(240, 'x');
    const struct
    {
        QStringList args;
        int exitCode;
        QStringList written;
    } cases[] = {
        {{"dividir", "--cada", "1", "--sem-pdfa", "-d", saida(), longo},
         0,
         {base + "-Parte1.pdf", base + "-Parte2.pdf"}},
        {{"otimizar", "--sem-pdfa", "-d", saida(), longo}, 0, {base + "-Otimizado.pdf"}},
        {{"exportar", "--tipo", "jpg", "-d", saida(), longo}, 1, {}},
        {{"unir", "--sem-pdfa", "-o", saida() + QString(252, 'y') + ".pdf", longo,
          path("outro.pdf")},
         1,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        QDir(saida()).removeRecursively();
        QDir().mkpath(saida());
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        QStringList listed = r.out.split('\n', Qt::SkipEmptyParts);
        listed.sort();
        EXPECT_EQ(listed, c.written);
        for (const QString& w : c.written)
            EXPECT_TRUE(fixtures::qpdfCheck(w)) << w.toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.err.contains("o nome do arquivo de destino é longo demais"))
                << r.err.toStdString();
        }
        EXPECT_EQ(todos(saida()).size(), c.written.size());
        EXPECT_TRUE(todos(tmp.path()).isEmpty());
    }
}

} // namespace
