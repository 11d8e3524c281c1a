// The settings window beside the real main window: the token warning on the next switch to the
// sign tab, a second click, the folder handed over on "Sim", the values written when the main
// window closes. Dialogs are scripted.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "core/platform/AppPaths.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/settings/AvisoToken.h"
#include "ui/settings/Styles.h"
#include "ui/settings/untConfigurar.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// With the real main window: its own settings folder, the warning counted instead of shown.
class ConfigurarComPrincipalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("ZOLVANE_HOME", home.path().toUtf8());
        setAvisoTokenPresenter([this](TfrmAvisoToken&) { ++avisos; });
        ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10")));
    }
    void TearDown() override
    {
        principal.reset();
        setAvisoTokenPresenter(nullptr);
        qunsetenv("ZOLVANE_HOME");
        dadosConfiguracao() = TDadosConfiguracao{};
        Styles::apply(QStringLiteral("Windows10"));
    }

    // Creates the main window; with `caminhoarquivos`, from a config.ini holding it.
    void criar(const QString& caminhoarquivos = {})
    {
        if (!caminhoarquivos.isEmpty()) {
            TDadosConfiguracao dados;
            dados.caminhoarquivos = caminhoarquivos;
            ASSERT_TRUE(SettingsStore::save(dados, AppPaths::configFile()));
        }
        principal = std::make_unique<TfrmPrincipal>();
        principal->show();
    }

    TfrmConfigurar& configuracoes()
    {
        QTest::mouseClick(controle<QPushButton>(principal.get(), "btbtnConfigurar"),
                          Qt::LeftButton);
        auto* w = principal->findChild<TfrmConfigurar*>();
        EXPECT_NE(w, nullptr);
        return *w;
    }

    // Switches the main window to tab `index` the way the user does.
    void aba(int index)
    {
        controle<QTabWidget>(principal.get(), "pgcntrlPrincipal")->setCurrentIndex(index);
    }

    QTemporaryDir home;
    ScriptedDialogs dialogs;
    std::unique_ptr<TfrmPrincipal> principal;
    int avisos = 0;
};

TEST_F(ConfigurarComPrincipalTest, TheTokenBoxDecidesTheWarningOnTheNextSwitchToTheSignTab)
{
    criar(); // no config.ini: avisotipotoken never set
    auto& w = configuracoes();
    aba(5);
    EXPECT_EQ(avisos, 0);

    // Toggled twice: "0", and the sign tab warns from then on.
    w.chckbxTipoDoToken->click();
    w.chckbxTipoDoToken->click();
    aba(0);
    aba(5);
    EXPECT_EQ(avisos, 1);

    // Checked: "-1", no warning.
    w.chckbxTipoDoToken->click();
    EXPECT_EQ(dadosConfiguracao().avisotipotoken, QStringLiteral("-1"));
    aba(0);
    aba(5);
    EXPECT_EQ(avisos, 1);

    // Unchecked: "0", the next switch warns again.
    w.chckbxTipoDoToken->click();
    aba(0);
    aba(5);
    EXPECT_EQ(avisos, 2);
    EXPECT_EQ(dialogs.shown.size(), 0u);
}

TEST_F(ConfigurarComPrincipalTest, ASecondClickFocusesTheOpenWindow)
{
    criar();
    TfrmConfigurar* first = &configuracoes();
    QTest::mouseClick(controle<QPushButton>(principal.get(), "btbtnConfigurar"), Qt::LeftButton);
    EXPECT_EQ(principal->findChildren<TfrmConfigurar*>().size(), 1);
    EXPECT_EQ(principal->findChild<TfrmConfigurar*>(), first);
}

TEST_F(ConfigurarComPrincipalTest, YesHandsTheFolderToTheMainWindow)
{
    const QString saida = home.path() + QStringLiteral("/saida/");
    criar(saida);
    EXPECT_EQ(controle<QLineEdit>(principal.get(), "edtDiretorioDividir")->text(), saida);
    auto& w = configuracoes();
    EXPECT_TRUE(w.chckbxPastaPadrao->isChecked());
    EXPECT_EQ(w.edtDiretorioPadrao->text(), saida);

    const QString novo = home.path() + QStringLiteral("/novo");
    dialogs.folderAnswers = {novo};
    QTest::mouseClick(w.btbtnPastaPadrao, Qt::LeftButton);
    // Live in the settings, not yet in the folder boxes.
    EXPECT_EQ(dadosConfiguracao().caminhoarquivos, novo + "/");
    EXPECT_EQ(controle<QLineEdit>(principal.get(), "edtDiretorioExportar")->text(), saida);

    dialogs.answers = {true};
    w.btbtnFechar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(principal->findChild<TfrmConfigurar*>(), nullptr);
    EXPECT_EQ(controle<QLineEdit>(principal.get(), "edtDiretorioDividir")->text(), novo + "/");
    EXPECT_EQ(controle<QLineEdit>(principal.get(), "edtDiretorioExportar")->text(), novo + "/");
}

// "Sim" writes config.ini there and then: read back from disk while the main window is still
// open. "Não" leaves the file as it was.
TEST_F(ConfigurarComPrincipalTest, YesWritesTheSettingsFileAtOnceAndNoLeavesIt)
{
    criar();
    const QString ini = AppPaths::configFile();
    ASSERT_FALSE(QFileInfo::exists(ini));

    auto& w = configuracoes();
    w.chckbxGerarArquivoPDF->click();
    dialogs.answers = {false};
    w.btbtnFechar->click();
    ASSERT_EQ(dialogs.count("question"), 1);
    EXPECT_FALSE(QFileInfo::exists(ini));

    auto& again = configuracoes();
    again.chckbxGerarArquivoPDF->click();
    again.cmbxAparencia->setCurrentText(QStringLiteral("Cyan Night"));
    dialogs.answers = {true};
    again.btbtnFechar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(principal->findChild<TfrmConfigurar*>(), nullptr);
    ASSERT_TRUE(principal->isVisible());

    TDadosConfiguracao lido;
    SettingsStore::load(lido, ini);
    EXPECT_EQ(lido.relatoriopreview, QStringLiteral("-1"));
    EXPECT_EQ(lido.aparencia, QStringLiteral("Cyan Night"));
}

TEST_F(ConfigurarComPrincipalTest, ClosingTheMainWindowWritesTheLiveValues)
{
    const QString saida = home.path() + QStringLiteral("/saida/");
    criar(saida);
    auto& w = configuracoes();
    w.chckbxPastaPadrao->click(); // empties the folder at once
    w.chckbxGerarArquivoPDF->click();
    w.cmbxAparencia->setCurrentText(QStringLiteral("Cyan Night"));

    dialogs.answers = {true}; // " Deseja sair da aplicação ? "
    EXPECT_TRUE(principal->close());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral(" Deseja sair da aplicação ? "));

    TDadosConfiguracao lido;
    SettingsStore::load(lido, AppPaths::configFile());
    EXPECT_EQ(lido.caminhoarquivos, QString());
    EXPECT_EQ(lido.relatoriopreview, QStringLiteral("-1"));
    EXPECT_EQ(lido.aparencia, QStringLiteral("Cyan Night"));
}

} // namespace
