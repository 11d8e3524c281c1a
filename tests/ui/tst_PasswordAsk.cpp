// The window's question for the password of a locked input: asked once per locked file when a
// job starts, asked again after a wrong password, Cancelar leaves the file out.

#include "MainWindowFixture.h"
#include "core/jobs/untDividir.h"
#include "core/platform/RunFolder.h"
#include "core/settings/TDadosConfiguracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// SetUp builds and shows the window and writes a.pdf with 2 pages. It also writes Trancado.pdf and
// Outro.pdf, locked copies of b.pdf and c.pdf with the passwords "certa" and "outra".
class PasswordAsk : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        criar();
        w->show();
        pdf("a.pdf", 2);
        fixtures::makeLockedPdf(pdf("b.pdf"), arquivo("Trancado.pdf"), "certa");
        fixtures::makeLockedPdf(pdf("c.pdf"), arquivo("Outro.pdf"), "outra");
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        // The global settings are reset after the base teardown, so an output folder set by one
        // test does not carry into the next.
        dadosConfiguracao() = TDadosConfiguracao{};
    }
    // Lists `paths` on `tab` through the open dialog, as the user does.
    void listar(ListTab tab, const QStringList& paths)
    {
        dialogs.openAnswers.push_back(paths);
        w->painelDaLista(tab)->incluirArquivos();
        // The record of the open dialog is cleared, so later checks see only what the job itself
        // showed.
        dialogs.shown.clear();
    }
    // Waits until the job and the window's end sequence are done.
    static void esperarJob()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        // Objects scheduled with deleteLater at the end of the job are destroyed before the
        // remaining events run, so the checks see the state after cleanup.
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
};

const QString kPergunta = " está protegido por senha. Informe a senha para abri-lo:";

TEST_F(PasswordAsk, OncePerLockedFileWrongAsksAgainCancelLeavesItOut)
{
    const QString saida = arquivo("saida/");
    QDir().mkpath(saida);
    dadosConfiguracao().caminhoarquivos = saida;
    // Trancado.pdf is listed twice. The duplicate must not raise a second round of questions.
    listar(ListTab::Otimizar, {arquivo("a.pdf"), arquivo("Trancado.pdf"), arquivo("Outro.pdf"),
                               arquivo("Trancado.pdf")});
    // Trace of the answers: "errada" fails, so Trancado is asked again with the "Senha incorreta."
    // prefix. "certa" then opens it, and Outro's question gets Cancelar. That makes three
    // questions, and all three answers are used.
    dialogs.secretAnswers = {QString("errada"), QString("certa"), std::nullopt};
    ctl<QPushButton>("btbtnOtimizar")->click();
    esperarJob();

    EXPECT_EQ(perguntas(), (QStringList{"O arquivo Trancado.pdf" + kPergunta,
                                        "Senha incorreta.\nO arquivo Trancado.pdf" + kPergunta,
                                        "O arquivo Outro.pdf" + kPergunta}));
    EXPECT_TRUE(dialogs.secretAnswers.empty());
    EXPECT_EQ(fixtures::pdfText(saida + "Trancado-Otimizado.pdf").simplified(),
              QString("b pagina 1"));
    EXPECT_EQ(fixtures::pdfinfoPages(saida + "a-Otimizado.pdf"), 2);
    EXPECT_FALSE(QFileInfo::exists(saida + "Outro-Otimizado.pdf"));
    // The only message is the end message. It names Outro as left out and must not contain the
    // password.
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString fim = dialogs.messages().first();
    EXPECT_TRUE(fim.contains("O arquivo:" + arquivo("Outro.pdf") +
                             " não pôde ser processado: arquivo bloqueado por senha"));
    EXPECT_FALSE(fim.contains("certa"));
    // The decrypted copy went with the job.
    EXPECT_FALSE(QDirIterator(RunFolder::privateFolder(), {"desbloqueados-*"}, QDir::Dirs,
                              QDirIterator::Subdirectories)
                     .hasNext());
}

// With Cancelar, the merge gives the usual locked-file refusal and no job starts. With the
// password, it merges a's 2 pages and b's 1 page into 3.
TEST_F(PasswordAsk, MergeCancelledIsTheUsualRefusal)
{
    listar(ListTab::Unir, {arquivo("a.pdf"), arquivo("Trancado.pdf")});
    dialogs.saveAnswers = {arquivo("Unido.pdf")};
    dialogs.secretAnswers = {std::nullopt};
    ctl<QPushButton>("btbtnSalvarPDF")->click();
    EXPECT_EQ(perguntas(), QStringList{"O arquivo Trancado.pdf" + kPergunta});
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Atenção!\nO arquivo:" + arquivo("Trancado.pdf") +
                          " está bloqueado por senha. Desbloqueie o arquivo ou remova-o da lista "
                          "antes de prosseguir."});
    EXPECT_FALSE(JobRunner::isBusy());

    // With the password the merge runs on the decrypted copy.
    dialogs.shown.clear();
    dialogs.saveAnswers = {arquivo("Unido.pdf")};
    dialogs.secretAnswers = {QString("certa")};
    ctl<QPushButton>("btbtnSalvarPDF")->click();
    esperarJob();
    EXPECT_EQ(perguntas().size(), 1);
    EXPECT_EQ(fixtures::pdfinfoPages(arquivo("Unido.pdf")), 3);
    EXPECT_TRUE(fixtures::pdfText(arquivo("Unido.pdf")).contains("b pagina 1"));
}

// The split tab asks when the file is chosen: Cancelar refuses it as before; with the password
// the page rule lists its pages and the start asks nothing more.
TEST_F(PasswordAsk, SplitAsksWhenTheFileIsChosen)
{
    const QString saida = arquivo("partes/");
    QDir().mkpath(saida);
    // c.pdf is rewritten with 3 pages and Outro.pdf is locked again from it, so the split has
    // pages to divide.
    fixtures::makePdf(arquivo("c.pdf"), 3, "c");
    fixtures::makeLockedPdf(arquivo("c.pdf"), arquivo("Outro.pdf"), "outra");
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(1);
    QLineEdit* edit = ctl<QLineEdit>("edtArquivoDividir");
    dialogs.openAnswers = {{arquivo("Trancado.pdf")}, {arquivo("Outro.pdf")}};
    dialogs.secretAnswers = {std::nullopt, QString("outra")};
    ctl<QPushButton>("btbtnArquivoDividir")->click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Atenção!\nO arquivo:" + arquivo("Trancado.pdf") +
                          " está bloqueado por senha. Desbloqueie o arquivo antes de prosseguir."});
    EXPECT_EQ(edit->text(), QString());
    ctl<QPushButton>("btbtnArquivoDividir")->click();
    EXPECT_EQ(edit->text(), arquivo("Outro.pdf"));
    // Two questions in total: one for Trancado, which was cancelled, and one for Outro.
    EXPECT_EQ(perguntas().size(), 2);

    ctl<QLineEdit>("edtDiretorioDividir")->setText(saida);
    ctl<QCheckBox>("chckbxDividircomPDFA")->setChecked(false);
    ctl<QPushButton>("btbtnAlternarTipoDividir")->click();
    ctl<QComboBox>("cmbxDividirPorPagina")->setCurrentIndex(kCadaNPaginas);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the handler
    // that a user's choice would trigger.
    Q_EMIT ctl<QComboBox>("cmbxDividirPorPagina")->activated(kCadaNPaginas);
    // Three entries, one per page. The page count could be read only after the password was given.
    EXPECT_EQ(ctl<QComboBox>("cmbxPaginas")->count(), 3);
    // With index 1, the 3 pages come out as two parts, and the second part holds only page 3.
    ctl<QComboBox>("cmbxPaginas")->setCurrentIndex(1);
    dialogs.shown.clear();
    ctl<QPushButton>("btbtnDividir")->click();
    esperarJob();
    // The start asks nothing, because the password given when the file was chosen is used.
    EXPECT_TRUE(perguntas().isEmpty());
    EXPECT_EQ(QDir(saida).entryList(QDir::Files, QDir::Name),
              (QStringList{"Outro-Parte1.pdf", "Outro-Parte2.pdf"}));
    EXPECT_EQ(fixtures::pdfText(saida + "Outro-Parte2.pdf").simplified(), QString("c pagina 3"));
}

} // namespace
