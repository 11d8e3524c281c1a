// What the jobs share: the start checks of chosen files, and the output rules (an output never
// replaces an input, and an output reaches its place only complete: a full disk leaves an
// existing file as it was).

#include "Fixtures.h"
#include "SmallDisk.h"
#include "core/jobs/JobSupport.h"
#include "core/platform/SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace fixtures;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty
// content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Dot-named files in the folder: any leftover a write might leave beside its output, which the
// tests expect to be none.
QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
}

TEST(StartChecks, ChosenFile)
{
    QTemporaryDir dir;
    const auto path = [&](const QString& name) { return dir.filePath(name); };
    fixtures::makePdf(path("bom.pdf"), 1);
    // The locked file is made from the good one, so only the lock tells them apart.
    fixtures::makeLockedPdf(path("bom.pdf"), path("trancado.pdf"));
    fixtures::writeFile(path("lixo.pdf"), "lixo");
    // No value means the file passes the check.
    EXPECT_FALSE(validarArquivoEscolhido(path("bom.pdf")).has_value());
    const auto locked = validarArquivoEscolhido(path("trancado.pdf"));
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->title, QString("ALERTA"));
    EXPECT_EQ(locked->text, "Atenção!\nO arquivo:" + path("trancado.pdf") +
                                " está bloqueado por senha. Desbloqueie o arquivo antes de "
                                "prosseguir.");
    const auto damaged = validarArquivoEscolhido(path("lixo.pdf"));
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->title, QString("ALERTA"));
    EXPECT_TRUE(damaged->text.contains("está danificado ou não foi encontrado"));
}

} // namespace

TEST(OutputRules, SameFileSeesThroughLinksAndSpellings)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    writeFile(a, "A");
    writeFile(dir.filePath("b.pdf"), "B");
    QDir().mkpath(dir.filePath("sub"));
    ASSERT_EQ(::symlink(QFile::encodeName(a).constData(),
                        QFile::encodeName(dir.filePath("ligacao.pdf")).constData()),
              0);
    ASSERT_EQ(::link(QFile::encodeName(a).constData(),
                     QFile::encodeName(dir.filePath("rigida.pdf")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(),
                        QFile::encodeName(dir.filePath("pasta-ligada")).constData()),
              0);
    const struct
    {
        const char* other;
        bool same;
    } cases[] = {
        {"a.pdf", true},
        {"sub/../a.pdf", true},
        {"ligacao.pdf", true},        // symbolic link
        {"rigida.pdf", true},         // hard link
        {"pasta-ligada/a.pdf", true}, // linked folder
        {"b.pdf", false},
        {"A.pdf", false},    // another name on a case-sensitive disk
        {"novo.pdf", false}, // does not exist yet
        {"pasta-ligada/novo.pdf", false},
    };
    // Each case is compared against a.pdf by what file it is, not by how its path is spelled.
    for (const auto& c : cases)
        EXPECT_EQ(sameFile(dir.filePath(c.other), a), c.same) << c.other;
    // Two spellings of one file that does not exist yet are still one file.
    EXPECT_TRUE(sameFile(dir.filePath("pasta-ligada/novo.pdf"), dir.filePath("novo.pdf")));
    // Names the input the output would replace, found here through the hard link, and an empty
    // string when it would replace none.
    EXPECT_EQ(entradaSubstituida(dir.filePath("rigida.pdf"), {dir.filePath("b.pdf"), a}), a);
    EXPECT_EQ(entradaSubstituida(dir.filePath("c.pdf"), {dir.filePath("b.pdf"), a}), QString());
    EXPECT_EQ(motivoSaidaIgualEntrada("/x/a.pdf"),
              "o arquivo de destino /x/a.pdf é um dos arquivos de entrada e não será "
              "substituído");
}

TEST(OutputRules, AFailedCheckReplacesNothing)
{
    QTemporaryDir dir;
    const QString final = dir.filePath("saida.pdf");
    writeFile(final, "antigo");
    // The check gets a path and returns a reason; a non-empty reason stops the write, comes back
    // as the result, and leaves the old content in place.
    EXPECT_EQ(gravarSaida(final, "novo", [](const QString&) { return QString("ruim"); }), "ruim");
    EXPECT_EQ(readAll(final), "antigo");
    EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());

    // With no check the write goes through and the empty reason means success.
    EXPECT_EQ(gravarSaida(final, "novo"), QString());
    EXPECT_EQ(readAll(final), "novo");
    EXPECT_TRUE(hiddenFiles(dir.path()).isEmpty());

    // A missing folder is reported with the general could-not-write reason, not the full-disk one.
    EXPECT_EQ(gravarSaida(dir.filePath("nao-existe/x.pdf"), "novo"), motivoNaoGravou());
    // Copying a missing source reports it by name and writes nothing.
    EXPECT_EQ(copiarParaSaida(dir.filePath("sumiu.pdf"), final), "arquivo não encontrado");
    EXPECT_EQ(copiarParaSaida(final, dir.filePath("copia.pdf")), QString());
    EXPECT_EQ(readAll(dir.filePath("copia.pdf")), "novo");
}

TEST(OutputRules, AFullDiskIsNamedAndReplacesNothing)
{
    // A 64 KiB disk small enough to fill on purpose.
    TinyTmpfs disk(64 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << "no tmpfs can be mounted here (the command-line tests use a file-size "
                        "limit instead)";
    const QString final = disk.filePath("relatorio.pdf");
    writeFile(final, QByteArray(20 * 1024, 'a'));
    // The old 20 KiB stays until the new file is complete, so both must fit at once: 20 + 60 = 80
    // KiB, more than 64 KiB, and the write is refused as a full disk.
    EXPECT_EQ(gravarSaida(final, QByteArray(60 * 1024, 'b')), motivoSemEspaco());
    EXPECT_EQ(readAll(final), QByteArray(20 * 1024, 'a'));
    EXPECT_TRUE(hiddenFiles(disk.path()).isEmpty());
    EXPECT_TRUE(noSpaceLeft(disk.path(), 0)); // 44 KiB left: a 64 KiB write cannot fit
    EXPECT_TRUE(hiddenFiles(disk.path()).isEmpty()); // the probe leaves nothing behind
    // With room again the same write goes through.
    ASSERT_TRUE(QFile::remove(final));
    // With the old file gone, 30 KiB fits in 64 KiB.
    EXPECT_EQ(gravarSaida(final, QByteArray(30 * 1024, 'b')), QString());
}
