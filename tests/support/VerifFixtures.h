#pragma once
// Signed PDF files for the verification tests, made at test time by independent signers:
// poppler's pdfsig (NSS database), the @signpdf npm packages (PKCS#12 file) and podofosign
// (PEM key). One test CA and one signer certificate per test process.

#include "TestPki.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

namespace verif {

struct TestSigner
{
    QString folder;     // where the material lives (a temporary folder of the process)
    QString caPem;      // the test CA
    QString certPem;    // the signer's certificate ("José da Silva Teste")
    QString keyPem;     // its private key, unencrypted
    QString tsaCertPem; // a time-stamp authority under the same CA
    QString tsaKeyPem;
    QString p12;     // certificate, key and CA in PKCS#12, password "teste"
    QString nssDir;  // NSS database ("sql:" + folder) holding the signer as "signer"
    bool ok = false; // false when some tool failed (the failure is already reported)
};

// The material, made once (openssl, certutil, pk12util).
const TestSigner& testSigner();

// The current time as a PDF date in UTC ("D:20261213021500Z"): signatures made now are judged
// inside the validity of the test certificates.
QByteArray pdfDateNow();

// Signs `input` into `output`; each returns false (and reports why) on failure.
bool signWithPdfsig(const QString& input, const QString& output);
bool signWithSignpdf(const QString& input, const QString& output,
                     const QString& name = QStringLiteral("Assinante signpdf"));
bool signWithPodofo(const QString& input, const QString& output);

// The whole file, and writing it back.
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& data);

// The four numbers of the last "/ByteRange [...]" in `pdf` (or the `nth` one from 0), and the
// offset of its "[" (-1 when not found).
struct ByteRange
{
    qint64 at = -1;
    qint64 v[4] = {0, 0, 0, 0};
};
ByteRange byteRange(const QByteArray& pdf, int nth = -1);

// The text of object `n` of the file as qpdf shows it (dictionary or array, without stream
// data).
QByteArray objectText(const QString& path, int n);

// Appends an incremental update that writes `objects` (number -> the text between "obj" and
// "endobj") with a classic cross-reference section whose trailer names the last one with /Prev
// and keeps /Root 1 0 R (and the last /Info, unless `extraTrailer` names one); `extraTrailer` is
// added to the trailer.
QByteArray appendUpdate(const QByteArray& pdf, const QMap<int, QByteArray>& objects,
                        const QByteArray& extraTrailer = {});

// The validation data a document security store holds, each item DER.
struct DssItems
{
    QList<QByteArray> certs;
    QList<QByteArray> crls;
    QList<QByteArray> ocsps;
};

// The file at `path` with an incremental update that gives its catalog (object 1) a new /DSS
// holding `items` (in place of one it had), in objects numbered after the file's last.
QByteArray withDss(const QString& path, const DssItems& items);

// A certificate as DER.
QByteArray certDer(X509* cert);

// The same update with its cross-reference section written as a stream (/Type /XRef), or,
// when `hybrid`, as an empty classic section whose trailer names that stream with /XRefStm
// (the stream is what the readers that know streams take).
QByteArray appendStreamUpdate(const QByteArray& pdf, const QMap<int, QByteArray>& objects,
                              bool hybrid = false);

// `pdf` with an incremental update that gives page 1 of a fixtures::makePdf file (content
// stream 5) another text: the change after signing that must break every signature.
QByteArray withContentChanged(const QByteArray& pdf);

// A signature written by the test itself (openssl cms over the byte ranges it chooses), for
// layouts no honest signer writes. The input must be a one-page file of fixtures::makePdf
// (catalog 1, page 4), maybe signed by craftSigned already. The update adds a signature
// dictionary, a signature field that is its own widget on page 1, /AcroForm in the catalog
// and /Annots in the page (or the field to those already there).
struct CraftOptions
{
    QByteArray name = "Fulano de Tal"; // /Name (none when empty)
    QByteArray date = pdfDateNow();    // /M (none when empty)
    QByteArray digest = "sha256";
    int hexDigits = 16384;                 // size of the /Contents hole
    QByteArray gapExtra;                   // bytes between the hex digits and the closing ">"
    qint64 shortBy = 0;                    // the second range stops this many bytes before the end
    QByteArray rangeFormat = "0 %1 %2 %3"; // the /ByteRange items (a, b, c)
    // The whole /ByteRange value instead ("null", "1 0 R", "[0 %1 %2]"), at most 62 characters.
    QByteArray byteRangeValue;
    // A document time-stamp (/Type /DocTimeStamp, /SubFilter /ETSI.RFC3161: an RFC 3161 token
    // by the test time-stamp authority, or by `cms.signer` when set, over the ranges) instead
    // of a signature; /Name and /M are left out.
    bool docTimeStamp = false;
    QDateTime stampAt; // the document time-stamp's time (now when invalid)
    // The dictionary's /Type, /Filter and /SubFilter instead of the usual ones (other
    // producers' forms and lies about the content; an empty /SubFilter when "-").
    QByteArray type;
    QByteArray filter;
    QByteArray subFilter;
    // adbe.pkcs7.sha1: the CMS holds the SHA-1 digest of the ranges as its content.
    bool embeddedSha1 = false;
    // More arguments for openssl cms ("-noattr", "-cades", "-keyopt", "rsa_padding_mode:pss").
    QStringList cmsArgs;
    // When `cms.signer` is set, the CMS is made in memory as `cms` says (its own signer, chain,
    // revocation data, time-stamp) instead of by openssl cms with the test signer.
    pki::CmsSpec cms;
};
bool craftSigned(const QString& input, const QString& output, const CraftOptions& options = {});

// A whole PDF file (header, `objects`, a classic cross-reference table, a trailer with
// /Root 1 0 R and `extraTrailer`), for documents shaped by the test.
QByteArray buildPdf(const QMap<int, QByteArray>& objects, const QByteArray& extraTrailer = {});

// A signed incremental update written by the test: `objects` as given, and object `sigObj` a
// signature dictionary (/Filter /Adobe.PPKLite, /SubFilter /adbe.pkcs7.detached, `entries`,
// /ByteRange over the whole file but its /Contents) signed by openssl cms with `certPem` and
// `keyPem` (the test signer when empty), or, with `docTimeStamp`, a document time-stamp
// (/Type /DocTimeStamp, /SubFilter /ETSI.RFC3161, `entries` but /M) by the test time-stamp
// authority. Every layout is the caller's: the field, the widget, the page's /Annots, the
// form, /Perms for a certification.
struct SignedUpdate
{
    QMap<int, QByteArray> objects;
    int sigObj = 0;
    QByteArray entries = "/M (" + pdfDateNow() + ")";
    QString certPem;
    QString keyPem;
    bool docTimeStamp = false;
};
bool signUpdate(const QByteArray& base, const QString& output, const SignedUpdate& update);

// The /Reference entry of a certification signature with permissions `p`.
QByteArray docMdpReference(int p);

// The update that signs the file at `basePath` (catalog 1 and page 4, as fixtures::makePdf
// and the verification tests write them; the form in the catalog or an object of its own): a
// new invisible signature field and widget (object 21) on page 4 and its signature dictionary
// (object 20); with `certifyP`, a certification with that /P, named by the catalog's /Perms.
SignedUpdate signatureUpdate(const QString& basePath, int certifyP = 0);

// `text` with `item` put first in the array that follows `key` (qpdf writes "/Key [ ").
QByteArray withFirst(QByteArray text, const QByteArray& key, const QByteArray& item);

} // namespace verif
