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
    enum class Kind
    {
        Input,  // `path` is an input that could not be processed
        Output, // `path` is an output that could not be made
    };
    QString path;   // the input or output that failed
    QString reason; // Portuguese reason ("arquivo danificado ou ilegível", ...)
    QString detail; // the library's own words (English), for a details button and the log
    Kind kind = Kind::Input;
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

// What a rewrite did not carry from its input(s) into an output that was written.
struct JobNotKept
{
    enum class Kind
    {
        AttachmentsPdfA, // `names`: attachments that are not PDF/A themselves
        FieldsPdfA,      // `names`: form fields drawn as fixed content in the PDF/A output
        ActiveContent,   // `names`: kinds of active content (JavaScript, /Launch, ...)
        Structure,       // nothing could be carried; `detail`: the library's own words
    };
    Kind kind = Kind::Structure;
    QString output;
    QStringList names;
    QString detail;
};

// The size of a written output beside its input's (optimise), in bytes.
struct JobSize
{
    QString input;
    QString output;
    qint64 before = 0;
    qint64 after = 0;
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
    // What outputs do not hold of their inputs, output by output.
    QList<JobNotKept> notKept;
    // Sizes before and after, for the jobs that make files smaller, in list order.
    QList<JobSize> sizes;
    // The folder that holds the outputs ("" when the outputs sit beside their inputs).
    QString outputFolder;
    // Set when the job stopped for a reason of its own.
    JobStop stop;

    // `reason` may carry the library's words after "\nDetalhe: " (motivoDeErroExterno): they
    // go to the failure's detail.
    void fail(const QString& path, const QString& reason,
              JobFailure::Kind kind = JobFailure::Kind::Input)
    {
        static const QString separador = QStringLiteral("\nDetalhe: ");
        const qsizetype at = reason.indexOf(separador);
        if (at < 0)
            failures.append({path, reason, QString(), kind});
        else
            failures.append({path, reason.left(at), reason.mid(at + separador.size()), kind});
    }
    // An output that could not be made (the reason as for fail()).
    void failOutput(const QString& path, const QString& reason)
    {
        fail(path, reason, JobFailure::Kind::Output);
    }
    void wrote(const QString& path) { written.append(path); }
    void note(JobNote::Kind kind, const QString& input, const QString& output)
    {
        notes.append({kind, input, output});
    }
    bool stopped() const { return stop.kind != JobStop::Kind::None; }
    bool succeeded() const { return failures.isEmpty() && !stopped(); }
};
