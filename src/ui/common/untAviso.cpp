#include "ui/common/untAviso.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmAviso::TfrmAviso(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // Above the main window and blocking it, but not above other programs, and never above
    // the dialogs the job opens (they take this window as their parent).
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Zolvane - Aviso"));
    setFixedSize(427, 140);

    StaticText1 = new QLabel(QStringLiteral("Aguarde! Processando......"), this);
    QFont big = StaticText1->font();
    big.setPointSize(16);
    big.setBold(true);
    StaticText1->setFont(big);
    StaticText1->setStyleSheet(QStringLiteral("color: #c00000;"));
    StaticText1->setAlignment(Qt::AlignCenter);

    gaugProgress = new QProgressBar(this);
    gaugProgress->setRange(0, 100);
    gaugProgress->setValue(0);
    gaugProgress->setTextVisible(true);
    gaugProgress->setAlignment(Qt::AlignCenter);
    gaugProgress->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid #808080; background: white; color: black; "
                       "text-align: center; } QProgressBar::chunk { background: #87ceeb; }"));

    lblDescricao = new QLabel(QStringLiteral("Mensagem"), this);
    QFont small = lblDescricao->font();
    small.setBold(true);
    lblDescricao->setFont(small);
    lblDescricao->setStyleSheet(QStringLiteral("color: #c00000;"));

    btbtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btbtnCancelar->setObjectName(QStringLiteral("btbtnCancelar"));
    btbtnCancelar->setToolTip(QStringLiteral("Interrompe o processamento: os arquivos já "
                                             "concluídos ficam gravados (Esc)"));
    connect(btbtnCancelar, &QPushButton::clicked, this, &TfrmAviso::pedirCancelamento);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StaticText1);
    layout->addWidget(gaugProgress);
    auto* linha = new QHBoxLayout;
    linha->addWidget(lblDescricao, 1);
    linha->addWidget(btbtnCancelar);
    layout->addLayout(linha);
    setFocusProxy(btbtnCancelar);

    if (parent)
        move(parent->geometry().center() - rect().center());
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmAviso::pedirCancelamento()
{
    if (pedido_)
        return;
    pedido_ = true;
    btbtnCancelar->setEnabled(false);
    btbtnCancelar->setText(QStringLiteral("Cancelando..."));
    StaticText1->setText(QStringLiteral("Aguarde! Cancelando......"));
    Q_EMIT cancelamentoPedido();
}

void TfrmAviso::closeEvent(QCloseEvent* event)
{
    // The window manager's close (Alt+F4) asks for the cancel; only the job closes the window.
    if (event->spontaneous()) {
        event->ignore();
        pedirCancelamento();
        return;
    }
    QApplication::restoreOverrideCursor();
    event->accept();
}

void TfrmAviso::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        pedirCancelamento();
        return;
    }
    QWidget::keyPressEvent(event);
}
