// The updates that make a signature last: the document security store (validation data and
// /VRI entries) and the document time-stamp, written after files signed by other signers (a
// certification with /P 1 among them), read back by pdfsig, qpdf and our verifier, and judged
// by an independent look at what they hold.

#include "ChangeFixtures.h"
#include "DssReading.h"
#include "TsaServer.h"
#include "core/longterm/DocumentTimestamp.h"
#include "core/longterm/DssUpdate.h"
#include "core/pdf/PdfRevisions.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <qpdf/QPDF.hh>

using namespace verif;

namespace {

// The /Contents value of every signature field of the form, in order.
std::vector<QByteArray> signatureContents(QPDF& pdf)
{
    std::vector<QByteArray> out;
    for (auto f : pdf.getRoot().getKey("/AcroForm").getKey("/Fields").getArrayAsVector())
        if (f.getKey("/FT").isNameAndEquals("/Sig") && f.getKey("/V").isDictionary()) {
            const std::string s = f.getKey("/V").getKey("/Contents").getStringValue();
            out.emplace_back(s.data(), qsizetype(s.size()));
        }
    return out;
}

// The SHA-256 imprint of the RFC 3161 token in the hexadecimal /Contents that `pdf`'s last
// /ByteRange leaves out, and the SHA-256 of the bytes that /ByteRange covers.
std::pair<QByteArray, QByteArray> imprintAndRanges(const QByteArray& pdf)
{
    const ByteRange r = byteRange(pdf);
    const QByteArray covered = pdf.mid(r.v[0], r.v[1]) + pdf.mid(r.v[2], r.v[3]);
    const QByteArray token = QByteArray::fromHex(pdf.mid(r.v[1] + 1, r.v[2] - r.v[1] - 2));
    const auto* p = reinterpret_cast<const unsigned char*>(token.constData());
    std::unique_ptr<PKCS7, ssl::Deleter<PKCS7, PKCS7_free>> p7(
        d2i_PKCS7(nullptr, &p, long(token.size())));
    std::unique_ptr<TS_TST_INFO, ssl::Deleter<TS_TST_INFO, TS_TST_INFO_free>> info(
        p7 ? PKCS7_to_TS_TST_INFO(p7.get()) : nullptr);
    if (!info)
        return {};
    const ASN1_OCTET_STRING* m = TS_MSG_IMPRINT_get_msg(TS_TST_INFO_get_msg_imprint(info.get()));
    return {
        QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(m)), ASN1_STRING_length(m)),
        QCryptographicHash::hash(covered, QCryptographicHash::Sha256)};
}

// Every signature of `file` valid in pdfsig and in our verifier (the test authority trusted),
// and qpdf finds nothing wrong. `count` signatures, the last `timestamps` of them document
// time-stamps, which pdfsig lists but does not verify.
void expectAllValid(const QString& file, int count, int timestamps = 0)
{
    EXPECT_TRUE(qpdfCheck(file)) << file.toStdString();
    const QStringList verdicts = pdfsigVerdicts(file);
    ASSERT_EQ(verdicts.size(), count);
    EXPECT_EQ(verdicts.mid(0, count - timestamps),
              QStringList(count - timestamps, QStringLiteral("Signature is Valid.")));
    SignatureVerifier v(file, testAnchors());
    ASSERT_EQ(v.numSignatures(), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(v.result(i).status, SignatureStatus::Valid)
            << i << ": " << v.result(i).reason.toStdString();
}

class LongTermUpdatesTest : public VerifChangesTest
{
protected:
    // The contract signed by `by` (see signedBy), or, for "pdfsig-xref-stream", the contract
    // rewritten with cross-reference and object streams first.
    QString signedInput(const QString& by)
    {
        if (by != "pdfsig-xref-stream")
            return signedBy(by, contract());
        writeAll(path("plain.pdf"), contract());
        EXPECT_EQ(
            runTool("qpdf", {"--object-streams=generate", path("plain.pdf"), path("streams.pdf")})
                .exitCode,
            0);
        return signedBy("pdfsig", readAll(path("streams.pdf")));
    }

    // A small PKI of its own: the validation data only has to be real DER.
    void makeData()
    {
        root = pki::issue({QStringLiteral("Raiz LT"),
                           {},
                           QDateTime::currentDateTimeUtc().addDays(-1),
                           QDateTime::currentDateTimeUtc().addDays(365),
                           true,
                           "critical,keyCertSign,cRLSign"},
                          nullptr, dir.path(), "raiz");
        leaf = pki::issue({}, &root, dir.path(), "folha");
        other = pki::issue({QStringLiteral("Outro")}, &root, dir.path(), "outro");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        ocsp = pki::makeOcsp(root, root, leaf.cert.get(), now);
        crl = pki::makeCrl(root, {}, now, now.addDays(7));
        crl2 = pki::makeCrl(root, {{other.cert.get(), now}}, now, now.addDays(7));
    }

    pki::TestCert root, leaf, other;
    QByteArray ocsp, crl, crl2;
};

TEST_F(LongTermUpdatesTest, DssUpdateAddsEachValueOnceKeepsWhatIsThereAndEverySignature)
{
    makeData();
    for (const char* by : {"pdfsig", "pdfsig-xref-stream", "certify-1"}) {
        SCOPED_TRACE(by);
        const QString in = signedInput(by);
        const QByteArray before = readAll(in);
        QByteArray key;
        {
            QPDF pdf;
            pdf.processFile(in.toLocal8Bit().constData());
            const auto contents = signatureContents(pdf);
            ASSERT_EQ(contents.size(), 1u);
            key = vriKey(contents[0]);
        }
        DssAddition first;
        first.certs = {derOf(root.cert.get()), derOf(leaf.cert.get()), derOf(leaf.cert.get())};
        first.ocsps = {ocsp};
        first.crls = {crl};
        QPDF probe;
        probe.processFile(in.toLocal8Bit().constData());
        first.vri = {{signatureContents(probe)[0], {derOf(leaf.cert.get())}, {ocsp}, {}}};
        const QString once = path(QString(by) + "-dss1.pdf");
        QString error;
        ASSERT_TRUE(writeDssUpdate(in, first, once, error)) << error.toStdString();

        // A second store over the first: a certificate and a CRL already there, one of each
        // new, the same signature's entry extended.
        DssAddition second;
        second.certs = {derOf(root.cert.get()), derOf(other.cert.get())};
        second.crls = {crl, crl2};
        second.vri = {{first.vri[0].contents, {derOf(root.cert.get())}, {}, {crl2}}};
        const QString twice = path(QString(by) + "-dss2.pdf");
        ASSERT_TRUE(writeDssUpdate(once, second, twice, error)) << error.toStdString();

        const QByteArray out = readAll(twice);
        EXPECT_TRUE(out.startsWith(readAll(once)));
        EXPECT_TRUE(out.startsWith(before));
        const auto xref = lastStartXref(twice);
        ASSERT_TRUE(xref);
        EXPECT_EQ(xrefSectionIsStream(twice, *xref), xrefSectionIsStream(in, *lastStartXref(in)));
        expectAllValid(twice, 1);

        QPDF pdf;
        pdf.processFile(twice.toLocal8Bit().constData());
        auto dss = pdf.getRoot().getKey("/DSS");
        EXPECT_EQ(streamsOf(dss.getKey("/Certs")),
                  (std::vector<QByteArray>{derOf(root.cert.get()), derOf(leaf.cert.get()),
                                           derOf(other.cert.get())}));
        EXPECT_EQ(streamsOf(dss.getKey("/OCSPs")), std::vector<QByteArray>{ocsp});
        EXPECT_EQ(streamsOf(dss.getKey("/CRLs")), (std::vector<QByteArray>{crl, crl2}));
        auto vri = dss.getKey("/VRI").getKey("/" + key.toStdString());
        ASSERT_TRUE(vri.isDictionary()) << key.toStdString();
        EXPECT_EQ(streamsOf(vri.getKey("/Cert")),
                  (std::vector<QByteArray>{derOf(leaf.cert.get()), derOf(root.cert.get())}));
        EXPECT_EQ(streamsOf(vri.getKey("/OCSP")), std::vector<QByteArray>{ocsp});
        EXPECT_EQ(streamsOf(vri.getKey("/CRL")), std::vector<QByteArray>{crl2});
    }
}

// In an encrypted file the store's streams are encrypted as the file's own are: qpdf, with
// the empty user password, decodes them to the DER given.
TEST_F(LongTermUpdatesTest, DssUpdateOfAnEncryptedFile)
{
    makeData();
    writeAll(path("plain.pdf"), contract());
    for (const char* bits : {"40", "128", "256"}) {
        SCOPED_TRACE(bits);
        const QString locked = path(QString("locked-%1.pdf").arg(bits));
        QStringList args;
        if (QByteArray(bits) == "40")
            args << "--allow-weak-crypto";
        args << "--encrypt"
             << ""
             << "dono" << bits;
        if (QByteArray(bits) == "128")
            args << "--use-aes=y";
        EXPECT_EQ(runTool("qpdf", args + QStringList{"--", path("plain.pdf"), locked}).exitCode, 0);
        DssAddition data;
        data.certs = {derOf(root.cert.get())};
        data.ocsps = {ocsp};
        const QString out = path(QString("locked-%1-dss.pdf").arg(bits));
        QString error;
        ASSERT_TRUE(writeDssUpdate(locked, data, out, error)) << error.toStdString();
        EXPECT_TRUE(qpdfCheck(out));
        QPDF pdf;
        pdf.processFile(out.toLocal8Bit().constData(), "");
        auto dss = pdf.getRoot().getKey("/DSS");
        EXPECT_EQ(streamsOf(dss.getKey("/Certs")), std::vector<QByteArray>{data.certs[0]});
        EXPECT_EQ(streamsOf(dss.getKey("/OCSPs")), std::vector<QByteArray>{ocsp});
    }
}

TEST_F(LongTermUpdatesTest, DocumentTimestampCoversTheFileAndCanBeRenewed)
{
    makeData();
    TsaServer tsa;
    ASSERT_TRUE(tsa.ok());
    TimestampOptions options;
    options.server = QUrl(tsa.url());
    for (const char* by : {"pdfsig", "pdfsig-xref-stream", "certify-1"}) {
        SCOPED_TRACE(by);
        const QString in = signedInput(by);
        DssAddition data;
        data.certs = {derOf(root.cert.get())};
        const QString withDss = path(QString(by) + "-dss.pdf");
        QString error;
        ASSERT_TRUE(writeDssUpdate(in, data, withDss, error)) << error.toStdString();

        // Stamped, then stamped again over the first stamp (a renewal).
        QString last = withDss;
        for (int round = 1; round <= 2; ++round) {
            const QString out = path(QString("%1-lta%2.pdf").arg(by).arg(round));
            const int asked = tsa.requests();
            const Timestamp t = writeDocumentTimestamp(last, options, out);
            ASSERT_TRUE(t.ok()) << t.failure.toStdString();
            EXPECT_EQ(tsa.requests() - asked, 2); // the first measures the room
            const QByteArray bytes = readAll(out);
            EXPECT_TRUE(bytes.startsWith(readAll(last)));
            const auto [imprint, ranges] = imprintAndRanges(bytes);
            EXPECT_EQ(imprint.toHex(), ranges.toHex());
            expectAllValid(out, 1 + round, round);
            SignatureVerifier v(out, testAnchors());
            EXPECT_TRUE(v.result(round).isDocumentTimestamp);
            last = out;
        }
    }
}

TEST_F(LongTermUpdatesTest, NoDocumentTimestampIsWrittenWhenTheServerFails)
{
    const QString in = signedInput("pdfsig");
    TsaServer failing(TsaServer::Mode::Http500), silent(TsaServer::Mode::Silent),
        wrong(TsaServer::Mode::WrongImprint);
    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(TsaServer::closedPort());
    const struct
    {
        QString url;
        const char* says;
    } cases[] = {{failing.url(), "HTTP 500"},
                 {silent.url(), "não respondeu"},
                 {wrong.url(), "não é do resumo enviado"},
                 {closed, "não foi possível conectar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TimestampOptions options;
        options.server = QUrl(c.url);
        options.timeLimit = std::chrono::milliseconds(1500);
        const QString out = path("falhou.pdf");
        const Timestamp t = writeDocumentTimestamp(in, options, out);
        EXPECT_FALSE(t.ok());
        EXPECT_TRUE(t.failure.contains(QString::fromUtf8(c.says))) << t.failure.toStdString();
        EXPECT_TRUE(t.failure.contains(c.url)) << t.failure.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

} // namespace
