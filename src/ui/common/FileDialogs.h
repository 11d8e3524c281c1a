#pragma once
// The file and folder dialogs the windows share: the open dialog (its file types set by each
// caller, its selection mode by the tab change), the save dialog of the merge, images and
// report outputs, and the folder picker.

#include <QString>
#include <QStringList>

class QWidget;

struct TOpenDialog
{
    QString filter;        // Qt filter text: "Arquivos PDF (*.pdf)" or several joined by ";;"
    bool multiplos = true; // several files may be chosen
    QString pastaInicial;

    // Shows the dialog; the chosen files in the dialog's order, empty when cancelled.
    QStringList executar(QWidget* parent) const;
};

// One file type "Arquivo PDF" / "*.pdf", default extension "pdf". The dialog asks nothing
// about an existing file: the job's start asks once, with every output it would replace.
struct TSaveDialog
{
    QString pastaInicial;
    QString nomeArquivo;

    // Shows the dialog; the chosen name, empty when cancelled.
    QString executar(QWidget* parent) const;
};

// Folder picker titled `Title`: true and `Foldr` set (with a trailing separator) when a folder
// was chosen; false and `Foldr` untouched when cancelled.
bool BrowseForFolder(QString& Foldr, const QString& Title, QWidget* parent = nullptr);
