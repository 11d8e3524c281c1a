#include "TestPki.h"

#include "Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/ec.h>
#include <openssl/ess.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/ts.h>
#include <openssl/x509v3.h>

namespace pki {

namespace {

using Asn1Time = std::unique_ptr<ASN1_TIME, ssl::Deleter<ASN1_TIME, ASN1_TIME_free>>;
using Asn1Object = std::unique_ptr<ASN1_OBJECT, ssl::Deleter<ASN1_OBJECT, ASN1_OBJECT_free>>;
using Asn1Integer = std::unique_ptr<ASN1_INTEGER, ssl::Deleter<ASN1_INTEGER, ASN1_INTEGER_free>>;
using Extension =
    std::unique_ptr<X509_EXTENSION, ssl::Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

Asn1Time asn1Time(const QDateTime& t)
{
    return Asn1Time(ASN1_TIME_set(nullptr, time_t(t.toSecsSinceEpoch())));
}

Asn1Integer nextSerial()
{
    static long serial = 1000;
    Asn1Integer i(ASN1_INTEGER_new());
    ASN1_INTEGER_set(i.get(), ++serial);
    return i;
}

void addExtension(X509* cert, X509* issuer, int nid, const QByteArray& value)
{
    if (value.isEmpty())
        return;
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    Extension ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData()));
    ASSERT_TRUE(ext) << OBJ_nid2sn(nid) << " = " << value.toStdString();
    X509_add_ext(cert, ext.get(), -1);
}

QByteArray derOf(int length, const std::function<int(unsigned char**)>& encode)
{
    QByteArray out(length, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    encode(&p);
    return out;
}

// A DER element: `tag` around `content`.
QByteArray der(unsigned char tag, const QByteArray& content)
{
    QByteArray out(1, char(tag));
    const qsizetype n = content.size();
    if (n < 0x80) {
        out += char(n);
    } else {
        QByteArray len;
        for (qsizetype v = n; v; v >>= 8)
            len.prepend(char(v & 0xff));
        out += char(0x80 | len.size());
        out += len;
    }
    return out + content;
}

QByteArray i2dCms(CMS_ContentInfo* cms)
{
    return derOf(i2d_CMS_ContentInfo(cms, nullptr),
                 [&](unsigned char** p) { return i2d_CMS_ContentInfo(cms, p); });
}

} // namespace

QByteArray sha256(const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.constData(), size_t(data.size()), out, &len, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(out), int(len));
}

TestCert issue(const CertOrder& wanted, const TestCert* issuer, const QString& folder,
               const QString& name)
{
    TestCert t;
    if (wanted.sameKeyAs) {
        EVP_PKEY_up_ref(wanted.sameKeyAs->key.get());
        t.key.reset(wanted.sameKeyAs->key.get());
    } else if (wanted.rsaBits) {
        t.key.reset(EVP_RSA_gen(unsigned(wanted.rsaBits)));
    } else {
        t.key.reset(EVP_EC_gen("P-256"));
    }
    t.cert.reset(X509_new());
    X509* x = t.cert.get();
    X509_set_version(x, 2);
    X509_set_serialNumber(x, nextSerial().get());
    X509_set1_notBefore(x, asn1Time(wanted.notBefore).get());
    X509_set1_notAfter(x, asn1Time(wanted.notAfter).get());
    X509_NAME* subject = X509_get_subject_name(x);
    const QByteArray cn = wanted.commonName.toUtf8(), org = wanted.organization.toUtf8();
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    if (!org.isEmpty())
        X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(org.constData()), -1, -1,
                                   0);
    X509* issuerCert = issuer ? issuer->cert.get() : x;
    X509_set_issuer_name(x, X509_get_subject_name(issuerCert));
    X509_set_pubkey(x, t.key.get());
    addExtension(x, issuerCert, NID_basic_constraints,
                 wanted.ca ? "critical,CA:true" : "critical,CA:false");
    addExtension(x, issuerCert, NID_key_usage,
                 wanted.ca ? QByteArray("critical,keyCertSign,cRLSign") : wanted.keyUsage);
    addExtension(x, issuerCert, NID_subject_key_identifier, "hash");
    addExtension(x, issuerCert, NID_authority_key_identifier, "keyid");
    if (!wanted.policies.isEmpty()) {
        ssl::Policies policies(sk_POLICYINFO_new_null());
        POLICYINFO* info = POLICYINFO_new();
        info->policyid = OBJ_txt2obj(wanted.policies.constData(), 1);
        sk_POLICYINFO_push(policies.get(), info);
        X509_add1_ext_i2d(x, NID_certificate_policies, policies.get(), 0, X509V3_ADD_DEFAULT);
    }
    addExtension(x, issuerCert, NID_subject_alt_name, wanted.subjectAltName);
    addExtension(x, issuerCert, NID_ext_key_usage, wanted.extendedKeyUsage);
    addExtension(x, issuerCert, NID_info_access, wanted.authorityInfoAccess);
    addExtension(x, issuerCert, NID_crl_distribution_points, wanted.crlDistributionPoints);
    if (wanted.ocspNoCheck)
        addExtension(x, issuerCert, NID_id_pkix_OCSP_noCheck, "ignored");
    X509_sign(x, issuer ? issuer->key.get() : t.key.get(),
              wanted.signatureDigest ? wanted.signatureDigest : EVP_sha256());

    t.pemPath = folder + "/" + name + ".pem";
    ssl::Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), x);
    char* text = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &text);
    fixtures::writeFile(t.pemPath, QByteArray(text, int(len)));
    return t;
}

TestCert fromFiles(const QString& certPem, const QString& keyPem)
{
    TestCert t;
    t.pemPath = certPem;
    QFile c(certPem), k(keyPem);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        return t;
    const QByteArray certText = c.readAll(), keyText = k.readAll();
    ssl::Bio cb(BIO_new_mem_buf(certText.constData(), int(certText.size())));
    ssl::Bio kb(BIO_new_mem_buf(keyText.constData(), int(keyText.size())));
    t.cert.reset(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
    t.key.reset(PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr));
    return t;
}

QByteArray makeCrl(const TestCert& issuer, const std::vector<std::pair<X509*, QDateTime>>& revoked,
                   const QDateTime& thisUpdate, const QDateTime& nextUpdate)
{
    std::unique_ptr<X509_CRL, ssl::Deleter<X509_CRL, X509_CRL_free>> crl(X509_CRL_new());
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(issuer.cert.get()));
    X509_CRL_set1_lastUpdate(crl.get(), asn1Time(thisUpdate).get());
    X509_CRL_set1_nextUpdate(crl.get(), asn1Time(nextUpdate).get());
    for (const auto& [cert, when] : revoked) {
        X509_REVOKED* entry = X509_REVOKED_new();
        X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(cert));
        X509_REVOKED_set_revocationDate(entry, asn1Time(when).get());
        X509_CRL_add0_revoked(crl.get(), entry);
    }
    X509_CRL_sort(crl.get());
    X509_CRL_sign(crl.get(), issuer.key.get(), EVP_sha256());
    return derOf(i2d_X509_CRL(crl.get(), nullptr),
                 [&](unsigned char** p) { return i2d_X509_CRL(crl.get(), p); });
}

QByteArray makeOcsp(const TestCert& responder, const TestCert& issuer, X509* cert,
                    const QDateTime& thisUpdate, const QDateTime& revokedAt)
{
    ssl::OcspBasic basic(OCSP_BASICRESP_new());
    ssl::OcspCertId id(OCSP_cert_to_id(EVP_sha1(), cert, issuer.cert.get()));
    const auto at = asn1Time(thisUpdate), next = asn1Time(thisUpdate.addDays(7));
    const auto revoked = revokedAt.isValid() ? asn1Time(revokedAt) : Asn1Time();
    OCSP_basic_add1_status(basic.get(), id.get(),
                           revokedAt.isValid() ? V_OCSP_CERTSTATUS_REVOKED : V_OCSP_CERTSTATUS_GOOD,
                           OCSP_REVOKED_STATUS_KEYCOMPROMISE, revoked.get(), at.get(), next.get());
    OCSP_basic_sign(basic.get(), responder.cert.get(), responder.key.get(), EVP_sha256(), nullptr,
                    0);
    ssl::OcspResponse response(OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()));
    return derOf(i2d_OCSP_RESPONSE(response.get(), nullptr),
                 [&](unsigned char** p) { return i2d_OCSP_RESPONSE(response.get(), p); });
}

QByteArray makeTimeStampToken(const TestCert& tsa, const QByteArray& digest,
                              const QDateTime& genTime,
                              const std::vector<const TestCert*>& extraCerts)
{
    std::unique_ptr<TS_TST_INFO, ssl::Deleter<TS_TST_INFO, TS_TST_INFO_free>> info(
        TS_TST_INFO_new());
    std::unique_ptr<TS_MSG_IMPRINT, ssl::Deleter<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free>> imprint(
        TS_MSG_IMPRINT_new());
    std::unique_ptr<X509_ALGOR, ssl::Deleter<X509_ALGOR, X509_ALGOR_free>> alg(X509_ALGOR_new());
    X509_ALGOR_set0(alg.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    TS_MSG_IMPRINT_set_algo(imprint.get(), alg.get());
    TS_MSG_IMPRINT_set_msg(imprint.get(),
                           reinterpret_cast<unsigned char*>(const_cast<char*>(digest.constData())),
                           int(digest.size()));
    const Asn1Object policy(OBJ_txt2obj("1.2.3.4.1", 1));
    using GenTime = std::unique_ptr<ASN1_GENERALIZEDTIME,
                                    ssl::Deleter<ASN1_GENERALIZEDTIME, ASN1_GENERALIZEDTIME_free>>;
    const GenTime when(ASN1_GENERALIZEDTIME_set(nullptr, time_t(genTime.toSecsSinceEpoch())));
    TS_TST_INFO_set_version(info.get(), 1);
    TS_TST_INFO_set_policy_id(info.get(), policy.get());
    TS_TST_INFO_set_msg_imprint(info.get(), imprint.get());
    TS_TST_INFO_set_serial(info.get(), nextSerial().get());
    TS_TST_INFO_set_time(info.get(), when.get());
    const QByteArray tst = derOf(i2d_TS_TST_INFO(info.get(), nullptr),
                                 [&](unsigned char** p) { return i2d_TS_TST_INFO(info.get(), p); });

    ssl::Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_PARTIAL | CMS_BINARY));
    CMS_set1_eContentType(cms.get(), OBJ_nid2obj(NID_id_smime_ct_TSTInfo));
    CMS_add1_signer(cms.get(), tsa.cert.get(), tsa.key.get(), EVP_sha256(),
                    CMS_BINARY | CMS_NOSMIMECAP);
    for (const TestCert* c : extraCerts)
        CMS_add1_cert(cms.get(), c->cert.get());
    ssl::Bio in(BIO_new_mem_buf(tst.constData(), int(tst.size())));
    EXPECT_EQ(CMS_final(cms.get(), in.get(), nullptr, CMS_BINARY), 1);
    return i2dCms(cms.get());
}

QByteArray signCms(const QByteArray& data, const CmsSpec& wanted)
{
    const unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP |
                           (wanted.noSignedAttributes ? CMS_NOATTR : 0) |
                           (wanted.noCertificates ? CMS_NOCERTS : 0);
    ssl::Cms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags | CMS_PARTIAL));
    CMS_SignerInfo* si =
        CMS_add1_signer(cms.get(), wanted.signer->cert.get(), wanted.signer->key.get(),
                        wanted.md ? wanted.md : EVP_sha256(), flags);
    EXPECT_NE(si, nullptr);
    for (const TestCert* c : wanted.extraCerts)
        CMS_add1_cert(cms.get(), c->cert.get());
    for (const QByteArray& d : wanted.crls) {
        const auto* p = reinterpret_cast<const unsigned char*>(d.constData());
        ssl::Crl crl(d2i_X509_CRL(nullptr, &p, long(d.size())));
        CMS_add1_crl(cms.get(), crl.get());
    }
    if (!wanted.archivedCrls.empty() || !wanted.archivedOcsps.empty()) {
        QByteArray crls, ocsps;
        for (const QByteArray& d : wanted.archivedCrls)
            crls += d;
        for (const QByteArray& d : wanted.archivedOcsps)
            ocsps += d;
        QByteArray body;
        if (!crls.isEmpty())
            body += der(0xA0, der(0x30, crls));
        if (!ocsps.isEmpty())
            body += der(0xA1, der(0x30, ocsps));
        const QByteArray archival = der(0x30, body);
        const Asn1Object oid(OBJ_txt2obj("1.2.840.113583.1.1.8", 1));
        CMS_signed_add1_attr_by_OBJ(si, oid.get(), V_ASN1_SEQUENCE, archival.constData(),
                                    int(archival.size()));
    }
    const TestCert* named = wanted.namedCertificate       ? wanted.namedCertificate
                            : wanted.signingCertificateV2 ? wanted.signer
                                                          : nullptr;
    if (named && wanted.firstVersion) {
        using Ess = std::unique_ptr<ESS_SIGNING_CERT,
                                    ssl::Deleter<ESS_SIGNING_CERT, ESS_SIGNING_CERT_free>>;
        const Ess ess(OSSL_ESS_signing_cert_new_init(named->cert.get(), nullptr, 0));
        const QByteArray value =
            derOf(i2d_ESS_SIGNING_CERT(ess.get(), nullptr),
                  [&](unsigned char** p) { return i2d_ESS_SIGNING_CERT(ess.get(), p); });
        CMS_signed_add1_attr_by_NID(si, NID_id_smime_aa_signingCertificate, V_ASN1_SEQUENCE,
                                    value.constData(), int(value.size()));
    } else if (named) {
        using Ess = std::unique_ptr<ESS_SIGNING_CERT_V2,
                                    ssl::Deleter<ESS_SIGNING_CERT_V2, ESS_SIGNING_CERT_V2_free>>;
        const Ess ess(
            OSSL_ESS_signing_cert_v2_new_init(EVP_sha256(), named->cert.get(), nullptr, 0));
        const QByteArray value =
            derOf(i2d_ESS_SIGNING_CERT_V2(ess.get(), nullptr),
                  [&](unsigned char** p) { return i2d_ESS_SIGNING_CERT_V2(ess.get(), p); });
        CMS_signed_add1_attr_by_NID(si, NID_id_smime_aa_signingCertificateV2, V_ASN1_SEQUENCE,
                                    value.constData(), int(value.size()));
    }
    if (!wanted.policyOid.isEmpty()) {
        // SignaturePolicyId: the policy, and the hash of its document (the one asked for, else
        // of nothing).
        const Asn1Object oid(OBJ_txt2obj(wanted.policyOid.constData(), 1));
        const QByteArray oidDer =
            derOf(i2d_ASN1_OBJECT(oid.get(), nullptr),
                  [&](unsigned char** p) { return i2d_ASN1_OBJECT(oid.get(), p); });
        const QByteArray sha256Alg = QByteArray::fromHex("300b0609608648016503040201");
        const QByteArray policy =
            der(0x30, oidDer + der(0x30, sha256Alg + der(0x04, wanted.policyHash.isEmpty()
                                                                   ? sha256(QByteArray())
                                                                   : wanted.policyHash)));
        CMS_signed_add1_attr_by_NID(si, NID_id_smime_aa_ets_sigPolicyId, V_ASN1_SEQUENCE,
                                    policy.constData(), int(policy.size()));
    }
    ssl::Bio in(BIO_new_mem_buf(data.constData(), int(data.size())));
    EXPECT_EQ(CMS_final(cms.get(), in.get(), nullptr, flags), 1);
    if (wanted.plainEcdsa) {
        // r and s side by side, each as long as the curve's order.
        ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
        const unsigned char* p = ASN1_STRING_get0_data(value);
        std::unique_ptr<ECDSA_SIG, ssl::Deleter<ECDSA_SIG, ECDSA_SIG_free>> sig(
            d2i_ECDSA_SIG(nullptr, &p, ASN1_STRING_length(value)));
        EXPECT_TRUE(sig);
        const int half = (EVP_PKEY_get_bits(wanted.signer->key.get()) + 7) / 8;
        QByteArray plain(2 * half, '\0');
        auto* out = reinterpret_cast<unsigned char*>(plain.data());
        BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out, half);
        BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out + half, half);
        ASN1_OCTET_STRING_set(value, out, int(plain.size()));
        X509_ALGOR* sigAlg = nullptr;
        CMS_SignerInfo_get0_algs(si, nullptr, nullptr, nullptr, &sigAlg);
        X509_ALGOR_set0(sigAlg, OBJ_txt2obj("0.4.0.127.0.7.1.1.4.1.3", 1), V_ASN1_UNDEF, nullptr);
    }
    if (wanted.timeStampAuthority) {
        const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(si);
        const QByteArray signature(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                                   ASN1_STRING_length(value));
        const QByteArray token =
            makeTimeStampToken(*wanted.timeStampAuthority, sha256(signature), wanted.timeStampAt);
        CMS_unsigned_add1_attr_by_NID(si, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE,
                                      token.constData(), int(token.size()));
    }
    return i2dCms(cms.get());
}

} // namespace pki
