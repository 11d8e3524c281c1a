/*
 * Gathers the certificates, CRLs and OCSP responses held by the catalog's /DSS into one DssData,
 * from its top-level lists and from every /VRI entry. Each list passes through the streams lambda,
 * which decodes the list's streams and hands the bytes to a taker for that kind. A shared item
 * count, a size cap and a set of seen objects bound the work. A qpdf exception ends the reading
 * but keeps what was gathered.
 */
#include "core/verification/ValidationData.h"

#include <openssl/err.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <set>

namespace {

using Oh = QPDFObjectHandle;

// Validation data read from /DSS: more than this is not validation data.
constexpr size_t kMaxDssItems = 2'000;
constexpr size_t kMaxDssItemSize = 1024 * 1024;

} // namespace

DssData readDss(QPDF& pdf)
{
    DssData dss;
    std::set<QPDFObjGen> seen;
    size_t items = 0;
    // Each stream of `list` once, decoded.
    const auto streams = [&](Oh list, const std::function<void(const QByteArray&)>& take) {
        if (!list.isArray())
            return;
        for (Oh item : list.getArrayAsVector()) {
            // The count runs across every list, /VRI included: after 2,000 items, each later list
            // stops at its first item.
            if (++items > kMaxDssItems)
                return;
            // An indirect stream listed twice, for example in /Certs and in a /VRI /Cert, is
            // decoded once. Direct streams have no object id and are not deduplicated.
            if (!item.isStream() || (item.isIndirect() && !seen.insert(item.getObjGen()).second))
                continue;
            try {
                const auto buffer = item.getStreamData(qpdf_dl_generalized);
                if (buffer && buffer->getSize() <= kMaxDssItemSize)
                    take(QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                                    qsizetype(buffer->getSize())));
            } catch (const std::exception&) {
                // A stream that does not decode holds no validation data.
            }
        }
    };
    const auto takeCert = [&](const QByteArray& der) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        ssl::Cert cert(d2i_X509(nullptr, &p, long(der.size())));
        // A certificate that does not parse, or whose push fails, is dropped; after a failed push
        // the handle still owns the certificate and frees it.
        if (cert && dss.certs && sk_X509_push(dss.certs.get(), cert.get()))
            cert.release();
    };
    const auto takeCrl = [&](const QByteArray& der) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        if (ssl::Crl crl{d2i_X509_CRL(nullptr, &p, long(der.size()))})
            dss.crls.push_back(std::move(crl));
    };
    // OCSP responses are kept as raw DER, not parsed here.
    const auto takeOcsp = [&](const QByteArray& der) { dss.ocsps.push_back(der); };
    try {
        Oh store = pdf.getRoot().getKey("/DSS");
        if (!store.isDictionary())
            return dss;
        streams(store.getKey("/Certs"), takeCert);
        streams(store.getKey("/CRLs"), takeCrl);
        streams(store.getKey("/OCSPs"), takeOcsp);
        Oh vri = store.getKey("/VRI");
        if (vri.isDictionary())
            for (auto& [key, entry] : vri.getDictAsMap()) {
                if (!entry.isDictionary() || items > kMaxDssItems)
                    continue;
                streams(entry.getKey("/Cert"), takeCert);
                streams(entry.getKey("/CRL"), takeCrl);
                streams(entry.getKey("/OCSP"), takeOcsp);
            }
    } catch (const std::exception&) {
        // What was read so far stays.
    }
    ERR_clear_error();
    return dss;
}
