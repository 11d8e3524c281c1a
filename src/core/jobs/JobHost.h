#pragma once
// What a job needs from its front end: the main window, zolvane-cli and the tests each
// implement this. Every call is made on the front end's (user-interface) thread while the job
// waits for it to return.

#include <QString>

class JobHost
{
public:
    virtual ~JobHost() = default;

    // Locks and unlocks the front end's job-sensitive controls.
    virtual void desabilitacontrols() = 0;
    virtual void habilitacontrols() = 0;

    // Progress window: description text, gauge maximum and position, immediate repaint.
    virtual void setProgressText(const QString& text) = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgressPos(int pos) = 0;
    virtual void repaintProgress() = 0;
    // Closes the progress window (and restores the default cursor).
    virtual void closeProgress() = 0;

    // Shows a message box with one OK button and returns when it was dismissed.
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // Opens the system file manager on a folder (ExecExplorer).
    virtual void openFolder(const QString& folder) = 0;
};
