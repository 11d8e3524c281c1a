#pragma once
// What a job hands to its front end when it ends: the files it wrote, what failed and why,
// notes about particular outputs, the folder that holds the outputs and, when the job stopped
// for a reason of its own, that reason as a kind and its data. No wording for the end: each
// front end says it in its own way.

#include <QList>
#include <QString>
#include <QStringList>

struct JobFailure
{
    QString path;   // the input or output that failed
    QString reason; // Portuguese reason ("arquivo danificado ou ilegível", ...)
};

// Something worth pointing out about one output that was written.
struct JobNote
{
    enum class Kind
    {
        PlainCopy, // the output is a byte copy of its input (rewriting made it no smaller)
        Grew,      // the output is larger than its input (the PDF/A conversion adds data)
    };
    Kind kind = Kind::PlainCopy;
    QString input;
    QString output;
};

// A run that ended early for a reason of the job's own.
struct JobStop
{
    enum class Kind
    {
        None,
        PageAboveLimit, // split by size: page `page` alone exceeds the size limit
        SigningFailed,  // signing: `path` failed with the signer's `message` and `reason`
        Cancelled,      // the user cancelled: `pending` holds the inputs not finished
    };
    Kind kind = Kind::None;
    int page = 0;
    QString path;
    QString message;
    QString reason;
    QStringList pending;
};

struct JobReport
{
    // Outputs written and checked, in the order they were moved into place.
    QStringList written;
    // Failed files, in the order they failed.
    QList<JobFailure> failures;
    // Notes about particular outputs, in the order they were written.
    QList<JobNote> notes;
    // The folder that holds the outputs ("" when the outputs sit beside their inputs).
    QString outputFolder;
    // Set when the job stopped for a reason of its own.
    JobStop stop;

    void fail(const QString& path, const QString& reason) { failures.append({path, reason}); }
    void wrote(const QString& path) { written.append(path); }
    void note(JobNote::Kind kind, const QString& input, const QString& output)
    {
        notes.append({kind, input, output});
    }
    bool stopped() const { return stop.kind != JobStop::Kind::None; }
    bool succeeded() const { return failures.isEmpty() && !stopped(); }
};
