// Zolvane: the windowed program.

#include "app/untSplash.h"
#include "main/Dialogs.h"
#include "main/untPrincipal.h"
#include "platform/InstanceLock.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(ui);

    InstanceLock lock;
    if (!lock.acquired()) {
        Dialogs::instance().message(nullptr, QStringLiteral("Atenção"),
                                    QStringLiteral("Atenção o programa já está aberto!."),
                                    Dialogs::Icon::Information);
        return 0;
    }

    // Qt's own buttons and dialogs speak Portuguese like the rest of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_pt_BR"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    QApplication::setStyle(QStringLiteral("Fusion"));

    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    const bool dependenciesFound = splash->FormActivate();
    splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(4000);

    QApplication::setApplicationName(QStringLiteral("Programa Manipulador de PDFs"));
    TfrmPrincipal frmPrincipal;
    splash.reset();
    if (!dependenciesFound)
        return 1;
    frmPrincipal.show();
    return app.exec();
}
