#pragma once
// Files opened while the program is already running ("Abrir com Zolvane" a second time): the
// new copy hands them to the running one over a local socket in the user's runtime folder
// (only that user can reach it) and ends; the running one adds them to its open tab's list.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class FileHandoff : public QObject
{
    Q_OBJECT
public:
    explicit FileHandoff(QObject* parent = nullptr);

    // The socket's path: "Zolvane.files" in the user's runtime folder.
    static QString socketPath();

    // Starts receiving (the running copy). False when the socket cannot be made.
    bool listen();

    // Hands `files` to the running copy; false when none answers within `timeoutMs`.
    static bool send(const QStringList& files, int timeoutMs = 3000);

Q_SIGNALS:
    // Files handed over by another copy, absolute paths in their order.
    void filesReceived(const QStringList& files);

private:
    QLocalServer* server_ = nullptr;
};
