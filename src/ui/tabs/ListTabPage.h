#pragma once
// A tab built around a file list: description, the shared list panel, then the tab's own
// options and start buttons under it.

#include "ui/tabs/FileListPanel.h"
#include "ui/tabs/TabPage.h"

class QHBoxLayout;
class QVBoxLayout;

class ListTabPage : public TabPage
{
public:
    // The page of list tab `tab`, with its name and description.
    ListTabPage(TabHost& host, ListTab tab);

    FileListPanel* painel() const { return painel_; }
    void colar(const QMimeData* conteudo) override;

protected:
    // The page's layout: description and panel are in; the tab adds its rows under them.
    QVBoxLayout* layoutPrincipal() const { return layout_; }

    FileListPanel* painel_ = nullptr;

private:
    QVBoxLayout* layout_ = nullptr;
};

// A row of controls for a page layout (no margins of its own).
QHBoxLayout* linha(std::initializer_list<QWidget*> widgets);
