#pragma once
// What a job's work method hands to the end sequence: what it wrote, what failed and why,
// and the completion texts for the message box.

#include <QList>
#include <QString>
#include <QStringList>

struct JobFailure
{
    QString path;   // the input or output that failed
    QString reason; // Portuguese reason ("arquivo danificado ou ilegível", ...)
};

struct JobReport
{
    // Lines after "Sempre verifique os arquivos gerados antes de utilizá-los!" on success
    // (where the outputs went).
    QStringList locationLines;
    // Complete message text that replaces the usual one on success (verification).
    QString customSuccessText;
    // Folder to open after the message (empty: none).
    QString folderToOpen;
    // Failed files, in the order they failed.
    QList<JobFailure> failures;
    // Lines about particular files that the end message shows after its headline (an output
    // that is a plain copy of its input, one that grew).
    QStringList notes;
    // Outputs written and checked.
    int outputsWritten = 0;
    // False when the job shows no end message at all (a failed signing that already said why).
    bool showEndMessage = true;
    // A complete text that replaces every other end message (a job's own stop message).
    QString overrideText;

    void fail(const QString& path, const QString& reason) { failures.append({path, reason}); }
    bool succeeded() const { return failures.isEmpty() && overrideText.isEmpty(); }

    // The text of the end message box, lines joined with "\n".
    QString endMessage() const;
    // The folder to open after the message: only when some output was written (or on
    // success), and only when the job names one.
    QString folderAfterMessage() const;
};

// "Processamento concluído."
QString completionHeadline();
// "Sempre verifique os arquivos gerados antes de utilizá-los!"
QString checkOutputsLine();
// The message for a start refused because a listed PDF is locked (list tabs):
// "Atenção!\nO arquivo:<path> está bloqueado por senha. Desbloqueie o arquivo ou remova-o da
// lista antes de prosseguir."
QString lockedListMessage(const QString& path);
// "O arquivo:<path> está danificado ou não foi encontrado. Corrija o arquivo ou remova-o da
// lista antes de prosseguir."
QString damagedListMessage(const QString& path);
