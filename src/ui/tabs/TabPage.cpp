/*
 * Builds the parts every tab page shares. The description label is bold, word-wrapped and takes
 * the focus on entry. Two button factories register each button they make for Alt accelerators.
 * The job lock disables and then enables again whatever controlesDoJob returns.
 */
#include "ui/tabs/TabPage.h"

#include "ui/common/WidgetHooks.h"
#include "ui/settings/Styles.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TabPage::TabPage(TabHost& host, const QString& objectName, const QString& descriptionName,
                 const QString& description)
    : host_(host)
{
    setObjectName(objectName);
    // The page is drawn in the style's window colour, which the texts on it are measured
    // against (the tab frame of some styles is lighter or darker than that).
    setAutoFillBackground(true);
    hooks_ = new WidgetHooks(this);
    descricao_ = new QLabel(description, this);
    descricao_->setObjectName(descriptionName);
    QFont f = font();
    f.setBold(true);
    f.setPointSize(10);
    descricao_->setFont(f);
    descricao_->setWordWrap(true);
    Styles::setTextColor(descricao_, Qt::black);
    // Strong focus lets the label take the focus that entrar gives it and be reached with Tab.
    descricao_->setFocusPolicy(Qt::StrongFocus);
}

void TabPage::entrar()
{
    descricao_->setFocus(Qt::OtherFocusReason);
}

void TabPage::antesDoJob()
{
    // controlesDoJob is called anew each time, so it must return the same widgets before and after
    // a job for every control to be enabled again.
    for (QWidget* w : controlesDoJob())
        w->setEnabled(false);
}

void TabPage::aposJob()
{
    for (QWidget* w : controlesDoJob())
        w->setEnabled(true);
}

QPushButton* TabPage::botao(const QString& caption, const QString& objectName)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    b->setMinimumSize(193, 30);
    // Registration order is the order in which Alt + letter tries these buttons.
    registrarAcelerador(b);
    return b;
}

QToolButton* TabPage::botaoLateral(const QString& caption, const QString& hint,
                                   const QString& objectName)
{
    auto* b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The side button is at least 60 x 60, with a 24 x 24 icon above its caption.
    b->setMinimumSize(60, 60);
    b->setIconSize(QSize(24, 24));
    registrarAcelerador(b);
    return b;
}
