#pragma once
// The rules of the main window's five file lists, kept as data: what each list accepts, what
// its add dialog offers and says when cancelled, and the count label and start-button state
// after each action.

#include <QString>
#include <QStringList>
#include <optional>

// The list tabs, by their index in the main window's page control.
enum class ListTab
{
    Unir = 0,
    Otimizar = 3,
    Proteger = 4,
    Assinar = 5,
    UnirJPG = 6,
};

// The five list tabs in page order.
const QList<ListTab>& listTabs();
// The list tab at page index `index`, nullopt for the split and export tabs (1, 2) and others.
std::optional<ListTab> listTabAt(int index);

enum class ListAction
{
    Add,    // files chosen in the open dialog (or the dialog cancelled)
    Paste,  // files pasted from the clipboard
    Remove, // the selected file removed
    Clear,  // the list emptied
};

// The count label and start buttons after an action.
struct CountState
{
    std::optional<QString> label; // nullopt: the label keeps its text
    bool startEnabled = false;    // the tab's start button(s)

    bool operator==(const CountState&) const = default;
};

// The count table: label and start state of `tab` after `action` left `count` files.
// (Clear always means zero files.)
CountState countState(ListTab tab, ListAction action, int count);

// One file type of an open dialog: display name and mask.
struct FileType
{
    QString name;
    QString mask;
};

// What a list offers and accepts.
struct ListSpec
{
    QList<FileType> fileTypes; // offered by the add dialog, in order
    QStringList extensions;    // accepted, lower case, with the dot
    QString cancelMessage;     // shown (title "Aviso") when the add dialog is cancelled
    bool canMove = false;      // up and down buttons (tabs 0 and 6)
    int startButtons = 1;      // the sign tab has two
};
const ListSpec& listSpec(ListTab tab);

// The dialog filter text for a list of file types: "Arquivos PDF (*.pdf)", several joined
// by ";;".
QString dialogFilter(const QList<FileType>& types);

// Whether `path` has one of the list's extensions (compared in lower case).
bool acceptedByList(ListTab tab, const QString& path);
// The accepted files of `paths`, in their order (duplicates kept).
QStringList acceptedFiles(ListTab tab, const QStringList& paths);
// The first file of `paths` whose lower-case extension is ".pdf"; empty when none.
QString firstPdf(const QStringList& paths);
