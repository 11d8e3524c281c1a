#pragma once
// The part writer of a split: one part from what the page run wrote, put together by qpdf (the
// pages' objects copied as they are, nothing drawn again) and checked before it counts as
// written. The pages come from the page files (one page each) or, where the page run wrote
// each range of pages as one file (PDF/A), are cut from those range files, so that the pages of
// a part share their fonts and images as the range file does.

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct PartResult
{
    bool ok = false;
    qint64 bytes = 0; // the written part's size
    QString reason;   // why it failed (Portuguese, with the library's words where it gave some)
};

class PartWriter
{
public:
    // `pageFile(p)`: the page file of page `p` (from 1).
    explicit PartWriter(std::function<QString(int page)> pageFile);
    ~PartWriter();
    PartWriter(const PartWriter&) = delete;
    PartWriter& operator=(const PartWriter&) = delete;

    // The range files, each with the first page it holds, in page order. From then on parts of
    // several pages, and page files (writePageFile), are cut from them; each part takes the
    // catalog's metadata and output intent and the document information of the range file of
    // its first page.
    void setRanges(std::vector<std::pair<int, QString>> ranges);
    // The pages of range file `i` (opened now and kept open; -1 when it cannot be read).
    int rangePages(size_t i);

    // Writes the pages `pages` (from 1, in order) as the part `target`, replacing a file there.
    // A part of one page is its page file as it is (a second name for the same file, or a copy
    // across file systems). The part must then read as a sound PDF with as many pages as it
    // was given; otherwise it is removed.
    PartResult write(const std::vector<int>& pages, const QString& target);

    // Writes page `p`'s page file, cut from its range file.
    PartResult writePageFile(int p);

private:
    struct Source;
    PartResult cut(const std::vector<int>& pages, const QString& target);
    Source* sourceOf(int page, int& index);

    std::function<QString(int)> pageFile_;
    std::vector<std::unique_ptr<Source>> ranges_;
};
