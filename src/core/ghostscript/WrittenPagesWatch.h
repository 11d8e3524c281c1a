#pragma once
// How many pages a Ghostscript run has written so far, read from its output while it runs. The
// vectors keep Ghostscript quiet (no "Page n" lines), so the count comes from what the run
// leaves on the disk:
// - a numbered output ("%05d.pdf", ".jpg", ...): Ghostscript opens one file per page, so the
//   count is the number of files that carry the output's prefix;
// - one PDF output: the PDF writer writes each page's content stream into the file when the page
//   is done (fonts, page objects and the cross-reference table come at the end), so the count is
//   the number of streams written so far whose dictionary is a plain content stream's (a length
//   and filters only: no type, subtype, size or font lengths).
// The count never goes down and never includes a page that was not finished.

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class WrittenPagesWatch
{
public:
    // Watches the "-sOutputFile=" of `args` (none: always 0).
    explicit WrittenPagesWatch(const std::vector<std::string>& args);

    // The pages written so far. Reads only what was appended since the last call.
    int pages();

    // The number of content streams in `bytes`, a piece of a PDF writer's output (exposed for
    // tests).
    static int contentStreams(const QByteArray& bytes);

private:
    QString file_;   // one output file
    QString folder_; // numbered outputs: their folder
    QString prefix_; // numbered outputs: the file names' start
    qint64 read_ = 0;
    QByteArray tail_;
    int count_ = 0;
};
