// The signer's certificate on a real SoftHSM2 token: the choice among several certificates,
// the PIN prompt and login, the private key, the chain, and the failures (no token, wrong or
// cancelled PIN, only expired certificates).

#include "TestToken.h"
#include "core/token/Pkcs11Modules.h"
#include "core/token/TokenCertificate.h"

#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <openssl/evp.h>

using fixtures::IssuedCertificate;
using fixtures::ScriptedPinPrompt;
using fixtures::TestCertificate;
using fixtures::TestToken;

namespace {

// Signs `data` with the token's key and checks the signature with the certificate's public key.
bool keySignsFor(EVP_PKEY* key, X509* cert)
{
    const unsigned char data[] = "Zolvane";
    ssl::MdCtx sctx(EVP_MD_CTX_new());
    unsigned char sig[1024];
    size_t siglen = sizeof sig;
    if (EVP_DigestSignInit(sctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(sctx.get(), sig, &siglen, data, sizeof data) != 1)
        return false;
    ssl::MdCtx vctx(EVP_MD_CTX_new());
    return EVP_DigestVerifyInit(vctx.get(), nullptr, EVP_sha256(), nullptr,
                                X509_get0_pubkey(cert)) == 1 &&
           EVP_DigestVerify(vctx.get(), sig, siglen, data, sizeof data) == 1;
}

} // namespace

TEST(TokenCertificate, ChoosesTheSigningCertificateAmongSeveral)
{
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    // Each decoy fails one rule; the two good ones differ in how long they stay valid.
    TestCertificate expired;
    expired.commonName = "VENCIDO";
    expired.notBeforeDays = -400;
    expired.notAfterDays = -10;
    TestCertificate encipherOnly;
    encipherOnly.commonName = "SO CIFRA";
    encipherOnly.signingUsage = false;
    encipherOnly.notAfterDays = 3000;
    TestCertificate noKey;
    noKey.commonName = "SEM CHAVE";
    noKey.keyOnToken = false;
    noKey.notAfterDays = 3000;
    TestCertificate shorter;
    shorter.commonName = "CURTO";
    shorter.notAfterDays = 100;
    TestCertificate longer;
    longer.commonName = "JOÃO DA SILVA";
    longer.notAfterDays = 700;
    for (const auto& certificado : {expired, encipherOnly, noKey, shorter})
        token.addCertificate(certificado);
    const IssuedCertificate want = token.addCertificate(longer);

    Pkcs11Session session(TestToken::modulePath());
    ScriptedPinPrompt prompt;
    TokenCertificate first(session, &prompt);
    ASSERT_EQ(first.loadFromSmartcard(QString()), TokenStatus::Ok);
    EXPECT_EQ(first.serialNumber(), want.serialHex);
    EXPECT_EQ(first.commonName(), QString("JOÃO DA SILVA"));
    EXPECT_FALSE(first.hasPrivateKey());
    EXPECT_EQ(prompt.asked, 0) << "no PIN for the choice of the certificate";

    // The second load, by serial number, logs in and opens the key.
    TokenCertificate second(session, &prompt);
    ASSERT_EQ(second.loadFromSmartcard(first.serialNumber().toLower()), TokenStatus::Ok);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(prompt.lastLabel, token.label());
    ASSERT_TRUE(second.hasPrivateKey());
    EXPECT_TRUE(keySignsFor(second.privateKey(), second.certificate()));
    ASSERT_EQ(second.chain().size(), 1u);
    EXPECT_EQ(certificateCommonName(second.chain()[0].get()), QString("AC Zolvane Testes"));

    // Later loads in the same session find the token logged in: no second question.
    TokenCertificate third(session, &prompt);
    ASSERT_EQ(third.loadFromSmartcard(want.serialHex), TokenStatus::Ok);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_TRUE(third.hasPrivateKey());
}

TEST(TokenCertificate, FailuresOfTheTokenAndThePin)
{
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    const IssuedCertificate cert = token.addCertificate();

    struct Case
    {
        const char* name;
        QByteArray pin;
        bool cancel;
        TokenStatus expected;
    };
    const Case cases[] = {
        {"wrong PIN", "999999", false, TokenStatus::WrongPin},
        {"cancelled prompt", TestToken::pin(), true, TokenStatus::PinCancelled},
        {"right PIN", TestToken::pin(), false, TokenStatus::Ok},
    };
    for (const auto& c : cases) {
        Pkcs11Session session(TestToken::modulePath());
        ScriptedPinPrompt prompt(c.pin, c.cancel);
        TokenCertificate tc(session, &prompt);
        EXPECT_EQ(tc.loadFromSmartcard(cert.serialHex), c.expected) << c.name;
        EXPECT_EQ(prompt.asked, 1) << c.name;
        EXPECT_EQ(tc.loaded(), c.expected == TokenStatus::Ok) << c.name;
    }

    Pkcs11Session session(TestToken::modulePath());
    TokenCertificate tc(session, nullptr);
    EXPECT_EQ(tc.loadFromSmartcard("ABCDEF0123"), TokenStatus::NotFound);

    // The token pulled out between two loads of one session.
    ASSERT_EQ(tc.loadFromSmartcard(QString()), TokenStatus::Ok);
    token.removeTokens();
    Pkcs11Session fresh(TestToken::modulePath());
    TokenCertificate none(fresh, nullptr);
    EXPECT_EQ(none.loadFromSmartcard(QString()), TokenStatus::NoToken);

    Pkcs11Session missing("/nao/existe/modulo.so");
    TokenCertificate nothing(missing, nullptr);
    EXPECT_EQ(nothing.loadFromSmartcard(QString()), TokenStatus::NoModule);
}

// The prompt is told what the PIN unlocks and what the token says of its counter, read afresh
// before each question. SoftHSM2 (2.6) sets CKF_USER_PIN_COUNT_LOW after a wrong PIN and
// clears it after a right one; it never sets the final-try or locked flags (it does not block).
TEST(TokenCertificate, ThePromptNamesTheCertificateAndWarnsAfterAWrongPin)
{
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    const IssuedCertificate cert = token.addCertificate();

    Pkcs11Session session(TestToken::modulePath());
    ScriptedPinPrompt wrong("999999");
    TokenCertificate first(session, &wrong);
    EXPECT_EQ(first.loadFromSmartcard(cert.serialHex), TokenStatus::WrongPin);
    ASSERT_EQ(wrong.questions.size(), 1u);
    const PinQuestion& q = wrong.questions[0];
    EXPECT_EQ(q.warning, PinWarning::None);
    EXPECT_EQ(q.tokenLabel, token.label());
    EXPECT_EQ(q.holder, QString("JOÃO DA SILVA"));
    EXPECT_EQ(q.issuer, QString("AC Zolvane Testes"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_NEAR(q.notBefore.secsTo(now), 86400, 120);
    EXPECT_NEAR(now.secsTo(q.notAfter), 365 * 86400, 120);
    EXPECT_TRUE(q.certificateText().startsWith(
        "Certificado: JOÃO DA SILVA\nEmitido por: AC Zolvane Testes\nVálido de "));

    // The same session asks again: the counter moved since libp11 listed the slots.
    EXPECT_TRUE(session.pinFlags(session.tokenSlots().front()).countLow);
    ScriptedPinPrompt right;
    TokenCertificate second(session, &right);
    EXPECT_EQ(second.loadFromSmartcard(cert.serialHex), TokenStatus::Ok);
    ASSERT_EQ(right.questions.size(), 1u);
    EXPECT_EQ(right.questions[0].warning, PinWarning::CountLow);
    EXPECT_FALSE(session.pinFlags(session.tokenSlots().front()).countLow);

    // After the right PIN the token forgets the wrong one: a new session asks without warning.
    Pkcs11Session again(TestToken::modulePath());
    ScriptedPinPrompt calm;
    TokenCertificate third(again, &calm);
    EXPECT_EQ(third.loadFromSmartcard(cert.serialHex), TokenStatus::Ok);
    ASSERT_EQ(calm.questions.size(), 1u);
    EXPECT_EQ(calm.questions[0].warning, PinWarning::None);

    EXPECT_EQ(pinWarningText(PinWarning::FinalTry),
              "Atenção: última tentativa antes de bloquear o token");
    EXPECT_FALSE(pinWarningText(PinWarning::CountLow).isEmpty());
    EXPECT_TRUE(pinWarningText(PinWarning::None).isEmpty());
}

TEST(TokenCertificate, OnlyExpiredCertificatesAreRefused)
{
    TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    TestCertificate old;
    old.notBeforeDays = -800;
    old.notAfterDays = -1;
    const IssuedCertificate cert = token.addCertificate(old);
    TestCertificate future;
    future.notBeforeDays = 5;
    future.notAfterDays = 400;
    token.addCertificate(future);

    Pkcs11Session session(TestToken::modulePath());
    ScriptedPinPrompt prompt;
    TokenCertificate tc(session, &prompt);
    EXPECT_EQ(tc.loadFromSmartcard(QString()), TokenStatus::Expired);
    EXPECT_EQ(tc.loadFromSmartcard(cert.serialHex), TokenStatus::Expired);
    EXPECT_EQ(prompt.asked, 0);
}

TEST(TokenCertificate, DiscoveryFindsTheTokenThroughTheSystemModules)
{
    if (findPkcs11Module().isEmpty() ||
        !QFileInfo::exists("/usr/share/p11-kit/modules/softhsm2.module"))
        GTEST_SKIP() << "no p11-kit registration of SoftHSM2 on this machine";
    TestToken token("Descoberta");
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    const IssuedCertificate cert = token.addCertificate();

    Pkcs11Session session; // no module named
    ScriptedPinPrompt prompt;
    TokenCertificate tc(session, &prompt);
    ASSERT_EQ(tc.loadFromSmartcard(QString()), TokenStatus::Ok);
    EXPECT_EQ(tc.serialNumber(), cert.serialHex);
    EXPECT_TRUE(session.modulePath().endsWith("p11-kit-proxy.so"))
        << session.modulePath().toStdString();
    TokenCertificate keyed(session, &prompt);
    ASSERT_EQ(keyed.loadFromSmartcard(cert.serialHex), TokenStatus::Ok);
    EXPECT_TRUE(keySignsFor(keyed.privateKey(), keyed.certificate()));
}
