#include "ui/common/untAviso.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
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
    setFixedSize(427, 112);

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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StaticText1);
    layout->addWidget(gaugProgress);
    layout->addWidget(lblDescricao);

    if (parent)
        move(parent->geometry().center() - rect().center());
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmAviso::closeEvent(QCloseEvent* event)
{
    QApplication::restoreOverrideCursor();
    event->accept();
}
