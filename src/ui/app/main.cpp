// Zolvane: the windowed program.

#include "app/untSplash.h"
#include "main/Dialogs.h"
#include "main/untPrincipal.h"
#include "platform/AppPaths.h"
#include "platform/InstanceLock.h"
#include "platform/RunFolder.h"
#include "settings/Styles.h"
#include "settings/untAvisoToken.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(ui);

    // One copy per user: the lock is freed by the system when the process ends.
    InstanceLock lock;
    if (!lock.acquired()) {
        Dialogs::instance().message(nullptr, QStringLiteral("Atenção"),
                                    QStringLiteral("Atenção o programa já está aberto!."),
                                    Dialogs::Icon::Information);
        return 0;
    }

    // The session's own folder for what the jobs keep while they work: removed at exit, on
    // SIGTERM too, and by the next run when this one is killed.
    const RunFolder run(AppPaths::workFolder());
    if (run.ok()) {
        run.useForTemporaryFiles();
        RunFolder::removeOnSignals();
    }

    // Qt's own buttons and dialogs speak Portuguese like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_pt_BR"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // The start-up style; the settings name the program's style when the main window is made.
    Styles::apply(QStringLiteral("Aqua Light Slate"));

    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    const bool dependenciesFound = splash->FormActivate();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(4000);

    QApplication::setApplicationName(QStringLiteral("Programa Manipulador de PDFs"));
    TfrmPrincipal frmPrincipal;
    QObject::connect(&frmPrincipal, &TfrmPrincipal::encerrar, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    // The token-model warning made at start stays hidden; the warnings shown later are new
    // windows.
    TfrmAvisoToken frmAvisoToken;
    splash.reset();
    if (!dependenciesFound)
        return 1;
    frmPrincipal.show();
    return app.exec();
}
