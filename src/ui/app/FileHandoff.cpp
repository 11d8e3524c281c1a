#include "ui/app/FileHandoff.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

FileHandoff::FileHandoff(QObject* parent) : QObject(parent) {}

QString FileHandoff::socketPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/Zolvane.files");
}

bool FileHandoff::listen()
{
    // The single-instance lock is held: a socket left by a copy that died is stale.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath()))
        return false;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // One path per line (UTF-8); the list ends when the sender closes.
            connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] {
                QStringList files;
                const QList<QByteArray> lines = socket->readAll().split('\n');
                for (const QByteArray& line : lines)
                    if (!line.isEmpty())
                        files << QFileInfo(QString::fromUtf8(line)).absoluteFilePath();
                if (!files.isEmpty())
                    Q_EMIT filesReceived(files);
            });
        }
    });
    return true;
}

bool FileHandoff::send(const QStringList& files, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray data;
    for (const QString& f : files)
        if (!f.contains(QLatin1Char('\n')))
            data += f.toUtf8() + '\n';
    socket.write(data);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(timeoutMs);
}
