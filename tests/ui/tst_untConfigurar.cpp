// The settings window: creation from the settings record, live changes, the folder and image
// choices, the closing steps, the single instance, the trusted roots and the shipped ones (by
// group, and "Importar cadeia ICP-Brasil"). Dialogs are scripted.
// With the real main window: tst_untConfigurarComPrincipal.cpp.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestPki.h"
#include "core/platform/AppPaths.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/TDadosConfiguracao.h"
#include "core/settings/TrustedRoots.h"
#include "core/verification/ShippedTrust.h"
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
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The main window's side: what closing with Yes hands over.
class RecordingTarget : public SettingsStore::Target
{
public:
    // Only the folder is recorded. The other callbacks do nothing, so these tests can see only
    // which folder values a closing with Yes hands over, and how many times.
    void setDefaultFolder(const QString& caminhoarquivos) override { folders << caminhoarquivos; }
    void selectTab(int) override {}
    void setStampShown(bool) override {}
    void setStampLastPage(bool) override {}
    void setVerticalIndex(int) override {}
    void setHorizontalIndex(int) override {}
    void setOpacity(int) override {}
    void setSizeIndex(int) override {}
    void setImageSideIndex(int) override {}
    void applyStyle(const QString&) override {}

    QStringList folders;
};

// Each test gets an empty settings record, the Windows10 style, and ZOLVANE_HOME pointed at a
// temporary folder of its own.
class ConfigurarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Sim" writes config.ini: into a folder of the test's own.
        ASSERT_TRUE(home.isValid());
        qputenv("ZOLVANE_HOME", home.path().toUtf8());
        dadosConfiguracao() = TDadosConfiguracao{};
        ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10")));
    }
    void TearDown() override
    {
        // A window still open at the end is deleted directly with delete, which does not go
        // through its closing steps, so no confirmation question or refusal can run during
        // teardown.
        if (janela) {
            janela->setAttribute(Qt::WA_DeleteOnClose, false);
            delete janela.data();
        }
        setAvisoTokenPresenter(nullptr);
        dadosConfiguracao() = TDadosConfiguracao{};
        qunsetenv("ZOLVANE_HOME");
    }

    // Opens the window the way "&Configurações" does.
    TfrmConfigurar& abrir()
    {
        // abrir receives the QPointer by reference and either fills it with a new window or leaves
        // it on the window that is already open (see OnlyOneWindowAtATime). target is what a
        // closing with Yes reports to, and the parent is nullptr.
        TfrmConfigurar::abrir(janela, target, nullptr);
        return *janela;
    }

    // Closes through "&Fechar"; true when the window is gone afterwards.
    bool fechar()
    {
        janela->btbtnFechar->click();
        // The click only posts the window's deletion, so the posted DeferredDelete events are
        // delivered here before janela is tested. If the close was refused, both the window and
        // the pointer remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return janela.isNull();
    }

    QTemporaryDir home;
    ScriptedDialogs dialogs;
    RecordingTarget target;
    QPointer<TfrmConfigurar> janela;
};

// The value ends in "/", which is how a chosen folder is stored, so it can be compared with the
// stored setting as it is.
const QString kPasta = QDir::tempPath() + QStringLiteral("/saida/");

} // namespace

TEST_F(ConfigurarTest, ShowsItsControlsWithTheirCaptions)
{
    auto& w = abrir();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Configurar"));
    // Each pair holds the caption as shown and the caption expected, so the single loop below
    // checks them all.
    const std::pair<QString, QString> captions[] = {
        {w.stctxtSkins->text(), "Alterar aparência do aplicativo"},
        {w.stctxtTotalEstilos->text(), "36 estilos disponíveis"},
        {w.chckbxPastaPadrao->text(), "Informar diretório (pasta) padrão"},
        {w.stctxtPastaPadrao->text(),
         "Definir o diretório (pasta) padrão para os arquivos processados"},
        {w.btbtnPastaPadrao->text(), "&Definir"},
        {w.chckbxArquivoCarimboAssinatura->text(), "Escolher arquivo para a imagem do carimbo"},
        {w.stctxtImagemCarimbo->text(),
         "Definir arquivo para a imagem do carimbo nas assinaturas digitais"},
        {w.btbtnArquivoCarimbo->text(), "&Escolher"},
        {w.chckbxGerarArquivoPDF->text(), "Relatórios: Gerar arquivo PDF ao invés de Preview"},
        {w.chckbxTipoDoToken->text(), "Inibir aviso compatibilidade tipo do Token"},
        {w.btbtnFechar->text(), "&Fechar"},
        {w.btbtnFechar->toolTip(), "Fechar"},
    };
    for (const auto& [got, want] : captions)
        EXPECT_EQ(got, want);
    EXPECT_TRUE(w.stctxtSkins->font().bold());
    EXPECT_TRUE(w.stctxtTotalEstilos->font().underline());
    EXPECT_TRUE(w.stctxtPastaPadrao->font().bold());
    EXPECT_FALSE(w.cmbxAparencia->isEditable());
    EXPECT_TRUE(w.edtDiretorioPadrao->isReadOnly());
    EXPECT_FALSE(w.edtDiretorioPadrao->hasFrame());
    EXPECT_TRUE(w.edtArquivoImagemCarimbo->isReadOnly());

    // The style list: every style offered, sorted, the active one selected.
    QStringList items;
    for (int i = 0; i < w.cmbxAparencia->count(); ++i)
        items << w.cmbxAparencia->itemText(i);
    // The combo's entries must equal Styles::styleNames() item by item, order included.
    EXPECT_EQ(items, Styles::styleNames());
    // Windows10 is the style that SetUp applied, and the combo starts on it.
    EXPECT_EQ(w.cmbxAparencia->currentText(), QStringLiteral("Windows10"));

    // Modeless, on top, fixed size, only a close box.
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes leave the window with a fixed size.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    // Opening shows no dialog when the record is empty.
    EXPECT_EQ(dialogs.shown.size(), 0u);
}

TEST_F(ConfigurarTest, AFolderGroupStartsFilledAndUncheckingEmptiesTheSettingAtOnce)
{
    dadosConfiguracao().caminhoarquivos = kPasta;
    auto& w = abrir();
    EXPECT_TRUE(w.chckbxPastaPadrao->isChecked());
    EXPECT_EQ(w.edtDiretorioPadrao->text(), kPasta);
    EXPECT_TRUE(w.btbtnPastaPadrao->isEnabled());
    EXPECT_TRUE(w.edtDiretorioPadrao->isEnabled());
    EXPECT_TRUE(w.stctxtPastaPadrao->isEnabled());
    // The image group has no value: unchecked and off.
    EXPECT_FALSE(w.chckbxArquivoCarimboAssinatura->isChecked());
    EXPECT_FALSE(w.btbtnArquivoCarimbo->isEnabled());
    EXPECT_FALSE(w.edtArquivoImagemCarimbo->isEnabled());
    EXPECT_FALSE(w.stctxtImagemCarimbo->isEnabled());

    // Unchecking empties the box and the setting at once, not only when the window closes, and
    // disables all three controls of the group.
    w.chckbxPastaPadrao->click();
    EXPECT_FALSE(w.chckbxPastaPadrao->isChecked());
    EXPECT_EQ(w.edtDiretorioPadrao->text(), QString());
    EXPECT_EQ(dadosConfiguracao().caminhoarquivos, QString());
    EXPECT_FALSE(w.btbtnPastaPadrao->isEnabled());
    EXPECT_FALSE(w.edtDiretorioPadrao->isEnabled());
    EXPECT_FALSE(w.stctxtPastaPadrao->isEnabled());

    // Checking again puts the folder of the opening back.
    w.chckbxPastaPadrao->click();
    EXPECT_EQ(w.edtDiretorioPadrao->text(), kPasta);
    EXPECT_EQ(dadosConfiguracao().caminhoarquivos, kPasta);

    // Unchecked again, then No on closing: the folder comes back, nothing is handed over.
    w.chckbxPastaPadrao->click();
    // The single scripted answer, false, is the No to the closing question.
    dialogs.answers = {false};
    EXPECT_TRUE(fechar());
    // No brings back the folder the window had when it opened, even though the setting had been
    // emptied while the window was open.
    EXPECT_EQ(dadosConfiguracao().caminhoarquivos, kPasta);
    EXPECT_TRUE(target.folders.isEmpty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Confirmação"));
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral(" Salvar as configurações ? "));
    // Enter keeps the change.
    EXPECT_TRUE(dialogs.shown[0].yesDefault);
}

TEST_F(ConfigurarTest, AChosenFolderIsStoredWithATrailingSeparator)
{
    const QString novo = QDir::tempPath() + QStringLiteral("/novo");
    const struct
    {
        QString chosen, stored;
    } cases[] = {{novo, novo + "/"}, {novo + "/", novo + "/"}};
    for (const auto& c : cases) {
        // The record is reset on every round because the previous round closed with Yes and left
        // its folder in the setting. The previous window was freed by that closing.
        dadosConfiguracao() = TDadosConfiguracao{};
        dialogs.shown.clear();
        auto& w = abrir();
        // With an empty record the folder group starts unchecked and its button disabled, so the
        // box is checked first to make Definir clickable.
        w.chckbxPastaPadrao->click();
        dialogs.folderAnswers = {c.chosen};
        QTest::mouseClick(w.btbtnPastaPadrao, Qt::LeftButton);
        EXPECT_EQ(w.edtDiretorioPadrao->text(), c.stored);
        EXPECT_EQ(dadosConfiguracao().caminhoarquivos, c.stored);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Informe o diretório (pasta)"));

        // Yes keeps it and hands it to the main window.
        target.folders.clear();
        dialogs.answers = {true};
        EXPECT_TRUE(fechar());
        // Yes hands the stored value, separator included, to the main window's side exactly once.
        EXPECT_EQ(target.folders, QStringList{c.stored});
        EXPECT_EQ(dadosConfiguracao().caminhoarquivos, c.stored);
    }
}

TEST_F(ConfigurarTest, CancellingTheFolderChoiceChangesNothing)
{
    dadosConfiguracao().caminhoarquivos = kPasta;
    auto& w = abrir();
    // An empty string is the answer of a cancelled folder dialog. The window then warns under the
    // title "Aviso" and keeps the folder it had.
    dialogs.folderAnswers = {QString()};
    QTest::mouseClick(w.btbtnPastaPadrao, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Informe o diretório (pasta) para os arquivos PDFs processados!"});
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("Aviso"));
    EXPECT_EQ(w.edtDiretorioPadrao->text(), kPasta);
    EXPECT_EQ(dadosConfiguracao().caminhoarquivos, kPasta);
}

TEST_F(ConfigurarTest, TheImageChoiceTakesOnlyJpegFiles)
{
    const QString anterior = QStringLiteral("/imagens/anterior.jpg");
    const struct
    {
        QString chosen;
        QString stored;
    } cases[] = {
        {"/imagens/selo.jpg", "/imagens/selo.jpg"},
        {"/imagens/SELO.JPEG", "/imagens/SELO.JPEG"},
        {"/imagens/selo.png", ""},
        {"/imagens/selo", ""},
        {"/imagens/selo.jpg.pdf", ""},
    };
    for (const auto& c : cases) {
        dadosConfiguracao() = TDadosConfiguracao{};
        // Having an earlier image makes the group start checked, which enables the Escolher
        // button.
        dadosConfiguracao().caminhocarimboassinatura = anterior;
        dialogs.shown.clear();
        auto& w = abrir();
        EXPECT_TRUE(w.chckbxArquivoCarimboAssinatura->isChecked());
        EXPECT_EQ(w.edtArquivoImagemCarimbo->text(), anterior);
        dialogs.openAnswers = {QStringList{c.chosen}};
        QTest::mouseClick(w.btbtnArquivoCarimbo, Qt::LeftButton);
        EXPECT_EQ(w.edtArquivoImagemCarimbo->text(), c.stored) << c.chosen.toStdString();
        EXPECT_EQ(dadosConfiguracao().caminhocarimboassinatura, c.stored) << c.chosen.toStdString();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        // The recorded text of the open dialog is its filter string.
        EXPECT_EQ(dialogs.shown[0].text,
                  QStringLiteral("Arquivos JPG (*.jpg);;Arquivos JPEG (*.jpeg)"));

        // An emptied image box with its group checked refuses the closing.
        dialogs.answers = {true};
        // With the group checked, an accepted file lets the window close on Yes. An emptied box
        // makes the closing fail with a warning before any question is asked.
        const bool gone = fechar();
        EXPECT_EQ(gone, !c.stored.isEmpty()) << c.chosen.toStdString();
        if (!gone) {
            EXPECT_EQ(
                dialogs.messages().last(),
                QStringLiteral("Informe o arquivo .JPG  para a imagem do carimbo de assinatura!"));
            EXPECT_EQ(dialogs.count("question"), 0);
            EXPECT_TRUE(janela->isVisible());
            // The Yes that was not used is dropped, and the refused window is deleted directly, so
            // the next round opens a fresh window.
            dialogs.answers.clear();
            delete janela.data();
        }
    }
}

TEST_F(ConfigurarTest, CancellingTheImageChoiceChangesNothing)
{
    dadosConfiguracao().caminhocarimboassinatura = QStringLiteral("/imagens/selo.jpg");
    auto& w = abrir();
    // An empty list is the answer of a cancelled open dialog.
    dialogs.openAnswers = {QStringList()};
    QTest::mouseClick(w.btbtnArquivoCarimbo, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages(), QStringList{"Informe o arquivo JPG/JPEG !"});
    EXPECT_EQ(dadosConfiguracao().caminhocarimboassinatura, QStringLiteral("/imagens/selo.jpg"));
}

TEST_F(ConfigurarTest, ACheckedFolderGroupWithoutAFolderRefusesTheClosing)
{
    auto& w = abrir();
    w.chckbxPastaPadrao->click();
    ASSERT_TRUE(w.chckbxPastaPadrao->isChecked());
    // A group that was just checked has no folder, so the closing is refused before the question
    // is asked.
    EXPECT_FALSE(fechar());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Informe o diretório (pasta) para os arquivos PDFs processados!"});
    EXPECT_EQ(dialogs.count("question"), 0);
    EXPECT_TRUE(janela->isVisible());

    // A blank folder is no folder either.
    w.edtDiretorioPadrao->setText(QStringLiteral("   "));
    EXPECT_FALSE(fechar());
    // The second refusal adds a second message.
    EXPECT_EQ(dialogs.messages().size(), 2);

    // Unchecked: the window closes; the folder is blank as it was, so nothing is asked.
    w.chckbxPastaPadrao->click();
    // Unchecking makes the folder setting blank again, as it was when the window opened, so
    // nothing differs and no question is asked.
    EXPECT_TRUE(fechar());
    EXPECT_EQ(dialogs.count("question"), 0);
}

// The question comes only when one of the five settings differs from what the window showed
// when it opened: a change undone by hand, or a flag normalised on opening, asks nothing.
TEST_F(ConfigurarTest, ClosingAsksOnlyWhenSomethingChanged)
{
    dadosConfiguracao().relatoriopreview = QStringLiteral("1"); // shown as "-1"
    dadosConfiguracao().avisotipotoken = QStringLiteral("0");
    auto& w = abrir();
    // Toggling the box twice, and changing the style and then going back to it, leave every
    // setting as it was when the window opened.
    w.chckbxTipoDoToken->click();
    w.chckbxTipoDoToken->click();
    w.cmbxAparencia->setCurrentText(QStringLiteral("Carbon"));
    w.cmbxAparencia->setCurrentText(QStringLiteral("Windows10"));
    EXPECT_TRUE(fechar());
    EXPECT_EQ(dialogs.count("question"), 0);
    // No question means nothing was saved, so config.ini was not created in the test's home
    // folder.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::configFile()));

    // One real change: asked, and "Sim" writes the file.
    auto& again = abrir();
    // The second window opens with the record the first one left: avisotipotoken "0" and
    // relatoriopreview "-1". One click changes avisotipotoken to "-1".
    again.chckbxTipoDoToken->click();
    dialogs.answers = {true};
    EXPECT_TRUE(fechar());
    EXPECT_EQ(dialogs.count("question"), 1);
    TDadosConfiguracao lido;
    SettingsStore::load(lido, AppPaths::configFile());
    // Reading the file back shows that both the changed flag and the flag normalised on opening
    // were written.
    EXPECT_EQ(lido.avisotipotoken, QStringLiteral("-1"));
    EXPECT_EQ(lido.relatoriopreview, QStringLiteral("-1"));
}

// Checking a flag writes "-1"; unchecking "0"; a blank value stays blank until touched.
TEST_F(ConfigurarTest, FlagBoxesReadAndNormaliseTheirSettings)
{
    const struct
    {
        QString stored;
        bool checked;
        QString after;
    } cases[] = {
        {"1", true, "-1"}, {"-1", true, "-1"}, {"true", true, "-1"},
        {"0", false, "0"}, {"", false, ""},    {"  ", false, "  "},
    };
    for (const auto& c : cases) {
        dadosConfiguracao() = TDadosConfiguracao{};
        dadosConfiguracao().relatoriopreview = c.stored;
        dadosConfiguracao().avisotipotoken = c.stored;
        auto& w = abrir();
        EXPECT_EQ(w.chckbxGerarArquivoPDF->isChecked(), c.checked) << c.stored.toStdString();
        EXPECT_EQ(w.chckbxTipoDoToken->isChecked(), c.checked) << c.stored.toStdString();
        EXPECT_EQ(dadosConfiguracao().relatoriopreview, c.after) << c.stored.toStdString();
        EXPECT_EQ(dadosConfiguracao().avisotipotoken, c.after) << c.stored.toStdString();
        // The window is deleted without its closing steps, so no closing question is asked, and
        // the next round's abrir builds a new window.
        delete janela.data();
    }
}

TEST_F(ConfigurarTest, TheTokenBoxDecidesTheWarningAtOnce)
{
    int warnings = 0;
    // The hook counts the showings of the warning without running a modal loop.
    setAvisoTokenPresenter([&warnings](TfrmAvisoToken&) { ++warnings; });
    // Never set: unchecked, and no warning.
    auto& w = abrir();
    EXPECT_FALSE(w.chckbxTipoDoToken->isChecked());
    EXPECT_FALSE(mostrarAvisoToken(nullptr));

    // Toggled twice: "0", and the warning is shown from then on.
    w.chckbxTipoDoToken->click();
    // The first click checks the inhibit box, which writes "-1", so the warning stays off.
    EXPECT_EQ(dadosConfiguracao().avisotipotoken, QStringLiteral("-1"));
    EXPECT_FALSE(mostrarAvisoToken(nullptr));
    w.chckbxTipoDoToken->click();
    EXPECT_EQ(dadosConfiguracao().avisotipotoken, QStringLiteral("0"));
    EXPECT_TRUE(mostrarAvisoToken(nullptr));
    // Only the last call showed the warning; the two calls before it did not add to the count.
    EXPECT_EQ(warnings, 1);

    // The report box writes its flag in the same way: "-1" when checked and "0" when unchecked.
    w.chckbxGerarArquivoPDF->click();
    EXPECT_EQ(dadosConfiguracao().relatoriopreview, QStringLiteral("-1"));
    w.chckbxGerarArquivoPDF->click();
    EXPECT_EQ(dadosConfiguracao().relatoriopreview, QStringLiteral("0"));
}

TEST_F(ConfigurarTest, ChoosingAStyleAppliesItAtOnceAndNoPutsTheOldOneBack)
{
    dadosConfiguracao().aparencia = QStringLiteral("Windows10");
    dadosConfiguracao().caminhoarquivos = kPasta;
    dadosConfiguracao().caminhocarimboassinatura = QStringLiteral("/imagens/selo.jpg");
    dadosConfiguracao().relatoriopreview = QStringLiteral("0");
    auto& w = abrir();
    // Choosing an entry in the combo takes effect at once: the active style, the setting and the
    // application palette all switch to Carbon's stored palette.
    w.cmbxAparencia->setCurrentText(QStringLiteral("Carbon"));
    EXPECT_EQ(Styles::activeStyle(), QStringLiteral("Carbon"));
    EXPECT_EQ(dadosConfiguracao().aparencia, QStringLiteral("Carbon"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              Styles::storedPalette(QStringLiteral("Carbon"))->color(QPalette::Window));

    // Every other setting changed too, then No: all five come back, and the old style.
    dialogs.folderAnswers = {QStringLiteral("/outra")};
    QTest::mouseClick(w.btbtnPastaPadrao, Qt::LeftButton);
    dialogs.openAnswers = {QStringList{"/imagens/outro.jpeg"}};
    QTest::mouseClick(w.btbtnArquivoCarimbo, Qt::LeftButton);
    w.chckbxGerarArquivoPDF->click();
    w.chckbxTipoDoToken->click();
    // The chosen "/outra" is stored with a trailing separator.
    EXPECT_EQ(dadosConfiguracao().caminhoarquivos, QStringLiteral("/outra/"));
    EXPECT_EQ(dadosConfiguracao().caminhocarimboassinatura, QStringLiteral("/imagens/outro.jpeg"));
    EXPECT_EQ(dadosConfiguracao().relatoriopreview, QStringLiteral("-1"));
    EXPECT_EQ(dadosConfiguracao().avisotipotoken, QStringLiteral("-1"));

    dialogs.answers = {false};
    EXPECT_TRUE(fechar());
    const TDadosConfiguracao& d = dadosConfiguracao();
    EXPECT_EQ(d.aparencia, QStringLiteral("Windows10"));
    EXPECT_EQ(d.caminhoarquivos, kPasta);
    EXPECT_EQ(d.caminhocarimboassinatura, QStringLiteral("/imagens/selo.jpg"));
    EXPECT_EQ(d.relatoriopreview, QStringLiteral("0"));
    // avisotipotoken goes back to blank, the value it had when the window opened, and not to "0".
    EXPECT_EQ(d.avisotipotoken, QString());
    EXPECT_EQ(Styles::activeStyle(), QStringLiteral("Windows10"));
    // No hands nothing over to the main window's side.
    EXPECT_TRUE(target.folders.isEmpty());
}

TEST_F(ConfigurarTest, OpeningAppliesTheStyleTheSettingsName)
{
    // The combo shows the active style; the window then applies the setting's style, and an
    // unknown one is reported and changes nothing.
    dadosConfiguracao().aparencia = QStringLiteral("Sky");
    // The combo is filled from the style active at that moment, Windows10, while the setting's
    // "Sky" is applied during opening.
    auto& w = abrir();
    EXPECT_EQ(w.cmbxAparencia->currentText(), QStringLiteral("Windows10"));
    EXPECT_EQ(Styles::activeStyle(), QStringLiteral("Sky"));
    // Deleting the window directly runs no closing steps, so "Sky" stays active for the next part.
    delete janela.data();

    dadosConfiguracao().aparencia = QStringLiteral("Estilo Perdido");
    // An unknown style name leaves "Sky" in place and shows exactly one message, the text
    // Styles::unknownStyleMessage builds for that name.
    abrir();
    EXPECT_EQ(Styles::activeStyle(), QStringLiteral("Sky"));
    EXPECT_EQ(dialogs.messages(),
              QStringList{Styles::unknownStyleMessage(QStringLiteral("Estilo Perdido"))});
}

TEST_F(ConfigurarTest, OnlyOneWindowAtATime)
{
    TfrmConfigurar* first = &abrir();
    QPointer<TfrmConfigurar> kept = janela;
    // A second abrir returns the window already open and leaves janela pointing to it, without
    // creating a new window.
    EXPECT_EQ(&abrir(), first);
    EXPECT_EQ(janela, kept);
    EXPECT_TRUE(first->isVisible());

    EXPECT_TRUE(fechar()); // nothing changed: closes without a question
    // Once the first window has been freed, abrir builds a new window.
    TfrmConfigurar* second = &abrir();
    EXPECT_FALSE(janela.isNull());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(ConfigurarTest, GoesAwayWithTheMainWindow)
{
    // Closing the main window ends the program even with the settings window open (it is a
    // window of the main window, not one of its own); the program's own close of the window
    // and freeing the main window free it without the closing steps' refusals or question.
    auto* principal = new QWidget;
    principal->show();
    TfrmConfigurar::abrir(janela, target, principal);
    ASSERT_TRUE(janela->isVisible());
    janela->chckbxPastaPadrao->click(); // a state that refuses the user's closing
    // The settings window's native window is transient for the main window's native window.
    EXPECT_EQ(janela->windowHandle()->transientParent(), principal->windowHandle());
    // The close runs inside the loop started below. The 5-second timer exits with 7 only if that
    // loop has not ended by then, so a return of 0 means the loop ended when the last window
    // closed.
    QTimer::singleShot(0, principal, &QWidget::close);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QApplication::exec(), 0); // the loop ended because the last window closed
    // Freeing the parent also frees the settings window, which makes janela null.
    delete principal;
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(dialogs.shown.size(), 0u);

    // The main window's closing may close it first, with the same result.
    dadosConfiguracao().caminhoarquivos = kPasta;
    auto& w = abrir();
    w.chckbxPastaPadrao->click();
    // A direct close() succeeds with no question or refusal, and the folder emptied by the click
    // is not put back.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_EQ(dadosConfiguracao().caminhoarquivos, QString());
}

namespace {

// The trusted roots group, over a roots folder of its own (ZOLVANE_HOME).
class ConfigurarRaizesTest : public ConfigurarTest
{
protected:
    void SetUp() override
    {
        ConfigurarTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // This class declares its own home, which hides the base class's home, so ZOLVANE_HOME is
        // set again to this class's folder. QFile::encodeName gives the path in the file system's
        // encoding.
        qputenv("ZOLVANE_HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override
    {
        ConfigurarTest::TearDown();
        qunsetenv("ZOLVANE_HOME");
    }

    // A self-signed root named `cn`, written as PEM or DER.
    QString raiz(const QString& cn, const QString& name, bool der = false)
    {
        const QString pem = home.filePath(name + ".orig.pem");
        // openssl req -x509 creates a self-signed certificate valid for 30 days with an
        // unencrypted key (-nodes), and -utf8 lets the CN hold non-ASCII text. The second run
        // writes the certificate at home/name as PEM or DER.
        auto r = fixtures::runTool("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                               "-keyout", home.filePath(name + ".key"), "-out", pem,
                                               "-utf8", "-subj", "/CN=" + cn, "-days", "30"});
        // EXPECT rather than ASSERT: a failing tool marks the test as failed, but the path is
        // still returned.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString out = home.filePath(name);
        r = fixtures::runTool("openssl",
                              {"x509", "-in", pem, "-outform", der ? "DER" : "PEM", "-out", out});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return out;
    }

    // The row texts of the user's roots list, in the order the list holds them.
    QStringList linhas() const
    {
        QStringList rows;
        for (int i = 0; i < janela->lstbxCertificadosRaiz->count(); ++i)
            rows << janela->lstbxCertificadosRaiz->item(i)->text();
        return rows;
    }

    // The rows of the shipped roots' list that begin with `prefix` (a group's caption), and
    // whether they are shown enabled.
    QStringList embarcadas(const QString& prefix, bool* enabled = nullptr) const
    {
        QStringList rows;
        for (int i = 0; i < janela->lstbxCertificadosEmbarcados->count(); ++i) {
            const QListWidgetItem* item = janela->lstbxCertificadosEmbarcados->item(i);
            if (!item->text().startsWith(prefix))
                continue;
            rows << item->text();
            // enabled is overwritten for each matching row, so it ends up holding the last
            // matching row's flag. It is left unchanged when no row matches.
            if (enabled)
                *enabled = item->flags() & Qt::ItemIsEnabled;
        }
        return rows;
    }

    QTemporaryDir home;
};

} // namespace

TEST_F(ConfigurarRaizesTest, ListsTheRootsOfTheFolder)
{
    const QString pasta = home.filePath("certificados-raiz");
    QDir().mkpath(pasta);
    QFile::copy(raiz("Raiz Beta", "beta.pem"), pasta + "/beta.pem");
    // One PEM file and one DER file with a .cer name, so both encodings are read from the folder.
    QFile::copy(raiz("Raiz Alfa", "alfa.cer", true), pasta + "/alfa.cer");
    TfrmConfigurar& w = abrir();
    EXPECT_EQ(w.stctxtCertificadosRaiz->text(), "Certificados raiz confiáveis");
    EXPECT_EQ(w.btbtnAdicionarCertificado->text(), "&Adicionar...");
    EXPECT_EQ(w.btbtnRemoverCertificado->text(), "&Remover");
    // The dates are shown as the local calendar day of the start and the end of the validity, and
    // raiz sets the end to 30 days after creation.
    const QString hoje = QDateTime::currentDateTimeUtc().toLocalTime().toString("dd/MM/yyyy");
    const QString fim =
        QDateTime::currentDateTimeUtc().addDays(30).toLocalTime().toString("dd/MM/yyyy");
    // Each row is the certificate's CN followed by its validity period.
    EXPECT_EQ(linhas(), (QStringList{"Raiz Alfa (válido de " + hoje + " a " + fim + ")",
                                     "Raiz Beta (válido de " + hoje + " a " + fim + ")"}));
    // Removing needs a selection.
    EXPECT_FALSE(w.btbtnRemoverCertificado->isEnabled());
    w.lstbxCertificadosRaiz->setCurrentRow(1);
    EXPECT_TRUE(w.btbtnRemoverCertificado->isEnabled());
    // A row's tooltip is the full path of its file in the roots folder.
    EXPECT_EQ(w.lstbxCertificadosRaiz->item(1)->toolTip(), pasta + "/beta.pem");
}

TEST_F(ConfigurarRaizesTest, AddingCopiesACertificateAndRefusesAnythingElse)
{
    TfrmConfigurar& w = abrir();
    EXPECT_TRUE(linhas().isEmpty());
    const QString texto = home.filePath("nota.pem");
    fixtures::writeFile(texto, "não sou um certificado");
    const QString der = raiz("AC Raiz da Empresa", "empresa.cer", true);

    // Four attempts in this order: a text file, a cancel, a DER certificate, and the same
    // certificate again. Only the first and the last produce messages.
    dialogs.openAnswers.push_back({texto});
    w.btbtnAdicionarCertificado->click();
    dialogs.openAnswers.push_back({}); // cancelled: nothing, not even a message
    w.btbtnAdicionarCertificado->click();
    dialogs.openAnswers.push_back({der});
    w.btbtnAdicionarCertificado->click();
    dialogs.openAnswers.push_back({der}); // the same one again
    w.btbtnAdicionarCertificado->click();

    ASSERT_EQ(dialogs.count("open"), 4);
    EXPECT_EQ(dialogs.shown[0].text, "Certificados (*.crt *.cer *.pem)");
    EXPECT_EQ(dialogs.messages(),
              (QStringList{"O arquivo:" + texto +
                               " não pôde ser adicionado: o arquivo não é um certificado (PEM "
                               "ou DER)",
                           "O arquivo:" + der +
                               " não pôde ser adicionado: este certificado já está na lista"}));
    EXPECT_EQ(dialogs.shown.back().title, "Aviso");
    ASSERT_EQ(linhas().size(), 1);
    EXPECT_TRUE(linhas()[0].startsWith("AC Raiz da Empresa (válido de "));
    // The certificate is copied into certificados-raiz under its own file name, and the original
    // file stays where it was.
    EXPECT_TRUE(QFileInfo::exists(home.filePath("certificados-raiz/empresa.cer")));
    EXPECT_TRUE(QFileInfo::exists(der));

    // The roots are no setting of config.ini: No on closing leaves the new root in place.
    dialogs.answers.push_back(false);
    EXPECT_TRUE(fechar());
    EXPECT_TRUE(QFileInfo::exists(home.filePath("certificados-raiz/empresa.cer")));
}

TEST_F(ConfigurarRaizesTest, RemovingAsksFirst)
{
    const QString pasta = home.filePath("certificados-raiz");
    QDir().mkpath(pasta);
    QFile::copy(raiz("Raiz Antiga", "antiga.crt"), pasta + "/antiga.crt");
    TfrmConfigurar& w = abrir();
    ASSERT_EQ(linhas().size(), 1);

    w.lstbxCertificadosRaiz->setCurrentRow(0);
    // Answering No keeps both the file and the row.
    dialogs.answers.push_back(false);
    w.btbtnRemoverCertificado->click();
    ASSERT_EQ(dialogs.count("question"), 1);
    EXPECT_EQ(dialogs.shown.back().title, "Confirmação");
    EXPECT_EQ(dialogs.shown.back().text,
              "Remover o certificado \"Raiz Antiga\" dos certificados raiz confiáveis ?");
    EXPECT_TRUE(QFileInfo::exists(pasta + "/antiga.crt"));
    EXPECT_EQ(linhas().size(), 1);

    w.lstbxCertificadosRaiz->setCurrentRow(0);
    // Answering Yes deletes the file and the row. With nothing selected, Remover is disabled
    // again, and no message is shown.
    dialogs.answers.push_back(true);
    w.btbtnRemoverCertificado->click();
    EXPECT_FALSE(QFileInfo::exists(pasta + "/antiga.crt"));
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_FALSE(w.btbtnRemoverCertificado->isEnabled());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ConfigurarRaizesTest, ShippedGroupsAreOnUntilTurnedOffAndNoPutsThemBack)
{
    // A config.ini from before has no such keys: blank means on.
    dadosConfiguracao().raizesicpbrasil.clear();
    TfrmConfigurar& w = abrir();
    EXPECT_EQ(w.chckbxRaizesICPBrasil->text(), "ICP-Brasil");
    EXPECT_EQ(w.chckbxRaizesGovBr->text(), "gov.br");
    EXPECT_EQ(w.btbtnImportarCadeia->text(), "Importar cadeia ICP-Brasil");
    EXPECT_TRUE(w.chckbxRaizesICPBrasil->isChecked());
    EXPECT_TRUE(w.chckbxRaizesGovBr->isChecked());

    bool enabled = false;
    const QStringList icp = embarcadas("ICP-Brasil: ", &enabled);
    // There are 12 ICP-Brasil rows. A root that cannot be loaded still gets a row, which shows the
    // reason instead of its dates.
    EXPECT_EQ(icp.size(), 12);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(icp.contains("ICP-Brasil: Autoridade Certificadora Raiz Brasileira v7 (não pode "
                             "ser carregado: o OpenSSL deste sistema não conhece o tipo de chave "
                             "do certificado (1.3.6.1.4.1.44588.2.1))"));
    // The expected dates are built in UTC and converted to local time, as the list shows them.
    EXPECT_TRUE(icp.contains("ICP-Brasil: Autoridade Certificadora Raiz Brasileira v5 (válido de " +
                             QDateTime(QDate(2016, 3, 2), QTime(13, 1, 38), Qt::UTC)
                                 .toLocalTime()
                                 .toString("dd/MM/yyyy") +
                             " a " +
                             QDateTime(QDate(2029, 3, 2), QTime(23, 59, 38), Qt::UTC)
                                 .toLocalTime()
                                 .toString("dd/MM/yyyy") +
                             ")"));
    EXPECT_EQ(embarcadas("gov.br: ").size(), 1);

    // Turning a group off is a setting at once, and greys its rows.
    w.chckbxRaizesICPBrasil->click();
    // Unchecking writes "0" at once, and TrustedRoots::disabledGroups then reports "icp-brasil".
    EXPECT_EQ(dadosConfiguracao().raizesicpbrasil, "0");
    EXPECT_EQ(TrustedRoots::disabledGroups(dadosConfiguracao()), QStringList{"icp-brasil"});
    embarcadas("ICP-Brasil: ", &enabled);
    EXPECT_FALSE(enabled);
    w.chckbxRaizesGovBr->click();
    EXPECT_EQ(dadosConfiguracao().raizesgovbr, "0");

    // No on closing puts both back as they were.
    dialogs.answers.push_back(false);
    EXPECT_TRUE(fechar());
    // Each group goes back to the value it had when the window opened. A blank ICP-Brasil value
    // and a "-1" for gov.br both leave no group disabled.
    EXPECT_EQ(dadosConfiguracao().raizesicpbrasil, "");
    EXPECT_EQ(dadosConfiguracao().raizesgovbr, "-1");
    EXPECT_TRUE(TrustedRoots::disabledGroups(dadosConfiguracao()).isEmpty());

    // Kept with Yes, and shown so when the window opens again.
    dadosConfiguracao().raizesgovbr = "0";
    TfrmConfigurar& again = abrir();
    EXPECT_TRUE(again.chckbxRaizesICPBrasil->isChecked());
    EXPECT_FALSE(again.chckbxRaizesGovBr->isChecked());
    embarcadas("gov.br: ", &enabled);
    EXPECT_FALSE(enabled);
}

TEST_F(ConfigurarRaizesTest, ImportingAChainArchive)
{
    // The archive holds a shipped root and a shipped intermediate, an authority of its own and
    // a file that is no certificate.
    const QString shipped = ShippedTrust::folder();
    // Paths inside the shipped folder are joined to it directly, so the folder must be found and
    // must end with a separator.
    ASSERT_FALSE(shipped.isEmpty());
    pki::CertOrder order;
    order.commonName = QStringLiteral("Raiz Nova Teste");
    order.ca = true;
    // A root and an intermediate issued by it are written into home. Only the intermediate goes
    // into the archive; the root issued here does not.
    const pki::TestCert root = pki::issue(order, nullptr, home.path(), "raiz-nova");
    order.commonName = QStringLiteral("AC Nova Teste");
    const pki::TestCert mid = pki::issue(order, &root, home.path(), "ac-nova");
    fixtures::writeFile(home.filePath("lixo.crt"), "nada");
    const QString zip = home.filePath("ACcompactado.zip");
    fixtures::makeZip(zip, {shipped + "roots/icpbrasil-raiz-v5.pem",
                            shipped + "intermediates/ac-syngularid.pem", mid.pemPath,
                            home.filePath("lixo.crt")});
    // The file has a .zip name, but its content is not a valid archive.
    const QString notZip = home.filePath("cadeia.zip");
    fixtures::writeFile(notZip, "PK? não");

    TfrmConfigurar& w = abrir();
    dialogs.openAnswers.push_back({notZip});
    w.btbtnImportarCadeia->click();
    dialogs.openAnswers.push_back({}); // cancelled: nothing at all
    w.btbtnImportarCadeia->click();
    dialogs.openAnswers.push_back({zip});
    w.btbtnImportarCadeia->click();

    ASSERT_EQ(dialogs.count("open"), 3);
    EXPECT_EQ(dialogs.shown[0].text, "Arquivos ZIP (*.zip)");
    // Counting the four entries of the archive, the summary reports one intermediate added, one
    // root added, one already present, and one file not used.
    EXPECT_EQ(dialogs.messages(),
              (QStringList{"O arquivo:" + notZip +
                               " não pôde ser importado: o arquivo não é um arquivo ZIP válido",
                           "Cadeia ICP-Brasil importada: 1 certificado(s) de autoridades "
                           "intermediárias e 1 raiz(es) acrescentados; 1 já estavam presentes.\n"
                           "1 arquivo(s) do pacote não foram usados."}));
    EXPECT_EQ(dialogs.shown.back().title, "Aviso");
    // Exactly one file is added to the intermediates folder.
    EXPECT_EQ(QDir(TrustedRoots::intermediateFolder()).entryList(QDir::Files).size(), 1);
    // The shipped root it held is now among the user's own roots too.
    ASSERT_EQ(w.lstbxCertificadosRaiz->count(), 1);
    EXPECT_TRUE(w.lstbxCertificadosRaiz->item(0)->text().startsWith(
        "Autoridade Certificadora Raiz Brasileira v5 (válido de "));
}

// The time-stamp server and the network's time limit: written as typed, refused on closing when
// the address is not http(s), kept in config.ini with Yes; no login is ever written there.
TEST_F(ConfigurarTest, TheTimeStampServerAndTimeLimitAreKept)
{
    auto& w = abrir();
    EXPECT_EQ(w.stctxtCarimboTempo->text(), "Servidor de carimbo do tempo");
    // With an empty record, the time limit starts at 15.
    EXPECT_EQ(w.spndtTempoLimite->value(), 15);
    // Typed text goes into the setting with each keystroke, not only when the window closes.
    QTest::keyClicks(w.edtServidorCarimboTempo, "ftp://carimbo.exemplo");
    EXPECT_EQ(dadosConfiguracao().servidorcarimbotempo, "ftp://carimbo.exemplo");
    EXPECT_FALSE(fechar());
    EXPECT_EQ(dialogs.messages(), QStringList{"Informe um endereço http:// ou https:// para o "
                                              "servidor de carimbo do tempo!"});

    w.edtServidorCarimboTempo->clear();
    QTest::keyClicks(w.edtServidorCarimboTempo, "https://carimbo.exemplo/tsa");
    w.spndtTempoLimite->setValue(30);
    dialogs.answers = {true};
    EXPECT_TRUE(fechar());
    TDadosConfiguracao lido;
    SettingsStore::load(lido, AppPaths::configFile());
    EXPECT_EQ(lido.servidorcarimbotempo, "https://carimbo.exemplo/tsa");
    // The time limit is stored in the file as the string "30".
    EXPECT_EQ(lido.tempolimiterede, "30");

    // No on closing puts both back.
    auto& again = abrir();
    EXPECT_EQ(again.edtServidorCarimboTempo->text(), "https://carimbo.exemplo/tsa");
    EXPECT_EQ(again.spndtTempoLimite->value(), 30);
    // Appending "x" changes the server address, so closing with No must restore both the address
    // and the limit.
    QTest::keyClicks(again.edtServidorCarimboTempo, "x");
    again.spndtTempoLimite->setValue(5);
    dialogs.answers = {false};
    EXPECT_TRUE(fechar());
    EXPECT_EQ(dadosConfiguracao().servidorcarimbotempo, "https://carimbo.exemplo/tsa");
    EXPECT_EQ(dadosConfiguracao().tempolimiterede, "30");
}
