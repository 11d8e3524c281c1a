/*
 * Assembles output PDFs from pages held in qpdf documents: either page files of one page each, or
 * range files given through setRanges. write links or copies a one-page part and sends longer ones
 * through cut. It then reads the result back with inspectWrittenPdf and deletes it unless the page
 * count matches. cut and writePageFile take pages from ranges_ through sourceOf when range files
 * were set, and otherwise open each page's own file for that call alone. Source loads a file
 * lazily and keeps its bytes, QPDF and page list for as long as it is held.
 */
#include "core/split/PartWriter.h"

#include "core/jobs/FailureReasons.h"
#include "core/pdf/WrittenPdf.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <stdexcept>
#include <unistd.h>

namespace {

const QString kMotivoGravar = QStringLiteral("não foi possível gravar o arquivo de destino");

// A second name for `from` at `to`, or a copy where the two are on different file systems.
bool ligarOuCopiar(const QString& from, const QString& to)
{
    // The old target goes first, because a link fails when the name already exists.
    QFile::remove(to);
    // A hard link shares the page file's data. When linking fails, for instance across file
    // systems, a full copy is made.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to);
}

QString motivo(const QString& original)
{
    // Falls back to the generic reason when the library's message yields nothing more specific.
    const QString m = motivoDeErroExterno(original);
    return m.isEmpty() ? kMotivoGravar : m;
}

} // namespace

// A PDF read whole into memory (the documents of a large part hold no file open each), its
// pages and the first page it holds.
struct PartWriter::Source
{
    QString path;
    int first = 1;
    QByteArray bytes;
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages;
    bool opened = false;

    void open()
    {
        // Opening twice does nothing, so a range file is read and parsed once, however many parts
        // use it.
        if (opened)
            return;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + QFileInfo(path).fileName().toStdString());
        // bytes is a member because qpdf reads from this buffer without copying it, so it must
        // live as long as pdf does.
        bytes = f.readAll();
        pdf.setSuppressWarnings(true);
        const std::string name = QFileInfo(path).fileName().toStdString();
        pdf.processMemoryFile(name.c_str(), bytes.constData(), size_t(bytes.size()));
        pages = QPDFPageDocumentHelper(pdf).getAllPages();
        opened = true;
    }
};

PartWriter::PartWriter(std::function<QString(int page)> pageFile) : pageFile_(std::move(pageFile))
{
}

PartWriter::~PartWriter() = default;

void PartWriter::setRanges(std::vector<std::pair<int, QString>> ranges)
{
    // Replaces any earlier ranges. Nothing is opened until rangePages or a cut needs the file.
    ranges_.clear();
    for (auto& [first, path] : ranges) {
        auto s = std::make_unique<Source>();
        s->first = first;
        s->path = std::move(path);
        ranges_.push_back(std::move(s));
    }
}

int PartWriter::rangePages(size_t i)
{
    try {
        // at throws for an index out of range; that is caught like a read or parse error and
        // becomes -1.
        ranges_.at(i)->open();
        return int(ranges_[i]->pages.size());
    } catch (const std::exception&) {
        return -1;
    }
}

PartWriter::Source* PartWriter::sourceOf(int page, int& index)
{
    // Searches backwards for the last range starting at or before page, which needs the ranges in
    // page order. With ranges starting at 1, 11 and 21, page 15 falls in the second range at index
    // 4.
    for (auto it = ranges_.rbegin(); it != ranges_.rend(); ++it)
        if ((*it)->first <= page) {
            (*it)->open();
            index = page - (*it)->first;
            // Both a page past its range file's end and a page before the first range throw; cut
            // turns either into a reason.
            if (index >= int((*it)->pages.size()))
                throw std::runtime_error("page missing from its range file");
            return it->get();
        }
    throw std::runtime_error("page outside the range files");
}

PartResult PartWriter::write(const std::vector<int>& pages, const QString& target)
{
    PartResult r;
    // An empty page list is refused with the generic write reason.
    if (pages.empty()) {
        r.reason = kMotivoGravar;
        return r;
    }
    if (pages.size() == 1) {
        if (!ligarOuCopiar(pageFile_(pages.front()), target)) {
            r.reason = kMotivoGravar;
            return r;
        }
    } else {
        r = cut(pages, target);
        if (!r.reason.isEmpty())
            return r;
    }
    // Both paths get the same check. A file that does not read back, or has the wrong page count,
    // is removed.
    const PdfInfo info = inspectWrittenPdf(target);
    if (!info.ok() || info.pages != int(pages.size())) {
        QFile::remove(target);
        r.reason = motivo(info.detail);
        return r;
    }
    r.ok = true;
    r.bytes = QFileInfo(target).size();
    return r;
}

PartResult PartWriter::writePageFile(int p)
{
    // The page file is the target here, so its pages must come from the range files.
    return cut({p}, pageFile_(p));
}

PartResult PartWriter::cut(const std::vector<int>& pages, const QString& target)
{
    PartResult r;
    try {
        // The page files of a part, opened for this part alone; range files stay open.
        std::vector<std::unique_ptr<Source>> own;
        // Returns the source holding page p and the page's index in it: a range file with its
        // offset, or a freshly opened page file whose only page is index 0.
        const auto page = [&](int p) -> std::pair<Source*, int> {
            int index = 0;
            if (!ranges_.empty())
                return {sourceOf(p, index), index};
            own.push_back(std::make_unique<Source>());
            own.back()->path = pageFile_(p);
            own.back()->open();
            return {own.back().get(), 0};
        };
        QPDF part;
        part.emptyPDF();
        QPDFPageDocumentHelper destination(part);
        bool first = true;
        std::string version;
        for (int p : pages) {
            const auto [source, index] = page(p);
            // A source with too few pages, such as an empty page file, fails here rather than at
            // the index.
            if (index >= int(source->pages.size()))
                throw std::runtime_error("page file without its page");
            if (first) {
                // What makes the part the same kind of document as its source: the catalog's
                // metadata and output intents, and the document information.
                QPDFObjectHandle root = source->pdf.getRoot();
                for (const char* key : {"/Metadata", "/OutputIntents"}) {
                    QPDFObjectHandle value = root.getKey(key);
                    // An indirect value is copied along with everything it refers to. A direct
                    // array is rebuilt item by item into part. Any other direct value is left out.
                    if (value.isIndirect())
                        part.getRoot().replaceKey(key, part.copyForeignObject(value));
                    else if (value.isArray()) {
                        QPDFObjectHandle copy = QPDFObjectHandle::newArray();
                        for (int i = 0; i < value.getArrayNItems(); ++i)
                            copy.appendItem(part.copyForeignObject(value.getArrayItem(i)));
                        part.getRoot().replaceKey(key, copy);
                    }
                }
                QPDFObjectHandle info = source->pdf.getTrailer().getKey("/Info");
                if (info.isIndirect())
                    part.getTrailer().replaceKey("/Info", part.copyForeignObject(info));
                // The first page's source sets the minimum version, so the part never declares an
                // older PDF version than its source.
                version = source->pdf.getPDFVersion();
                first = false;
            }
            // false appends at the end, so the part keeps the order of pages; qpdf copies in the
            // page from the other document.
            destination.addPage(source->pages[size_t(index)], false);
        }
        // QPDFWriter keeps the name pointer until it is done: the bytes must outlive it.
        const QByteArray targetName = QFile::encodeName(target);
        QPDFWriter writer(part, targetName.constData());
        // PDF/A wants an end of line before every "endstream"; no reader minds it elsewhere.
        writer.setNewlineBeforeEndstream(true);
        writer.setMinimumPDFVersion(version);
        writer.write();
    } catch (const std::exception& e) {
        // Any partly written target is removed, and the exception's text becomes the reason. On
        // success r has an empty reason and ok still false: write sets ok after its own check.
        QFile::remove(target);
        r.reason = motivo(QString::fromUtf8(e.what()));
    }
    return r;
}
