// The time-stamp client against a server of our own on 127.0.0.1: a proper answer is taken
// (and stands up to OpenSSL's own verifier), every bad one is refused with a message that
// names the server and what went wrong.

#include "Fixtures.h"
#include "TsaServer.h"
#include "VerifFixtures.h"
#include "core/signing/TimestampClient.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A real server's answer must pass the client's own checks and also OpenSSL's separate
// verification of the stored token over the same bytes.
TEST(TimestampClient, AGrantedTokenIsCheckedAndKept)
{
    TsaServer server;
    ASSERT_TRUE(server.ok());
    const QByteArray stamped = "o valor da assinatura";
    const Timestamp t = requestTimestamp(stamped, {QUrl(server.url())});
    ASSERT_TRUE(t.ok()) << t.failure.toStdString();
    EXPECT_EQ(t.authority, QString("Carimbo do Tempo Zolvane Teste"));
    // The stamped time must lie within two minutes of this machine's clock, on either side.
    EXPECT_LT(qAbs(t.time.secsTo(QDateTime::currentDateTimeUtc())), 120);

    // OpenSSL's own verifier: the token covers these bytes and chains to the test authority.
    QTemporaryDir dir;
    const QString token = dir.filePath("token.der"), data = dir.filePath("dados");
    fixtures::writeFile(token, t.token);
    fixtures::writeFile(data, stamped);
    const auto& s = verif::testSigner();
    // -token_in makes OpenSSL read the file as a bare token rather than a whole response, and
    // -untrusted supplies the authority's certificate for building the chain up to the CA file.
    const auto r =
        fixtures::runTool("openssl", {"ts", "-verify", "-data", data, "-in", token, "-token_in",
                                      "-CAfile", s.caPem, "-untrusted", s.tsaCertPem});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Verification: OK")) << r.out.toStdString();
}

// Each mode makes the server misbehave in one way; the failure must name both what went wrong and
// the server's URL, leave the token empty, and come from a single request.
TEST(TimestampClient, EveryBadAnswerIsRefusedByName)
{
    using Mode = TsaServer::Mode;
    const struct
    {
        Mode mode;
        const char* says;
    } cases[] = {
        {Mode::Http500, "respondeu com o erro HTTP 500"},
        {Mode::Silent, "não respondeu em 1 s"},
        {Mode::Rejects, "recusou o pedido"},
        {Mode::WrongImprint, "o carimbo não é do resumo enviado"},
        {Mode::WrongNonce, "o número único do pedido não voltou na resposta"},
        {Mode::NotForTimeStamping, "o certificado do servidor não é de carimbo do tempo"},
        {Mode::FarTime, "está longe da hora deste computador"},
        {Mode::NotATimestamp, "não é uma resposta de carimbo do tempo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TsaServer server(c.mode);
        ASSERT_TRUE(server.ok());
        QElapsedTimer clock;
        clock.start();
        // The one-second timeout is what the Silent case's message reports as "1 s".
        const Timestamp t = requestTimestamp("assinatura", {QUrl(server.url()), 1000ms});
        EXPECT_FALSE(t.ok());
        EXPECT_TRUE(t.token.isEmpty());
        EXPECT_TRUE(t.failure.contains(c.says)) << t.failure.toStdString();
        EXPECT_TRUE(t.failure.contains(server.url())) << t.failure.toStdString();
        // Exactly one request per case, so a bad answer is not retried.
        EXPECT_EQ(server.requests(), 1);
        // Ten seconds bounds the whole exchange, so a silent server cannot hold the test much past
        // its one-second timeout.
        EXPECT_LT(clock.elapsed(), 10000);
    }

    // Nobody listening.
    const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(TsaServer::closedPort());
    // A port with no listener gives a connection failure, which is checked as the whole message
    // rather than a part of it.
    const Timestamp t = requestTimestamp("assinatura", {QUrl(down), 1000ms});
    EXPECT_EQ(t.failure, "não foi possível conectar ao servidor " + down);
}
