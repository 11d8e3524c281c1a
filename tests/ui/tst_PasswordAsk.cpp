// The window's question for the password of a locked input: asked once per locked file when a
// job starts, asked again after a wrong password, Cancelar leaves the file out.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "core/jobs/JobRunner.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/tabs/FileListPanel.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PasswordAskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(dir.isValid());
        qputenv("ZOLVANE_HOME", home.path().toUtf8());
        dadosConfiguracao() = TDadosConfiguracao{};
        janela = std::make_unique<TfrmPrincipal>();
        janela->show();
        fixtures::makePdf(path("a.pdf"), 2, "Alfa");
        fixtures::makePdf(path("b.pdf"), 1, "Beta");
        fixtures::makePdf(path("c.pdf"), 1, "Gama");
        fixtures::makeLockedPdf(path("b.pdf"), path("Trancado.pdf"), "certa");
        fixtures::makeLockedPdf(path("c.pdf"), path("Outro.pdf"), "outra");
    }
    void TearDown() override
    {
        esperarJob();
        janela.reset();
        dadosConfiguracao() = TDadosConfiguracao{};
        qunsetenv("ZOLVANE_HOME");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    void listar(ListTab tab, const QStringList& files)
    {
        dialogs.openAnswers.push_back(files);
        janela->painelDaLista(tab)->incluirArquivos();
        dialogs.shown.clear();
    }
    static void esperarJob()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The labels of the password questions shown, in order.
    QStringList perguntas() const
    {
        QStringList out;
        for (const auto& s : dialogs.shown)
            if (s.kind == QLatin1String("secret"))
                out << s.text;
        return out;
    }

    QTemporaryDir home;
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<TfrmPrincipal> janela;
};

const QString kPergunta = " está protegido por senha. Informe a senha para abri-lo:";

TEST_F(PasswordAskTest, OncePerLockedFileWrongAsksAgainCancelLeavesItOut)
{
    const QString saida = path("saida/");
    QDir().mkpath(saida);
    dadosConfiguracao().caminhoarquivos = saida;
    listar(ListTab::Otimizar,
           {path("a.pdf"), path("Trancado.pdf"), path("Outro.pdf"), path("Trancado.pdf")});
    dialogs.secretAnswers = {QString("errada"), QString("certa"), std::nullopt};
    janela->findChild<QPushButton*>("btbtnOtimizar")->click();
    esperarJob();

    EXPECT_EQ(perguntas(), (QStringList{"O arquivo Trancado.pdf" + kPergunta,
                                        "Senha incorreta.\nO arquivo Trancado.pdf" + kPergunta,
                                        "O arquivo Outro.pdf" + kPergunta}));
    EXPECT_TRUE(dialogs.secretAnswers.empty());
    EXPECT_EQ(fixtures::pdfText(saida + "Trancado-Otimizado.pdf").simplified(),
              QString("Beta pagina 1"));
    EXPECT_EQ(fixtures::pdfinfoPages(saida + "a-Otimizado.pdf"), 2);
    EXPECT_FALSE(QFileInfo::exists(saida + "Outro-Otimizado.pdf"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString fim = dialogs.messages().first();
    EXPECT_TRUE(fim.contains("O arquivo:" + path("Outro.pdf") +
                             " não pôde ser processado: arquivo bloqueado por senha"));
    EXPECT_FALSE(fim.contains("certa"));
    EXPECT_EQ(QDir(home.path() + "/Temp").entryList({"desbloqueados-*"}, QDir::Dirs),
              QStringList());
}

TEST_F(PasswordAskTest, MergeCancelledIsTheUsualRefusal)
{
    listar(ListTab::Unir, {path("a.pdf"), path("Trancado.pdf")});
    dialogs.saveAnswers = {path("Unido.pdf")};
    dialogs.secretAnswers = {std::nullopt};
    janela->findChild<QPushButton*>("btbtnSalvarPDF")->click();
    EXPECT_EQ(perguntas(), QStringList{"O arquivo Trancado.pdf" + kPergunta});
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Atenção!\nO arquivo:" + path("Trancado.pdf") +
                          " está bloqueado por senha. Desbloqueie o arquivo ou remova-o da lista "
                          "antes de prosseguir."});
    EXPECT_FALSE(JobRunner::isBusy());

    // With the password the merge runs on the decrypted copy.
    dialogs.shown.clear();
    dialogs.saveAnswers = {path("Unido.pdf")};
    dialogs.secretAnswers = {QString("certa")};
    janela->findChild<QPushButton*>("btbtnSalvarPDF")->click();
    esperarJob();
    EXPECT_EQ(perguntas().size(), 1);
    EXPECT_EQ(fixtures::pdfinfoPages(path("Unido.pdf")), 3);
    EXPECT_TRUE(fixtures::pdfText(path("Unido.pdf")).contains("Beta pagina 1"));
}

} // namespace
