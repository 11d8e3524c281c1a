// The verification job: its records and tables, the date formatting, the start check and the
// end sequence with the report handler after the thread has ended.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "VerifFixtures.h"
#include "signatures/untVerificarAssinaturas.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace verif;

namespace {

TEST(FormataData, PositionsOfTheStoredText)
{
    const struct
    {
        QString stored;
        QString shown;
    } cases[] = {
        {"\"D:20240315143022-03'00'\"", "15/03/2024 14:30:22 Fuso:-03"},
        {"\"D:20261212213751Z\"", "12/12/2026 21:37:51 Fuso:Z\""},
        {"\"D:20240315\"", "15/03/2024 \":: Fuso:"},
        {"", "// :: Fuso:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormataData(c.stored), c.shown) << c.stored.toStdString();
}

TEST(TextoJson, StringsKeepTheirQuotesAndEscapes)
{
    EXPECT_EQ(textoJson(QJsonValue(QStringLiteral("José"))), QStringLiteral("\"José\""));
    EXPECT_EQ(textoJson(QJsonValue(QStringLiteral("a\"b\\c\n"))),
              QStringLiteral("\"a\\\"b\\\\c\\n\""));
}

TEST(ValidarVerificar, AnEmptyListIsRefused)
{
    const auto r = validarVerificar({});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->title, "Aviso");
    EXPECT_EQ(r->text, "Informe um ou mais arquivos PDFs para serem verificados !");
    EXPECT_FALSE(validarVerificar({"a.pdf"}).has_value());
}

class VerificarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testSigner().ok);
        plain = dir.path() + "/sem assinatura.pdf";
        makePdf(plain, 1, QStringLiteral("Contrato"));
    }

    // Runs a pass over `files`; returns the host, fills `tables` and counts the handler calls.
    RecordingHost pass(const QStringList& files)
    {
        RecordingHost host;
        auto* job = new TVerificarAssinaturas(host, files, tables, [&] {
            ++reports;
            host.calls << "FinalizarThread";
        });
        EXPECT_TRUE(runJobToEnd(job));
        return host;
    }

    QTemporaryDir dir;
    QString plain;
    TabelasVerificacao tables;
    int reports = 0;
};

TEST_F(VerificarTest, RecordsOfTwoFilesWithTwoAndOneSignatures)
{
    const QString once = dir.path() + "/uma.pdf", twice = dir.path() + "/duas.pdf";
    const QString podofo = dir.path() + "/sem nome.pdf";
    ASSERT_TRUE(signWithSignpdf(plain, once, QStringLiteral("Maria \"Teste\"")));
    ASSERT_TRUE(signWithPdfsig(once, twice));
    ASSERT_TRUE(signWithPodofo(plain, podofo));
    const QString damaged = dir.path() + "/danificado.pdf";
    writeFile(damaged, "%PDF-1.4\nlixo\n");

    const RecordingHost host = pass({twice, podofo, plain, damaged});

    ASSERT_EQ(tables.clntdtstArquivos.size(), 4);
    const struct
    {
        bool signedFile;
        int count;
        QString failure;
    } files[] = {{true, 2, {}},
                 {true, 1, {}},
                 {false, 0, {}},
                 {false, 0, QStringLiteral("arquivo danificado ou ilegível")}};
    const QStringList paths{twice, podofo, plain, damaged};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& row = tables.clntdtstArquivos[i];
        EXPECT_EQ(row.ID, i);
        EXPECT_EQ(row.NomeArquivo, paths[i]);
        EXPECT_EQ(row.Assinado, files[i].signedFile);
        EXPECT_EQ(row.Quantidade, files[i].count);
        EXPECT_EQ(row.Falha, files[i].failure);
    }

    const auto& sigs = tables.clntdtstArquivosAssinaturas;
    ASSERT_EQ(sigs.size(), 3);
    const struct
    {
        int file;
        QString name;
        QString type;
    } expected[] = {
        {0, "\"Maria \\\"Teste\\\"\"", "Q"},
        {0, "\"José da Silva Teste\"", "Q"},
        {1, "", "A"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sigs[i].ID, i);
        EXPECT_EQ(sigs[i].ID_Arquivo, expected[i].file);
        EXPECT_TRUE(sigs[i].Valido);
        EXPECT_EQ(sigs[i].NomeAssinador, expected[i].name);
        EXPECT_EQ(sigs[i].Tipo, expected[i].type);
    }
    // Dates as FormataData shows the stored "/M".
    for (const auto& sig : sigs)
        EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/20\\d\\d \\d\\d:\\d\\d:\\d\\d Fuso:")
                        .match(sig.DataHora)
                        .hasMatch())
            << sig.DataHora.toStdString();
    EXPECT_EQ(tables.assinaturasDoArquivo(0).size(), 2);
    EXPECT_EQ(tables.assinaturasDoArquivo(1).size(), 1);
    EXPECT_TRUE(tables.assinaturasDoArquivo(2).isEmpty());

    // The end sequence: controls, the pass's text, the message, then the report handler.
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(
        host.calls.contains("texto:Verificando assinaturas digitais nos arquivos informados."));
    EXPECT_TRUE(host.calls.contains("max:4"));
    EXPECT_EQ(host.messages, QStringList{mensagemFimVerificacao()});
    EXPECT_EQ(mensagemFimVerificacao(), "Processamento concluído.\nClique em OK para visualizar o "
                                        "relatório com o resultado da verificação");
    EXPECT_TRUE(host.folders.isEmpty());
    ASSERT_GE(host.calls.size(), 2);
    EXPECT_EQ(host.calls.last(), "FinalizarThread");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "mensagem:Aviso");
}

TEST_F(VerificarTest, MissingDateOrNameGivesEmptyFieldsAndThePassGoesOn)
{
    const QString undated = dir.path() + "/sem data.pdf";
    CraftOptions o;
    o.date.clear();
    o.name.clear();
    ASSERT_TRUE(craftSigned(plain, undated, o));
    const QString dated = dir.path() + "/com data.pdf";
    CraftOptions march;
    march.date = "D:20240315143022-03'00'";
    ASSERT_TRUE(craftSigned(plain, dated, march));

    pass({undated, dated});

    ASSERT_EQ(tables.clntdtstArquivos.size(), 2);
    ASSERT_EQ(tables.clntdtstArquivosAssinaturas.size(), 2);
    const auto& first = tables.clntdtstArquivosAssinaturas[0];
    EXPECT_TRUE(first.Valido);
    EXPECT_EQ(first.Tipo, "A");
    EXPECT_EQ(first.NomeAssinador, "");
    EXPECT_EQ(first.DataHora, FormataData(QString()));
    EXPECT_EQ(tables.clntdtstArquivosAssinaturas[1].ID_Arquivo, 1);
    EXPECT_EQ(tables.clntdtstArquivosAssinaturas[1].DataHora, "15/03/2024 14:30:22 Fuso:-03");
    EXPECT_EQ(tables.clntdtstArquivosAssinaturas[1].NomeAssinador, "\"Fulano de Tal\"");
}

TEST_F(VerificarTest, ASecondPassReplacesTheTables)
{
    const QString signedFile = dir.path() + "/assinado.pdf";
    ASSERT_TRUE(craftSigned(plain, signedFile));
    pass({signedFile, plain, signedFile});
    EXPECT_EQ(tables.clntdtstArquivos.size(), 3);
    EXPECT_EQ(tables.clntdtstArquivosAssinaturas.size(), 2);

    pass({plain});
    ASSERT_EQ(tables.clntdtstArquivos.size(), 1);
    EXPECT_EQ(tables.clntdtstArquivos[0].NomeArquivo, plain);
    EXPECT_TRUE(tables.clntdtstArquivosAssinaturas.isEmpty());
    EXPECT_EQ(reports, 2);
}

TEST_F(VerificarTest, LongPathsAreKeptWhole)
{
    QString folder = dir.path();
    while (folder.size() < 300)
        folder += "/pasta-com-um-nome-bem-comprido";
    const QString file = folder + "/documento.pdf";
    makePdf(file, 1);
    pass({file});
    ASSERT_EQ(tables.clntdtstArquivos.size(), 1);
    EXPECT_EQ(tables.clntdtstArquivos[0].NomeArquivo, file);
    EXPECT_GT(tables.clntdtstArquivos[0].NomeArquivo.size(), 256);
}

} // namespace
