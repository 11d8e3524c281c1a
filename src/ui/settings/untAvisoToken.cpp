/*
 * Builds and shows the window that warns which token models this version supports. The constructor
 * lays out three centred texts, an SVG picture and a close button, colours the texts through
 * Styles, and centres the fixed-size window on the primary screen. mostrarAvisoToken builds the
 * window only while the setting avisotipotoken is "0". It then hands the window to the file-wide
 * presenter when one is set, and runs it modally otherwise.
 */
#include "ui/settings/untAvisoToken.h"

#include "core/settings/TDadosConfiguracao.h"
#include "ui/settings/AvisoToken.h"
#include "ui/settings/Styles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {
// Empty until setAvisoTokenPresenter fills it, and shared by every later call of
// mostrarAvisoToken.
AvisoTokenPresenter presenter;
}

TfrmAvisoToken::TfrmAvisoToken(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Zolvane - Aviso - Modelo Token"));
    setModal(true);

    stctxtAtencao = new QLabel(QStringLiteral("ATENÇÃO!"), this);
    QFont large = stctxtAtencao->font();
    large.setPointSize(20);
    large.setBold(true);
    stctxtAtencao->setFont(large);
    stctxtAtencao->setAlignment(Qt::AlignCenter);

    stctxtModeloSuportado =
        new QLabel(QStringLiteral("Modelo de TOKEN suportado para esta versão"), this);
    QFont bold = stctxtModeloSuportado->font();
    bold.setPointSize(11);
    bold.setBold(true);
    stctxtModeloSuportado->setFont(bold);
    stctxtModeloSuportado->setAlignment(Qt::AlignCenter);

    stctxtModelos = new QLabel(QStringLiteral("Modelo 5100 e 5110"), this);
    QFont plain = stctxtModelos->font();
    plain.setPointSize(11);
    stctxtModelos->setFont(plain);
    stctxtModelos->setAlignment(Qt::AlignCenter);

    imgToken = new QSvgWidget(QStringLiteral(":/ui/token.svg"), this);
    imgToken->setFixedSize(260, 120);

    btbtnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btbtnFechar->setToolTip(QStringLiteral("Fechar"));
    Styles::setStandardIcon(btbtnFechar, QStyle::SP_DialogCloseButton);
    btbtnFechar->setMinimumSize(110, 32);
    // Default button, so Enter closes the window.
    btbtnFechar->setDefault(true);
    connect(btbtnFechar, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(stctxtAtencao);
    layout->addWidget(stctxtModeloSuportado);
    layout->addWidget(stctxtModelos);
    layout->addSpacing(8);
    layout->addWidget(imgToken, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btbtnFechar);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Black and red as designed, moved only as far as a dark style's background needs.
    Styles::setTextColor(stctxtAtencao, Qt::black);
    Styles::setTextColor(stctxtModeloSuportado, QColor(0xc0, 0x00, 0x00));
    Styles::setTextColor(stctxtModelos, QColor(0xc0, 0x00, 0x00));
    // Sizes the window to its layout before centring, so that rect() already has the final size
    // the centring subtracts.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmAvisoToken::done(int result)
{
    // Override cursors stack, and each restore removes only one of them. For example, two busy
    // cursors set before the warning need two restores. Without the loop a busy cursor would
    // outlive the window.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QDialog::done(result);
}

bool avisoTokenAtivo()
{
    // The settings window writes "-1" while "Inibir aviso" is checked and "0" otherwise. Only "0"
    // shows the warning, so a blank value keeps it hidden too.
    return dadosConfiguracao().avisotipotoken == QLatin1String("0");
}

bool mostrarAvisoToken(QWidget* parent)
{
    if (!avisoTokenAtivo())
        return false;
    // The window lives on this stack frame, so the presenter must be done with the reference it
    // gets before it returns.
    TfrmAvisoToken frmAvisoToken(parent);
    if (presenter)
        presenter(frmAvisoToken);
    else
        frmAvisoToken.exec();
    return true;
}

void setAvisoTokenPresenter(AvisoTokenPresenter p)
{
    presenter = std::move(p);
}
