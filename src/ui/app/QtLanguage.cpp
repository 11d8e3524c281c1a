#include "ui/app/QtLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool usarPortuguesNoQt()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Owned by the application: Qt keeps reading it as long as windows are made.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_pt_BR"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
