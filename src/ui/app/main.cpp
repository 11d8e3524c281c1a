// Zolvane: the windowed program.

#include "core/platform/AppPaths.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/NumericLocale.h"
#include "core/platform/RunFolder.h"
#include "core/product/Version.h"
#include "ui/app/AppCommandLine.h"
#include "ui/app/FileHandoff.h"
#include "ui/app/QtLanguage.h"
#include "ui/app/untSplash.h"
#include "ui/common/Dialogs.h"
#include "ui/settings/Styles.h"
#include "ui/settings/untAvisoToken.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QIcon>
#include <cstdio>

namespace {

void print(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

} // namespace

int main(int argc, char** argv)
{
    // --help and --version answer before any window, so they need no display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const AppCommandLine commandLine = readAppCommandLine(args);
    if (!commandLine.error.isEmpty()) {
        print(stderr, commandLine.error + QStringLiteral("\n") + appHelpText());
        return 2;
    }
    if (commandLine.help || commandLine.version) {
        print(stdout, commandLine.help ? appHelpText()
                                       : QStringLiteral("zolvane ") + ZolvaneVersion::kText);
        return 0;
    }

    QApplication app(argc, argv);
    keepNumbersInCLocale();
    Q_INIT_RESOURCE(ui);
    // The desktop matches the windows with the menu entry (its icon and name) by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZOLVANE_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ui/logo.svg")));
    // Qt's own buttons and dialogs speak Portuguese like the rest of the program.
    usarPortuguesNoQt();

    // One copy per user: the lock is freed by the system when the process ends.
    InstanceLock lock;
    if (!lock.acquired()) {
        // Files opened while the program runs go to the running copy.
        if (!commandLine.files.isEmpty() && FileHandoff::send(commandLine.files))
            return 0;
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
    // Files handed over by copies started later; kept until the main window exists.
    TfrmPrincipal* janela = nullptr;
    QStringList recebidos = commandLine.files;
    FileHandoff handoff;
    QObject::connect(&handoff, &FileHandoff::filesReceived, [&](const QStringList& files) {
        if (!janela) {
            recebidos += files;
            return;
        }
        janela->receberArquivos(files);
        janela->raise();
        janela->activateWindow();
    });
    handoff.listen();

    // The start-up style; the settings name the program's style when the main window is made.
    Styles::apply(QStringLiteral("Aqua Light Slate"));

    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    const bool dependenciesFound = splash->FormActivate();
    splash->pausar(4000);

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
    janela = &frmPrincipal;
    frmPrincipal.receberArquivos(recebidos);
    return app.exec();
}
