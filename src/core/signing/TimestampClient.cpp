/*
 * Hashes the given bytes with SHA-256, sends an RFC 3161 request over HTTP, then parses the reply
 * and checks it step by step before handing the token back. requestTimestamp drives the whole
 * path. makeRequest returns the nonce it chose through its parameter, so the reply can be compared
 * against it. Every failed check goes through the fail lambda, which clears whatever was set so
 * far and keeps only the reason. OpenSSL objects sit in unique_ptr aliases whose deleters call the
 * matching free function. The stack from CMS_get0_signers is freed on its own, and its
 * certificates stay with the CMS.
 */
#include "core/signing/TimestampClient.h"

#include "core/network/HttpClient.h"
#include "core/signing/CmsHandles.h"

#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ts.h>

#include <ctime>

namespace {

using TsReq = std::unique_ptr<TS_REQ, ssl::Deleter<TS_REQ, TS_REQ_free>>;
using TsResp = std::unique_ptr<TS_RESP, ssl::Deleter<TS_RESP, TS_RESP_free>>;
using TsImprint =
    std::unique_ptr<TS_MSG_IMPRINT, ssl::Deleter<TS_MSG_IMPRINT, TS_MSG_IMPRINT_free>>;
using Algorithm = std::unique_ptr<X509_ALGOR, ssl::Deleter<X509_ALGOR, X509_ALGOR_free>>;
using Integer = std::unique_ptr<ASN1_INTEGER, ssl::Deleter<ASN1_INTEGER, ASN1_INTEGER_free>>;
// CMS_get0_signers gives the certificates it found in a new stack: the stack is ours, the
// certificates stay the CMS's.
void freeStackOnly(STACK_OF(X509) * s)
{
    // sk_X509_free releases only the stack itself; freeing its elements as well would release
    // certificates the CMS still owns.
    sk_X509_free(s);
}
using BorrowedCerts = std::unique_ptr<STACK_OF(X509), ssl::Deleter<STACK_OF(X509), freeStackOnly>>;

QByteArray sha256(const QByteArray& data)
{
    // SHA-256 writes its 32 bytes straight into a buffer sized for them.
    QByteArray digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

// The request: SHA-256 imprint, a random 64-bit nonce, the server's certificate asked for.
QByteArray makeRequest(const QByteArray& digest, Integer& nonce)
{
    // On any failure an empty array comes back, and nonce may then be null or already set; the
    // caller tests only the returned array.
    TsReq req(TS_REQ_new());
    TsImprint imprint(TS_MSG_IMPRINT_new());
    Algorithm algorithm(X509_ALGOR_new());
    unsigned char random[8];
    if (!req || !imprint || !algorithm || RAND_bytes(random, sizeof random) != 1)
        return {};
    // For example, a first byte of 0xF3 becomes 0x73, so the value stays below 2^63.
    random[0] &= 0x7F; // a positive INTEGER
    ssl::Bignum value(BN_bin2bn(random, sizeof random, nullptr));
    nonce.reset(value ? BN_to_ASN1_INTEGER(value.get(), nullptr) : nullptr);
    // SHA-256 with an explicit NULL parameter, the usual AlgorithmIdentifier form for this hash.
    X509_ALGOR_set0(algorithm.get(), OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr);
    // Asking for the certificate matters: the signature check further down gives CMS_verify no
    // certificates of its own, so it needs the one inside the token.
    if (!nonce || TS_REQ_set_version(req.get(), 1) != 1 ||
        TS_MSG_IMPRINT_set_algo(imprint.get(), algorithm.get()) != 1 ||
        TS_MSG_IMPRINT_set_msg(imprint.get(),
                               reinterpret_cast<unsigned char*>(const_cast<char*>(digest.data())),
                               int(digest.size())) != 1 ||
        TS_REQ_set_msg_imprint(req.get(), imprint.get()) != 1 ||
        TS_REQ_set_nonce(req.get(), nonce.get()) != 1 || TS_REQ_set_cert_req(req.get(), 1) != 1)
        return {};
    unsigned char* der = nullptr;
    // With der null, i2d_TS_REQ allocates the buffer itself; n is its length, or zero or negative
    // on failure, which gives an empty array.
    const int n = i2d_TS_REQ(req.get(), &der);
    const ssl::Bytes owned(der);
    return n > 0 ? QByteArray(reinterpret_cast<const char*>(der), n) : QByteArray();
}

QString commonName(X509* cert)
{
    const X509_NAME* name = X509_get_subject_name(cert);
    // Only the first common-name entry of the subject is used. No such entry, or a failed UTF-8
    // conversion, gives an empty string.
    const int i = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (i < 0)
        return {};
    unsigned char* utf8 = nullptr;
    const int n =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i)));
    const ssl::Bytes owned(utf8);
    return n > 0 ? QString::fromUtf8(reinterpret_cast<const char*>(utf8), n) : QString();
}

// Only for time-stamping, and critically so, as RFC 3161 asks of a server's certificate.
bool forTimeStampingOnly(X509* cert)
{
    const int at = X509_get_ext_by_NID(cert, NID_ext_key_usage, -1);
    // All three must hold: the extension exists and is critical, OpenSSL parsed it, and
    // time-stamping is its only purpose. The equality test, not a bit test, rejects a certificate
    // that also lists other usages.
    return at >= 0 && X509_EXTENSION_get_critical(X509_get_ext(cert, at)) == 1 &&
           (X509_get_extension_flags(cert) & EXFLAG_XKUSAGE) &&
           X509_get_extended_key_usage(cert) == XKU_TIMESTAMP;
}

QDateTime utcOf(const ASN1_GENERALIZEDTIME* time)
{
    std::tm tm{};
    // A null or unparsable time gives an invalid QDateTime, which the caller treats as a failure.
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

} // namespace

Timestamp requestTimestamp(const QByteArray& stamped, const TimestampOptions& options)
{
    Timestamp result;
    // The text used in messages drops any user and password embedded in the URL.
    const QString server = options.server.toDisplayString(QUrl::RemoveUserInfo);
    // Resets result to a blank Timestamp before setting the reason, so a token, time or authority
    // filled in earlier never goes out with a failure. Because it writes into result, the login
    // path below can add needsLogin afterwards.
    const auto fail = [&](const QString& why) {
        result = Timestamp{};
        result.failure = why;
        return result;
    };
    const QByteArray digest = sha256(stamped);
    Integer nonce;
    const QByteArray request = makeRequest(digest, nonce);
    if (request.isEmpty())
        return fail(QStringLiteral("não foi possível montar o pedido de carimbo do tempo"));

    HttpRequest post;
    post.url = options.server;
    post.contentType = "application/timestamp-query";
    post.body = request;
    post.timeLimit = options.timeLimit;
    post.user = options.user;
    post.password = options.password;
    post.maxBytes = 1024 * 1024; // a token with its chain is a few kilobytes
    const HttpAnswer answer = httpExchange(post);
    // A 401 takes its own path so the caller can ask for a login and try again. With no user sent,
    // the generic HTTP text explains it; otherwise the given login was refused.
    if (answer.failure == HttpAnswer::Failure::NeedsLogin) {
        fail(options.user.isEmpty()
                 ? httpFailureText(options.server, answer, options.timeLimit)
                 : QStringLiteral("o servidor de carimbo do tempo %1 recusou o usuário e a "
                                  "senha informados")
                       .arg(server));
        result.needsLogin = true;
        return result;
    }
    if (!answer.ok())
        return fail(httpFailureText(options.server, answer, options.timeLimit));
    const QString bad = QStringLiteral("o servidor de carimbo do tempo %1 deu uma resposta "
                                       "inválida: ")
                            .arg(server);

    // d2i_TS_RESP advances p, so a local pointer is used. A body that is not a DER TimeStampResp
    // yields null.
    const auto* p = reinterpret_cast<const unsigned char*>(answer.body.constData());
    TsResp response(d2i_TS_RESP(nullptr, &p, long(answer.body.size())));
    if (!response)
        return fail(bad + QStringLiteral("não é uma resposta de carimbo do tempo"));
    const long status =
        ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(TS_RESP_get_status_info(response.get())));
    // Any other PKIStatus, such as rejection (2) or waiting (3), is reported with its number.
    if (status != 0 && status != 1) // granted, granted with modifications
        return fail(QStringLiteral("o servidor de carimbo do tempo %1 recusou o pedido "
                                   "(situação %2)")
                        .arg(server)
                        .arg(status));
    // Both pointers are borrowed from response and are valid only while it lives.
    PKCS7* token = TS_RESP_get_token(response.get());
    TS_TST_INFO* info = TS_RESP_get_tst_info(response.get());
    if (!token || !info)
        return fail(bad + QStringLiteral("não contém o carimbo"));

    const TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info);
    const ASN1_OCTET_STRING* message = TS_MSG_IMPRINT_get_msg(const_cast<TS_MSG_IMPRINT*>(imprint));
    const X509_ALGOR* algorithm = TS_MSG_IMPRINT_get_algo(const_cast<TS_MSG_IMPRINT*>(imprint));
    // The token must be for exactly the digest that was sent, and with SHA-256; anything else is
    // refused.
    if (OBJ_obj2nid(algorithm->algorithm) != NID_sha256 || !message ||
        QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(message)),
                   ASN1_STRING_length(message)) != digest)
        return fail(bad + QStringLiteral("o carimbo não é do resumo enviado"));
    const ASN1_INTEGER* returned = TS_TST_INFO_get_nonce(info);
    // The nonce is compared by value with the one kept from makeRequest. A missing nonce is
    // refused too, since the request carried one.
    if (!returned || ASN1_INTEGER_cmp(returned, nonce.get()) != 0)
        return fail(bad + QStringLiteral("o número único do pedido não voltou na resposta"));

    unsigned char* der = nullptr;
    // The parsed PKCS7 is encoded again to DER. These bytes are what result.token keeps and what
    // is verified next.
    const int n = i2d_PKCS7(token, &der);
    const ssl::Bytes owned(der);
    if (n <= 0)
        return fail(bad + QStringLiteral("o carimbo não pôde ser lido"));
    result.token = QByteArray(reinterpret_cast<const char*>(der), n);

    // The token's own signature, against the certificate it carries.
    const auto* t = reinterpret_cast<const unsigned char*>(result.token.constData());
    ssl::Cms cms(d2i_CMS_ContentInfo(nullptr, &t, long(result.token.size())));
    ssl::Store empty(X509_STORE_new());
    // The store is empty and CMS_NO_SIGNER_CERT_VERIFY skips building a chain, so only the
    // signature is checked, against the certificate inside the token. CMS_BINARY keeps the TSTInfo
    // content free of text translation.
    if (!cms || !empty ||
        CMS_verify(cms.get(), nullptr, empty.get(), nullptr, nullptr,
                   CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
        return fail(bad + QStringLiteral("a assinatura do carimbo não confere"));
    const BorrowedCerts signers(CMS_get0_signers(cms.get()));
    // Exactly one signer is accepted; none or several leave signer null.
    X509* signer =
        signers && sk_X509_num(signers.get()) == 1 ? sk_X509_value(signers.get(), 0) : nullptr;
    if (!signer)
        return fail(bad + QStringLiteral("o carimbo não traz o certificado do servidor"));
    if (!forTimeStampingOnly(signer))
        return fail(bad + QStringLiteral("o certificado do servidor não é de carimbo do tempo"));
    result.authority = commonName(signer);

    result.time = utcOf(TS_TST_INFO_get_time(info));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The window is symmetric. With 600 s, a genTime 9 minutes ahead or behind the local clock
    // passes; 11 minutes either way fails.
    if (!result.time.isValid() ||
        qAbs(result.time.secsTo(now)) > qint64(options.clockWindow.count()))
        return fail(bad + QStringLiteral("a hora do carimbo (%1) está longe da hora deste "
                                         "computador")
                              .arg(result.time.toString(Qt::ISODate)));

    // Here failure is empty and token is not, so ok() holds.
    return result;
}
