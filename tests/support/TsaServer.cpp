/*
 * Runs a time-stamping authority over HTTP on a loopback port, on a thread of its own, so that
 * clients can be tested against good and faulty answers. A constructor loads the signing
 * certificates, either from the test signer's files or from a PkiServer, and then start() creates
 * the QTcpServer on the worker thread and waits until it listens. Each connection is buffered
 * until the headers and the body named by Content-Length have arrived. The request is then counted
 * and answered as the Mode says: no reply at all, an HTTP error, a body that is not a time stamp,
 * or respond(), which edits the request and builds a response with OpenSSL. The destructor stops
 * the thread, and stopping it deletes the server.
 */
#include "TsaServer.h"

#include "PkiServer.h"
#include "VerifFixtures.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

namespace {

// A generic deleter that skips null pointers and otherwise calls the given OpenSSL free function.
template <typename T, void (*Free)(T*)> struct Del
{
    void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};
using Cert = std::unique_ptr<X509, Del<X509, X509_free>>;
using Key = std::unique_ptr<EVP_PKEY, Del<EVP_PKEY, EVP_PKEY_free>>;
using Bio = std::unique_ptr<BIO, Del<BIO, BIO_free_all>>;
using Req = std::unique_ptr<TS_REQ, Del<TS_REQ, TS_REQ_free>>;
using Resp = std::unique_ptr<TS_RESP, Del<TS_RESP, TS_RESP_free>>;
using RespCtx = std::unique_ptr<TS_RESP_CTX, Del<TS_RESP_CTX, TS_RESP_CTX_free>>;
using Info = std::unique_ptr<TS_TST_INFO, Del<TS_TST_INFO, TS_TST_INFO_free>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Del<CMS_ContentInfo, CMS_ContentInfo_free>>;
using Status = std::unique_ptr<TS_STATUS_INFO, Del<TS_STATUS_INFO, TS_STATUS_INFO_free>>;
using Integer = std::unique_ptr<ASN1_INTEGER, Del<ASN1_INTEGER, ASN1_INTEGER_free>>;

Cert readCert(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray pem = f.readAll();
    // The memory BIO reads straight from pem, which stays alive until the certificate has been
    // parsed.
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return Cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

Key readKey(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray pem = f.readAll();
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

QByteArray der(TS_RESP* resp)
{
    unsigned char* out = nullptr;
    const int n = i2d_TS_RESP(resp, &out);
    // A failed encoding yields an empty body.
    QByteArray bytes = n > 0 ? QByteArray(reinterpret_cast<const char*>(out), n) : QByteArray();
    OPENSSL_free(out);
    return bytes;
}

// Serial-number callback: one atomic counter for the whole process, so serials keep rising (1, 2,
// 3...) across servers and threads.
ASN1_INTEGER* serial(TS_RESP_CTX*, void*)
{
    static std::atomic<long> next{1};
    ASN1_INTEGER* n = ASN1_INTEGER_new();
    ASN1_INTEGER_set(n, next++);
    return n;
}

// Time callback for Mode::FarTime: the token's time is put 24 hours before now; returning 1
// reports success.
int dayBack(TS_RESP_CTX*, void*, long* sec, long* usec)
{
    *sec = long(std::time(nullptr)) - 24 * 3600;
    *usec = 0;
    return 1;
}

// Who signs the answers: the time-stamping certificate, a certificate without that usage
// (for Mode::NotForTimeStamping), and the certificates sent along with the first.
struct Authority
{
    Cert cert, otherCert;
    Key key, otherKey;
    std::vector<Cert> chain;
};

// Takes an extra reference so the returned owner and the source each release their own.
Cert shared(X509* cert)
{
    X509_up_ref(cert);
    return Cert(cert);
}

Key shared(EVP_PKEY* key)
{
    EVP_PKEY_up_ref(key);
    return Key(key);
}

// OpenSSL's responder over `request`, changed first as the mode asks.
QByteArray respond(TsaServer::Mode mode, const QByteArray& request, const Authority& authority)
{
    using Mode = TsaServer::Mode;
    const auto* p = reinterpret_cast<const unsigned char*>(request.constData());
    // A request that does not parse as DER gives an empty answer body.
    Req req(d2i_TS_REQ(nullptr, &p, long(request.size())));
    if (!req)
        return {};
    // Rejects answers with a rejection status and no token.
    if (mode == Mode::Rejects) {
        Resp resp(TS_RESP_new());
        Status status(TS_STATUS_INFO_new());
        TS_STATUS_INFO_set_status(status.get(), TS_STATUS_REJECTION);
        TS_RESP_set_status_info(resp.get(), status.get());
        return der(resp.get());
    }
    // The request's own imprint is altered before the response is built, so the token certifies a
    // digest the client never sent: a first byte of 0x00 becomes 0x55.
    if (mode == Mode::WrongImprint) {
        ASN1_OCTET_STRING* digest = TS_MSG_IMPRINT_get_msg(TS_REQ_get_msg_imprint(req.get()));
        QByteArray other(reinterpret_cast<const char*>(ASN1_STRING_get0_data(digest)),
                         ASN1_STRING_length(digest));
        other[0] = char(other[0] ^ 0x55);
        ASN1_OCTET_STRING_set(digest, reinterpret_cast<const unsigned char*>(other.constData()),
                              int(other.size()));
    }
    // The request's nonce is replaced, so the response echoes a fixed nonce instead of the
    // client's.
    if (mode == Mode::WrongNonce) {
        Integer other(ASN1_INTEGER_new());
        ASN1_INTEGER_set(other.get(), 12345);
        TS_REQ_set_nonce(req.get(), other.get());
    }
    X509* cert =
        mode == Mode::NotForTimeStamping ? authority.otherCert.get() : authority.cert.get();
    EVP_PKEY* key =
        mode == Mode::NotForTimeStamping ? authority.otherKey.get() : authority.key.get();
    // Without the chosen certificate or key, e.g. after a failed file read, the body is empty.
    if (!cert || !key)
        return {};
    // Created once here and freed on both of the paths below after being handed over.
    ASN1_OBJECT* policy = OBJ_txt2obj("1.3.6.1.4.1.99999.1", 1);
    if (mode == Mode::NotForTimeStamping) {
        // OpenSSL's responder refuses such a certificate: the token is made by hand.
        Info info(TS_TST_INFO_new());
        Integer number(ASN1_INTEGER_new());
        // The hand-made token always has serial 7, the current time, and the request's imprint and
        // nonce.
        ASN1_INTEGER_set(number.get(), 7);
        ASN1_GENERALIZEDTIME* now = ASN1_GENERALIZEDTIME_set(nullptr, std::time(nullptr));
        TS_TST_INFO_set_version(info.get(), 1);
        TS_TST_INFO_set_policy_id(info.get(), policy);
        TS_TST_INFO_set_msg_imprint(info.get(), TS_REQ_get_msg_imprint(req.get()));
        TS_TST_INFO_set_serial(info.get(), number.get());
        TS_TST_INFO_set_time(info.get(), now);
        TS_TST_INFO_set_nonce(info.get(), TS_REQ_get_nonce(req.get()));
        ASN1_GENERALIZEDTIME_free(now);
        ASN1_OBJECT_free(policy);
        unsigned char* body = nullptr;
        const int n = i2d_TS_TST_INFO(info.get(), &body);
        Bio content(BIO_new_mem_buf(body, n));
        // CMS_PARTIAL leaves the structure open, so the content type can be set to TSTInfo before
        // CMS_final signs the encoded content.
        Cms cms(CMS_sign(cert, key, nullptr, nullptr, CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP));
        CMS_set1_eContentType(cms.get(), OBJ_nid2obj(NID_id_smime_ct_TSTInfo));
        const bool signedOk = CMS_final(cms.get(), content.get(), nullptr, CMS_BINARY) == 1;
        OPENSSL_free(body);
        unsigned char* token = nullptr;
        const int m = signedOk ? i2d_CMS_ContentInfo(cms.get(), &token) : 0;
        const unsigned char* t = token;
        // TS_RESP holds its token as PKCS7, so the CMS result is re-encoded and parsed again as
        // PKCS7.
        PKCS7* p7 = m > 0 ? d2i_PKCS7(nullptr, &t, m) : nullptr;
        OPENSSL_free(token);
        Resp resp(TS_RESP_new());
        Status status(TS_STATUS_INFO_new());
        TS_STATUS_INFO_set_status(status.get(), TS_STATUS_GRANTED);
        TS_RESP_set_status_info(resp.get(), status.get());
        TS_RESP_set_tst_info(resp.get(), p7, info.release()); // takes both
        return der(resp.get());
    }
    // The normal path: OpenSSL's responder signs with the chosen certificate, accepts SHA-256
    // imprints and takes serials from the shared counter.
    RespCtx ctx(TS_RESP_CTX_new());
    TS_RESP_CTX_set_signer_cert(ctx.get(), cert);
    TS_RESP_CTX_set_signer_key(ctx.get(), key);
    if (!authority.chain.empty()) {
        STACK_OF(X509)* chain = sk_X509_new_null();
        for (const Cert& c : authority.chain)
            sk_X509_push(chain, c.get());
        TS_RESP_CTX_set_certs(ctx.get(), chain); // copies them
        // Only the stack is freed; the certificates stay owned by authority.chain.
        sk_X509_free(chain);
    }
    TS_RESP_CTX_set_def_policy(ctx.get(), policy);
    ASN1_OBJECT_free(policy);
    TS_RESP_CTX_add_md(ctx.get(), EVP_sha256());
    TS_RESP_CTX_set_serial_cb(ctx.get(), serial, nullptr);
    if (mode == Mode::FarTime)
        TS_RESP_CTX_set_time_cb(ctx.get(), dayBack, nullptr);
    unsigned char* body = nullptr;
    // The responder reads the request from a BIO, so the request is re-encoded, and any edits made
    // above reach the response.
    const int n = i2d_TS_REQ(req.get(), &body);
    Bio in(BIO_new_mem_buf(body, n));
    Resp resp(TS_RESP_create_response(ctx.get(), in.get()));
    OPENSSL_free(body);
    return resp ? der(resp.get()) : QByteArray();
}

QByteArray httpAnswer(int status, const char* reason, const QByteArray& type,
                      const QByteArray& body)
{
    // Connection: close, together with the disconnect after writing, ends each exchange after a
    // single answer.
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

struct TsaServer::Impl
{
    Mode mode;
    Authority authority;
    QThread thread;
    QTcpServer* server = nullptr; // lives on `thread`
    // 0 until listening, -1 if listen failed, otherwise the bound port; written on the server
    // thread and read on others.
    std::atomic<int> port{0};
    std::atomic<int> requests{0};
};

TsaServer::TsaServer(Mode mode) : impl_(std::make_unique<Impl>())
{
    impl_->mode = mode;
    // The certificates are made on this thread, before the server's thread needs them.
    const auto& s = verif::testSigner();
    // Without a test signer, start() never runs: the port stays 0, so ok() is false and the
    // destructor has no thread to stop.
    if (!s.ok)
        return;
    impl_->authority.cert = readCert(s.tsaCertPem);
    impl_->authority.key = readKey(s.tsaKeyPem);
    impl_->authority.otherCert = readCert(s.certPem);
    impl_->authority.otherKey = readKey(s.keyPem);
    start();
}

TsaServer::TsaServer(const PkiServer& pki, Mode mode) : impl_(std::make_unique<Impl>())
{
    impl_->mode = mode;
    if (!pki.ok())
        return;
    impl_->authority.cert = shared(pki.timeStamping().cert.get());
    impl_->authority.key = shared(pki.timeStamping().key.get());
    impl_->authority.otherCert = shared(pki.signer().cert.get());
    impl_->authority.otherKey = shared(pki.signer().key.get());
    // Only the intermediate goes into the chain that is sent with each answer.
    impl_->authority.chain.push_back(shared(pki.intermediate().cert.get()));
    start();
}

void TsaServer::start()
{
    Impl* d = impl_.get();
    // Created without a parent and moved to the worker thread; it is deleted there when the thread
    // finishes.
    d->server = new QTcpServer;
    d->server->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->server, &QObject::deleteLater);
    d->thread.start();
    // BlockingQueuedConnection makes start() wait until the lambda has run on the server thread,
    // so the port is known when the constructor returns.
    QMetaObject::invokeMethod(
        d->server,
        [d] {
            QObject::connect(d->server, &QTcpServer::newConnection, d->server, [d] {
                while (QTcpSocket* socket = d->server->nextPendingConnection()) {
                    // A heap buffer for each socket collects partial reads and is deleted when its
                    // socket is destroyed.
                    auto* buffer = new QByteArray;
                    QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     &QObject::deleteLater);
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [d, socket, buffer] {
                        buffer->append(socket->readAll());
                        const qsizetype end = buffer->indexOf("\r\n\r\n");
                        if (end < 0)
                            return;
                        qsizetype length = 0;
                        for (const QByteArray& line : buffer->left(end).split('\n'))
                            if (line.toLower().startsWith("content-length:"))
                                length = line.mid(15).trimmed().toLongLong();
                        // Waits for the whole body: with headers ending at offset 100 and a length
                        // of 50, 154 bytes are needed.
                        if (buffer->size() < end + 4 + length)
                            return;
                        const QByteArray body = buffer->mid(end + 4, length);
                        // Bytes beyond the declared body are dropped together with the request.
                        buffer->clear();
                        // Counted before the mode is checked, so Silent requests count too.
                        ++d->requests;
                        switch (d->mode) {
                        case Mode::Silent:
                            // Silent writes nothing and leaves the socket open, so the client gets
                            // no answer and the exchange ends only when the client gives up.
                            return;
                        case Mode::Http500:
                            socket->write(
                                httpAnswer(500, "Internal Server Error", "text/plain", "falhou"));
                            break;
                        case Mode::NotATimestamp:
                            socket->write(httpAnswer(200, "OK", "application/timestamp-reply",
                                                     "<html>ok</html>"));
                            break;
                        default:
                            socket->write(httpAnswer(200, "OK", "application/timestamp-reply",
                                                     respond(d->mode, body, d->authority)));
                        }
                        socket->disconnectFromHost();
                    });
                }
            });
            // Port 0 lets the system choose a free loopback port.
            if (d->server->listen(QHostAddress::LocalHost, 0))
                d->port = d->server->serverPort();
            else
                d->port = -1;
        },
        Qt::BlockingQueuedConnection);
}

TsaServer::~TsaServer()
{
    // Quitting the thread triggers deleteLater on the server, and waiting ensures that this has
    // finished before Impl is destroyed.
    if (impl_->server) {
        impl_->thread.quit();
        impl_->thread.wait();
    }
}

bool TsaServer::ok() const
{
    return impl_->port > 0;
}

QString TsaServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(impl_->port.load());
}

int TsaServer::requests() const
{
    return impl_->requests;
}

int TsaServer::closedPort()
{
    // Binds an ephemeral port and closes it at once, so nothing listens on the returned port; 0 if
    // binding fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}
