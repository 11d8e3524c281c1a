#pragma once
// Every message box, file dialog, folder picker and password prompt of the windows goes
// through this interface, so that window tests script the answers instead of blocking.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

class Dialogs
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Critical
    };

    virtual ~Dialogs() = default;

    // A message box with one OK button.
    virtual void message(QWidget* parent, const QString& title, const QString& text,
                         Icon icon = Icon::None) = 0;
    // A message box with one OK button and a "Detalhes" button that shows `details` (the
    // libraries' own words behind a message); without details, the plain message.
    virtual void messageWithDetails(QWidget* parent, const QString& title, const QString& text,
                                    const QString& details, Icon icon = Icon::None)
    {
        Q_UNUSED(details);
        message(parent, title, text, icon);
    }
    // A question answered by one of `buttons` (captions, left to right): the index of the one
    // pressed. Enter presses `defaultIndex`; Escape and the close box answer `escapeIndex`.
    virtual int choice(QWidget* parent, const QString& title, const QString& text,
                       const QStringList& buttons, int defaultIndex, int escapeIndex)
    {
        Q_UNUSED(parent);
        Q_UNUSED(title);
        Q_UNUSED(text);
        Q_UNUSED(buttons);
        Q_UNUSED(defaultIndex);
        return escapeIndex;
    }
    // A Yes/No question; true for Yes. Enter answers No.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
    // A Yes/No question where Enter answers Yes (the answer that keeps what the user did).
    virtual bool questionYesDefault(QWidget* parent, const QString& title, const QString& text)
    {
        return question(parent, title, text);
    }
    // File-open dialog; empty when cancelled.
    virtual QStringList openFiles(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& folder, bool multiple) = 0;
    // File-save dialog without an overwrite question of its own (the start asks once, naming
    // every output it would replace); empty when cancelled. `defaultSuffix` is added
    // to a name typed without an extension.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& folder, const QString& defaultSuffix) = 0;
    // Folder picker, starting in the folder chosen last (folderStart); empty when cancelled.
    virtual QString folder(QWidget* parent, const QString& title) = 0;
    // A masked text prompt (PIN); nullopt when cancelled.
    virtual std::optional<QString> secret(QWidget* parent, const QString& title,
                                          const QString& label) = 0;
    // A login prompt: the user (shown) and the password (masked) under `label`; false when
    // cancelled. Qt's dialog unless a stand-in replaces it.
    virtual bool login(QWidget* parent, const QString& title, const QString& label, QString& user,
                       QString& password);

    // A file-dialog filter ("Arquivos PDF (*.pdf)", several joined by ";;") whose masks match
    // names in any letter case, as users expect ("*.pdf" also shows "CONTRATO.PDF"): each
    // letter of a mask becomes the set of its two cases ("*.[pP][dD][fF]").
    static QString caseInsensitiveFilter(const QString& filter);
    // Where a folder picker starts: `last` (the folder chosen last) while it still exists, else
    // the user's home folder.
    static QString folderStart(const QString& last);

    // The dialogs in use (Qt's by default).
    static Dialogs& instance();
    // Replaces them (tests); nullptr restores Qt's.
    static void install(Dialogs* dialogs);
};
