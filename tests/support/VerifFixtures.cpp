/*
 * Builds a test CA, a signer and a time-stamp authority once per process with the openssl,
 * certutil and pk12util command-line tools, then makes signed and hand-shaped PDF files from them.
 * All PDF editing works on text: regexes over a Latin-1 view of the bytes find /Size, startxref,
 * /Info and /ByteRange, and appendUpdate appends objects with a classic cross-reference section.
 * craftSigned and signUpdate share one order of steps: append a signature dictionary with a blank
 * /ByteRange and a zero-filled /Contents hole, compute the offsets, write the ranges, sign the
 * bytes outside the hole, then write the hex into the hole. Every signer first checks
 * testSigner().ok, so a failed setup turns into false returns.
 */
#include "VerifFixtures.h"

#include "Fixtures.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <openssl/x509.h>

namespace verif {

namespace {

// Returns true only on exit code 0; otherwise it records a non-fatal gtest failure with the
// command line and both outputs, so callers need only pass false on.
bool run(const QString& program, const QStringList& args)
{
    const auto r = fixtures::runTool(program, args);
    if (r.exitCode != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                      << " failed: " << r.out.toStdString() << r.err.toStdString();
        return false;
    }
    return true;
}

TestSigner makeSigner()
{
    // Static so the folder and all the material in it live until the process ends; makeSigner
    // itself runs once, through testSigner's static.
    static QTemporaryDir dir;
    TestSigner s;
    s.folder = dir.path();
    const QString ext = s.folder + "/ext.cnf";
    // Two extension sections for openssl ca: "leaf" for the signer and "tsa" for the time-stamp
    // authority, whose critical timeStamping extended key usage RFC 3161 requires of a
    // time-stamping certificate.
    fixtures::writeFile(ext, "[leaf]\n"
                             "basicConstraints=CA:false\n"
                             "keyUsage=critical,digitalSignature,nonRepudiation\n"
                             "subjectKeyIdentifier=hash\n"
                             "authorityKeyIdentifier=keyid\n"
                             "crlDistributionPoints=URI:http://127.0.0.1/teste.crl\n"
                             "[tsa]\n"
                             "basicConstraints=CA:false\n"
                             "keyUsage=critical,digitalSignature\n"
                             "extendedKeyUsage=critical,timeStamping\n");
    s.caPem = s.folder + "/ca.pem";
    s.certPem = s.folder + "/signer.pem";
    s.keyPem = s.folder + "/signer.key";
    s.p12 = s.folder + "/signer.p12";
    s.tsaCertPem = s.folder + "/tsa.pem";
    s.tsaKeyPem = s.folder + "/tsa.key";
    const QString caKey = s.folder + "/ca.key", csr = s.folder + "/signer.csr";
    const QString tsaCsr = s.folder + "/tsa.csr";
    const QString nss = s.folder + "/nss";
    QDir().mkpath(nss);
    // The "sql:" prefix makes NSS tools use the SQLite database format in that folder.
    s.nssDir = "sql:" + nss;
    // The certificates' validity starts a day back: a signature made in the second the
    // certificate was issued would otherwise sit exactly on its first instant.
    const QString caConfig = s.folder + "/ca.cnf";
    // openssl ca needs its database file, its folder for issued copies and its serial file to
    // exist before the first issue.
    QDir().mkpath(s.folder + "/emitidos");
    fixtures::writeFile(s.folder + "/index.txt", "");
    fixtures::writeFile(s.folder + "/serial", "1000\n");
    fixtures::writeFile(caConfig, QString("[ca]\ndefault_ca=ac\n[ac]\ndatabase=%1/index.txt\n"
                                          "new_certs_dir=%1/emitidos\nserial=%1/serial\n"
                                          "default_md=sha256\npolicy=qualquer\n"
                                          "unique_subject=no\n[qualquer]\ncommonName=supplied\n"
                                          "organizationName=optional\n")
                                      .arg(s.folder)
                                      .toUtf8());
    // Formats now plus `days` as the YYYYMMDDHHMMSSZ text that -startdate and -enddate take, so
    // utc(-1) is one day before now.
    const auto utc = [](qint64 days) {
        return QDateTime::currentDateTimeUtc().addDays(days).toString("yyyyMMddHHmmss") + "Z";
    };
    // -preserveDN keeps the request's subject order instead of the policy's, and -utf8 reads the
    // non-ASCII subject as UTF-8.
    const auto issue = [&](const QString& request, const QString& out, const QString& section) {
        return run("openssl",
                   {"ca",       "-batch",   "-config",     caConfig,      "-cert", s.caPem,
                    "-keyfile", caKey,      "-in",         request,       "-out",  out,
                    "-notext",  "-utf8",    "-preserveDN", "-startdate",  utc(-1), "-enddate",
                    utc(3650),  "-extfile", ext,           "-extensions", section});
    };
    // The && chain stops at the first failing tool and leaves ok false. The order is required: the
    // CA before any issue, each key and request before its certificate, the PKCS#12 after the
    // certificate, and the NSS database before pk12util imports into it.
    s.ok = run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey,
                           "-out", s.caPem, "-days", "3650", "-subj", "/CN=Zolvane Teste CA",
                           "-addext", "basicConstraints=critical,CA:true", "-addext",
                           "keyUsage=critical,keyCertSign,cRLSign"}) &&
           run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", s.keyPem, "-out", csr,
                           "-utf8", "-subj", "/CN=José da Silva Teste/O=Zolvane"}) &&
           issue(csr, s.certPem, "leaf") &&
           run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", s.tsaKeyPem, "-out",
                           tsaCsr, "-subj", "/CN=Carimbo do Tempo Zolvane Teste"}) &&
           issue(tsaCsr, s.tsaCertPem, "tsa") &&
           run("openssl", {"pkcs12", "-export", "-in", s.certPem, "-inkey", s.keyPem, "-certfile",
                           s.caPem, "-out", s.p12, "-passout", "pass:teste", "-name", "signer"}) &&
           run("certutil", {"-N", "-d", s.nssDir, "--empty-password"}) &&
           run("pk12util", {"-i", s.p12, "-d", s.nssDir, "-W", "teste"});
    return s;
}

} // namespace

const TestSigner& testSigner()
{
    // A function-local static: built on the first call, and every later call reuses it, even when
    // ok is false.
    static const TestSigner signer = makeSigner();
    return signer;
}

QByteArray pdfDateNow()
{
    // The "D:" prefix, 14 digits of UTC time and a "Z", as the PDF date form writes them.
    return "D:" +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           "Z";
}

bool signWithPdfsig(const QString& input, const QString& output)
{
    const auto& s = testSigner();
    // "signer" is the friendly name given by pkcs12 -name, which pk12util keeps as the nickname in
    // the NSS database.
    return s.ok && run("pdfsig", {"-nssdir", s.nssDir, "-add-signature", "-nick", "signer",
                                  "-reason", "Teste", input, output});
}

bool signWithSignpdf(const QString& input, const QString& output, const QString& name)
{
    const auto& s = testSigner();
    const QString script = QStringLiteral(ZOLVANE_SOURCE_DIR) + "/tests/signers/signpdf.js";
    // Checked first so a missing package gives this hint instead of a node error.
    if (!QFile::exists(QStringLiteral(ZOLVANE_SOURCE_DIR) + "/tests/node_modules/@signpdf")) {
        ADD_FAILURE() << "tests/node_modules is missing: run scripts/test-deps-npm.sh";
        return false;
    }
    return s.ok && run("node", {script, input, output, s.p12, "teste", name});
}

bool signWithPodofo(const QString& input, const QString& output)
{
    const auto& s = testSigner();
    return s.ok && run("podofosign", {"-in", input, "-out", output, "-cert", s.certPem, "-pkey",
                                      s.keyPem, "-digest", "SHA256"});
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& data)
{
    fixtures::writeFile(path, data);
}

ByteRange byteRange(const QByteArray& pdf, int nth)
{
    static const QRegularExpression re(
        QStringLiteral("/ByteRange\\s*\\[\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*\\]"));
    // fromLatin1 maps each byte to one character, so match offsets are byte offsets in `pdf`.
    const QString text = QString::fromLatin1(pdf);
    QList<QRegularExpressionMatch> all;
    for (auto it = re.globalMatch(text); it.hasNext();)
        all << it.next();
    ByteRange r;
    if (all.isEmpty())
        return r;
    // A negative `nth` takes the last match; an `nth` past the end makes value() return an empty
    // match, caught below, so `at` stays -1.
    const auto& m = nth < 0 ? all.last() : all.value(nth);
    if (!m.hasMatch())
        return r;
    r.at = m.capturedStart();
    for (int i = 0; i < 4; ++i)
        r.v[i] = m.captured(i + 1).toLongLong();
    return r;
}

QByteArray objectText(const QString& path, int n)
{
    // The exit code is not checked; a failing qpdf leaves whatever it printed.
    const auto r = fixtures::runTool("qpdf", {"--show-object=" + QString::number(n), path});
    return r.out.trimmed().toLatin1();
}

QByteArray appendUpdate(const QByteArray& pdf, const QMap<int, QByteArray>& objects,
                        const QByteArray& extraTrailer)
{
    static const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)"));
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    QString prev, maxSize;
    const QString text = QString::fromLatin1(pdf);
    // The last startxref names the newest cross-reference section, which becomes /Prev of the new
    // one.
    for (auto it = startxref.globalMatch(text); it.hasNext();)
        prev = it.next().captured(1);
    for (auto it = size.globalMatch(text); it.hasNext();)
        maxSize = it.next().captured(1);
    int newSize = maxSize.toInt();
    // The document information goes on, as writers carry it from trailer to trailer.
    static const QRegularExpression info(QStringLiteral("/Info\\s+(\\d+\\s+\\d+\\s+R)"));
    QString lastInfo;
    for (auto it = info.globalMatch(text); it.hasNext();)
        lastInfo = it.next().captured(1);
    // The last /Info is carried over unless `extraTrailer` already names one or no trailer had
    // one.
    const QByteArray trailerEntries = extraTrailer.contains("/Info") || lastInfo.isEmpty()
                                          ? extraTrailer
                                          : "/Info " + lastInfo.toLatin1() + " " + extraTrailer;
    QByteArray out = pdf;
    // Ensures each "N 0 obj" starts on a line of its own.
    if (!out.endsWith('\n'))
        out += '\n';
    QMap<int, qint64> offsets;
    // QMap iterates in ascending key order, so the subsections below also come out ascending;
    // every object is written with generation 0.
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        offsets[it.key()] = out.size();
        out += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
        // /Size grows to cover the highest object written: an old /Size of 8 with object 9 added
        // gives 10.
        newSize = std::max(newSize, it.key() + 1);
    }
    const qint64 xref = out.size();
    out += "xref\n";
    // One subsection per object, "n 1", each entry a 10-digit offset, generation 00000 and "n",
    // making the 20-byte line the classic table needs.
    for (auto it = offsets.begin(); it != offsets.end(); ++it)
        out += QByteArray::number(it.key()) + " 1\n" +
               QByteArray::number(it.value()).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(newSize) + " /Root 1 0 R /Prev " +
           prev.toLatin1() + " " + trailerEntries + " >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return out;
}

QByteArray withDss(const QString& path, const DssItems& items)
{
    const QByteArray pdf = readAll(path);
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    int next = 0;
    // The largest /Size of any trailer is the first free object number, so new objects never reuse
    // an old one.
    for (auto it = size.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        next = std::max(next, it.next().captured(1).toInt());
    QByteArray catalog = objectText(path, 1);
    static const QRegularExpression oldDss(QStringLiteral("/DSS \\d+ \\d+ R"));
    // Drops an old /DSS reference so the catalog names only the new store.
    catalog = QString::fromLatin1(catalog).remove(oldDss).toLatin1();
    // qpdf's text ends in ">>": "<< /Type /Catalog >>" becomes "<< /Type /Catalog " and then "<<
    // /Type /Catalog /DSS 9 0 R >>".
    catalog.chop(2); // " >>"
    // The store takes the first free number and its streams the numbers after it.
    const int dssObj = next++;
    catalog += "/DSS " + QByteArray::number(dssObj) + " 0 R >>";
    QMap<int, QByteArray> objects{{1, catalog}};
    QByteArray dss = "<<";
    // Empty lists leave their key out; each item becomes a stream whose /Length is its exact size.
    const auto list = [&](const char* key, const QList<QByteArray>& data) {
        if (data.isEmpty())
            return;
        dss += QByteArray(" ") + key + " [";
        for (const QByteArray& item : data) {
            const int n = next++;
            objects[n] = "<< /Length " + QByteArray::number(item.size()) + " >>\nstream\n" + item +
                         "\nendstream";
            dss += " " + QByteArray::number(n) + " 0 R";
        }
        dss += " ]";
    };
    list("/Certs", items.certs);
    list("/CRLs", items.crls);
    list("/OCSPs", items.ocsps);
    // The store is written last because its references are numbered while the lists are built.
    objects[dssObj] = dss + " >>";
    return appendUpdate(pdf, objects);
}

QByteArray certDer(X509* cert)
{
    // The first call only measures; the second writes into the buffer through `p`, which it
    // advances.
    QByteArray out(i2d_X509(cert, nullptr), '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    i2d_X509(cert, &p);
    return out;
}

QByteArray appendStreamUpdate(const QByteArray& pdf, const QMap<int, QByteArray>& objects,
                              bool hybrid)
{
    static const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)"));
    QString prev;
    for (auto it = startxref.globalMatch(QString::fromLatin1(pdf)); it.hasNext();)
        prev = it.next().captured(1);
    // The cross-reference stream's object number is at least 200, or one past the highest object
    // given.
    int xrefObj = 200;
    for (auto it = objects.begin(); it != objects.end(); ++it)
        xrefObj = std::max(xrefObj, it.key() + 1);
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    QByteArray rows, index;
    // Each row is 7 bytes for /W [ 1 4 2 ]: type 1, a 4-byte big-endian offset and a 2-byte
    // generation 0; an offset of 0x1234 gives 01 00 00 12 34 00 00. /Index gets a matching "n 1"
    // pair.
    const auto row = [&](int n, qint64 offset) {
        index += QByteArray::number(n) + " 1 ";
        rows += char(1);
        for (int shift = 24; shift >= 0; shift -= 8)
            rows += char((offset >> shift) & 0xff);
        rows += QByteArray(2, '\0');
    };
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        row(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
    }
    const qint64 streamAt = out.size();
    // The stream lists its own offset as well, after the objects.
    row(xrefObj, streamAt);
    const QByteArray tail =
        "/Size " + QByteArray::number(xrefObj + 1) + " /Root 1 0 R /Prev " + prev.toLatin1();
    out += QByteArray::number(xrefObj) + " 0 obj\n<< /Type /XRef /W [ 1 4 2 ] /Index [ " + index +
           "] /Length " + QByteArray::number(rows.size()) + " " + tail + " >>\nstream\n" + rows +
           "\nendstream\nendobj\n";
    qint64 start = streamAt;
    // When hybrid, an empty classic section follows with /XRefStm naming the stream, and startxref
    // points at that classic section instead of the stream.
    if (hybrid) {
        start = out.size();
        out += "xref\n0 0\ntrailer\n<< " + tail + " /XRefStm " + QByteArray::number(streamAt) +
               " >>\n";
    }
    return out + "startxref\n" + QByteArray::number(start) + "\n%%EOF\n";
}

QByteArray withContentChanged(const QByteArray& pdf)
{
    const QByteArray text = "BT /F1 24 Tf 72 720 Td (Contrato FALSO) Tj ET";
    // Object 5 is replaced by other text with an exact /Length, changing the page after any
    // earlier signature.
    return appendUpdate(pdf, {{5, "<< /Length " + QByteArray::number(text.size()) +
                                      " >>\nstream\n" + text + "\nendstream"}});
}

bool craftSigned(const QString& input, const QString& output, const CraftOptions& o)
{
    const auto& s = testSigner();
    if (!s.ok)
        return false;
    const QByteArray base = readAll(input);
    QByteArray catalog = objectText(input, 1);
    QByteArray page = objectText(input, 4);
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    int sigObj = 0;
    // The largest /Size is the first free number: it takes the signature dictionary and the next
    // number the field.
    for (auto it = size.globalMatch(QString::fromLatin1(base)); it.hasNext();)
        sigObj = std::max(sigObj, it.next().captured(1).toInt());
    const int fieldObj = sigObj + 1;
    const QByteArray fieldRef = QByteArray::number(fieldObj) + " 0 R";
    // "/Fields [ " is qpdf's spelling; with no such array the catalog loses its final ">>" and
    // gets an inline /AcroForm with /SigFlags 3.
    if (catalog.contains("/Fields [ ")) {
        catalog = withFirst(catalog, "/Fields", fieldRef);
    } else {
        catalog.chop(2);
        catalog += "/AcroForm << /Fields [ " + fieldRef + " ] /SigFlags 3 >> >>";
    }
    if (page.contains("/Annots [ ")) {
        page = withFirst(page, "/Annots", fieldRef);
    } else {
        page.chop(2);
        page += "/Annots [ " + fieldRef + " ] >>";
    }
    // 62 characters of placeholder, filled later once the offsets are known, so a value written
    // over it never moves the bytes after it.
    const QByteArray rangeHole = "[" + QByteArray(60, ' ') + "]";
    // An explicit /Type or /SubFilter wins, then the document time-stamp's, then the default; a
    // /SubFilter of "-" leaves the entry out.
    const QByteArray type = !o.type.isEmpty() ? o.type
                            : o.docTimeStamp  ? QByteArray("DocTimeStamp")
                                              : QByteArray("Sig");
    const QByteArray subFilter = !o.subFilter.isEmpty() ? o.subFilter
                                 : o.docTimeStamp       ? QByteArray("ETSI.RFC3161")
                                 : o.embeddedSha1       ? QByteArray("adbe.pkcs7.sha1")
                                                        : QByteArray("adbe.pkcs7.detached");
    QByteArray sig = "<< /Type /" + type + " /Filter /" +
                     (o.filter.isEmpty() ? QByteArray("Adobe.PPKLite") : o.filter);
    if (subFilter != "-")
        sig += " /SubFilter /" + subFilter;
    if (!o.name.isEmpty() && !o.docTimeStamp)
        sig += " /Name (" + o.name + ")";
    if (!o.date.isEmpty() && !o.docTimeStamp)
        sig += " /M (" + o.date + ")";
    // The /Contents hole is hexDigits zeros, then gapExtra, before ">".
    sig += " /ByteRange " + rangeHole + " /Contents <" + QByteArray(o.hexDigits, '0') + o.gapExtra +
           "> >>";
    // The field is its own widget, with a zero /Rect and flags Print and Locked (4 + 128), on page
    // object 4.
    const QByteArray field = "<< /FT /Sig /T (Assinatura1) /V " + QByteArray::number(sigObj) +
                             " 0 R /Type /Annot /Subtype /Widget /Rect [ 0 0 0 0 ] /F 132 /P 4 "
                             "0 R >>";
    QByteArray out =
        appendUpdate(base, {{1, catalog}, {4, page}, {sigObj, sig}, {fieldObj, field}});
    // Searching from the end of the base file skips an object with the same number in an earlier
    // revision.
    const qint64 sigAt = out.indexOf(QByteArray::number(sigObj) + " 0 obj", base.size());
    // "/Contents <" is 11 bytes, so `a` is the offset of "<" and the first range covers every byte
    // before it. With a = 1000 and 16384 digits, b = 1000 + 2 + 16384 = 17386, just past ">".
    const qint64 a = out.indexOf("/Contents <", sigAt) + 10;
    const qint64 b = a + 2 + o.hexDigits + o.gapExtra.size();
    // `c` is the length of the rest of the file, less shortBy, so the second range can stop short
    // of the end.
    const qint64 c = out.size() - b - o.shortBy;
    const qint64 holeAt = out.indexOf(rangeHole, sigAt);
    // Each arg() fills the lowest-numbered %n left, with a, b, c in turn, and stops once no '%'
    // remains: "[0 %1 %2]" takes a and b and leaves c unused.
    const auto filled = [&](const QByteArray& format) {
        QString text = QString::fromLatin1(format);
        for (qint64 v : {a, b, c}) // missing markers are no error
            if (text.contains(QLatin1Char('%')))
                text = text.arg(v);
        return text.toLatin1();
    };
    if (o.byteRangeValue.isEmpty()) {
        const QByteArray range = filled(o.rangeFormat);
        // The range text goes over the spaces after "[", keeping the hole's brackets and padding.
        out.replace(holeAt + 1, range.size(), range);
    } else {
        // The whole value replaces the hole including its brackets, padded with spaces so all
        // later offsets stay put.
        const QByteArray value = filled(o.byteRangeValue).leftJustified(rangeHole.size(), ' ');
        out.replace(holeAt, value.size(), value);
    }

    // The signed bytes always come from the computed a, b, c, whatever /ByteRange was written, so
    // the dictionary can claim other ranges.
    const QByteArray signedBytes = out.left(a) + out.mid(b, c);
    QByteArray cms;
    if (o.docTimeStamp) {
        const pki::TestCert ours = pki::fromFiles(s.tsaCertPem, s.tsaKeyPem);
        cms = pki::makeTimeStampToken(
            o.cms.signer ? *o.cms.signer : ours, pki::sha256(signedBytes),
            o.stampAt.isValid() ? o.stampAt : QDateTime::currentDateTimeUtc(), o.cms.extraCerts);
    } else if (o.cms.signer) {
        cms = pki::signCms(signedBytes, o.cms);
    } else {
        // The openssl path goes through files; with embeddedSha1 the input is the SHA-1 digest of
        // the ranges and -nodetach embeds it as the CMS content.
        const QString data = s.folder + "/ranges.bin", der = s.folder + "/cms.der";
        QStringList args{"cms",
                         "-sign",
                         "-binary",
                         "-in",
                         data,
                         "-signer",
                         s.certPem,
                         "-inkey",
                         s.keyPem,
                         "-outform",
                         "DER",
                         "-md",
                         QString::fromLatin1(o.digest),
                         "-out",
                         der};
        if (o.embeddedSha1) {
            writeAll(data, QCryptographicHash::hash(signedBytes, QCryptographicHash::Sha1));
            args << "-nodetach";
        } else {
            writeAll(data, signedBytes);
        }
        // Options from cmsArgs come after the base arguments.
        if (!run("openssl", args + o.cmsArgs))
            return false;
        cms = readAll(der);
    }
    const QByteArray hex = cms.toHex();
    // The hex starts right after "<"; zeros the signature does not cover stay as padding inside
    // the hole.
    if (hex.size() > o.hexDigits) {
        ADD_FAILURE() << "signature larger than its hole";
        return false;
    }
    out.replace(a + 1, hex.size(), hex);
    writeAll(output, out);
    return true;
}

QByteArray buildPdf(const QMap<int, QByteArray>& objects, const QByteArray& extraTrailer)
{
    QByteArray out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QMap<int, qint64> offsets;
    // /Size is the highest object number plus one, at least 1.
    int size = 1;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        offsets[it.key()] = out.size();
        out += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
        size = std::max(size, it.key() + 1);
    }
    const qint64 xref = out.size();
    // The table always starts at object 0 with the head of the free list.
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    // Numbers with no object get free entries: objects 1, 2 and 4 give /Size 5 and a free entry
    // for 3.
    for (int n = 1; n < size; ++n)
        out += offsets.contains(n)
                   ? QByteArray::number(offsets[n]).rightJustified(10, '0') + " 00000 n \n"
                   : QByteArray("0000000000 00000 f \n");
    out += "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R " + extraTrailer +
           " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

bool signUpdate(const QByteArray& base, const QString& output, const SignedUpdate& u)
{
    const auto& s = testSigner();
    if (!s.ok)
        return false;
    constexpr int kHexDigits = 16384;
    const QByteArray rangeHole = "[" + QByteArray(60, ' ') + "]";
    QMap<int, QByteArray> objects = u.objects;
    QByteArray entries = u.entries;
    // A document time-stamp drops all caller entries; a signature gets a /M of now when it has
    // none.
    if (u.docTimeStamp)
        entries = {};
    else if (!entries.contains("/M "))
        entries +=
            " /M (D:" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss").toLatin1() +
            "Z)";
    const QByteArray kind = u.docTimeStamp ? "/Type /DocTimeStamp /Filter /Adobe.PPKLite "
                                             "/SubFilter /ETSI.RFC3161 "
                                           : "/Type /Sig /Filter /Adobe.PPKLite /SubFilter "
                                             "/adbe.pkcs7.detached ";
    objects[u.sigObj] = "<< " + kind + entries + " /ByteRange " + rangeHole + " /Contents <" +
                        QByteArray(kHexDigits, '0') + "> >>";
    QByteArray out = appendUpdate(base, objects);
    // The leading newline anchors the match, so looking for object 20 cannot hit "120 0 obj".
    const qint64 sigAt = out.indexOf("\n" + QByteArray::number(u.sigObj) + " 0 obj", base.size());
    const qint64 a = out.indexOf("/Contents <", sigAt) + 10;
    // `a` is the "<" of /Contents and `b` the byte after ">", as in craftSigned; the second range
    // always runs to the end of the file.
    const qint64 b = a + 2 + kHexDigits;
    const qint64 c = out.size() - b;
    const QByteArray range =
        "0 " + QByteArray::number(a) + " " + QByteArray::number(b) + " " + QByteArray::number(c);
    out.replace(out.indexOf(rangeHole, sigAt) + 1, range.size(), range);

    const QString data = s.folder + "/update-ranges.bin", der = s.folder + "/update-cms.der";
    writeAll(data, out.left(a) + out.mid(b, c));
    // The time-stamp path hashes the same ranges and writes the token where openssl would write
    // its CMS, so both paths read `der` below.
    if (u.docTimeStamp)
        writeAll(der, pki::makeTimeStampToken(pki::fromFiles(s.tsaCertPem, s.tsaKeyPem),
                                              pki::sha256(out.left(a) + out.mid(b, c)),
                                              QDateTime::currentDateTimeUtc()));
    else if (!run("openssl", {"cms", "-sign", "-binary", "-in", data, "-signer",
                              u.certPem.isEmpty() ? s.certPem : u.certPem, "-inkey",
                              u.keyPem.isEmpty() ? s.keyPem : u.keyPem, "-outform", "DER", "-md",
                              "sha256", "-out", der}))
        return false;
    // The hex is written after "<"; leftover zeros remain padding.
    const QByteArray hex = readAll(der).toHex();
    if (hex.size() > kHexDigits) {
        ADD_FAILURE() << "signature larger than its hole";
        return false;
    }
    out.replace(a + 1, hex.size(), hex);
    writeAll(output, out);
    return true;
}

QByteArray docMdpReference(int p)
{
    // /P is the DocMDP permission level of the certification, with transform version 1.2.
    return "/Reference [ << /Type /SigRef /TransformMethod /DocMDP /TransformParams << /Type "
           "/TransformParams /P " +
           QByteArray::number(p) + " /V /1.2 >> >> ]";
}

QByteArray withFirst(QByteArray text, const QByteArray& key, const QByteArray& item)
{
    // EXPECT_TRUE only records a failure: without the key, replace finds nothing and `text` comes
    // back unchanged. Every occurrence of key + " [ " gets the item.
    const QByteArray at = key + " [ ";
    EXPECT_TRUE(text.contains(at)) << text.toStdString();
    return text.replace(at, at + item + " ");
}

SignedUpdate signatureUpdate(const QString& basePath, int certifyP)
{
    SignedUpdate u;
    // The signature dictionary is always object 20 and the field object 21; signUpdate writes 20
    // from sigObj.
    u.sigObj = 20;
    QByteArray catalog = objectText(basePath, 1);
    if (certifyP) {
        // A certification is named by /Perms in the catalog and carries its /Reference among the
        // signature entries, after the default /M.
        catalog.replace("/Type /Catalog", "/Perms << /DocMDP 20 0 R >> /Type /Catalog");
        u.entries += " " + docMdpReference(certifyP);
    }
    static const QRegularExpression formRef(QStringLiteral("/AcroForm (\\d+) 0 R"));
    const auto form = formRef.match(QString::fromLatin1(catalog));
    if (form.hasMatch()) {
        const int n = form.captured(1).toInt();
        // A form in its own object gets 21 in its /Fields and "/SigFlags 3" inserted after the
        // opening "<< " it is assumed to start with.
        u.objects[n] = withFirst(objectText(basePath, n), "/Fields", "21 0 R")
                           .replace(0, 3, "<< /SigFlags 3 ");
    } else {
        catalog.replace("/Type /Catalog", "/AcroForm << /Fields [ 21 0 R ] /SigFlags 3 >> /Type "
                                          "/Catalog");
    }
    u.objects[1] = catalog;
    QByteArray page = objectText(basePath, 4);
    // The page gets 21 first in an existing /Annots array, or a new one inserted before /Type
    // /Page.
    u.objects[4] = page.contains("/Annots [ ")
                       ? withFirst(page, "/Annots", "21 0 R")
                       : page.replace("/Type /Page", "/Annots [ 21 0 R ] /Type /Page");
    u.objects[21] = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Certificacao) /V 20 0 R /Rect "
                    "[ 0 0 0 0 ] /F 132 /P 4 0 R >>";
    return u;
}

} // namespace verif
