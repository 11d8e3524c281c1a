#include "core/ghostscript/WrittenPagesWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Keys whose presence marks a stream that is not a page's content (images, fonts, colour
// profiles, forms, patterns, object and cross-reference streams).
const char* const kNotContent[] = {"/Type",         "/Subtype",     "/Length1",     "/Length2",
                                   "/Length3",      "/N ",          "/Width",       "/BBox",
                                   "/FunctionType", "/ShadingType", "/PatternType", "/Size"};

// Long enough for a content stream's dictionary and the words around it.
constexpr qsizetype kWindow = 512;

bool isContentDictionary(const QByteArray& dict)
{
    if (!dict.contains("/Length"))
        return false;
    for (const char* key : kNotContent)
        if (dict.contains(key))
            return false;
    return true;
}

} // namespace

WrittenPagesWatch::WrittenPagesWatch(const std::vector<std::string>& args)
{
    const std::string option = "-sOutputFile=";
    for (const auto& a : args) {
        if (a.rfind(option, 0) != 0)
            continue;
        const QString value = QString::fromStdString(a.substr(option.size()));
        // A single "%" starts the page-number format; "%%" is a "%" of the name.
        qsizetype format = -1;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] != QLatin1Char('%'))
                continue;
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('%')) {
                ++i;
                continue;
            }
            format = i;
            break;
        }
        QString name = format < 0 ? value : value.left(format);
        name.replace(QLatin1String("%%"), QLatin1String("%"));
        if (format < 0) {
            file_ = name;
        } else {
            const QFileInfo fi(name);
            folder_ = fi.absolutePath();
            prefix_ = name.endsWith(QLatin1Char('/')) ? QString() : fi.fileName();
        }
    }
}

int WrittenPagesWatch::pages()
{
    if (!folder_.isEmpty()) {
        int n = 0;
        for (const auto& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden))
            if (name.startsWith(prefix_))
                ++n;
        // The newest file may still be being written.
        count_ = qMax(count_, n - 1);
        return count_;
    }
    if (file_.isEmpty())
        return 0;
    QFile f(file_);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= read_ || !f.seek(read_))
        return count_;
    const QByteArray fresh = f.read(f.size() - read_);
    read_ += fresh.size();
    // The tail of the last piece is read again, so that a dictionary cut in two is seen whole;
    // only streams that begin in the fresh bytes are counted.
    const QByteArray bytes = tail_ + fresh;
    count_ += contentStreams(bytes) - contentStreams(tail_);
    tail_ = bytes.right(kWindow);
    return count_;
}

int WrittenPagesWatch::contentStreams(const QByteArray& bytes)
{
    int n = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf(">>stream", from);
        const qsizetype at2 = bytes.indexOf(">>\nstream", from);
        qsizetype end = at < 0 ? at2 : (at2 < 0 ? at : qMin(at, at2));
        if (end < 0)
            return n;
        const qsizetype start = bytes.lastIndexOf(" obj", end);
        if (start >= 0 && end - start < kWindow &&
            isContentDictionary(bytes.mid(start, end - start)))
            ++n;
        from = end + 2;
    }
}
