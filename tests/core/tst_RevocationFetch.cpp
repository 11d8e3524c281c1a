// Revocation status and issuers' certificates fetched from a PKI of our own on 127.0.0.1: a
// sound OCSP answer is taken, every unsound one is refused by name and the CRL is used
// instead; when nothing can be had the failure names each server and what went wrong.

#include "PkiServer.h"
#include "TsaServer.h"
#include "core/revocation/RevocationFetch.h"
#include "core/signing/TimestampClient.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Fault = PkiServer::Fault;
using Path = PkiServer::Path;
using Status = FetchedStatus::Status;

namespace {

// One set of options, built from 1500 ms, that every fetch in this file shares.
const RevocationOptions quick{1500ms};

QDateTime wholeSeconds(const QDateTime& t)
{
    return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

TEST(RevocationFetch, OcspAnswersGoodFromTheDelegatedResponderOrTheIssuer)
{
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    // Each OCSP signing mode is tried on the same server. Only the delegated mode needs the
    // responder's own certificate to be carried back.
    for (const bool byIssuer : {false, true}) {
        SCOPED_TRACE(byIssuer ? "signed by the issuer" : "signed by the delegated responder");
        pki.setOcspSignedByIssuer(byIssuer);
        const FetchedStatus s =
            fetchRevocationStatus(pki.signer().cert.get(), pki.intermediate().cert.get(), quick);
        ASSERT_TRUE(s.known()) << s.failure.toStdString();
        EXPECT_EQ(s.status, Status::Good);
        EXPECT_EQ(s.source, pki.url() + "/ocsp");
        EXPECT_FALSE(s.ocspResponse.isEmpty());
        EXPECT_TRUE(s.crl.isEmpty());
        // The answer's thisUpdate must lie within 120 seconds of now, which shows it was made for
        // this request.
        EXPECT_LT(qAbs(s.thisUpdate.secsTo(QDateTime::currentDateTimeUtc())), 120);
        // A delegated answer brings the responder's certificate, so the count is 1. An answer
        // signed by the issuer brings none, so the count is 0.
        ASSERT_EQ(s.responderCerts.size(), byIssuer ? 0u : 1u);
        if (!byIssuer) {
            EXPECT_EQ(X509_cmp(s.responderCerts[0].get(), pki.responder().cert.get()), 0);
        }
    }
    // The intermediate, answered for by the root itself.
    const FetchedStatus s =
        fetchRevocationStatus(pki.intermediate().cert.get(), pki.root().cert.get(), quick);
    EXPECT_EQ(s.status, Status::Good) << s.failure.toStdString();
    // No CRL request was made in either pass or for the intermediate. A sound OCSP answer ends the
    // lookup, and the CRL is only the fallback.
    EXPECT_EQ(pki.requests(Path::Crl), 0);
}

TEST(RevocationFetch, ARevokedCertificateIsReportedWithItsDateByOcspAndByCrl)
{
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    const QDateTime when = wholeSeconds(QDateTime::currentDateTimeUtc().addDays(-2));
    // Only the time-stamping certificate is revoked, so the signer checked at the end stays good
    // on the same CRL.
    pki.revoke(pki.timeStamping(), when);
    for (const bool ocspDown : {false, true}) {
        SCOPED_TRACE(ocspDown ? "CRL" : "OCSP");
        // The second pass breaks OCSP with an HTTP 500, so the same revocation must come from the
        // CRL instead.
        pki.setFault(Path::Ocsp, ocspDown ? Fault::Http500 : Fault::None);
        const FetchedStatus s = fetchRevocationStatus(pki.timeStamping().cert.get(),
                                                      pki.intermediate().cert.get(), quick);
        ASSERT_TRUE(s.known()) << s.failure.toStdString();
        EXPECT_EQ(s.status, Status::Revoked);
        EXPECT_EQ(s.revokedAt, when);
        // Exactly one of ocspResponse and crl is filled, which tells which source gave the answer.
        EXPECT_EQ(s.ocspResponse.isEmpty(), ocspDown);
        EXPECT_EQ(s.crl.isEmpty(), !ocspDown);
    }
    // The signer, not revoked, is still good on the same CRL.
    const FetchedStatus s =
        fetchRevocationStatus(pki.signer().cert.get(), pki.intermediate().cert.get(), quick);
    EXPECT_EQ(s.status, Status::Good) << s.failure.toStdString();
    // The OCSP fault from the loop's last pass is still set, so the good status here comes from
    // the CRL, and source names the CRL's URL.
    EXPECT_EQ(s.source, pki.url() + "/crl/intermediaria.crl");
}

TEST(RevocationFetch, AnUnsoundOcspAnswerIsRefusedAndTheCrlUsedInstead)
{
    const struct
    {
        Fault fault;
        const char* says; // empty: the answer is sound after all
    } cases[] = {
        {Fault::Http500, "respondeu com o erro HTTP 500"},
        {Fault::Silent, "não respondeu em"},
        {Fault::Garbage, "não é uma resposta OCSP"},
        {Fault::WrongNonce, "o número único do pedido voltou trocado"},
        {Fault::BadSignature, "a assinatura da resposta não confere"},
        {Fault::StrangerSigned, "foi assinada por Respondedor Estranho, a quem o emissor não"},
        {Fault::Stale, "está vencida desde"},
        {Fault::OtherSerial, "não fala do certificado perguntado"},
        {Fault::NoNonce, ""},
    };
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    X509* cert = pki.signer().cert.get();
    X509* issuer = pki.intermediate().cert.get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        pki.setFault(Path::Ocsp, c.fault);
        // The CRL is reset on every row because the previous row left it at HTTP 500 in the check
        // below.
        pki.setFault(Path::Crl, Fault::None);
        const FetchedStatus s = fetchRevocationStatus(cert, issuer, quick);
        ASSERT_TRUE(s.known()) << s.failure.toStdString();
        EXPECT_EQ(s.status, Status::Good);
        // For the NoNonce row, whose message is empty, the OCSP answer is kept and no CRL is
        // fetched. Every other row is the reverse.
        EXPECT_EQ(s.crl.isEmpty(), !*c.says);
        EXPECT_EQ(s.ocspResponse.isEmpty(), !!*c.says);
        // The NoNonce row has no fault message to look for, so the check with both servers down is
        // skipped for it.
        if (!*c.says)
            continue;
        // With the CRL gone too, the OCSP server's fault is what is told.
        pki.setFault(Path::Crl, Fault::Http500);
        const FetchedStatus none = fetchRevocationStatus(cert, issuer, quick);
        EXPECT_FALSE(none.known());
        EXPECT_EQ(none.status, Status::Unknown);
        EXPECT_TRUE(none.ocspResponse.isEmpty() && none.crl.isEmpty());
        // The failure text must hold both the refusal reason for this row and the OCSP URL, so the
        // user learns which server failed and how.
        EXPECT_TRUE(none.failure.contains(c.says)) << none.failure.toStdString();
        EXPECT_TRUE(none.failure.contains(pki.url() + "/ocsp")) << none.failure.toStdString();
    }
}

TEST(RevocationFetch, AnUnsoundCrlIsRefusedByName)
{
    const struct
    {
        Fault fault;
        const char* says;
    } cases[] = {
        {Fault::Http500, "respondeu com o erro HTTP 500"},
        {Fault::Garbage, "não é uma lista de revogação"},
        {Fault::StrangerSigned, "não foi assinada pelo emissor do certificado"},
        {Fault::Stale, "está vencida desde"},
    };
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    // OCSP stays broken for every row, so the CRL is the only source and each CRL fault must
    // surface.
    pki.setFault(Path::Ocsp, Fault::Http500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        pki.setFault(Path::Crl, c.fault);
        const FetchedStatus s =
            fetchRevocationStatus(pki.signer().cert.get(), pki.intermediate().cert.get(), quick);
        EXPECT_FALSE(s.known());
        EXPECT_TRUE(s.crl.isEmpty());
        const QString crl = pki.url() + "/crl/intermediaria.crl";
        EXPECT_TRUE(s.failure.contains(c.says)) << s.failure.toStdString();
        EXPECT_TRUE(s.failure.contains(crl)) << s.failure.toStdString();
        // The OCSP server's HTTP 500 is reported next to the CRL's fault, so the failure names
        // both servers.
        EXPECT_TRUE(s.failure.contains("o servidor " + pki.url() +
                                       "/ocsp respondeu com o erro "
                                       "HTTP 500"))
            << s.failure.toStdString();
    }
}

TEST(RevocationFetch, ACertificateThatNamesNoServerIsSaidSo)
{
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    // The root names neither an OCSP server nor a distribution point.
    const FetchedStatus s =
        fetchRevocationStatus(pki.root().cert.get(), pki.root().cert.get(), quick);
    EXPECT_FALSE(s.known());
    EXPECT_EQ(s.failure, QString("o certificado de Raiz Zolvane Teste On-line não indica onde "
                                 "consultar a revogação (nem servidor OCSP nem lista de "
                                 "revogação por HTTP)"));
    // No request of any kind reaches the server when the certificate names nowhere to ask.
    EXPECT_EQ(pki.requests(), 0);
}

TEST(RevocationFetch, IssuersComeAsOneCertificateOrAsABundle)
{
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    for (const bool bundle : {false, true}) {
        SCOPED_TRACE(bundle ? "PKCS#7 bundle" : "DER certificate");
        pki.setIssuersAsBundle(bundle);
        // The failure starts out non-empty, so the check below proves that a successful fetch
        // clears it.
        QString failure = "antes";
        const std::vector<ssl::Cert> got =
            fetchIssuerCertificates(pki.signer().cert.get(), quick, &failure);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        // A bundle carries the intermediate first and then the root. A single DER answer carries
        // only the intermediate.
        ASSERT_EQ(got.size(), bundle ? 2u : 1u);
        EXPECT_EQ(X509_cmp(got[0].get(), pki.intermediate().cert.get()), 0);
        if (bundle) {
            EXPECT_EQ(X509_cmp(got[1].get(), pki.root().cert.get()), 0);
        }
    }
    pki.setFault(Path::Certs, Fault::Garbage);
    QString failure;
    EXPECT_TRUE(fetchIssuerCertificates(pki.signer().cert.get(), quick, &failure).empty());
    EXPECT_EQ(failure, QString("o endereço %1/certs/intermediaria.cer não traz o certificado do "
                               "emissor de Ana Pereira Teste")
                           .arg(pki.url()));
    pki.setFault(Path::Certs, Fault::Http500);
    EXPECT_TRUE(fetchIssuerCertificates(pki.signer().cert.get(), quick, &failure).empty());
    EXPECT_TRUE(failure.contains("respondeu com o erro HTTP 500")) << failure.toStdString();
    // One request per fetch gives four: two from the loop, one with the garbage answer and one
    // with the HTTP 500.
    EXPECT_EQ(pki.requests(Path::Certs), 4);
}

TEST(RevocationFetch, TheTimeStampAuthorityOfThePkiGrantsTokensWithItsChain)
{
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    TsaServer tsa(pki);
    ASSERT_TRUE(tsa.ok());
    // Requests a token over one text from a single authority URL. The authority is served by the
    // same test PKI.
    const Timestamp t = requestTimestamp("carimbado", {QUrl(tsa.url())});
    ASSERT_TRUE(t.ok()) << t.failure.toStdString();
    EXPECT_EQ(t.authority, QString("Carimbo do Tempo Teste"));
    const auto* p = reinterpret_cast<const unsigned char*>(t.token.constData());
    // d2i_CMS_ContentInfo advances p, so p is a copy of the token's start.
    const ssl::Cms token(d2i_CMS_ContentInfo(nullptr, &p, long(t.token.size())));
    ASSERT_TRUE(token);
    const ssl::CertStack certs(CMS_get1_certs(token.get()));
    // The token carries exactly two certificates. The loop below requires one of them to be the
    // intermediate, so a verifier can build the chain without fetching it.
    ASSERT_EQ(sk_X509_num(certs.get()), 2);
    bool intermediateSent = false;
    for (int i = 0; i < sk_X509_num(certs.get()); ++i)
        intermediateSent = intermediateSent || X509_cmp(sk_X509_value(certs.get(), i),
                                                        pki.intermediate().cert.get()) == 0;
    EXPECT_TRUE(intermediateSent);
    // Its own status is had like any other certificate's.
    EXPECT_EQ(
        fetchRevocationStatus(pki.timeStamping().cert.get(), pki.intermediate().cert.get(), quick)
            .status,
        Status::Good);
}
