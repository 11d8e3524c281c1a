#pragma once
// Reading back what a document security store holds, for the long-term tests: a certificate's
// DER and the decoded streams of one of the store's arrays.

#include "core/signing/CmsHandles.h"

#include <QByteArray>

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

inline QByteArray derOf(X509* cert)
{
    unsigned char* p = nullptr;
    const int n = i2d_X509(cert, &p);
    const ssl::Bytes owned(p);
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

// The decoded streams of `array` (none when it is not an array).
inline std::vector<QByteArray> streamsOf(QPDFObjectHandle array)
{
    std::vector<QByteArray> out;
    if (!array.isArray())
        return out;
    for (auto item : array.getArrayAsVector()) {
        const auto b = item.getStreamData(qpdf_dl_all);
        out.emplace_back(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
    }
    return out;
}
