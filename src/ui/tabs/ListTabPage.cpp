#include "ui/tabs/ListTabPage.h"

#include <QLabel>
#include <QVBoxLayout>

ListTabPage::ListTabPage(TabHost& host, const QString& objectName, const QString& descriptionName,
                         const QString& description, ListTab tab)
    : TabPage(host, objectName, descriptionName, description)
{
    painel_ = new FileListPanel(host, *this, tab);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(8, 2, 8, 6);
    layout_->setSpacing(6);
    layout_->addWidget(descricao_);
    layout_->addWidget(painel_, 1);
}

void ListTabPage::colar()
{
    painel_->colar();
}

QHBoxLayout* linha(std::initializer_list<QWidget*> widgets)
{
    auto* l = new QHBoxLayout;
    l->setSpacing(8);
    for (QWidget* w : widgets) {
        if (w)
            l->addWidget(w);
        else
            l->addStretch(1);
    }
    return l;
}
