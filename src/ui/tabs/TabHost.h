#pragma once
// What a tab asks of the main window that holds it: the information panel, the shared file
// dialogs, the current list or file edit, the job start and previews.

#include "ui/common/JobPresenter.h"

#include <QString>

class Job;
class JobHost;
class QLineEdit;
class QListWidget;
class QWidget;
struct TOpenDialog;
struct TSaveDialog;

class TabHost
{
public:
    virtual ~TabHost() = default;

    // Fills the information panel from `path`; a file that does not exist leaves it unchanged.
    virtual void PropriedadesArquivoPDF(const QString& path) = 0;
    // The tab-change handling again (panel placeholders, current list, focus).
    virtual void pgcntrlPrincipalChange() = 0;
    // F1: the focus goes to the information panel.
    virtual void focarInformacoes() = 0;

    // The start sequence: progress window, hourglass, the job; `presenter` says its end.
    // False when another job runs.
    virtual bool iniciarJob(Job* job, JobPresenter presenter = {}) = 0;
    // What the jobs report to.
    virtual JobHost& jobHost() = 0;
    // The parent of a dialog a job raises (above the progress window while it is shown).
    virtual QWidget* parentForJobDialogs() = 0;

    virtual TOpenDialog& dialogoAbrir() = 0;
    virtual TSaveDialog& dialogoSalvar() = 0;

    // The current file list (list tabs) and file edit (split and export tabs).
    virtual QListWidget* listaAtual() const = 0;
    virtual void setListaAtual(QListWidget* list) = 0;
    virtual QLineEdit* edicaoAtual() const = 0;
    virtual void setEdicaoAtual(QLineEdit* edit) = 0;

    // Opens a file with the desktop's default program (failures are not reported).
    virtual void abrirArquivo(const QString& path) = 0;
};
