#pragma once
// Window tests of the main window: a fresh window per test on the offscreen platform, with
// its own settings folder (ZOLVANE_HOME), scripted dialogs, a recording shell, the token-model
// warning counted instead of shown, and helpers for files and the clipboard.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "QtPrinters.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "core/jobs/JobRunner.h"
#include "ui/settings/AvisoToken.h"
#include "ui/tabs/ExportTab.h"
#include "ui/tabs/FileListPanel.h"
#include "ui/tabs/ImagesTab.h"
#include "ui/tabs/MergeTab.h"
#include "ui/tabs/OptimizeTab.h"
#include "ui/tabs/ProtectTab.h"
#include "ui/tabs/SignTab.h"
#include "ui/tabs/SplitTab.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

inline void initUiResources()
{
    Q_INIT_RESOURCE(ui);
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initUiResources();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(files.isValid());
        qputenv("ZOLVANE_HOME", home.path().toUtf8());
        setAvisoTokenPresenter([this](TfrmAvisoToken&) { ++tokenWarnings; });
        QApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        // A job started by the test finishes before the window goes.
        liberar = true;
        EXPECT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        w.reset();
        setAvisoTokenPresenter(nullptr);
        qunsetenv("ZOLVANE_HOME");
    }

    // Creates the window (its creation reads config.ini from the test's settings folder).
    void criar() { w = std::make_unique<TfrmPrincipal>(); }

    // Shows the window and waits until it is the active window (focus tests).
    void mostrar()
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    // Writes config.ini in the test's settings folder.
    void configurar(const QByteArray& dadosSection)
    {
        fixtures::writeFile(QDir(home.path()).filePath("config.ini"), "[DADOS]\n" + dadosSection);
    }

    // A control of the window by its object name; a tab widget by its type.
    template <class T> T* ctl(const char* name) const { return controle<T>(w.get(), name); }
    template <class T> T* aba() const { return filho<T>(w.get()); }

    QString arquivo(const QString& name) const { return QDir(files.path()).filePath(name); }
    // A real PDF of `pages` pages.
    QString pdf(const QString& name, int pages = 1)
    {
        fixtures::makePdf(arquivo(name), pages, name.left(name.indexOf('.')));
        return arquivo(name);
    }
    // Any small file (JPEG stand-in, text, ...).
    QString outro(const QString& name, int bytes = 100)
    {
        fixtures::writeFile(arquivo(name), QByteArray(bytes, 'x'));
        return arquivo(name);
    }

    // Puts files (and optionally a text) on the clipboard as the file manager does.
    static void copiar(const QStringList& paths, const QString& text = QString())
    {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        if (!paths.isEmpty())
            mime->setUrls(urls);
        if (!text.isEmpty())
            mime->setText(text);
        QApplication::clipboard()->setMimeData(mime);
    }

    QStringList itens(const QListWidget* list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    QTemporaryDir home;
    QTemporaryDir files;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    int tokenWarnings = 0;
    // Releases the test's waiting jobs (set at the latest when the test ends).
    std::atomic<bool> liberar{false};
    std::unique_ptr<TfrmPrincipal> w;
};
