/*
 * Builds the about window with absolute pixel geometry, then connects every link and button to its
 * handler, hides the parts whose maker addresses are still placeholders, and centres and shows
 * itself from the constructor. Each label and link goes through `rotulo`, which takes its base
 * font from the parent window. Links that open something go through `abrir`, which opens nothing
 * for a placeholder address. The Mercado Pago button and the "ou PIX :" label reuse the
 * contribution handler. An event filter resets the memo's caret on focus and turns Enter on the
 * e-mail link into a click. The licence window is built on the first click and reused afterwards.
 */
#include "ui/about/untSobre.h"

#include "core/platform/DesktopShell.h"
#include "core/product/MakerAddresses.h"
#include "core/product/PlatformNote.h"
#include "core/product/Version.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/settings/Styles.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSvgWidget>

namespace {

// Gives a text of the window its font and design colour.
template <typename Label>
Label* rotulo(Label* l, const QRect& geometry, const QColor& color, int pointSize, bool bold,
              bool underline)
{
    // The parent's font is the base, so the window's 8 pt font must be set before any label is
    // made; a `pointSize` of 0 or less keeps that base size.
    QFont f = l->parentWidget()->font();
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    f.setUnderline(underline);
    l->setFont(f);
    Styles::setTextColor(l, color);
    l->setGeometry(geometry);
    return l;
}

// `color` is a colour name such as "navy" turned into a QColor; by default the text is base size,
// not bold and not underlined.
QLabel* texto(QWidget* parent, const QString& text, const QRect& geometry, const QString& color,
              int pointSize = 0, bool bold = false, bool underline = false)
{
    return rotulo(new QLabel(text, parent), geometry, QColor(color), pointSize, bold, underline);
}

// A link: blue, underlined, hand cursor.
ClickableLabel* link(QWidget* parent, const QString& text, const QRect& geometry, int pointSize = 0,
                     bool bold = false)
{
    // Links are always blue and underlined; `rotulo` has no option to turn the underline off.
    auto* l = rotulo(new ClickableLabel(text, parent), geometry, Qt::blue, pointSize, bold, true);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

// CustomizeWindowHint keeps only the title, system menu and close button, so the window has no
// minimize or maximize button; it also stays on top of other windows.
TfrmSobre::TfrmSobre(const MakerAddresses::Addresses& addresses, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      enderecos_(addresses)
{
    setObjectName(QStringLiteral("frmSobre"));
    // The window deletes itself on close, so a caller must not use its pointer after that; the
    // licence window is its child and is deleted with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Info"));
    // The size is fixed because every child below is placed by absolute coordinates inside 481 x
    // 287, with no layout.
    setFixedSize(481, 287);
    QFont base = font();
    base.setPointSize(8);
    setFont(base);

    auto* logo = new QSvgWidget(QStringLiteral(":/ui/logo.svg"), this);
    logo->setGeometry(12, 10, 88, 72);
    Image1 = logo;

    stctxtAplicativo = new QLabel(QStringLiteral("Zolvane"), this);
    // The title sets a font of its own, so it does not inherit the 8 pt base.
    QFont title(QStringLiteral("sans-serif"), 26, QFont::Bold);
    stctxtAplicativo->setFont(title);
    stctxtAplicativo->setGeometry(112, 6, 360, 44);
    stctxtDescricao = texto(this, QStringLiteral("Programa manipulador de arquivos PDF"),
                            QRect(114, 50, 360, 18), QStringLiteral("navy"), 10);
    stctxtVersao = texto(this, QStringLiteral("Versão ") + QLatin1String(ZolvaneVersion::kText),
                         QRect(114, 70, 120, 16), QStringLiteral("navy"), 0, true);
    stctxSO = texto(this, platformNote(), QRect(240, 70, 230, 16), QStringLiteral("navy"));

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setLineWidth(2);
    rule->setGeometry(8, 92, 465, 2);
    Panel1 = rule;

    stctxContatos = texto(this, QStringLiteral("Contato"), QRect(12, 100, 200, 20),
                          QStringLiteral("navy"), 12, true, true);
    stctxtEmail = texto(this, QStringLiteral("Email"), QRect(12, 124, 40, 16),
                        QStringLiteral("navy"), 0, true);
    stxtURLEmail = link(this, enderecos_.contactEmail, QRect(56, 124, 410, 16));
    // A strong focus policy lets Tab reach the link, so the Enter handling in `eventFilter` can
    // act on it.
    stxtURLEmail->setFocusPolicy(Qt::StrongFocus);
    stctxtSite = texto(this, QStringLiteral("Site"), QRect(12, 142, 40, 16), QStringLiteral("navy"),
                       0, true);
    stxtURLSite = link(this, enderecos_.site, QRect(56, 142, 410, 16));
    stxtURLSite->setFocusPolicy(Qt::StrongFocus);

    stctxtLicenca =
        link(this, QStringLiteral("Licença: GNU AGPL 3.0 ou posterior"), QRect(232, 102, 240, 16));
    stctxtLicenca->setFocusPolicy(Qt::StrongFocus);

    stctxtContribuicao =
        link(this, QStringLiteral("Faça uma contribuição $ :"), QRect(12, 164, 300, 22), 12, true);

    memMensagem = new QPlainTextEdit(this);
    memMensagem->setReadOnly(true);
    memMensagem->setLineWrapMode(QPlainTextEdit::NoWrap);
    memMensagem->setPlainText(
        QStringLiteral("Se este aplicativo lhe foi útil e você gostou dele considere\n"
                       "fazer uma contribuição financeira, via mercado pago ou \n"
                       "PIX, para que possamos continuar a mantê-lo e aprimorá-lo."));
    memMensagem->setGeometry(12, 188, 360, 54);
    // The filter is what calls `memMensagemEnter` when the memo gains focus.
    memMensagem->installEventFilter(this);

    btbtnMercadoPago = new QPushButton(QStringLiteral("Mercado Pago"), this);
    btbtnMercadoPago->setToolTip(QStringLiteral("Mercado Pago"));
    btbtnMercadoPago->setGeometry(380, 188, 92, 26);

    // The label is made as a link so it is blue, clickable and has a hand cursor; the lambda
    // copies its font and clears only the underline.
    StaticText1 = link(this, QStringLiteral("ou PIX :"), QRect(12, 252, 52, 22), 0, true);
    StaticText1->setFont([f = StaticText1->font()]() mutable {
        f.setUnderline(false);
        return f;
    }());

    // The key becomes the button's caption, and `btbtnPIXClick` copies exactly that caption, so
    // the caption must stay the bare key.
    const QString pix = enderecos_.pixKey;
    btbtnPIX = new QPushButton(pix, this);
    btbtnPIX->setToolTip(QStringLiteral("Chave PIX (e-mail): ") + pix +
                         QStringLiteral(" - Clique para copiar a chave para a área de "
                                        "transferência"));
    btbtnPIX->setGeometry(68, 250, 260, 26);

    btbtnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btbtnFechar->setToolTip(QStringLiteral("Fechar"));
    Styles::setStandardIcon(btbtnFechar, QStyle::SP_DialogCloseButton);
    btbtnFechar->setGeometry(380, 250, 92, 28);

    // Keyboard order as listed: e-mail and site links, memo, buttons.
    setTabOrder(stxtURLEmail, stxtURLSite);
    // The licence and contribution links are not in this chain.
    setTabOrder(stxtURLSite, memMensagem);
    setTabOrder(memMensagem, btbtnMercadoPago);
    setTabOrder(btbtnMercadoPago, btbtnPIX);
    setTabOrder(btbtnPIX, btbtnFechar);

    connect(stxtURLEmail, &ClickableLabel::clicked, this, &TfrmSobre::stxtURLEmailClick);
    connect(stxtURLSite, &ClickableLabel::clicked, this, &TfrmSobre::stxtURLSiteClick);
    connect(stctxtContribuicao, &ClickableLabel::clicked, this,
            &TfrmSobre::stctxtContribuicaoClick);
    // Clicking "ou PIX :" opens the payment page; it does not copy the key.
    connect(StaticText1, &ClickableLabel::clicked, this, &TfrmSobre::stctxtMercadoPagoClick);
    connect(btbtnMercadoPago, &QPushButton::clicked, this, &TfrmSobre::btbtnMercadoPagoClick);
    connect(btbtnPIX, &QPushButton::clicked, this, &TfrmSobre::btbtnPIXClick);
    // Because of WA_DeleteOnClose, closing through this button also deletes the window.
    connect(btbtnFechar, &QPushButton::clicked, this, &QWidget::close);
    connect(stctxtLicenca, &ClickableLabel::clicked, this, &TfrmSobre::stctxtLicencaClick);
    // Key preview: Enter on the e-mail link starts a new e-mail.
    stxtURLEmail->installEventFilter(this);
    // Runs after every widget exists, since its table dereferences each pointer.
    esconderMarcadores();

    // Centres on the primary screen's free area: `rect().center()` of 481 x 287 is (240, 143),
    // which is subtracted from the screen centre. With no primary screen the window keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Showing from the constructor means creating the object is enough to open the window.
    show();
}

void TfrmSobre::esconderMarcadores()
{
    using MakerAddresses::isPlaceholder;
    const bool semEmail = isPlaceholder(enderecos_.contactEmail);
    const bool semSite = isPlaceholder(enderecos_.site);
    const bool semPagamento = isPlaceholder(enderecos_.paymentPage);
    const bool semPix = isPlaceholder(enderecos_.pixKey);
    // Each widget is hidden or shown by its flag. A heading or block goes only when every part it
    // holds is gone; for example, with only the PIX key a placeholder, "ou PIX :" and the key
    // button are hidden, while the memo and the Mercado Pago button stay.
    const std::pair<QWidget*, bool> esconder[] = {
        {stctxtEmail, semEmail},
        {stxtURLEmail, semEmail},
        {stctxtSite, semSite},
        {stxtURLSite, semSite},
        {stctxContatos, semEmail && semSite},
        {stctxtContribuicao, semPagamento},
        {btbtnMercadoPago, semPagamento},
        {StaticText1, semPix},
        {btbtnPIX, semPix},
        {memMensagem, semPagamento && semPix},
    };
    for (const auto& [widget, hidden] : esconder)
        widget->setHidden(hidden);
}

void TfrmSobre::abrir(const QString& address, const QString& url)
{
    // The test applies to the raw address, not the URL built from it, so the e-mail check looks at
    // the address rather than the mailto link.
    if (!MakerAddresses::isPlaceholder(address))
        DesktopShell::instance().openUrl(url);
}

void TfrmSobre::stxtURLEmailClick()
{
    // The mail link is built from the address by `MakerAddresses::mailLink`.
    abrir(enderecos_.contactEmail, MakerAddresses::mailLink(enderecos_.contactEmail));
}

void TfrmSobre::stxtURLSiteClick()
{
    abrir(enderecos_.site, enderecos_.site);
}

void TfrmSobre::stctxtContribuicaoClick()
{
    abrir(enderecos_.paymentPage, enderecos_.paymentPage);
}

void TfrmSobre::btbtnMercadoPagoClick()
{
    // Both aliases delegate, so the payment page is opened in one place only.
    stctxtContribuicaoClick();
}

void TfrmSobre::stctxtMercadoPagoClick()
{
    stctxtContribuicaoClick();
}

void TfrmSobre::btbtnPIXClick()
{
    QApplication::clipboard()->setText(btbtnPIX->text());
    Dialogs::instance().message(
        this, QStringLiteral("Aviso"),
        QStringLiteral("A chave PIX foi copiada para a área de transferência!"));
}

QString TfrmSobre::textoLicenca()
{
    QFile licenca(QStringLiteral(":/ui/LICENSE"));
    licenca.open(QIODevice::ReadOnly);
    // %1 takes the version text; the licence resource is decoded as UTF-8 and appended after the
    // notices. If the resource cannot be opened, the text ends after the notices.
    return QStringLiteral(
               "Zolvane %1\n"
               "Este programa é software livre: você pode redistribuí-lo e modificá-lo sob os\n"
               "termos da Licença Pública Geral Affero GNU (GNU AGPL), versão 3 ou (a seu\n"
               "critério) qualquer versão posterior, publicada pela Free Software Foundation.\n"
               "Ele é distribuído na esperança de ser útil, mas SEM NENHUMA GARANTIA.\n"
               "\n"
               "O Zolvane usa a biblioteca do Ghostscript (Artifex Software, AGPL 3.0 ou\n"
               "posterior) e a do qpdf (Apache 2.0), além de Qt, OpenSSL e libp11.\n"
               "O carimbo da assinatura leva parte da fonte Nimbus Sans (c) 2015 URW Software,\n"
               "2013, 2014 (URW)++ Design & Development, AGPL 3.0 com a exceção que permite\n"
               "incluí-la em documentos PDF. O logotipo, o ícone e as imagens são do Zolvane.\n"
               "\n")
               .arg(QLatin1String(ZolvaneVersion::kText)) +
           QString::fromUtf8(licenca.readAll());
}

void TfrmSobre::stctxtLicencaClick()
{
    // Built once, as a child with its own window flag, so it appears as a separate window but is
    // deleted with the about window. Closing it only hides it, and a later click shows and raises
    // the same one.
    if (!memLicenca) {
        memLicenca = new QPlainTextEdit(this);
        memLicenca->setWindowFlags(Qt::Window);
        memLicenca->setWindowTitle(QStringLiteral("Licença"));
        memLicenca->setReadOnly(true);
        memLicenca->setPlainText(textoLicenca());
        memLicenca->resize(620, 480);
    }
    memLicenca->show();
    memLicenca->raise();
}

void TfrmSobre::memMensagemEnter()
{
    QTextCursor c = memMensagem->textCursor();
    // Moving to the start with the default move mode also drops any selection.
    c.movePosition(QTextCursor::Start);
    memMensagem->setTextCursor(c);
}

bool TfrmSobre::eventFilter(QObject* watched, QEvent* event)
{
    // FocusIn is not consumed and still reaches the memo.
    if (watched == memMensagem && event->type() == QEvent::FocusIn)
        memMensagemEnter();
    if (watched == stxtURLEmail && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both the main Return key and the keypad Enter key count; returning true stops the key
        // from going further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            stxtURLEmailClick();
            return true;
        }
    }
    // All other events take the base class's default handling.
    return QWidget::eventFilter(watched, event);
}
