// The verification report rendered to PDF and read back with poppler's tools (fonts need the
// GUI application of the window tests).

#include "Fixtures.h"
#include "signatures/untRelVerificarAssinaturas.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

TEST(RelatorioRegras, TextsAndBandColours)
{
    EXPECT_EQ(textoSimNao(true), "SIM");
    EXPECT_EQ(textoSimNao(false), "NÃO");
    EXPECT_EQ(textoTipoAssinatura("A"), "Avançada");
    EXPECT_EQ(textoTipoAssinatura("Q"), "Qualificada");
    EXPECT_EQ(textoTipoAssinatura(""), "Qualificada");
    const QColor silver(192, 192, 192), gray(160, 160, 164);
    EXPECT_EQ(proximaCorFaixa(QColor()), silver);
    EXPECT_EQ(proximaCorFaixa(silver), gray);
    EXPECT_EQ(proximaCorFaixa(gray), silver);
    EXPECT_EQ(proximaCorFaixa(Qt::white), silver);
}

TLinhaAssinatura assinatura(int id, int arquivo, bool valido, const QString& nome,
                            const QString& tipo)
{
    return {id, arquivo, valido, nome, tipo, QStringLiteral("15/03/2024 14:30:22 Fuso:-03")};
}

// Three files, the first with a qualified and an advanced signature, the third unsigned.
TabelasVerificacao tresArquivos(const QString& folder)
{
    TabelasVerificacao t;
    t.clntdtstArquivos << TDadosArquivo{0, folder + "/contrato.pdf", true, 2, {}}
                       << TDadosArquivo{1, folder + "/recibo.pdf", true, 1, {}}
                       << TDadosArquivo{2, folder + "/rascunho.pdf", false, 0, {}};
    t.clntdtstArquivosAssinaturas << assinatura(0, 0, true, "\"José da Silva\"", "Q")
                                  << assinatura(1, 0, false, "", "A")
                                  << assinatura(2, 1, true, "\"Maria Souza\"", "Q");
    return t;
}

QString pdfInfo(const QString& file)
{
    return runTool("pdfinfo", {file}).out;
}

class RelatorioTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    const QDateTime when{QDate(2024, 3, 15), QTime(14, 30, 22)};
};

TEST_F(RelatorioTest, ThreeFilesTwoSigned)
{
    TfrmRelVerificarAssinaturas rel(tresArquivos(dir.path()), when);
    const QString out = dir.path() + "/relatorio.pdf";
    QString erro;
    ASSERT_TRUE(rel.salvarPdf(out, &erro)) << erro.toStdString();

    EXPECT_EQ(rel.assinados(), 2);
    EXPECT_EQ(rel.naoAssinados(), 1);
    const QList<QColor> bands{QColor(192, 192, 192), QColor(160, 160, 164), QColor(192, 192, 192)};
    EXPECT_EQ(rel.coresFaixas(), bands);

    const QString info = pdfInfo(out);
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Zolvane\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\n")));
    EXPECT_TRUE(info.contains("(A4)"));
    EXPECT_TRUE(qpdfCheck(out));

    const QString text = pdfText(out);
    for (const char* expected : {"Zolvane",
                                 "Programa Manipulador de Arquivos PDF",
                                 "Relatório - Arquivos Assinaturas Verificadas",
                                 "Data: 15/03/2024",
                                 "Hora: 14:30:22",
                                 "NOME DO ARQUIVO",
                                 "ASSINADO?",
                                 "TOTAL ASSINATURAS",
                                 "TIPO ASSINATURA",
                                 "É VÁLIDA ?",
                                 "DATA & HORA ASSINATURA",
                                 "ASSINADOR",
                                 "contrato.pdf",
                                 "rascunho.pdf",
                                 "Qualificada",
                                 "Avançada",
                                 "\"José da Silva\"",
                                 "15/03/2024 14:30:22 Fuso:-03",
                                 "Total de arquivos verificados:",
                                 "Total de arquivos com assinatura",
                                 "Total de arquivos sem assinatura",
                                 "Legenda selos tipos de assinatura",
                                 "Assinatura com uso de Certificado Digital (A3 ou A1)",
                                 "Utiliza métodos como biometria, token, PIN.",
                                 "Relatório gerado pelo aplicativo Zolvane",
                                 "Página: 1 / 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // SIM for the two signed files and two valid signatures, NÃO for the rest.
    EXPECT_EQ(text.count(QRegularExpression("\\bSIM\\b")), 4) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("NÃO")), 2);
    // The three totals.
    const QString flat = text.simplified();
    EXPECT_TRUE(flat.contains(QRegularExpression("verificados:\\s*3"))) << flat.toStdString();
    EXPECT_TRUE(flat.contains(QRegularExpression("com assinatura\\s*2")));
    EXPECT_TRUE(flat.contains(QRegularExpression("sem assinatura\\s*1")));
}

TEST_F(RelatorioTest, LongPathsWrapAndStayWhole)
{
    QString folder = dir.path();
    while (folder.size() < 420)
        folder += "/uma_pasta_de_nome_comprido_sem_espacos";
    TabelasVerificacao t;
    t.clntdtstArquivos << TDadosArquivo{0, folder + "/arquivo.pdf", true, 1, {}};
    const QString longName =
        "\"" + QString("Assinante Com Um Nome Muito Longo ").repeated(6).trimmed() + "\"";
    t.clntdtstArquivosAssinaturas << assinatura(0, 0, true, longName, "Q");
    TfrmRelVerificarAssinaturas rel(t, when);
    const QString out = dir.path() + "/longo.pdf";
    ASSERT_TRUE(rel.salvarPdf(out));
    QString text = pdfText(out);
    text.remove('\n');
    EXPECT_TRUE(text.contains(folder + "/arquivo.pdf")) << text.toStdString();
    EXPECT_TRUE(text.simplified().contains("Assinante Com Um Nome Muito Longo Assinante"));
    EXPECT_TRUE(text.contains("Longo\""));
}

TEST_F(RelatorioTest, ManySignaturesContinueOnTheNextPage)
{
    TabelasVerificacao t;
    t.clntdtstArquivos << TDadosArquivo{0, dir.path() + "/muitas.pdf", true, 60, {}}
                       << TDadosArquivo{1, dir.path() + "/outro.pdf", false, 0, {}};
    for (int i = 0; i < 60; ++i)
        t.clntdtstArquivosAssinaturas
            << assinatura(i, 0, true, QString("\"Assinante %1\"").arg(i + 1), "Q");
    TfrmRelVerificarAssinaturas rel(t, when);
    const QString out = dir.path() + "/muitas-assinaturas.pdf";
    ASSERT_TRUE(rel.salvarPdf(out));
    const int pages = pdfinfoPages(out);
    ASSERT_GE(pages, 2);
    const QString last = QString("Página: %1 / %1").arg(pages);
    EXPECT_TRUE(pdfText(out, 1).contains(QString("Página: 1 / %1").arg(pages)));
    const QString lastText = pdfText(out, pages);
    EXPECT_TRUE(lastText.contains(last));
    EXPECT_TRUE(lastText.contains("Total de arquivos verificados:"));
    // The second page repeats the signatures' column header above the continued rows.
    const QString second = pdfText(out, 2);
    EXPECT_TRUE(second.contains("TIPO ASSINATURA"));
    EXPECT_TRUE(second.contains("NOME DO ARQUIVO"));
    EXPECT_FALSE(second.contains("Relatório - Arquivos Assinaturas Verificadas"));
    // Every signer is printed once.
    const QString all = pdfText(out);
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(all.count(QString("\"Assinante %1\"").arg(i)), 1) << i;
}

TEST_F(RelatorioTest, SavingReplacesAnExistingFileAndReportsAnUnwritableOne)
{
    const QString out = dir.path() + "/existente.pdf";
    writeFile(out, "antigo");
    TfrmRelVerificarAssinaturas rel(tresArquivos(dir.path()), when);
    ASSERT_TRUE(rel.salvarPdf(out));
    EXPECT_TRUE(qpdfCheck(out));

    QString erro;
    EXPECT_FALSE(rel.salvarPdf(dir.path() + "/nao/existe/relatorio.pdf", &erro));
    EXPECT_EQ(erro, "não foi possível gravar o arquivo de destino");
    // Nothing is left behind in the folder but the saved report.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existente.pdf"});
}

} // namespace
