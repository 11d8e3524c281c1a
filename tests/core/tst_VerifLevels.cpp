// The PAdES baseline level each signature reaches and what the next one needs, the signature
// policy against the shipped table, and the signer's revocation as the document's own data
// says it: files signed, time-stamped and given a /DSS by the test, one level at a time.

#include "Fixtures.h"
#include "TestPki.h"
#include "VerifFixtures.h"
#include "core/jobs/untVerificarAssinaturas.h"
#include "core/verification/SignaturePolicies.h"
#include "core/verification/SignatureVerifier.h"
#include "core/verification/VerificationReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace fixtures;
using namespace verif;
using pki::CertOrder;
using pki::TestCert;

namespace {

// Taken once at static initialisation; every certificate validity, stamp time and revocation time
// below is set relative to it.
const QDateTime kNow = QDateTime::currentDateTimeUtc();
// When the revocation data was issued: a minute ago, due again in a week.
const QDateTime kIssued = kNow.addSecs(-60);

// Builds one PKI for the whole suite: root, an intermediate under it, and the signer, an expired
// certificate and a time-stamp authority, all three under the intermediate. Each test gets its own
// temporary directory and a one-page plain PDF; every file it builds is a new numbered step.
class VerifLevelsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pkiDir = std::make_unique<QTemporaryDir>();
        const QString f = pkiDir->path();
        CertOrder rootSpec;
        rootSpec.commonName = QStringLiteral("Raiz Níveis Teste");
        rootSpec.ca = true;
        // A null issuer makes the root self-issued.
        root = pki::issue(rootSpec, nullptr, f, "root");
        // Copying rootSpec keeps the CA flag; only the name changes.
        CertOrder midSpec = rootSpec;
        midSpec.commonName = QStringLiteral("AC Intermediária Níveis");
        mid = pki::issue(midSpec, &root, f, "mid");
        signer = pki::issue(CertOrder{}, &mid, f, "signer");
        CertOrder expiredSpec;
        expiredSpec.commonName = QStringLiteral("Certificado Vencido");
        // Valid from 400 days ago until 10 days ago, so a stamp 20 days ago still falls inside its
        // validity.
        expiredSpec.notBefore = kNow.addDays(-400);
        expiredSpec.notAfter = kNow.addDays(-10);
        expired = pki::issue(expiredSpec, &mid, f, "expired");
        CertOrder tsaSpec{QStringLiteral("Carimbo do Tempo Teste")};
        // The time-stamp authority's certificate carries a critical timeStamping extended key
        // usage.
        tsaSpec.extendedKeyUsage = "critical,timeStamping";
        tsa = pki::issue(tsaSpec, &mid, f, "tsa");
    }
    // Removes the suite's key and certificate files once every test has run.
    static void TearDownTestSuite() { pkiDir.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(testSigner().ok);
        plain = path("plain.pdf");
        makePdf(plain, 1, QStringLiteral("Contrato"));
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // made is incremented first, so a test's first file is passo1.pdf; each test's fixture starts
    // again at zero.
    QString next() { return path("passo" + QString::number(++made) + ".pdf"); }

    // Only the root is trusted, so the intermediate must come from the signature or from the /DSS.
    static TrustAnchors rootOnly() { return {false, {}, {root.pemPath}}; }

    // A CRL issued a minute ago and due in a week; with no revoked entries, it says that nobody is
    // revoked.
    static QByteArray crlOf(const TestCert& issuer,
                            const std::vector<std::pair<X509*, QDateTime>>& revoked = {})
    {
        return pki::makeCrl(issuer, revoked, kIssued, kNow.addDays(7));
    }

    // Everything the signer's chain and the time-stamp authority's need: the certificates, a
    // CRL of each authority.
    static DssItems complete(const TestCert& who)
    {
        // The intermediate's CRL covers both the signer and the time-stamp authority, and the
        // root's CRL covers the intermediate; the third member, OCSP, stays empty.
        return {{certDer(mid.cert.get()), certDer(tsa.cert.get()), certDer(who.cert.get())},
                {crlOf(mid), crlOf(root)},
                {}};
    }

    // The signer's chain only: an OCSP answer for the signer, a CRL of the root for the
    // intermediate; nothing for the time-stamp authority.
    static DssItems signerOnly(const TestCert& who)
    {
        // Without the time-stamp authority's certificate and CRL, a file given only this does not
        // reach B-LT.
        return {{certDer(mid.cert.get()), certDer(who.cert.get())},
                {crlOf(root)},
                {pki::makeOcsp(mid, mid, who.cert.get(), kIssued)}};
    }

    // `file` signed by `who` (with its intermediate), with its own time-stamp at `stampAt`
    // when valid and the policy `policy` (hash `policyHash`) when given.
    QString sign(const TestCert& who, const QDateTime& stampAt, const QByteArray& policy = {},
                 const QByteArray& policyHash = {})
    {
        CraftOptions o;
        o.cms.signer = &who;
        o.cms.extraCerts = {&mid};
        // The declared signing date is 30 days ago, in PDF date form, e.g. D:20240101120000Z.
        o.date =
            "D:" + kNow.addDays(-30).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z";
        // An invalid QDateTime means the signature gets no time-stamp of its own.
        if (stampAt.isValid()) {
            o.cms.timeStampAuthority = &tsa;
            o.cms.timeStampAt = stampAt;
        }
        // Empty values add no signature policy.
        o.cms.policyOid = policy;
        o.cms.policyHash = policyHash;
        const QString out = next();
        // EXPECT rather than ASSERT, because ASSERT only works in functions returning void.
        EXPECT_TRUE(craftSigned(plain, out, o));
        return out;
    }

    QString addDss(const QString& file, const DssItems& items)
    {
        const QString out = next();
        // The output is a new file; the input is left as it was, so earlier steps stay readable.
        writeAll(out, withDss(file, items));
        return out;
    }

    QString addDocumentTimeStamp(const QString& file)
    {
        CraftOptions o;
        // The document time-stamp is signed by the time-stamp authority, with the intermediate
        // included so that it chains to the root.
        o.docTimeStamp = true;
        o.cms.signer = &tsa;
        o.cms.extraCerts = {&mid};
        const QString out = next();
        EXPECT_TRUE(craftSigned(file, out, o));
        return out;
    }

    static inline std::unique_ptr<QTemporaryDir> pkiDir;
    static inline TestCert root, mid, signer, expired, tsa;
    QTemporaryDir dir;
    QString plain;
    // Numbers the step files within one test.
    int made = 0;
};

// One file per level, each built from the one before, and what the next level needs.
TEST_F(VerifLevelsTest, LevelReachedAndWhatTheNextOneNeeds)
{
    // What is done to a signed file, in order, after signing.
    enum Step
    {
        Dss,
        DssSignerOnly,
        DocStamp
    };
    struct Case
    {
        const char* what;
        const TestCert* who;
        QDateTime stampAt; // its own time-stamp, when valid
        std::vector<Step> after;
        SignatureLevel level; // None: the signature is not valid (indeterminate here)
        QString missing;
        QString revocationSource; // what said the signer was not revoked ("" for nothing)
        QString stampMissing;     // the document time-stamp's, when there is one
    };
    // expiredAt lies between the expired certificate's notBefore and notAfter, so its time-stamp
    // shows the signature existed while the certificate was valid.
    const QDateTime hourAgo = kNow.addSecs(-3600), expiredAt = kNow.addDays(-20);
    const QString noStamp = QStringLiteral("falta um carimbo do tempo");
    const QString noDss = QStringLiteral("faltam dados de validação (DSS)");
    const QString noArchive =
        QStringLiteral("falta um carimbo do tempo de documento depois do DSS");
    using L = SignatureLevel;
    // clang-format off
    const Case cases[] = {
        {"B-B", &signer, {}, {}, L::BB, noStamp, "", ""},
        {"B-T: its own time-stamp", &signer, hourAgo, {}, L::BT, noDss, "", ""},
        {"B-T: a document time-stamp covers it", &signer, {}, {DocStamp}, L::BT, noDss, "", noDss},
        {"B-T: a DSS without the time-stamp authority's revocation data",
                                  &signer, hourAgo, {DssSignerOnly}, L::BT, noDss, "OCSP", ""},
        {"B-LT", &signer, hourAgo, {Dss}, L::BLT, noArchive, "LCR", ""},
        {"B-LT: the certificate expired after its time-stamp",
                                  &expired, expiredAt, {Dss}, L::BLT, noArchive, "LCR", ""},
        {"B-LT: a document time-stamp before the DSS archives nothing",
                                  &signer, hourAgo, {DocStamp, Dss}, L::BLT, noArchive, "LCR", ""},
        {"B-LTA", &signer, hourAgo, {Dss, DocStamp}, L::BLTA, "", "LCR", noDss},
        {"B-LTA: the archive time-stamp's own validation data after it",
                                  &signer, hourAgo, {Dss, DocStamp, Dss}, L::BLTA, "", "LCR", ""},
        {"expired, no time-stamp: no level at all", &expired, {}, {Dss}, L::None, "", "LCR", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading the cases: a document time-stamp alone gives B-T; an OCSP-only DSS leaves the
        // authority's data missing, so B-T; a complete DSS gives B-LT; B-LTA needs the document
        // time-stamp after the DSS. The archive stamp itself misses its DSS until a second one
        // follows.
        QString file = sign(*c.who, c.stampAt);
        // Steps are applied in order, each to the previous step's file, so {DocStamp, Dss} and
        // {Dss, DocStamp} give different files.
        for (Step step : c.after)
            file = step == DocStamp
                       ? addDocumentTimeStamp(file)
                       : addDss(file, step == Dss ? complete(*c.who) : signerOnly(*c.who));
        SignatureVerifier v(file, rootOnly());
        const int count = v.numSignatures();
        // One signature, plus one entry for each document time-stamp added.
        ASSERT_EQ(count, 1 + int(std::count(c.after.begin(), c.after.end(), DocStamp)));
        // The signature, and the document time-stamps (the form lists the newest first).
        std::vector<SignatureResult> stamps;
        SignatureResult r;
        for (int i = 0; i < count; ++i)
            (v.result(i).isDocumentTimestamp ? stamps.emplace_back() : r) = v.result(i);
        // Exactly one result is the signature itself.
        ASSERT_EQ(int(stamps.size()), count - 1);
        // A None level here comes only from the expired, unstamped case, which must be
        // Indeterminate.
        EXPECT_EQ(r.status,
                  c.level == L::None ? SignatureStatus::Indeterminate : SignatureStatus::Valid)
            << r.reason.toStdString();
        EXPECT_EQ(r.level, c.level) << signatureLevelName(r.level).toStdString();
        EXPECT_EQ(r.levelMissing, c.missing);
        EXPECT_EQ(r.certificate.revocation.source, c.revocationSource);
        // Good exactly when some embedded data vouched for the signer; e.g. B-B has none, so
        // NotChecked.
        EXPECT_EQ(r.certificate.revocation.state, c.revocationSource.isEmpty()
                                                      ? RevocationState::NotChecked
                                                      : RevocationState::Good);
        if (!c.revocationSource.isEmpty()) {
            // Compared at second precision, as kIssued carries milliseconds.
            EXPECT_EQ(r.certificate.revocation.issuedAt.toSecsSinceEpoch(),
                      kIssued.toSecsSinceEpoch());
        }
        // The proof of existence: the time-stamp's time and its authority.
        if (c.stampAt.isValid()) {
            EXPECT_EQ(r.timeProof, TimeProof::SignatureTimeStamp);
            EXPECT_EQ(r.signingTime.toSecsSinceEpoch(), c.stampAt.toSecsSinceEpoch());
            // The authority is reported by its certificate's common name.
            EXPECT_EQ(r.timeStampServer, QStringLiteral("Carimbo do Tempo Teste"));
        }
        // The line the report and the command line show.
        const QString line = textoNivel(r);
        // No level line for a signature that reaches no level.
        EXPECT_EQ(line.isEmpty(), c.level == SignatureLevel::None) << line.toStdString();
        EXPECT_TRUE(line.isEmpty() ||
                    line.startsWith("Nível PAdES alcançado: " + signatureLevelName(c.level)))
            << line.toStdString();
        // The detail lines include the level line whenever there is one.
        EXPECT_EQ(linhasDetalheAssinatura(r).contains(line), !line.isEmpty());
        // Every document time-stamp is listed as one, checked on its own.
        for (const SignatureResult& ts : stamps) {
            EXPECT_EQ(ts.status, SignatureStatus::Valid) << ts.reason.toStdString();
            EXPECT_EQ(ts.integrity, Integrity::Intact);
            EXPECT_EQ(ts.level, SignatureLevel::None);
            // Each document time-stamp's missing item is the case's stampMissing: noDss until a
            // DSS follows it.
            EXPECT_EQ(ts.levelMissing, c.stampMissing);
            EXPECT_TRUE(textoNivel(ts).startsWith("Nível PAdES: carimbo do tempo do documento, "
                                                  "sem nível próprio"));
        }
    }
    // A default result yields no level line at all.
    EXPECT_EQ(textoNivel(SignatureResult{}), QString());
}

// The policy's hash against the shipped table, and the level the policy asks for.
TEST_F(VerifLevelsTest, PolicyHashAgainstTheShippedTable)
{
    const SignaturePolicy* rb = policyByOid(QStringLiteral("2.16.76.1.7.1.11.1.3"));
    const SignaturePolicy* rt = policyByOid(QStringLiteral("2.16.76.1.7.1.12.1.3"));
    // Both policies must be in the shipped table for the cases below.
    ASSERT_TRUE(rb && rt);
    struct Case
    {
        const char* what;
        const SignaturePolicy* policy; // null: an OID not in the table
        QByteArray hash;
        bool stamped;
        PolicyHashCheck check;
        QString problem;
    };
    // The hash is checked against the table's entry for the same OID, so the AD-RT hash under the
    // AD-RB OID still Differs. An OID outside the table is UnknownPolicy. AD-RT without a
    // time-stamp matches its hash but reports that it falls short of B-T.
    const Case cases[] = {
        {"AD-RB with the table's hash", rb, rb->hash, false, PolicyHashCheck::Matches, ""},
        {"AD-RB with another hash", rb, pki::sha256("outra política"), false,
         PolicyHashCheck::Differs, ""},
        {"AD-RB with the hash of another version", rb, rt->hash, false, PolicyHashCheck::Differs,
         ""},
        {"an OID not in the table", nullptr, {}, false, PolicyHashCheck::UnknownPolicy, ""},
        {"AD-RT without a time-stamp", rt, rt->hash, false, PolicyHashCheck::Matches,
         "a política AD-RT exige o nível B-T, mas a assinatura alcança só o nível B-B"},
        {"AD-RT with a time-stamp", rt, rt->hash, true, PolicyHashCheck::Matches, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 1.2.3.4.5 stands for an OID outside the table, carried with no hash.
        const QByteArray oid = c.policy ? c.policy->oid.toLatin1() : QByteArray("1.2.3.4.5");
        const QString file =
            sign(signer, c.stamped ? kNow.addSecs(-3600) : QDateTime(), oid, c.hash);
        const SignatureResult r = SignatureVerifier(file, rootOnly()).result(0);
        // Every case stays Valid: a hash mismatch, an unknown policy or a level shortfall is
        // reported but does not change the status.
        EXPECT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
        EXPECT_EQ(r.policyOid, QString::fromLatin1(oid));
        EXPECT_EQ(r.policyName, c.policy ? c.policy->name() : QString());
        EXPECT_EQ(r.policyHash, c.check);
        EXPECT_EQ(r.policyProblem, c.problem);
        const QStringList lines = linhasDetalheAssinatura(r);
        const auto policyLine = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(QStringLiteral("Política de assinatura: "));
        });
        // Every case, even an unknown OID, must show a policy line.
        ASSERT_NE(policyLine, lines.end());
        EXPECT_TRUE(policyLine->contains(policyHashText(c.check))) << policyLine->toStdString();
        // A level shortfall, when there is one, appears in that same line.
        EXPECT_TRUE(c.problem.isEmpty() || policyLine->contains(c.problem));
    }
}

// Good or revoked, with the kind and date of the data that says so: from the /DSS and from
// the signature's own revocation values.
TEST_F(VerifLevelsTest, SignerRevocationFromTheEmbeddedData)
{
    const QDateTime revokedAt = kNow.addDays(-2);
    struct Case
    {
        const char* what;
        QDateTime stampAt;
        std::function<QString(const QString&)> embed;
        SignatureStatus status;
        RevocationState state;
        QString source;
    };
    // The first case revokes the signer 2 days ago with no time-stamp, so it is Indeterminate. The
    // second has a time-stamp 7 days ago, before the revocation, so it stays Valid while still
    // reported Revoked. The third has no /DSS and carries a good OCSP inside the signature.
    const Case cases[] = {
        {"revoked by a CRL in the DSS, no time-stamp",
         {},
         [&](const QString& f) {
             return addDss(f, {{certDer(mid.cert.get())},
                               {crlOf(mid, {{signer.cert.get(), revokedAt}}), crlOf(root)},
                               {}});
         },
         SignatureStatus::Indeterminate,
         RevocationState::Revoked,
         "LCR"},
        {"revoked by OCSP in the DSS after its time-stamp", kNow.addDays(-7),
         [&](const QString& f) {
             // This DSS holds only the OCSP answer; the intermediate comes from the certificates
             // in the signature.
             return addDss(
                 f, {{}, {}, {pki::makeOcsp(mid, mid, signer.cert.get(), kIssued, revokedAt)}});
         },
         SignatureStatus::Valid, RevocationState::Revoked, "OCSP"},
        {"good by OCSP carried in the signature",
         {},
         {},
         SignatureStatus::Valid,
         RevocationState::Good,
         "OCSP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString file;
        // An empty embed marks the case whose OCSP answer travels inside the CMS signature.
        if (c.embed) {
            file = c.embed(sign(signer, c.stampAt));
        } else {
            CraftOptions o;
            o.cms.signer = &signer;
            o.cms.extraCerts = {&mid};
            // Revocation values archived in the signature itself, built in one step instead of by
            // sign().
            o.cms.archivedOcsps = {pki::makeOcsp(mid, mid, signer.cert.get(), kIssued)};
            file = next();
            ASSERT_TRUE(craftSigned(plain, file, o));
        }
        const SignatureResult r = SignatureVerifier(file, rootOnly()).result(0);
        EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
        const RevocationFinding& f = r.certificate.revocation;
        EXPECT_EQ(f.state, c.state);
        EXPECT_EQ(f.source, c.source);
        // Every case's CRL or OCSP was issued at kIssued.
        EXPECT_EQ(f.issuedAt.toSecsSinceEpoch(), kIssued.toSecsSinceEpoch());
        const QString text = textoRevogacao(r.certificate);
        if (c.state == RevocationState::Revoked) {
            EXPECT_EQ(f.revokedAt.toSecsSinceEpoch(), revokedAt.toSecsSinceEpoch());
            // The text for a revoked signer gives the revocation date, the data kind and its issue
            // date, and marks the data as coming from the document.
            EXPECT_EQ(text, "; revogação: revogado em " + textoDataHora(revokedAt) + " segundo " +
                                c.source + " de " + textoDataHora(kIssued) +
                                ", dados do documento");
        } else {
            EXPECT_FALSE(f.revokedAt.isValid());
            EXPECT_EQ(text, "; revogação: não revogado segundo " + c.source + " de " +
                                textoDataHora(kIssued) + ", dados do documento");
        }
    }
}

} // namespace
