// An online verification of a signature whose CMS carries only the signer's certificate and
// a signature time-stamp carrying only its authority's: the intermediate of both chains comes
// through AIA, the status of each certificate through OCSP, and a revoked time-stamp authority
// gives no proof of existence. Offline no request is made.

#include "Fixtures.h"
#include "PkiServer.h"
#include "VerifFixtures.h"
#include "core/verification/SignatureVerifier.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(OnlineValidation, BothChainsAreCompletedAndCheckedAndARevokedAuthorityProvesNothing)
{
    PkiServer pki;
    ASSERT_TRUE(pki.ok());
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf"), signedFile = dir.filePath("assinado.pdf");
    fixtures::makePdf(plain, 1);
    verif::CraftOptions o;
    o.cms.signer = &pki.signer();
    o.cms.timeStampAuthority = &pki.timeStamping();
    o.cms.timeStampAt = QDateTime::currentDateTimeUtc().addSecs(-60);
    ASSERT_TRUE(verif::craftSigned(plain, signedFile, o));
    const TrustAnchors anchors{false, {}, {pki.root().pemPath}};
    const VerificationOptions online{true, 2000ms};

    const SignatureResult offline = SignatureVerifier(signedFile, anchors).result(0);
    EXPECT_EQ(offline.status, SignatureStatus::Indeterminate);
    EXPECT_EQ(offline.timeProof, TimeProof::None);
    EXPECT_TRUE(offline.onlineNotes.isEmpty());
    EXPECT_EQ(pki.requests(), 0);

    SignatureResult r = SignatureVerifier(signedFile, anchors, online).result(0);
    EXPECT_EQ(r.status, SignatureStatus::Valid) << r.reason.toStdString();
    EXPECT_EQ(r.timeProof, TimeProof::SignatureTimeStamp) << r.timeStampProblem.toStdString();
    EXPECT_TRUE(r.certificate.revocationChecked);
    const QString notes = r.onlineNotes.join('\n');
    for (const char* who :
         {"(Ana Pereira Teste: não revogado)", "(Carimbo do Tempo Teste: não revogado)",
          "(AC Intermediária Zolvane Teste: não revogado)"})
        EXPECT_TRUE(notes.contains(who)) << who << "\n" << notes.toStdString();
    // The intermediate, in both chains, is fetched and asked about once.
    EXPECT_EQ(pki.requests(PkiServer::Path::Certs), 1);
    EXPECT_EQ(pki.requests(PkiServer::Path::Ocsp), 3);

    // Revoked before the time it stamped: its token proves nothing, and says why.
    pki.revoke(pki.timeStamping(), QDateTime::currentDateTimeUtc().addDays(-1));
    r = SignatureVerifier(signedFile, anchors, online).result(0);
    EXPECT_EQ(r.timeProof, TimeProof::None);
    EXPECT_FALSE(r.timeStampProblem.isEmpty());
    EXPECT_TRUE(r.onlineNotes.join('\n').contains("(Carimbo do Tempo Teste: revogado em "))
        << r.onlineNotes.join('\n').toStdString();
}
