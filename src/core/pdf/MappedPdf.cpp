/*
 * Opens a file read-only and hands its bytes to qpdf as an in-memory file, mapped where possible,
 * else read whole.
 */
#include "core/pdf/MappedPdf.h"

#include <QFileInfo>

#include <qpdf/QPDF.hh>

MappedPdf::MappedPdf(const QString& path) : file_(path), name_(path.toUtf8())
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile() || !file_.open(QIODevice::ReadOnly))
        return;
    size_ = file_.size();
    // An empty file is never mapped: data_ keeps its default, size_ stays 0, and ok_ still becomes
    // true.
    if (size_ > 0) {
        if (const uchar* mapped = file_.map(0, size_)) {
            data_ = reinterpret_cast<const char*>(mapped);
        } else {
            copy_ = file_.readAll();
            if (copy_.size() != size_)
                return;
            data_ = copy_.constData();
        }
    }
    ok_ = true;
}

void MappedPdf::loadInto(QPDF& pdf) const
{
    pdf.processMemoryFile(name_.constData(), data_, size_t(size_), "");
}
