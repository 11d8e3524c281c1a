// The sign tab of the main window: the stamp options and their settings keys, the group that
// follows the box, the start checks in order, and a signing run started from the window with
// the PIN given in the scripted dialog, against a SoftHSM2 token.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestToken.h"
#include "TsaServer.h"
#include "core/jobs/JobRunner.h"
#include "core/platform/DesktopShell.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/settings/AvisoToken.h"
#include "ui/settings/untAvisoToken.h"
#include "ui/tabs/ExportTab.h"
#include "ui/tabs/FileListPanel.h"
#include "ui/tabs/ImagesTab.h"
#include "ui/tabs/MergeTab.h"
#include "ui/tabs/OptimizeTab.h"
#include "ui/tabs/ProtectTab.h"
#include "ui/tabs/SignTab.h"
#include "ui/tabs/SplitTab.h"
#include "ui/tabs/StampPreview.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace fixtures;

namespace {

// Test double for DesktopShell that installs itself as the current shell while it lives and
// removes itself on destruction. It records every folder passed to openFolder and ignores files
// and URLs, so a test can check which output folder the window asked to open without anything
// opening on screen.
class RecordingShell : public DesktopShell
{
public:
    RecordingShell() { DesktopShell::install(this); }
    ~RecordingShell() override { DesktopShell::install(nullptr); }
    void openFolder(const QString& folder) override { folders << folder; }
    void openFile(const QString&) override {}
    void openUrl(const QString&) override {}
    QStringList folders;
};

// Each test gets its own temporary home holding a config.ini, a token-warning presenter that only
// counts calls, and the main window shown, active and switched to tab 5. Members are declared so
// that home, dialogs and shell are built before the window; TearDown destroys the window
// explicitly before resetting the process-wide state.
class AbaAssinar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The variable points at the temporary directory before the window is built, so the window
        // picks up the config.ini written below; later tests rely on its values, such as
        // exibircarimbo=1 and opacidade=85.
        qputenv("ZOLVANE_HOME", QFile::encodeName(home.path()));
        // A settings file for the sign tab with the warning shown, stamp options given.
        writeFile(home.filePath("config.ini"),
                  "[DADOS]\ncaminhoarquivos=\ncaminhocarimboassinatura=\navisotipotoken=-1\n"
                  "relatoriopreview=0\naparencia=Windows10\nabapadrao=0\nexibircarimbo=1\n"
                  "paginaassinatura=1\nposicaovertical=1\nposicaohorizontal=2\nopacidade=85\n"
                  "fonte=1\nposicaocarimbo=0\n");
        // Set before the window exists, so any token warning increments avisos instead of showing
        // a real dialog.
        setAvisoTokenPresenter([this](TfrmAvisoToken&) { ++avisos; });
        w = std::make_unique<TfrmPrincipal>();
        w->show();
        QApplication::setActiveWindow(w.get());
        // An active window is needed because focusWidget, which passarFoco and the start checks
        // assert on, only reports focus inside the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Index 5 brings the sign tab to the front, so its controls are visible and can take
        // keyboard focus.
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(5);
    }
    void TearDown() override
    {
        // The window is destroyed first, while the presenter and settings it may still touch
        // exist. The global dadosConfiguracao() is then reset to a default TDadosConfiguracao,
        // because it outlives the test and the next test must start from its own config.ini.
        w.reset();
        setAvisoTokenPresenter(nullptr);
        dadosConfiguracao() = TDadosConfiguracao{};
        qunsetenv("ZOLVANE_HOME");
    }

    // Moves the focus into `widget` and out again (to the add button).
    void passarFoco(QWidget* widget)
    {
        // processEvents delivers the focus-in event, and the assertion confirms the control really
        // got focus. Moving focus on to the add button then produces the focus-out on which these
        // controls write their key.
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
        ctl<QPushButton>("btbtnIncluirPDFAssinar")->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    QTemporaryDir home;
    // Records each dialog shown, with its kind, title, text and parent title, and answers prompts
    // from the secretAnswers and loginAnswers queues.
    ScriptedDialogs dialogs;
    RecordingShell shell;
    // A control of the window by its object name; a tab widget by its type.
    template <class T> T* ctl(const char* name) const { return controle<T>(w.get(), name); }
    // Finds the window's child of type T, for tabs whose slots are called directly.
    template <class T> T* aba() const { return filho<T>(w.get()); }
    std::unique_ptr<TfrmPrincipal> w;
    // Number of times the token warning would have been shown.
    int avisos = 0;
};

} // namespace

// Pointers into the shared settings let each row compare the written string with the index it
// picked. For example, picking item 2 in cmbxFonte should leave d.fonte equal to "2".
TEST_F(AbaAssinar, StampControlsWriteTheirKeys)
{
    auto& d = dadosConfiguracao();
    // The lists write at once when the user picks an item.
    const struct
    {
        QComboBox* lista;
        int item;
        const QString* chave;
    } listas[] = {
        {ctl<QComboBox>("cmbxPosicaoVertical"), 0, &d.posicaovertical},
        {ctl<QComboBox>("cmbxPosicaoHorizontal"), 1, &d.posicaohorizontal},
        {ctl<QComboBox>("cmbxPosicaoCarimbo"), 1, &d.posicaocarimbo},
        {ctl<QComboBox>("cmbxFonte"), 2, &d.fonte},
    };
    for (const auto& l : listas) {
        EXPECT_FALSE(l.lista->isEditable()) << "no typed text";
        l.lista->setCurrentIndex(l.item);
        // setCurrentIndex alone emits currentIndexChanged but not activated, which Qt sends only
        // for user picks, so the signal is emitted by hand to reach the handler that writes the
        // key.
        Q_EMIT l.lista->activated(l.item);
        EXPECT_EQ(*l.chave, QString::number(l.item));
    }

    // The box, the page buttons and the opacity write when the focus leaves them.
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(false);
    EXPECT_EQ(d.exibircarimbo, "1") << "not before the focus leaves";
    passarFoco(ctl<QCheckBox>("chckbxExibirCarimboAssinatura"));
    EXPECT_EQ(d.exibircarimbo, "0");

    // The click handler is called directly so the positioning group is enabled again. A disabled
    // group's radio buttons could not take focus, and the assertion inside passarFoco would fail.
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(true);
    aba<SignTab>()->chckbxExibirCarimboAssinaturaClick();
    ctl<QRadioButton>("rdbtnPrimeiraPagina")->setChecked(true);
    passarFoco(ctl<QRadioButton>("rdbtnPrimeiraPagina"));
    // The first-page button is stored as "0" and the last-page button as "1".
    EXPECT_EQ(d.paginaassinatura, "0");
    ctl<QRadioButton>("rdbtnUltimaPagina")->setChecked(true);
    passarFoco(ctl<QRadioButton>("rdbtnUltimaPagina"));
    EXPECT_EQ(d.paginaassinatura, "1");

    ctl<QSpinBox>("nmbrOpacidade")->setValue(40);
    // Still the 85 from config.ini: changing the value alone writes nothing.
    EXPECT_EQ(d.opacidade, "85");
    passarFoco(ctl<QSpinBox>("nmbrOpacidade"));
    EXPECT_EQ(d.opacidade, "40");
}

// The preview shows the chosen page of the selected file as the reader sees it (a page turned
// by /Rotate lies on its side) and the stamp where the signer puts it, inside the margin.
TEST_F(AbaAssinar, ThePreviewFollowsThePageAndThePlace)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("base.pdf"), pdf = dir.filePath("deitada.pdf");
    makePdf(base, 2);
    // qpdf turns only page 2 by +90 degrees, so the first page stays portrait and the last lies on
    // its side.
    ASSERT_EQ(runTool("qpdf", {base, pdf, "--rotate=+90:2"}).exitCode, 0);
    auto* previa = w->findChild<StampPreview*>("previaCarimbo");
    ASSERT_NE(previa, nullptr);
    // Without a file the preview falls back to A4 in points, 595 by 842.
    EXPECT_EQ(previa->pageSize(), QSizeF(595, 842)); // no file: A4

    ctl<QListWidget>("lstbxArquivosAssinar")->addItem(pdf);
    ctl<QRadioButton>("rdbtnUltimaPagina")->setChecked(true);
    // With the last page chosen, the turned page swaps width and height to 842 by 595.
    EXPECT_EQ(previa->pageSize(), QSizeF(842, 595));
    ctl<QRadioButton>("rdbtnPrimeiraPagina")->setChecked(true);
    EXPECT_EQ(previa->pageSize(), QSizeF(595, 842));

    const double m = StampOptions::kMarginPoints;
    ctl<QComboBox>("cmbxPosicaoVertical")->setCurrentIndex(0);   // "Topo"
    ctl<QComboBox>("cmbxPosicaoHorizontal")->setCurrentIndex(0); // "Esquerda"
    ctl<QComboBox>("cmbxFonte")->setCurrentIndex(0);             // "Pequena"
    // The small font gives a 216 by 72 stamp, and y counts up from the bottom edge. Top-left
    // therefore puts x at the margin m and y at 842 - m - 72, so the top of the stamp sits m below
    // the page top.
    EXPECT_EQ(previa->stampRect(), QRectF(m, 842 - m - 72, 216, 72));
    ctl<QComboBox>("cmbxPosicaoVertical")->setCurrentIndex(1);   // "Rodapé"
    ctl<QComboBox>("cmbxPosicaoHorizontal")->setCurrentIndex(2); // "Direita"
    // Bottom-right: x = 595 - m - 216 keeps the right edge m inside the page width, and y = m
    // keeps the bottom edge m above the page foot.
    EXPECT_EQ(previa->stampRect(), QRectF(595 - m - 216, m, 216, 72));
}

TEST_F(AbaAssinar, GroupFollowsTheBoxAlsoAfterAJob)
{
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->isChecked())
        << "from exibircarimbo=1";
    EXPECT_TRUE(ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isEnabled());
    // The click lands 8 pixels from the left at half height, on the check indicator, so it goes
    // through the real toggle path that also disables the group.
    QTest::mouseClick(ctl<QCheckBox>("chckbxExibirCarimboAssinatura"), Qt::LeftButton, {},
                      QPoint(8, ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->height() / 2));
    EXPECT_FALSE(ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->isChecked());
    EXPECT_FALSE(ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isEnabled());
    // Disabling and enabling the controls mimics the end of a job. The group must stay disabled
    // because the box is unchecked, while the box itself comes back enabled.
    w->desabilitacontrols();
    w->habilitacontrols();
    EXPECT_FALSE(ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isEnabled());
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->isEnabled());
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(true);
    aba<SignTab>()->chckbxExibirCarimboAssinaturaClick();
    w->desabilitacontrols();
    w->habilitacontrols();
    EXPECT_TRUE(ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isEnabled());
}

TEST_F(AbaAssinar, StartChecksInOrder)
{
    QTemporaryDir dir;
    const QString ok = dir.filePath("ok.pdf"), locked = dir.filePath("trancado.pdf");
    makePdf(ok, 1);
    // Writes a password-locked copy of ok.pdf, which only the fourth check should catch.
    makeLockedPdf(ok, locked);

    // 1. Empty list (the button is enabled after a job, whatever the list holds): message, focus
    // to the sign button.
    w->desabilitacontrols();
    w->habilitacontrols();
    aba<SignTab>()->btbtnAssinarClick();
    ASSERT_EQ(dialogs.messages(),
              QStringList{"Informe um ou mais arquivos PDFs para serem assinados !"});
    EXPECT_EQ(QApplication::focusWidget(), ctl<QPushButton>("btbtnAssinar"));

    // 2. Stamp on, no page chosen.
    ctl<QListWidget>("lstbxArquivosAssinar")->addItems({ok, locked});
    // A checked auto-exclusive radio button refuses setChecked(false), so exclusivity is turned
    // off first to reach the state with neither page chosen.
    ctl<QRadioButton>("rdbtnPrimeiraPagina")->setAutoExclusive(false);
    ctl<QRadioButton>("rdbtnUltimaPagina")->setAutoExclusive(false);
    ctl<QRadioButton>("rdbtnPrimeiraPagina")->setChecked(false);
    ctl<QRadioButton>("rdbtnUltimaPagina")->setChecked(false);
    aba<SignTab>()->btbtnAssinarClick();
    EXPECT_EQ(dialogs.messages().last(), "Informe em qual página dos arquivos deseja que seja "
                                         "apresentado o carimbo de assinatura !");
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(
        ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isAncestorOf(QApplication::focusWidget()));
    // The page check stops the run before the token warning is reached.
    EXPECT_EQ(avisos, 0);

    // 3. The token warning when avisotipotoken is "0", then 4. the lock test.
    ctl<QRadioButton>("rdbtnUltimaPagina")->setChecked(true);
    // config.ini gave "-1", which shows no warning; "0" makes the third check show it once.
    dadosConfiguracao().avisotipotoken = "0";
    aba<SignTab>()->btbtnAssinarClick();
    EXPECT_EQ(avisos, 1);
    // After the warning the lock check reports the locked file under the ALERTA title, and no job
    // is started.
    EXPECT_EQ(dialogs.shown.back().title, "ALERTA");
    EXPECT_EQ(dialogs.messages().last(),
              "Atenção!\nO arquivo:" + locked +
                  " está bloqueado por senha. Desbloqueie o arquivo ou remova-o da lista antes "
                  "de prosseguir.");
    EXPECT_FALSE(JobRunner::isBusy());

    // With the box unchecked the page choice is not checked.
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(false);
    ctl<QRadioButton>("rdbtnUltimaPagina")->setChecked(false);
    dadosConfiguracao().avisotipotoken = "-1";
    const int before = int(dialogs.messages().size());
    aba<SignTab>()->btbtnAssinarClick();
    EXPECT_EQ(dialogs.messages().size(), before + 1);
    EXPECT_EQ(dialogs.shown.back().title, "ALERTA");
}

TEST_F(AbaAssinar, SignsFromTheWindowWithThePinDialog)
{
    // The token tests need the SoftHSM2 module registered with p11-kit and are skipped where it is
    // absent.
    if (!QFileInfo::exists("/usr/share/p11-kit/modules/softhsm2.module"))
        GTEST_SKIP() << "SoftHSM2 is not registered with p11-kit here";
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    token.addCertificate();
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    makePdf(a, 2);
    // The trailing slash matters: the completion message and the folder given to the shell are
    // both expected to contain it exactly.
    const QString saida = dir.filePath("saida") + "/";
    QDir().mkpath(saida);
    dadosConfiguracao().caminhoarquivos = saida;

    ctl<QListWidget>("lstbxArquivosAssinar")->addItem(a);
    ctl<QRadioButton>("rdbtnPrimeiraPagina")->setChecked(true);
    // Queued answer for the single PIN prompt the run should show.
    dialogs.secretAnswers.push_back(QString::fromLatin1(TestToken::pin()));
    aba<SignTab>()->btbtnAssinarClick();
    // The job runs asynchronously, so the test polls for up to 120 seconds; processEvents then
    // handles events queued as the job ended before the checks.
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
    QApplication::processEvents();

    ASSERT_EQ(dialogs.count("secret"), 1);
    const auto pin = std::find_if(dialogs.shown.begin(), dialogs.shown.end(),
                                  [](const auto& s) { return s.kind == "secret"; });
    EXPECT_EQ(pin->title, "Zolvane - Token");
    // The question names the certificate the PIN unlocks (a fresh token: no warning).
    const QString data = "dd/MM/yyyy";
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    // The test token's certificate runs from one day before now to 365 days after, shown as local
    // dates in dd/MM/yyyy.
    EXPECT_EQ(pin->text, "Certificado: JOÃO DA SILVA\nEmitido por: AC Zolvane Testes\nVálido de " +
                             agora.addDays(-1).toLocalTime().toString(data) + " a " +
                             agora.addDays(365).toLocalTime().toString(data) +
                             "\n\nInforme o PIN do Token:");
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Processamento concluído.\nSempre verifique os arquivos gerados antes "
                          "de utilizá-los!\nO(s) Arquivo(s) assinado(s) foram gerados no "
                          "diretório (pasta) " +
                          saida + " com sufixo -Assinado."});
    // The output folder is opened once, with the same path the message names.
    EXPECT_EQ(shell.folders, QStringList{saida});
    const auto r = runTool("pdfsig", {saida + "a-Assinado.pdf"});
    EXPECT_TRUE(r.out.contains("Signature is Valid.")) << r.out.toStdString();
    // The first page was chosen, so the visible stamp with the signer's name is expected on page
    // 1.
    EXPECT_TRUE(pdfText(saida + "a-Assinado.pdf", 1).contains("JOÃO DA SILVA"));
    EXPECT_TRUE(ctl<QPushButton>("btbtnAssinar")->isEnabled());
}

TEST_F(AbaAssinar, PinPromptAndItsAnswerComeAboveTheProgressWindow)
{
    if (!QFileInfo::exists("/usr/share/p11-kit/modules/softhsm2.module"))
        GTEST_SKIP() << "SoftHSM2 is not registered with p11-kit here";
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    token.addCertificate();
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    makePdf(a, 1);
    // An empty output path puts the signed file beside the source, which is why the checks look in
    // dir.
    dadosConfiguracao().caminhoarquivos = "";
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(false);

    const struct
    {
        std::optional<QString> pin;
        QString message;
    } cases[] = {
        {std::nullopt, "Assinatura cancelada: o PIN do Token não foi informado.\nArquivo: " + a},
        {QString("0000"), "ATENÇÃO! Não foi possível verificar a senha informada do Token!\n"
                          "Arquivo: " +
                              a + "\nMotivo: o Token recusou o PIN informado"},
    };
    for (const auto& c : cases) {
        // Records and the list are reset each round so the counts and the message list cover one
        // run only.
        dialogs.shown.clear();
        ctl<QListWidget>("lstbxArquivosAssinar")->clear();
        ctl<QListWidget>("lstbxArquivosAssinar")->addItem(a);
        dialogs.secretAnswers.push_back(c.pin);
        aba<SignTab>()->btbtnAssinarClick();
        ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        QApplication::processEvents();

        ASSERT_EQ(dialogs.count("secret"), 1);
        // Both the PIN prompt and the final message are parented to the progress window titled
        // "Zolvane - Aviso".
        EXPECT_EQ(dialogs.shown.front().parentTitle, "Zolvane - Aviso");
        ASSERT_EQ(dialogs.messages(), QStringList{c.message});
        EXPECT_EQ(dialogs.shown.back().parentTitle, "Zolvane - Aviso");
        EXPECT_FALSE(QFile::exists(dir.filePath("a-Assinado.pdf")));
        EXPECT_TRUE(ctl<QPushButton>("btbtnAssinar")->isEnabled());
    }
}

TEST_F(AbaAssinar, LevelAndPolicyAreRememberedAndRefusedByNameBeforeTheToken)
{
    auto& d = dadosConfiguracao();
    QComboBox* nivel = ctl<QComboBox>("cmbxNivelAssinatura");
    QComboBox* politica = ctl<QComboBox>("cmbxPoliticaAssinatura");
    // A config.ini without the keys: B-B, no policy.
    EXPECT_EQ(nivel->currentText(), "B-B");
    EXPECT_EQ(politica->currentText(), "Nenhuma");
    d.nivelassinatura = "B-T";
    d.politicaassinatura = "AD-RT";
    // The call is expected to return false, after which the combos show the stored values.
    ASSERT_FALSE(SettingsStore::apply(d, *w));
    EXPECT_EQ(nivel->currentText(), "B-T");
    EXPECT_EQ(politica->currentText(), "AD-RT");

    // The user's picks are written at once.
    nivel->setCurrentIndex(0);
    Q_EMIT nivel->activated(0);
    EXPECT_EQ(d.nivelassinatura, "B-B");
    // Policy index 0, "Nenhuma", is stored as an empty string; index 2 as "AD-RT".
    politica->setCurrentIndex(0);
    Q_EMIT politica->activated(0);
    EXPECT_EQ(d.politicaassinatura, "");
    politica->setCurrentIndex(2);
    Q_EMIT politica->activated(2);
    EXPECT_EQ(d.politicaassinatura, "AD-RT");

    // AD-RT at B-B is refused by name before the token's warning, the focus on the level.
    QTemporaryDir dir;
    const QString ok = dir.filePath("ok.pdf");
    makePdf(ok, 1);
    ctl<QListWidget>("lstbxArquivosAssinar")->addItem(ok);
    // The warning is enabled to show that the level and policy check comes first: the message
    // appears while avisos stays 0.
    d.avisotipotoken = "0";
    aba<SignTab>()->btbtnAssinarClick();
    EXPECT_EQ(dialogs.messages().last(),
              "A política AD-RT exige o nível B-T ou superior; o nível escolhido é B-B.");
    EXPECT_EQ(QApplication::focusWidget(), nivel);
    EXPECT_EQ(avisos, 0);
    // B-T without a server in the settings.
    nivel->setCurrentIndex(1);
    aba<SignTab>()->btbtnAssinarClick();
    EXPECT_EQ(dialogs.messages().last(), "O nível B-T precisa de um carimbo do tempo: informe o "
                                         "servidor de carimbo do tempo.");
    EXPECT_FALSE(JobRunner::isBusy());
}

TEST_F(AbaAssinar, TimeStampedFromTheWindowWithTheServerLoginAskedOverTheProgress)
{
    if (!QFileInfo::exists("/usr/share/p11-kit/modules/softhsm2.module"))
        GTEST_SKIP() << "SoftHSM2 is not registered with p11-kit here";
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    token.addCertificate();
    TsaServer server;
    ASSERT_TRUE(server.ok());
    // The server accepts requests only with this user and password, so the run must ask for them.
    server.requireLogin("ana", "senha-do-carimbo");
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    makePdf(a, 1);
    dadosConfiguracao().caminhoarquivos = "";
    // Only the server URL goes into the settings; the login comes from the queued dialog answer.
    dadosConfiguracao().servidorcarimbotempo = server.url();
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(false);
    ctl<QComboBox>("cmbxNivelAssinatura")->setCurrentIndex(1);    // B-T
    ctl<QComboBox>("cmbxPoliticaAssinatura")->setCurrentIndex(2); // AD-RT
    ctl<QListWidget>("lstbxArquivosAssinar")->addItem(a);

    // One answer for the server login and one for the PIN, consumed in the order the prompts
    // appear.
    dialogs.loginAnswers.push_back(std::make_pair(QString("ana"), QString("senha-do-carimbo")));
    dialogs.secretAnswers.push_back(QString::fromLatin1(TestToken::pin()));
    aba<SignTab>()->btbtnAssinarClick();
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
    QApplication::processEvents();

    // The login first (before the PIN), over the progress window, naming the server.
    ASSERT_GE(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].kind, "login");
    EXPECT_EQ(dialogs.shown[0].title, "Zolvane - Carimbo do tempo");
    EXPECT_EQ(dialogs.shown[0].text,
              "O servidor de carimbo do tempo " + server.url() + " pede usuário e senha.");
    EXPECT_EQ(dialogs.shown[0].parentTitle, "Zolvane - Aviso");
    EXPECT_EQ(dialogs.shown[1].kind, "secret");
    // pdfsigVerdicts is expected to report exactly one valid signature on the time-stamped output.
    EXPECT_EQ(pdfsigVerdicts(dir.filePath("a-Assinado.pdf")), QStringList{"Signature is Valid."});
    // The login is nowhere in the settings.
    const QString ini = home.filePath("salvo.ini");
    // Saving the settings to a separate file and reading it back checks that the login password is
    // never written, while the server URL is.
    ASSERT_TRUE(SettingsStore::save(dadosConfiguracao(), ini));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(text.contains("senha-do-carimbo"));
    EXPECT_TRUE(text.contains("servidorcarimbotempo=" + server.url()));
}
