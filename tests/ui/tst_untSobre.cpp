// The about window: texts, links through the shell, the PIX key on the clipboard, Enter on the
// e-mail link, placeholder addresses left out, and one window at a time from the main window;
// the main window's header link.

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

// Addresses as a configured build has them.
const MakerAddresses::Addresses kReais = {"https://zolvane.com.br", "contato@zolvane.com.br",
                                          "pix@zolvane.com.br", "https://mpago.la/zolvane"};

// Counts top-level about windows that are not hidden, so one that is hidden but still alive does
// not count.
int janelasSobre()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<TfrmSobre*>(w) && !w->testAttribute(Qt::WA_WState_Hidden) ? 1 : 0;
    return n;
}

TEST_F(Sobre, TextsAndWindow)
{
    // Closing destroys the window (as the main-window test shows), so instances on the stack turn
    // delete-on-close off.
    TfrmSobre sobre(kReais);
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(sobre.windowTitle(), QString("Info"));
    // Fixed size, stays on top, no minimize button, and already visible once constructed.
    EXPECT_EQ(sobre.size(), QSize(481, 287));
    EXPECT_TRUE(sobre.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(sobre.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(sobre.isVisible());
    // The e-mail, site and PIX texts come from the addresses passed to the constructor.
    const std::pair<QString, QString> textos[] = {
        {sobre.stctxtAplicativo->text(), "Zolvane"},
        {sobre.stctxtDescricao->text(), "Programa manipulador de arquivos PDF"},
        {sobre.stctxtVersao->text(), QStringLiteral("Versão ") + ZolvaneVersion::kText},
        {sobre.stctxSO->text(), "(para Linux)"},
        {sobre.stctxContatos->text(), "Contato"},
        {sobre.stctxtEmail->text(), "Email"},
        {sobre.stxtURLEmail->text(), kReais.contactEmail},
        {sobre.stctxtSite->text(), "Site"},
        {sobre.stxtURLSite->text(), kReais.site},
        {sobre.stctxtContribuicao->text(), "Faça uma contribuição $ :"},
        {sobre.btbtnMercadoPago->text(), "Mercado Pago"},
        {sobre.btbtnMercadoPago->toolTip(), "Mercado Pago"},
        {sobre.StaticText1->text(), "ou PIX :"},
        {sobre.btbtnPIX->text(), kReais.pixKey},
        {sobre.btbtnPIX->toolTip(), "Chave PIX (e-mail): " + kReais.pixKey +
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
    // The message keeps its own line breaks: read-only, with no wrapping.
    EXPECT_EQ(sobre.memMensagem->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(Sobre, LinksGoThroughTheShell)
{
    TfrmSobre sobre(kReais);
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    QTest::mouseClick(sobre.stxtURLEmail, Qt::LeftButton);
    QTest::mouseClick(sobre.stxtURLSite, Qt::LeftButton);
    QTest::mouseClick(sobre.stctxtContribuicao, Qt::LeftButton);
    QTest::mouseClick(sobre.StaticText1, Qt::LeftButton);
    sobre.btbtnMercadoPago->click();
    const QString pagamento = kReais.paymentPage;
    // The e-mail link opens mailto with a subject; the contribution label, the PIX label and the
    // Mercado Pago button all open the payment page, so it appears three times.
    EXPECT_EQ(shell.urls, QStringList({"mailto:" + kReais.contactEmail + "?subject=Zolvane",
                                       kReais.site, pagamento, pagamento, pagamento}));
}

TEST_F(Sobre, EnterOnlyOnTheEmailLink)
{
    TfrmSobre sobre(kReais);
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    sobre.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sobre));
    sobre.stxtURLSite->setFocus();
    // Return on the site link must open nothing; only the e-mail link reacts to the key.
    QTest::keyClick(sobre.stxtURLSite, Qt::Key_Return);
    EXPECT_TRUE(shell.urls.isEmpty());
    sobre.stxtURLEmail->setFocus();
    QTest::keyClick(sobre.stxtURLEmail, Qt::Key_Return);
    EXPECT_EQ(shell.urls, QStringList{"mailto:" + kReais.contactEmail + "?subject=Zolvane"});
    // Entering the memo selects nothing, the caret at the start.
    sobre.memMensagem->selectAll();
    sobre.memMensagem->setFocus();
    EXPECT_FALSE(sobre.memMensagem->textCursor().hasSelection());
    EXPECT_EQ(sobre.memMensagem->textCursor().position(), 0);
}

TEST_F(Sobre, PixButtonCopiesTheKeyEachTime)
{
    TfrmSobre sobre(kReais);
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int i = 1; i <= 2; ++i) {
        // The clipboard is overwritten before each click, so each pass shows that the key is
        // copied again and another notice is added.
        QApplication::clipboard()->setText("outra coisa");
        sobre.btbtnPIX->click();
        EXPECT_EQ(QApplication::clipboard()->text(), kReais.pixKey);
        ASSERT_EQ(dialogs.count("message"), i);
        EXPECT_EQ(dialogs.shown.back().title, QString("Aviso"));
        EXPECT_EQ(dialogs.shown.back().text,
                  QString("A chave PIX foi copiada para a área de transferência!"));
    }
}

TEST_F(Sobre, OneWindowFromInfoAndANewOneAfterClosing)
{
    // Builds the main window fixture; a second Info click must reuse the open window rather than
    // add one.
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
    // After the close destroys the window, the pointer goes null and the next click makes a new
    // window.
    ctl<QPushButton>("btbtnSobre")->click();
    EXPECT_TRUE(w->frmSobre);
    EXPECT_NE(w->frmSobre.data(), nullptr);
    EXPECT_EQ(janelasSobre(), 1);
}

TEST(MakerAddresses, PlaceholdersAreTheReservedExampleNames)
{
    // Reserved example and test domains count as placeholders, and so do empty and blank strings;
    // a domain that merely begins with the word example but ends in another suffix does not.
    const std::pair<const char*, bool> casos[] = {
        {"https://www.example.com/zolvane", true},
        {"contato@example.com", true},
        {"https://pagamento.example.com/zolvane", true},
        {"pix@exemplo.example", true},
        {"https://zolvane.test/", true},
        {"", true},
        {"  ", true},
        {"https://zolvane.com.br", false},
        {"contato@zolvane.com.br", false},
        {"https://example.com.br/zolvane", false},
        {"https://mpago.la/zolvane", false},
    };
    for (const auto& [endereco, marcador] : casos)
        EXPECT_EQ(MakerAddresses::isPlaceholder(endereco), marcador) << endereco;
}

TEST_F(Sobre, PlaceholderAddressesAreLeftOut)
{
    const QString marcador = "https://www.example.com/zolvane";
    const struct
    {
        MakerAddresses::Addresses enderecos;
        // Row flags per widget group: the contact heading shows when the e-mail or the site is
        // real, and the message shows when the payment page or the PIX key is real.
        bool contatos, email, site, contribuicao, pix, mensagem;
    } casos[] = {
        {kReais, true, true, true, true, true, true},
        {{marcador, "contato@example.com", "pix@example.com",
          "https://pagamento.example.com/zolvane"},
         false,
         false,
         false,
         false,
         false,
         false},
        {{marcador, kReais.contactEmail, "pix@example.com", kReais.paymentPage},
         true,
         true,
         false,
         true,
         false,
         true},
        {{kReais.site, "contato@example.com", kReais.pixKey, marcador},
         true,
         false,
         true,
         false,
         true,
         true},
    };
    for (const auto& c : casos) {
        // Labels a failure with the row's site and PIX key.
        SCOPED_TRACE(c.enderecos.site.toStdString() + " " + c.enderecos.pixKey.toStdString());
        TfrmSobre sobre(c.enderecos);
        sobre.setAttribute(Qt::WA_DeleteOnClose, false);
        const std::pair<QWidget*, bool> vistos[] = {
            {sobre.stctxContatos, c.contatos},
            {sobre.stctxtEmail, c.email},
            {sobre.stxtURLEmail, c.email},
            {sobre.stctxtSite, c.site},
            {sobre.stxtURLSite, c.site},
            {sobre.stctxtContribuicao, c.contribuicao},
            {sobre.btbtnMercadoPago, c.contribuicao},
            {sobre.StaticText1, c.pix},
            {sobre.btbtnPIX, c.pix},
            {sobre.memMensagem, c.mensagem},
        };
        for (const auto& [widget, visto] : vistos)
            EXPECT_EQ(widget->isVisible(), visto) << widget->objectName().toStdString();
        // A placeholder is never opened, whatever calls the link.
        shell.urls.clear();
        // Calling the handlers directly shows the placeholder check is in the handlers, not only
        // in the visibility: only real addresses reach the shell.
        sobre.stxtURLEmailClick();
        sobre.stxtURLSiteClick();
        sobre.btbtnMercadoPagoClick();
        EXPECT_EQ(shell.urls.size(), int(c.email) + int(c.site) + int(c.contribuicao));
    }
}

TEST_F(Sobre, MainWindowHeaderLinksToAConfiguredSiteOnly)
{
    criar();
    auto* cabecalho = ctl<ClickableLabel>("stctxtLNK");
    // A real site becomes the header text and its tooltip, and a click opens it.
    w->mostrarSite(kReais.site);
    EXPECT_EQ(cabecalho->text(), kReais.site);
    EXPECT_EQ(cabecalho->toolTip(), "Acessar site : " + kReais.site);
    QTest::mouseClick(cabecalho, Qt::LeftButton);
    EXPECT_EQ(shell.urls, QStringList{kReais.site});

    // No site yet: the program's name and tagline, which open nothing.
    w->mostrarSite("https://www.example.com/zolvane");
    EXPECT_EQ(cabecalho->text(), QString("Zolvane - Manipulador de arquivos PDF"));
    EXPECT_EQ(cabecalho->toolTip(), QString());
    EXPECT_EQ(cabecalho->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(cabecalho, Qt::LeftButton);
    EXPECT_EQ(shell.urls, QStringList{kReais.site});
}

TEST_F(Sobre, LicenceWindowShowsTheWholeLicence)
{
    TfrmSobre sobre(kReais);
    sobre.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(sobre.stctxtLicenca->text(), QString("Licença: GNU AGPL 3.0 ou posterior"));
    // Clicking the licence label creates the licence viewer; its text starts with the program name
    // and version, then carries the third-party notices and the full AGPL text.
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
    // Reopening after a close reuses the same viewer instead of creating another.
    EXPECT_EQ(sobre.memLicenca, first);
    EXPECT_TRUE(first->isVisible());
}

} // namespace
