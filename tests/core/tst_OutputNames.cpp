// Outputs that exist already and the numbered names that keep them; the start checks that
// come before any work (a folder no file can be written in, several damaged files at once);
// the sizes an optimisation reports.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "core/jobs/OutputNames.h"
#include "core/jobs/SizeText.h"
#include "core/jobs/untDividir.h"
#include "core/jobs/untExportar.h"
#include "core/jobs/untOtimiza.h"
#include "core/jobs/untUnir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each case traces where the number goes. In "x.tar.gz" only the last extension moves behind it,
// giving "x.tar (2).gz". The dot in the folder "/a.b/" is not read as an extension. ".oculto"
// takes the number at its end. n of 1 or 0 gives the path back unchanged.
TEST(OutputNames, NumberedNamesKeepFolderAndExtension)
{
    const struct
    {
        const char* path;
        int n;
        const char* expected;
    } cases[] = {
        {"/a/Contrato.pdf", 2, "/a/Contrato (2).pdf"},
        {"/a/Contrato-Parte1.pdf", 3, "/a/Contrato-Parte1 (3).pdf"},
        {"/a.b/Relatório", 2, "/a.b/Relatório (2)"},
        {"/a/.oculto", 2, "/a/.oculto (2)"},
        {"/a/x.tar.gz", 2, "/a/x.tar (2).gz"},
        {"/a/Contrato.pdf", 1, "/a/Contrato.pdf"},
        {"/a/Contrato.pdf", 0, "/a/Contrato.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nomeNumerado(QString::fromUtf8(c.path), c.n), QString::fromUtf8(c.expected));
}

TEST(OutputNames, FreeNamesSkipEverythingThatTakesTheName)
{
    // nomeLivre returns the name itself while nothing holds it.
    QTemporaryDir dir;
    const QString nome = dir.filePath("Nome.pdf");
    EXPECT_EQ(nomeLivre(nome), nome);
    fixtures::writeFile(nome, "x");
    // A folder at "(2)" and a dangling link at "(3)" both count as taken. So after the plain name
    // is written, the first free name is "(4)".
    QDir().mkpath(dir.filePath("Nome (2).pdf"));                      // a folder
    QFile::link(dir.filePath("sumiu"), dir.filePath("Nome (3).pdf")); // dangling
    EXPECT_EQ(nomeLivre(nome), dir.filePath("Nome (4).pdf"));
    // existentes keeps the input order and drops "livre.pdf", which does not exist. It lists the
    // repeated `nome` once and counts the dangling link as present.
    EXPECT_EQ(existentes({nome, dir.filePath("Nome (3).pdf"), dir.filePath("livre.pdf"), nome}),
              (QStringList{nome, dir.filePath("Nome (3).pdf")}));
    // A non-empty list marks a number as taken. Numbers 1 to 3 are taken (1 is the plain name,
    // which nomeNumerado leaves as is), so the first free number is 4.
    EXPECT_EQ(numeroLivre([&](int n) { return existentes({nomeNumerado(nome, n)}); }), 4);
}

TEST(OutputNames, SplitAndExportListTheFilesTheyWouldReplace)
{
    QTemporaryDir dir;
    // `out` ends in a slash, so every expected path below is just out + file name.
    const QString in = dir.filePath("Doc.pdf"), out = dir.filePath("saida/");
    fixtures::makePdf(in, 3, "Doc");
    QDir().mkpath(out);
    // The seeded names cover several cases: parts a mode would or would not write, a numbered
    // copy, the even-pages part, one PNG page, and another input's part that no request on Doc may
    // list.
    for (const char* n :
         {"Doc-Parte1.pdf", "Doc-Parte3.pdf", "Doc-Parte9.pdf", "Doc-Parte1 (2).pdf",
          "Doc-Parte-PáginasPares.pdf", "Doc-Pagina00002.png", "Outro-Parte1.pdf"})
        fixtures::writeFile(out + QString::fromUtf8(n), "x");

    SplitRequest split;
    split.inputFile = in;
    split.outDrct = out;
    split.modo = SplitRequest::Modo::Paginas;
    split.modopaginas = kCadaPagina;
    split.paginasporarquivo = 1;
    // Three pages, one part each: parts 1 to 3 (part 9 is not written).
    EXPECT_EQ(split.saidasExistentes(),
              (QStringList{out + "Doc-Parte1.pdf", out + "Doc-Parte3.pdf"}));
    // For the set numbered 2, only "Doc-Parte1 (2).pdf" is present. The unnumbered parts are not
    // reported here.
    EXPECT_EQ(split.partesExistentes(2), QStringList{out + "Doc-Parte1 (2).pdf"});
    // Two pages per part over three pages makes parts 1 and 2. Only Parte1 is on disk, and Parte3
    // is no longer an output.
    split.modopaginas = kCadaNPaginas;
    split.paginasporarquivo = 2;
    EXPECT_EQ(split.saidasExistentes(), QStringList{out + "Doc-Parte1.pdf"});
    // The even/odd split names its parts by page parity, and only the even-pages part was seeded.
    split.modopaginas = kParesImpares;
    EXPECT_EQ(split.saidasExistentes(),
              QStringList{out + QString::fromUtf8("Doc-Parte-PáginasPares.pdf")});
    // By size the number of parts is known only at the end: every part of the set counts.
    split.modo = SplitRequest::Modo::Tamanho;
    EXPECT_EQ(split.saidasExistentes(), (QStringList{out + "Doc-Parte1.pdf", out + "Doc-Parte3.pdf",
                                                     out + "Doc-Parte9.pdf"}));

    // PNG export names each page with a five-digit number. Page 2 of the three-page input matches
    // the seeded image.
    ExportRequest exportar;
    exportar.inputFile = in;
    exportar.outDrct = out;
    exportar.exportarpara = "PNG";
    EXPECT_EQ(exportar.saidasExistentes(), QStringList{out + "Doc-Pagina00002.png"});
    // With PDF as the target, none of the seeded names matches an output.
    exportar.exportarpara = "PDF";
    EXPECT_TRUE(exportar.saidasExistentes().isEmpty());
}

TEST(OutputNames, KeepingBothOptimisesIntoANumberedNameAndReportsTheSizes)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf"), b = dir.filePath("b.pdf");
    fixtures::makePdf(a, 2, "Alfa");
    fixtures::makePdf(b, 1, "Beta");
    fixtures::writeFile(dir.filePath("a-Otimizado.pdf"), "anterior");

    OptimizeRequest request{{a, b}, false, false, 0, QString()};
    // By default only the name already held, a's output, is reported. b's output is free.
    EXPECT_EQ(request.saidasExistentes(), QStringList{dir.filePath("a-Otimizado.pdf")});
    // Numerar keeps the old file and writes to the next free number instead.
    request.quandoExiste = SaidasExistentes::Numerar;
    RecordingHost host;
    ASSERT_TRUE(runJobToEnd(new TOtimiza(host, std::move(request))));
    const JobReport r = host.report();
    EXPECT_TRUE(r.succeeded()) << host.failureLines().join('\n').toStdString();
    // Only the name that was taken moves; the other output keeps its usual name.
    EXPECT_EQ(r.written,
              (QStringList{dir.filePath("a-Otimizado (2).pdf"), dir.filePath("b-Otimizado.pdf")}));
    // The earlier output still holds its own bytes, so nothing overwrote it.
    QFile antigo(dir.filePath("a-Otimizado.pdf"));
    ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
    EXPECT_EQ(antigo.readAll(), QByteArray("anterior"));
    EXPECT_EQ(fixtures::pdfinfoPages(dir.filePath("a-Otimizado (2).pdf")), 2);

    // There is one size entry per input, in input order. `before` is the input's size and `after`
    // is the size of the file actually written.
    ASSERT_EQ(r.sizes.size(), 2);
    EXPECT_EQ(r.sizes[0].input, a);
    EXPECT_EQ(r.sizes[0].output, dir.filePath("a-Otimizado (2).pdf"));
    EXPECT_EQ(r.sizes[0].before, QFileInfo(a).size());
    EXPECT_EQ(r.sizes[0].after, QFileInfo(dir.filePath("a-Otimizado (2).pdf")).size());
    EXPECT_EQ(r.sizes[1].before, QFileInfo(b).size());
}

// Units are decimal, 1000 bytes to the kB, shown with one decimal and a comma. Rounding can carry
// into the next unit: 999960 bytes is 999.96 kB, which rounds to 1000,0 and shows as "1,0 MB".
// 999949 stays "999,9 kB".
TEST(SizeText, BrazilianUnitsAndTheReductionLine)
{
    const struct
    {
        qint64 bytes;
        const char* text;
    } tamanhos[] = {
        {0, "0 bytes"},       {999, "999 bytes"}, {1000, "1,0 kB"},    {12345, "12,3 kB"},
        {999949, "999,9 kB"}, {999960, "1,0 MB"}, {1234567, "1,2 MB"}, {2500000000, "2,5 GB"},
    };
    for (const auto& t : tamanhos)
        EXPECT_EQ(tamanhoLegivel(t.bytes), QString::fromUtf8(t.text)) << t.bytes;

    // 2.4 MB to 1.1 MB is a drop of 54.2%, shown as 54%, and 951 kB is 4.9%, shown as 5%. A 4%
    // drop (960 kB), no change, a 0.4% growth and 0 to 0 all read "quase não reduziu". A 20%
    // growth is named as growth.
    const struct
    {
        qint64 before, after;
        const char* text;
    } reducoes[] = {
        {2400000, 1100000, "de 2,4 MB para 1,1 MB (redução de 54%)"},
        {1000000, 951000, "de 1,0 MB para 951,0 kB (redução de 5%)"},
        {1000000, 960000, "de 1,0 MB para 960,0 kB (quase não reduziu)"},
        {1000000, 1000000, "de 1,0 MB para 1,0 MB (quase não reduziu)"},
        {1000000, 1004000, "de 1,0 MB para 1,0 MB (quase não reduziu)"},
        {1000000, 1200000, "de 1,0 MB para 1,2 MB (ficou 20% maior)"},
        {0, 0, "de 0 bytes para 0 bytes (quase não reduziu)"},
    };
    for (const auto& r : reducoes)
        EXPECT_EQ(textoReducao({"e.pdf", "s.pdf", r.before, r.after}), QString::fromUtf8(r.text));
}

// The valid file is left out. The truncated file, the text file and the missing one are named in
// list order in a single message, the same for merging and optimising.
TEST(StartChecks, ThreeDamagedFilesAreNamedInOneRefusal)
{
    QTemporaryDir dir;
    const QString bom = dir.filePath("bom.pdf");
    fixtures::makePdf(bom, 2);
    const QString cortado = dir.filePath("cortado.pdf"), lixo = dir.filePath("lixo.pdf"),
                  sumiu = dir.filePath("sumiu.pdf");
    fixtures::makeTruncatedPdf(bom, cortado, 200);
    fixtures::writeFile(lixo, "isto não é um PDF");
    const QStringList lista{bom, cortado, lixo, sumiu};
    const QString esperado = "Os arquivos:\n" + cortado + "\n" + lixo + "\n" + sumiu +
                             "\nestão danificados ou não foram encontrados. Corrija os arquivos "
                             "ou remova-os da lista antes de prosseguir.";
    const auto unir = MergeRequest{lista, dir.filePath("u.pdf")}.validate();
    ASSERT_TRUE(unir);
    EXPECT_EQ(unir->title, QString("ALERTA"));
    EXPECT_EQ(unir->text, esperado);
    const auto otimizar = OptimizeRequest{lista}.validate();
    ASSERT_TRUE(otimizar);
    EXPECT_EQ(otimizar->text, esperado);
    // One damaged file keeps its own sentence.
    const auto um = OptimizeRequest{{bom, lixo}}.validate();
    ASSERT_TRUE(um);
    // A list with only one damaged file gets damagedListMessage's wording instead of the list
    // form.
    EXPECT_EQ(um->text, damagedListMessage(lixo));
}

// Runs `check` as an ordinary user when this process is root (root writes anywhere), in a child
// process; returns its result.
template <class F> bool comoUsuarioComum(F check)
{
    // A non-root process already meets permission checks, so it runs `check` in place.
    if (::geteuid() != 0)
        return check();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is dropped before the user, since after setuid the child could no longer
        // change its group. Any failure makes the child report false.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only a normal exit with status 0 counts. A child killed by a signal yields false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(StartChecks, AFolderThatTakesNoFileIsRefusedBeforeAnyWork)
{
    // The temporary folder and the input are opened to every user so the unprivileged child can
    // reach and read them. "fechada" gets 0555, readable but with no write bit for anyone.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString in = dir.filePath("a.pdf");
    fixtures::makePdf(in, 2);
    ::chmod(QFile::encodeName(in).constData(), 0644);
    const QString fechada = dir.filePath("fechada");
    QDir().mkpath(fechada);
    ::chmod(QFile::encodeName(fechada).constData(), 0555);
    const QString texto =
        "Sem permissão para gravar em " + fechada + ". Escolha outra pasta antes de prosseguir.";

    // Merge, split, export and optimise must each refuse with the same "Aviso" title and text. An
    // empty "fechada" afterwards shows that no request wrote there first.
    const bool recusadas = comoUsuarioComum([&] {
        MergeRequest unir{{in, in}, fechada + "/u.pdf"};
        SplitRequest dividir;
        dividir.inputFile = in;
        dividir.outDrct = fechada;
        dividir.modo = SplitRequest::Modo::Paginas;
        dividir.paginasporarquivo = 1;
        ExportRequest exportar{in, fechada, "PDF"};
        OptimizeRequest otimizar{{in}, false, true, 0, fechada};
        const std::optional<Refusal> recusas[] = {unir.validate(), dividir.validate(),
                                                  exportar.validate(), otimizar.validate()};
        for (const auto& r : recusas)
            if (!r || r->text != texto || r->title != "Aviso")
                return false;
        // The folder of the input itself takes files: no refusal.
        return !OptimizeRequest{{in}}.validate() && QDir(fechada).isEmpty();
    });
    // As root this result comes from the child's exit status.
    EXPECT_TRUE(recusadas);
    // A folder that does not exist is left to the run, which names it.
    EXPECT_FALSE(OptimizeRequest({{in}, false, true, 0, dir.filePath("nao/existe")}).validate());
}

} // namespace
