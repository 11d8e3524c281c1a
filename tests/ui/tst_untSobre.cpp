// The about window: texts, links through the shell, the PIX key on the clipboard, Enter on the
// e-mail link, and one window at a time from the main window.

#include "MainWindowFixture.h"
#include "core/product/MakerAddresses.h"
#include "core/product/Version.h"
#include "ui/about/untSobre.h"
#include "ui/common/ClickableLabel.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using Sobre = MainWindowTest;

int janelasSobre()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<TfrmSobre*>(w) && !w->testAttribute(Qt::WA_WState_Hidden) ? 1 : 0;
    return n;
}

TEST_F(Sobre, TextsAndWindow)
{
    TfrmSobre sobre;
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(sobre.windowTitle(), QString("Info"));
    EXPECT_EQ(sobre.size(), QSize(481, 287));
    EXPECT_TRUE(sobre.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(sobre.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(sobre.isVisible());
    const std::pair<QString, QString> textos[] = {
        {sobre.stctxtAplicativo->text(), "Zolvane"},
        {sobre.stctxtDescricao->text(), "Programa manipulador de arquivos PDF"},
        {sobre.stctxtVersao->text(), QStringLiteral("Versão ") + ZolvaneVersion::kText},
        {sobre.stctxSO->text(), "(para Windows 7 ou Superior)"},
        {sobre.stctxContatos->text(), "Contato"},
        {sobre.stctxtEmail->text(), "Email"},
        {sobre.stxtURLEmail->text(), MakerAddresses::contactEmail()},
        {sobre.stctxtSite->text(), "Site"},
        {sobre.stxtURLSite->text(), MakerAddresses::site()},
        {sobre.stctxtContribuicao->text(), "Faça uma contribuição $ :"},
        {sobre.btbtnMercadoPago->text(), "Mercado Pago"},
        {sobre.btbtnMercadoPago->toolTip(), "Mercado Pago"},
        {sobre.StaticText1->text(), "ou PIX :"},
        {sobre.btbtnPIX->text(), MakerAddresses::pixKey()},
        {sobre.btbtnPIX->toolTip(), "Chave PIX (e-mail): " + MakerAddresses::pixKey() +
                                        " - Clique para copiar a chave para a área de "
                                        "transferência"},
        {sobre.btbtnFechar->text(), "&Fechar"},
        {sobre.btbtnFechar->toolTip(), "Fechar"},
        {sobre.memMensagem->toPlainText(),
         "Se este aplicativo lhe foi útil e você gostou dele considere\nfazer uma contribuição "
         "financeira, via mercado pago ou \nPIX, para que possamos continuar a mantê-lo e "
         "aprimorá-lo."},
    };
    for (const auto& [actual, expected] : textos)
        EXPECT_EQ(actual, expected);
    EXPECT_TRUE(sobre.memMensagem->isReadOnly());
    EXPECT_EQ(sobre.memMensagem->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(Sobre, LinksGoThroughTheShell)
{
    TfrmSobre sobre;
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    QTest::mouseClick(sobre.stxtURLEmail, Qt::LeftButton);
    QTest::mouseClick(sobre.stxtURLSite, Qt::LeftButton);
    QTest::mouseClick(sobre.stctxtContribuicao, Qt::LeftButton);
    QTest::mouseClick(sobre.StaticText1, Qt::LeftButton);
    sobre.btbtnMercadoPago->click();
    const QString pagamento = MakerAddresses::paymentPage();
    EXPECT_EQ(shell.urls,
              QStringList({"mailto:" + MakerAddresses::contactEmail() + "?subject=Zolvane",
                           MakerAddresses::site(), pagamento, pagamento, pagamento}));
}

TEST_F(Sobre, EnterOnlyOnTheEmailLink)
{
    TfrmSobre sobre;
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    sobre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sobre));
    sobre.stxtURLSite->setFocus();
    QTest::keyClick(sobre.stxtURLSite, Qt::Key_Return);
    EXPECT_TRUE(shell.urls.isEmpty());
    sobre.stxtURLEmail->setFocus();
    QTest::keyClick(sobre.stxtURLEmail, Qt::Key_Return);
    EXPECT_EQ(shell.urls,
              QStringList{"mailto:" + MakerAddresses::contactEmail() + "?subject=Zolvane"});
    // Entering the memo selects nothing, the caret at the start.
    sobre.memMensagem->selectAll();
    sobre.memMensagem->setFocus();
    EXPECT_FALSE(sobre.memMensagem->textCursor().hasSelection());
    EXPECT_EQ(sobre.memMensagem->textCursor().position(), 0);
}

TEST_F(Sobre, PixButtonCopiesTheKeyEachTime)
{
    TfrmSobre sobre;
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int i = 1; i <= 2; ++i) {
        QApplication::clipboard()->setText("outra coisa");
        sobre.btbtnPIX->click();
        EXPECT_EQ(QApplication::clipboard()->text(), MakerAddresses::pixKey());
        ASSERT_EQ(dialogs.count("message"), i);
        EXPECT_EQ(dialogs.shown.back().title, QString("Aviso"));
        EXPECT_EQ(dialogs.shown.back().text,
                  QString("A chave PIX foi copiada para a área de transferência!"));
    }
}

TEST_F(Sobre, OneWindowFromInfoAndANewOneAfterClosing)
{
    criar();
    ctl<QPushButton>("btbtnSobre")->click();
    QPointer<TfrmSobre> first = w->frmSobre;
    ASSERT_TRUE(first);
    ctl<QPushButton>("btbtnSobre")->click();
    EXPECT_EQ(w->frmSobre, first);
    EXPECT_EQ(janelasSobre(), 1);

    first->btbtnFechar->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000)); // destroyed, not hidden
    EXPECT_FALSE(w->frmSobre);
    ctl<QPushButton>("btbtnSobre")->click();
    EXPECT_TRUE(w->frmSobre);
    EXPECT_NE(w->frmSobre.data(), nullptr);
    EXPECT_EQ(janelasSobre(), 1);
}

TEST_F(Sobre, MainWindowLinkOpensTheSite)
{
    criar();
    QTest::mouseClick(ctl<ClickableLabel>("stctxtLNK"), Qt::LeftButton);
    EXPECT_EQ(shell.urls, QStringList{MakerAddresses::site()});
}

TEST_F(Sobre, LicenceWindowShowsTheWholeLicence)
{
    TfrmSobre sobre;
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(sobre.stctxtLicenca->text(), QString("Licença: GNU AGPL 3.0 ou posterior"));
    QTest::mouseClick(sobre.stctxtLicenca, Qt::LeftButton);
    ASSERT_TRUE(sobre.memLicenca);
    EXPECT_TRUE(sobre.memLicenca->isVisible());
    EXPECT_TRUE(sobre.memLicenca->isReadOnly());
    EXPECT_EQ(sobre.memLicenca->windowTitle(), QString("Licença"));
    const QString text = sobre.memLicenca->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Zolvane ") + ZolvaneVersion::kText + "\n"));
    for (const char* part : {"GNU AGPL", "Ghostscript", "qpdf", "Nimbus Sans", "URW",
                             "GNU AFFERO GENERAL PUBLIC LICENSE", "END OF TERMS AND CONDITIONS"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    // A second click shows the same window again.
    QPlainTextEdit* first = sobre.memLicenca;
    sobre.memLicenca->close();
    QTest::mouseClick(sobre.stctxtLicenca, Qt::LeftButton);
    EXPECT_EQ(sobre.memLicenca, first);
    EXPECT_TRUE(first->isVisible());
}

} // namespace
