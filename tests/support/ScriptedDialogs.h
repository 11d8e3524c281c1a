#pragma once
// Dialogs for window tests: every dialog is recorded and answered from a script instead of
// being shown. Installed for as long as the object lives. A dialog with no scripted answer
// fails the test and is answered as cancelled (No).

#include "QtPrinters.h"
#include "ui/common/Dialogs.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

class ScriptedDialogs final : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "message", "question", "choice", "open", "save", "folder", "secret",
                      // "login"
        QString title;
        QString text;             // message text, or the file filter of an open/save dialog
        QPointer<QWidget> parent; // the window the dialog was opened over
        QString parentTitle;      // that window's title when the dialog was opened
        bool yesDefault = false;  // a question where Enter answers Yes
        QString details;          // a message's text behind its "Detalhes" button
        QStringList buttons;      // a choice's buttons
    };

    ScriptedDialogs() { Dialogs::install(this); }
    ~ScriptedDialogs() override { Dialogs::install(nullptr); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Answers, used in order.
    std::deque<bool> answers;
    std::deque<int> choiceAnswers; // the index of the button a choice is answered with
    std::deque<QStringList> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QString> folderAnswers;
    std::deque<std::optional<QString>> secretAnswers;
    // A login dialog's answers: user and password; nullopt cancels.
    std::deque<std::optional<std::pair<QString, QString>>> loginAnswers;

    std::vector<Shown> shown;

    // The texts of the message boxes shown, in order.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& s : shown)
            if (s.kind == QLatin1String("message"))
                texts << s.text;
        return texts;
    }
    int count(const QString& kind) const
    {
        int n = 0;
        for (const auto& s : shown)
            n += s.kind == kind ? 1 : 0;
        return n;
    }

    void message(QWidget* parent, const QString& title, const QString& text, Icon) override
    {
        shown.push_back({QStringLiteral("message"), title, text, parent, titleOf(parent)});
    }
    void messageWithDetails(QWidget* parent, const QString& title, const QString& text,
                            const QString& details, Icon) override
    {
        Shown s{QStringLiteral("message"), title, text, parent, titleOf(parent)};
        s.details = details;
        shown.push_back(s);
    }
    int choice(QWidget* parent, const QString& title, const QString& text,
               const QStringList& buttons, int, int escapeIndex) override
    {
        Shown s{QStringLiteral("choice"), title, text, parent, titleOf(parent)};
        s.buttons = buttons;
        shown.push_back(s);
        return take(choiceAnswers, escapeIndex, "choice");
    }
    // The texts of the choices shown, in order.
    QStringList choices() const
    {
        QStringList texts;
        for (const auto& s : shown)
            if (s.kind == QLatin1String("choice"))
                texts << s.text;
        return texts;
    }
    bool question(QWidget*, const QString& title, const QString& text) override
    {
        shown.push_back({QStringLiteral("question"), title, text});
        return take(answers, false, "question");
    }
    bool questionYesDefault(QWidget*, const QString& title, const QString& text) override
    {
        shown.push_back({QStringLiteral("question"), title, text, nullptr, QString(), true});
        return take(answers, false, "question");
    }
    QStringList openFiles(QWidget*, const QString& title, const QString& filter, const QString&,
                          bool) override
    {
        shown.push_back({QStringLiteral("open"), title, filter});
        return take(openAnswers, QStringList(), "open");
    }
    QString saveFile(QWidget*, const QString& title, const QString& filter, const QString&,
                     const QString&) override
    {
        shown.push_back({QStringLiteral("save"), title, filter});
        return take(saveAnswers, QString(), "save");
    }
    QString folder(QWidget*, const QString& title) override
    {
        shown.push_back({QStringLiteral("folder"), title, QString()});
        return take(folderAnswers, QString(), "folder");
    }
    std::optional<QString> secret(QWidget* parent, const QString& title,
                                  const QString& label) override
    {
        shown.push_back({QStringLiteral("secret"), title, label, parent, titleOf(parent)});
        if (secretAnswers.empty()) {
            ADD_FAILURE() << "unscripted secret dialog";
            return std::nullopt;
        }
        const bool cancelled = !secretAnswers.front().has_value();
        const QString text = secretAnswers.front().value_or(QString());
        secretAnswers.pop_front();
        if (cancelled)
            return std::nullopt;
        return text;
    }
    bool login(QWidget* parent, const QString& title, const QString& label, QString& user,
               QString& password) override
    {
        shown.push_back({QStringLiteral("login"), title, label, parent, titleOf(parent)});
        if (loginAnswers.empty()) {
            ADD_FAILURE() << "unscripted login dialog";
            return false;
        }
        const auto answer = loginAnswers.front();
        loginAnswers.pop_front();
        if (!answer)
            return false;
        user = answer->first;
        password = answer->second;
        return true;
    }

private:
    static QString titleOf(const QWidget* w) { return w ? w->window()->windowTitle() : QString(); }

    template <typename T> static T take(std::deque<T>& queue, T fallback, const char* kind)
    {
        if (queue.empty()) {
            ADD_FAILURE() << "unscripted " << kind << " dialog";
            return fallback;
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};
