#pragma once
// What a job needs from its front end: the main window, zolvane-cli and the tests each
// implement this. Every call is made on the front end's (user-interface) thread while the job
// waits for it to return.

#include <QString>

struct JobReport;

class JobHost
{
public:
    virtual ~JobHost() = default;

    // Progress: description text, gauge maximum and position, immediate repaint.
    virtual void setProgressText(const QString& text) = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgressPos(int pos) = 0;
    virtual void repaintProgress() = 0;

    // The job's work is over: `report` says what it wrote and what failed. The job's own
    // clean-up waits until this returns.
    virtual void jobEnded(const JobReport& report) = 0;
};
