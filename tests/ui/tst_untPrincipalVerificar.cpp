// The sign tab's verification: the start check, a pass started from the window whose report
// is delivered after the job has ended (preview or PDF file, as relatoriopreview says), locked
// and damaged files listed with their errors, the save dialog's cancel message and the
// wrong-extension silence.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "VerifFixtures.h"
#include "core/jobs/JobRunner.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/common/JobPresenter.h"
#include "ui/report/untRelVerificarAssinaturasTela.h"
#include "ui/tabs/ExportTab.h"
#include "ui/tabs/FileListPanel.h"
#include "ui/tabs/ImagesTab.h"
#include "ui/tabs/MergeTab.h"
#include "ui/tabs/OptimizeTab.h"
#include "ui/tabs/ProtectTab.h"
#include "ui/tabs/SignTab.h"
#include "ui/tabs/SplitTab.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace fixtures;

namespace {

// Records the reports shown instead of opening the preview window; renders each to a PDF so
// that the test can read what the preview would show.
class RecordingPreview final : public RelatorioPreview
{
public:
    explicit RecordingPreview(QString folder) : folder_(std::move(folder))
    {
        RelatorioPreview::install(this);
    }
    ~RecordingPreview() override { RelatorioPreview::install(nullptr); }

    void mostrar(QWidget*, TfrmRelVerificarAssinaturas& relatorio) override
    {
        const QString file = folder_ + QString("/preview%1.pdf").arg(rendered.size());
        QPdfWriter writer(file);
        busyWhenShown = JobRunner::isBusy();
        if (relatorio.imprimir(&writer) > 0)
            rendered << file;
    }

    QStringList rendered;
    bool busyWhenShown = true;

private:
    QString folder_;
};

class AbaVerificar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("ZOLVANE_HOME", QFile::encodeName(home.path()));
        writeFile(home.filePath("config.ini"),
                  "[DADOS]\ncaminhoarquivos=\ncaminhocarimboassinatura=\navisotipotoken=\n"
                  "relatoriopreview=0\naparencia=Windows10\nabapadrao=5\nexibircarimbo=0\n"
                  "paginaassinatura=0\nposicaovertical=0\nposicaohorizontal=0\nopacidade=85\n"
                  "fonte=1\nposicaocarimbo=0\n");
        w = std::make_unique<TfrmPrincipal>();
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(5);
        plain = home.filePath("rascunho.pdf");
        makePdf(plain, 1, "Contrato");
    }
    void TearDown() override
    {
        w.reset();
        dadosConfiguracao() = TDadosConfiguracao{};
        qunsetenv("ZOLVANE_HOME");
    }

    void listar(const QStringList& files)
    {
        ctl<QListWidget>("lstbxArquivosAssinar")->clear();
        ctl<QListWidget>("lstbxArquivosAssinar")->addItems(files);
    }

    void verificarAteOFim()
    {
        aba<SignTab>()->btbtnVerificarAssinadosClick();
        ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    QTemporaryDir home;
    // A control of the window by its object name; a tab widget by its type.
    template <class T> T* ctl(const char* name) const { return controle<T>(w.get(), name); }
    template <class T> T* aba() const { return filho<T>(w.get()); }
    std::unique_ptr<TfrmPrincipal> w;
    QString plain;
    ScriptedDialogs dialogs;
    RecordingShell shell;
};

TEST_F(AbaVerificar, StartChecks)
{
    listar({});
    ctl<QPushButton>("btbtnVerificarAssinados")
        ->setEnabled(true); // the window keeps it off for an empty list
    aba<SignTab>()->btbtnVerificarAssinadosClick();
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Informe um ou mais arquivos PDFs para serem verificados !"});
    EXPECT_EQ(dialogs.shown.back().title, "Aviso");
    EXPECT_EQ(QApplication::focusWidget(),
              static_cast<QWidget*>(ctl<QPushButton>("btbtnVerificarAssinados")));

    EXPECT_FALSE(JobRunner::isBusy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A locked or damaged file does not stop the start: the pass runs over every file and the
// report lists each unreadable one with its error.
TEST_F(AbaVerificar, LockedAndDamagedFilesAreListedWithTheirErrors)
{
    RecordingPreview preview(home.path());
    const QString locked = home.filePath("senha.pdf");
    makeLockedPdf(plain, locked);
    const QString damaged = home.filePath("danificado.pdf");
    writeFile(damaged, "%PDF-1.4\nlixo\n");
    listar({locked, damaged, plain});
    verificarAteOFim();

    EXPECT_EQ(dialogs.messages(), QStringList{mensagemFimVerificacao()});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const auto& files = aba<SignTab>()->tabelasVerificacao.clntdtstArquivos;
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].Falha, "arquivo bloqueado por senha");
    EXPECT_EQ(files[1].Falha, "arquivo danificado ou ilegível");
    EXPECT_TRUE(files[2].lido());
    ASSERT_EQ(preview.rendered.size(), 1);
    const QString text = pdfText(preview.rendered[0]).simplified();
    EXPECT_TRUE(text.contains("Não pôde ser lido: arquivo bloqueado por senha"));
    EXPECT_TRUE(text.contains("Não pôde ser lido: arquivo danificado ou ilegível"));
    EXPECT_TRUE(text.contains(QRegularExpression("sem assinatura\\s*1")));
    EXPECT_TRUE(text.contains(QRegularExpression("não lidos\\s*2")));
}

TEST_F(AbaVerificar, PreviewAfterThePass)
{
    RecordingPreview preview(home.path());
    const QString signedFile = home.filePath("assinado.pdf");
    ASSERT_TRUE(verif::signWithSignpdf(plain, signedFile, "Maria Souza"));
    listar({signedFile, plain, signedFile});
    verificarAteOFim();

    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogs.messages(), QStringList{mensagemFimVerificacao()});
    ASSERT_EQ(preview.rendered.size(), 1);
    EXPECT_FALSE(preview.busyWhenShown); // the job had ended
    EXPECT_EQ(aba<SignTab>()->tabelasVerificacao.clntdtstArquivos.size(), 3);
    EXPECT_EQ(aba<SignTab>()->tabelasVerificacao.clntdtstArquivosAssinaturas.size(), 2);
    const QString text = pdfText(preview.rendered[0]).simplified();
    // The signer is the certificate's holder; the /Name the signer wrote is only declared.
    EXPECT_TRUE(text.contains("José da Silva Teste"));
    EXPECT_TRUE(text.contains("nome declarado: Maria Souza"));
    EXPECT_TRUE(text.contains(QRegularExpression("verificados:\\s*3")));
    EXPECT_TRUE(shell.folders.isEmpty());
}

TEST_F(AbaVerificar, SavedAsPdfWhenTheSettingSaysSo)
{
    RecordingPreview preview(home.path());
    dadosConfiguracao().relatoriopreview = "-1";
    const QString saida = home.filePath("saida");
    QDir().mkpath(saida);
    dadosConfiguracao().caminhoarquivos = saida + "/";
    listar({plain});

    // Cancelled: the message, no file.
    dialogs.saveAnswers.push_back(QString());
    verificarAteOFim();
    EXPECT_EQ(dialogs.count("save"), 1);
    EXPECT_EQ(dialogs.messages().last(),
              "Informe o nome do arquivo PDF com o conteúdo do relatório !");
    EXPECT_EQ(w->opndlgSalvarArquivo.pastaInicial, saida + "/");

    // A name with another extension: nothing at all.
    const int messages = int(dialogs.messages().size());
    dialogs.saveAnswers.push_back(saida + "/relatorio.txt");
    verificarAteOFim();
    EXPECT_EQ(dialogs.messages().size(), messages + 1); // the end message only
    EXPECT_FALSE(QFileInfo::exists(saida + "/relatorio.txt"));
    EXPECT_TRUE(shell.folders.isEmpty());

    // A PDF name that exists: asked once; "Manter os dois" writes beside it, and its folder
    // is opened.
    writeFile(saida + "/relatorio.pdf", "antigo");
    dialogs.saveAnswers.push_back(saida + "/relatorio.pdf");
    dialogs.choiceAnswers = {1};
    verificarAteOFim();
    EXPECT_EQ(dialogs.count("choice"), 1);
    EXPECT_TRUE(pdfText(saida + "/relatorio (2).pdf").contains("Página: 1 / 1"));
    EXPECT_TRUE(runTool("pdfinfo", {saida + "/relatorio (2).pdf"}).out.contains("Zolvane"));
    ASSERT_EQ(shell.folders.size(), 1);
    EXPECT_TRUE(shell.folders[0].startsWith(saida));
    // "Substituir" writes over it.
    dialogs.saveAnswers.push_back(saida + "/relatorio.pdf");
    dialogs.choiceAnswers = {0};
    verificarAteOFim();
    EXPECT_EQ(dialogs.count("choice"), 2);
    EXPECT_TRUE(pdfText(saida + "/relatorio.pdf").contains("Página: 1 / 1"));
    EXPECT_TRUE(preview.rendered.isEmpty());
}

TEST(RelatorioPreviewQt, ModalPreviewShowsTheReportPages)
{
    TabelasVerificacao t;
    t.clntdtstArquivos << TDadosArquivo{0, "/tmp/a.pdf", true, 1, {}}
                       << TDadosArquivo{1, "/tmp/b.pdf", false, 0, {}};
    t.clntdtstArquivosAssinaturas << TLinhaAssinatura{0, 0, true, "Ana", "Q", "", "", {}};
    TfrmRelVerificarAssinaturas relatorio(t);
    QString title;
    int pages = -1;
    // The preview is modal: look at it once it is up, then close it.
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000))
            return;
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        title = dialog->windowTitle();
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
            preview->updatePreview();
            pages = preview->pageCount();
        }
        dialog->close();
    });
    RelatorioPreview::instance().mostrar(nullptr, relatorio);
    EXPECT_EQ(title, "Relatório - Arquivos Assinaturas Verificadas");
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(relatorio.assinados(), 1);
    EXPECT_EQ(relatorio.naoAssinados(), 1);
}

} // namespace
