// Ctrl+C in zolvane-cli during a signing run: the first SIGINT ends the run cleanly after the
// file in hand (exit status 3, the files finished stay, the rest are named on standard error),
// a second one ends it at once and the run's folder goes all the same. The run is held at a
// known point by a stamp image that is a named pipe: the job waits on it until the test writes.

#include "Fixtures.h"
#include "ImageFixtures.h"
#include "TestToken.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixtures;

namespace {

// Every entry under `folder` (hidden ones too), relative to it.
QStringList everything(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

class CliCancelar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(token.ok()) << token.error().toStdString();
        token.addCertificate();
        ASSERT_TRUE(home.isValid() && dir.isValid());
        for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
            makePdf(dir.filePath(name), 1, name);
            inputs << dir.filePath(name);
        }
        makeJpeg(dir.filePath("carimbo.jpg"), 80, 40);
        QFile jpeg(dir.filePath("carimbo.jpg"));
        ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
        stamp = jpeg.readAll();
        pipe = dir.filePath("carimbo-pipe.jpg");
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QDir().mkpath(saida());
    }
    void TearDown() override
    {
        if (writer >= 0)
            ::close(writer);
    }

    QString saida() const { return dir.filePath("saida"); }

    // Starts the signing of the three inputs with the PIN on standard input.
    void start(QProcess& p)
    {
        auto e = QProcessEnvironment::systemEnvironment();
        e.insert("ZOLVANE_HOME", home.path());
        e.insert("SOFTHSM2_CONF", token.configPath());
        p.setProcessEnvironment(e);
        p.start(binPath("zolvane-cli"),
                QStringList{"assinar", "--modulo-pkcs11", TestToken::modulePath(), "--carimbo",
                            "primeira", "--imagem-carimbo", pipe, "-d", saida()} +
                    inputs);
        ASSERT_TRUE(p.waitForStarted());
        p.write(TestToken::pin() + "\n");
        ASSERT_TRUE(p.waitForBytesWritten(30'000));
        p.closeWriteChannel();
    }
    // Waits until the job has opened the stamp pipe for its next file (it waits there for the
    // image): opening the writing end without waiting succeeds once a reader has it open.
    void hold(QProcess& p)
    {
        QElapsedTimer t;
        t.start();
        while ((writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK)) < 0 &&
               t.elapsed() < 60'000 && p.state() == QProcess::Running)
            QThread::msleep(10);
        ASSERT_GE(writer, 0) << p.readAllStandardError().toStdString();
    }
    // Gives the held file its image.
    void release()
    {
        ASSERT_EQ(::write(writer, stamp.constData(), size_t(stamp.size())), stamp.size());
        ::close(writer);
        writer = -1;
    }
    // Waits until `path` exists.
    static bool appears(const QString& path)
    {
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(path) && t.elapsed() < 60'000)
            QThread::msleep(10);
        return QFileInfo::exists(path);
    }

    // Sends SIGINT and waits until the program says it is cancelling.
    void interrupt(QProcess& p, QByteArray& err)
    {
        ::kill(pid_t(p.processId()), SIGINT);
        QElapsedTimer t;
        t.start();
        while (!err.contains("cancelando") && t.elapsed() < 60'000 &&
               p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            err += p.readAllStandardError();
        }
        ASSERT_TRUE(err.contains("cancelando")) << err.toStdString();
    }

    TestToken token;
    QTemporaryDir home; // the work folder lives here
    QTemporaryDir dir;
    QStringList inputs;
    QByteArray stamp;
    QString pipe;
    int writer = -1;
};

TEST_F(CliCancelar, TheFirstCtrlCFinishesTheFileInHandAndNamesTheRest)
{
    QProcess p;
    start(p);
    hold(p);
    release();
    const QString signedA = saida() + "/a-Assinado.pdf", signedB = saida() + "/b-Assinado.pdf";
    ASSERT_TRUE(appears(signedA));
    // Ctrl+C while the second file is in hand: it is still signed whole, the third is not.
    hold(p);
    QByteArray err;
    interrupt(p, err);
    release();
    ASSERT_TRUE(p.waitForFinished(120'000));
    err += p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 3) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n'),
              (QStringList{signedA, signedB}));
    for (const QString& out : {signedA, signedB})
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."}) << out.toStdString();
    EXPECT_EQ(everything(saida()), (QStringList{"a-Assinado.pdf", "b-Assinado.pdf"}))
        << "nothing half written";
    EXPECT_EQ(
        QString::fromUtf8(err).split('\n').filter("processamento cancelado"),
        (QStringList{"zolvane-cli: processamento cancelado",
                     "zolvane-cli: " + inputs[2] + ": não processado (processamento cancelado)"}))
        << err.toStdString();
    EXPECT_TRUE(everything(home.path() + "/Temp").isEmpty());
}

TEST_F(CliCancelar, ASecondCtrlCEndsTheRunAtOnceAndItsFolderGoes)
{
    QProcess p;
    start(p);
    hold(p);
    QByteArray err;
    interrupt(p, err);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60'000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(everything(saida()).isEmpty()) << everything(saida()).join(' ').toStdString();
    EXPECT_TRUE(everything(home.path() + "/Temp").isEmpty())
        << everything(home.path() + "/Temp").join(' ').toStdString();
}

} // namespace
