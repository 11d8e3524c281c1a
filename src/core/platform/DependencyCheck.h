#pragma once
// The start-up check that the program will find what it loads at run time.

#include <QList>
#include <QString>
#include <functional>

struct DependencyRow
{
    QString baseName; // what the status line and the message show
    int progress;     // progress-bar position while the row is tested
    QString key;      // lookup key
    QString foundAt;  // where it was found ("" when missing)

    bool found() const { return !foundAt.isEmpty(); }
    // Verificando existência "<base>"..
    QString statusText() const;
    // Dependência "<base>" não encontrada! O aplicativo será encerrado!
    QString missingMessage() const;
};

// Looks for one dependency by key ("ghostscript", "viewjpeg", "signing", "pdf") and returns
// where it is ("" when missing). Tests inject their own.
using DependencyLookup = std::function<QString(const QString& key)>;

// The real lookups: the loaded Ghostscript and qpdf libraries, "viewjpeg.ps" on Ghostscript's
// library path or in the working folder, the PKCS#11 module the signing layer loads.
QString systemDependencyLookup(const QString& key);

// The four rows, in order, not yet looked up.
QList<DependencyRow> dependencyRows();

// The four rows, in order, with their results.
QList<DependencyRow> checkDependencies(const DependencyLookup& lookup = systemDependencyLookup);
