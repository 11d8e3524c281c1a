/*
 * Runs a small certification authority and an HTTP/1.1 responder for it on a loopback port, all
 * held in the Impl that PkiServer owns. The constructor starts a QTcpServer on its own thread and
 * learns the port. Only then does it build the certificates with makePki, because their OCSP, CRL
 * and issuer links name that port; ready holds back request handling until this is done. Each
 * request goes through answer, which counts it, applies the path's fault and hands it to ocsp, crl
 * or certs. The test thread changes faults, switches and revocations while the server thread reads
 * them, which is why those are atomics or sit under the mutex.
 */
#include "PkiServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/ocsp.h>
#include <openssl/pkcs7.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using OcspRequest = std::unique_ptr<OCSP_REQUEST, ssl::Deleter<OCSP_REQUEST, OCSP_REQUEST_free>>;
using Pkcs7 = std::unique_ptr<PKCS7, ssl::Deleter<PKCS7, PKCS7_free>>;
using Asn1Time = std::unique_ptr<ASN1_TIME, ssl::Deleter<ASN1_TIME, ASN1_TIME_free>>;

// Converts to whole seconds since the epoch, so sub-second parts are dropped.
Asn1Time asn1Time(const QDateTime& t)
{
    return Asn1Time(ASN1_TIME_set(nullptr, time_t(t.toSecsSinceEpoch())));
}

// Encodes with an OpenSSL i2d function, which allocates its own output when handed a null pointer;
// the bytes are copied into the QByteArray, and a non-positive length from the encoder gives an
// empty array.
template <typename T> QByteArray derOf(T* object, int (*encode)(const T*, unsigned char**))
{
    unsigned char* out = nullptr;
    const int n = encode(object, &out);
    const ssl::Bytes owned(out);
    return n > 0 ? QByteArray(reinterpret_cast<const char*>(out), n) : QByteArray();
}

// A certificate with another's key: what a forger under a real name would sign with.
pki::TestCert withKeyOf(const pki::TestCert& named, const pki::TestCert& keyOwner)
{
    // The certificate is shared, and the key's reference count is raised before reset, so the
    // forged copy and keyOwner each hold their own reference to the one key.
    pki::TestCert forged;
    forged.cert = ssl::shareCert(named.cert.get());
    EVP_PKEY_up_ref(keyOwner.key.get());
    forged.key.reset(keyOwner.key.get());
    return forged;
}

struct Reply
{
    int status = 200;
    QByteArray type;
    QByteArray body;
};

QByteArray httpText(const Reply& r)
{
    // Any status other than 200 and 404 gets the 500 reason phrase.
    const QByteArray reason = r.status == 200   ? "OK"
                              : r.status == 404 ? "Not Found"
                                                : "Internal Server Error";
    return "HTTP/1.1 " + QByteArray::number(r.status) + " " + reason +
           "\r\nContent-Type: " + r.type +
           "\r\nContent-Length: " + QByteArray::number(r.body.size()) +
           "\r\nConnection: close\r\n\r\n" + r.body;
}

} // namespace

// Holds the certificates, the server thread and the switches. counts and faults are indexed by
// int(Path), so Ocsp, Crl and Certs map to 0, 1 and 2.
struct PkiServer::Impl
{
    QTemporaryDir dir;
    pki::TestCert root, intermediate, signer, tsa, responder, stranger;
    std::atomic<bool> ready{false};

    QThread thread;
    QTcpServer* server = nullptr; // lives on `thread`
    std::atomic<int> port{0};
    std::atomic<int> counts[3] = {0, 0, 0};
    std::atomic<Fault> faults[3] = {Fault::None, Fault::None, Fault::None};
    std::atomic<bool> byIssuer{false};
    std::atomic<bool> bundles{false};

    std::mutex lock;
    // Revocations are matched by certificate address, so revoke must be given one of this object's
    // own certificates; entries are never removed.
    std::vector<std::pair<const pki::TestCert*, QDateTime>> revoked; // under `lock`

    void makePki();
    std::optional<Reply> answer(const QByteArray& method, const QByteArray& path,
                                const QByteArray& body);
    Reply ocsp(const QByteArray& body);
    Reply crl(const pki::TestCert& issuer);
    Reply certs(const pki::TestCert& which);
    // The certificates `issuer` issued, known to this PKI.
    std::vector<const pki::TestCert*> issuedBy(const pki::TestCert& issuer) const;
};

void PkiServer::Impl::makePki()
{
    // The port must already be set, because every link built here embeds it.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port.load());
    const auto links = [&](const char* issuerName) {
        pki::CertOrder o;
        o.authorityInfoAccess =
            ("OCSP;URI:" + base + "/ocsp,caIssuers;URI:" + base + "/certs/" + issuerName + ".cer")
                .toUtf8();
        o.crlDistributionPoints = ("URI:" + base + "/crl/" + issuerName + ".crl").toUtf8();
        return o;
    };
    const QString f = dir.path();

    pki::CertOrder r;
    r.commonName = QStringLiteral("Raiz Zolvane Teste On-line");
    r.ca = true;
    // The root has no issuer and is given no links.
    root = pki::issue(r, nullptr, f, QStringLiteral("raiz"));

    pki::CertOrder i = links("raiz");
    i.commonName = QStringLiteral("AC Intermediária Zolvane Teste");
    i.ca = true;
    intermediate = pki::issue(i, &root, f, QStringLiteral("intermediaria"));

    pki::CertOrder s = links("intermediaria");
    s.commonName = QStringLiteral("Ana Pereira Teste");
    s.rsaBits = 2048;
    signer = pki::issue(s, &intermediate, f, QStringLiteral("assinante"));

    pki::CertOrder t = links("intermediaria");
    t.commonName = QStringLiteral("Carimbo do Tempo Teste");
    t.keyUsage = "critical,digitalSignature";
    t.extendedKeyUsage = "critical,timeStamping";
    tsa = pki::issue(t, &intermediate, f, QStringLiteral("carimbo"));

    pki::CertOrder o = links("intermediaria");
    o.commonName = QStringLiteral("OCSP Teste");
    o.keyUsage = "critical,digitalSignature";
    o.extendedKeyUsage = "OCSPSigning";
    o.ocspNoCheck = true;
    responder = pki::issue(o, &intermediate, f, QStringLiteral("ocsp"));

    // stranger is self-issued and outside the chain; it signs answers only for the StrangerSigned
    // fault.
    pki::CertOrder x;
    x.commonName = QStringLiteral("Respondedor Estranho");
    x.keyUsage = "critical,digitalSignature";
    x.extendedKeyUsage = "OCSPSigning";
    stranger = pki::issue(x, nullptr, f, QStringLiteral("estranho"));
}

// The root and stranger are never in this list, so OCSP questions about them stay unknown.
std::vector<const pki::TestCert*> PkiServer::Impl::issuedBy(const pki::TestCert& issuer) const
{
    std::vector<const pki::TestCert*> out;
    for (const pki::TestCert* c : {&intermediate, &signer, &tsa, &responder})
        if (X509_check_issued(issuer.cert.get(), c->cert.get()) == X509_V_OK)
            out.push_back(c);
    return out;
}

std::optional<Reply> PkiServer::Impl::answer(const QByteArray& method, const QByteArray& path,
                                             const QByteArray& body)
{
    // Anything not under /ocsp or /crl/ counts as a Certs request, including unknown paths that
    // end in 404.
    const Path which = path.startsWith("/ocsp")   ? Path::Ocsp
                       : path.startsWith("/crl/") ? Path::Crl
                                                  : Path::Certs;
    // The request is counted before any fault applies, so silent and failing answers still show in
    // requests().
    ++counts[int(which)];
    switch (faults[int(which)].load()) {
    case Fault::Silent:
        // No reply: nothing is written and the connection is left open.
        return std::nullopt;
    case Fault::Http500:
        return Reply{500, "text/plain", "falhou"};
    case Fault::Garbage:
        // Garbage is an HTML page with status 200 on whichever path it is set for.
        return Reply{200, "text/html", "<html>ok</html>"};
    default:
        break;
    }
    if (which == Path::Ocsp && method == "POST")
        return ocsp(body);
    // Only the two authorities are served; any other name falls through to 404, as does a GET on
    // /ocsp.
    for (const auto& [name, cert] : {std::pair{QByteArray("raiz"), &root},
                                     std::pair{QByteArray("intermediaria"), &intermediate}}) {
        if (method == "GET" && path == "/crl/" + name + ".crl")
            return crl(*cert);
        if (method == "GET" && path == "/certs/" + name + ".cer")
            return certs(*cert);
    }
    return Reply{404, "text/plain", "?"};
}

Reply PkiServer::Impl::ocsp(const QByteArray& body)
{
    const Fault fault = faults[int(Path::Ocsp)];
    const auto* p = reinterpret_cast<const unsigned char*>(body.constData());
    OcspRequest request(d2i_OCSP_REQUEST(nullptr, &p, long(body.size())));
    ssl::OcspBasic basic(OCSP_BASICRESP_new());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Stale makes the validity window run from ten days ago to three days ago, already expired;
    // otherwise it runs from now to one day ahead.
    const Asn1Time thisUpdate = asn1Time(fault == Fault::Stale ? now.addDays(-10) : now);
    const Asn1Time nextUpdate = asn1Time(fault == Fault::Stale ? now.addDays(-3) : now.addDays(1));
    const pki::TestCert* signingIssuer = nullptr;
    for (int n = 0; request && n < OCSP_request_onereq_count(request.get()); ++n) {
        OCSP_CERTID* asked = OCSP_onereq_get0_id(OCSP_request_onereq_get0(request.get(), n));
        ASN1_INTEGER* serial = nullptr;
        OCSP_id_get0_info(nullptr, nullptr, nullptr, &serial, asked);
        const pki::TestCert* issuer = nullptr;
        // Each authority's SHA-1 CertID is compared with the one asked, looking only at the issuer
        // name and key hashes; the serial is looked up afterwards.
        for (const pki::TestCert* candidate : {&root, &intermediate}) {
            ssl::OcspCertId own(OCSP_cert_to_id(EVP_sha1(), nullptr, candidate->cert.get()));
            if (own && OCSP_id_issuer_cmp(own.get(), asked) == 0)
                issuer = candidate;
        }
        // The status stays unknown for an unrecognised issuer or for a serial that issuer did not
        // issue.
        int status = V_OCSP_CERTSTATUS_UNKNOWN;
        Asn1Time revokedAt;
        if (issuer) {
            // The last recognised issuer decides who signs the whole answer.
            signingIssuer = issuer;
            for (const pki::TestCert* c : issuedBy(*issuer))
                if (ASN1_INTEGER_cmp(X509_get0_serialNumber(c->cert.get()), serial) == 0) {
                    status = V_OCSP_CERTSTATUS_GOOD;
                    std::lock_guard guard(lock);
                    for (const auto& [cert, when] : revoked)
                        if (cert == c && when <= now) {
                            status = V_OCSP_CERTSTATUS_REVOKED;
                            revokedAt = asn1Time(when);
                        }
                }
        }
        ssl::OcspCertId answered(OCSP_CERTID_dup(asked));
        // The answer keeps the issuer but names the serial plus 7777, so it no longer matches what
        // was asked.
        if (fault == Fault::OtherSerial && issuer) {
            ssl::Bignum other(ASN1_INTEGER_to_BN(serial, nullptr));
            BN_add_word(other.get(), 7777);
            std::unique_ptr<ASN1_INTEGER, ssl::Deleter<ASN1_INTEGER, ASN1_INTEGER_free>>
                otherSerial(BN_to_ASN1_INTEGER(other.get(), nullptr));
            answered.reset(OCSP_cert_id_new(EVP_sha1(), X509_get_subject_name(issuer->cert.get()),
                                            X509_get0_pubkey_bitstr(issuer->cert.get()),
                                            otherSerial.get()));
        }
        OCSP_basic_add1_status(basic.get(), answered.get(), status,
                               OCSP_REVOKED_STATUS_KEYCOMPROMISE, revokedAt.get(), thisUpdate.get(),
                               nextUpdate.get());
    }
    // A request that does not parse, or that names no known issuer, gets an OCSP unauthorized
    // status inside an HTTP 200.
    if (!request || !signingIssuer)
        return Reply{
            200, "application/ocsp-response",
            derOf<OCSP_RESPONSE>(
                ssl::OcspResponse(OCSP_response_create(OCSP_RESPONSE_STATUS_UNAUTHORIZED, nullptr))
                    .get(),
                i2d_OCSP_RESPONSE)};
    // The answer gets a fixed nonce that differs from the request's, or no nonce, or the request's
    // nonce copied over.
    if (fault == Fault::WrongNonce) {
        unsigned char other[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        OCSP_basic_add1_nonce(basic.get(), other, sizeof other);
    } else if (fault != Fault::NoNonce) {
        OCSP_copy_nonce(basic.get(), request.get());
    }
    // The delegated responder is issued by the intermediate, so answers about the root's
    // certificates are signed by the root itself. setOcspSignedByIssuer extends this to the
    // intermediate, and StrangerSigned overrides both.
    const pki::TestCert& by = fault == Fault::StrangerSigned       ? stranger
                              : byIssuer || signingIssuer == &root ? *signingIssuer
                                                                   : responder;
    OCSP_basic_sign(basic.get(), by.cert.get(), by.key.get(), EVP_sha256(), nullptr, 0);
    if (fault == Fault::BadSignature) {
        const ASN1_OCTET_STRING* value = OCSP_resp_get0_signature(basic.get());
        // One byte of the finished signature is flipped in place, so the answer still parses but
        // fails verification.
        const_cast<unsigned char*>(ASN1_STRING_get0_data(value))[8] ^= 0x5A;
    }
    ssl::OcspResponse response(OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()));
    return Reply{200, "application/ocsp-response",
                 derOf<OCSP_RESPONSE>(response.get(), i2d_OCSP_RESPONSE)};
}

Reply PkiServer::Impl::crl(const pki::TestCert& issuer)
{
    const Fault fault = faults[int(Path::Crl)];
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The entries are copied out under the lock so the CRL is built without holding it; only
    // certificates this authority issued and whose revocation time has passed are listed.
    std::vector<std::pair<X509*, QDateTime>> listed;
    {
        std::lock_guard guard(lock);
        for (const auto& [cert, when] : revoked)
            if (when <= now && X509_check_issued(issuer.cert.get(), cert->cert.get()) == X509_V_OK)
                listed.emplace_back(cert->cert.get(), when);
    }
    // The CRL's validity starts a minute before now, or under Stale runs from ten days ago to
    // three days ago.
    const QDateTime from = fault == Fault::Stale ? now.addDays(-10) : now.addSecs(-60);
    const QDateTime until = fault == Fault::Stale ? now.addDays(-3) : now.addDays(1);
    // StrangerSigned keeps the issuer's name on the CRL but signs it with the stranger's key.
    const QByteArray der = fault == Fault::StrangerSigned
                               ? pki::makeCrl(withKeyOf(issuer, stranger), listed, from, until)
                               : pki::makeCrl(issuer, listed, from, until);
    return Reply{200, "application/pkix-crl", der};
}

Reply PkiServer::Impl::certs(const pki::TestCert& which)
{
    // Plain DER of the one certificate unless bundles is set.
    if (!bundles)
        return Reply{200, "application/pkix-cert", derOf<X509>(which.cert.get(), i2d_X509)};
    Pkcs7 bundle(PKCS7_new());
    PKCS7_set_type(bundle.get(), NID_pkcs7_signed);
    PKCS7_content_new(bundle.get(), NID_pkcs7_data);
    PKCS7_add_certificate(bundle.get(), which.cert.get());
    // The bundle holds the certificate plus the root: the intermediate and the root for
    // /certs/intermediaria.cer, and only the root for /certs/raiz.cer.
    if (&which != &root)
        PKCS7_add_certificate(bundle.get(), root.cert.get());
    return Reply{200, "application/pkcs7-mime", derOf<PKCS7>(bundle.get(), i2d_PKCS7)};
}

PkiServer::PkiServer() : impl_(std::make_unique<Impl>())
{
    Impl* d = impl_.get();
    // Without a temporary folder no server is started, so port stays 0 and ok() returns false.
    if (!d->dir.isValid())
        return;
    d->server = new QTcpServer;
    // The server is moved to its thread before the thread starts; it is deleted through
    // deleteLater when that thread finishes.
    d->server->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->server, &QObject::deleteLater);
    d->thread.start();
    // BlockingQueuedConnection runs the setup on the server thread and waits for it, so port is
    // set by the time invokeMethod returns.
    QMetaObject::invokeMethod(
        d->server,
        [d] {
            QObject::connect(d->server, &QTcpServer::newConnection, d->server, [d] {
                while (QTcpSocket* socket = d->server->nextPendingConnection()) {
                    // Each socket gets its own request buffer, freed when the socket is destroyed.
                    auto* buffer = new QByteArray;
                    QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     &QObject::deleteLater);
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [d, socket, buffer] {
                        buffer->append(socket->readAll());
                        const qsizetype end = buffer->indexOf("\r\n\r\n");
                        // Waits for the full header block, and holds back requests until the
                        // certificates exist.
                        if (end < 0 || !d->ready)
                            return;
                        const QList<QByteArray> lines = buffer->left(end).split('\n');
                        qsizetype length = 0;
                        for (const QByteArray& line : lines)
                            if (line.toLower().startsWith("content-length:"))
                                length = line.mid(15).trimmed().toLongLong();
                        // Returns to wait for more data until the whole body has arrived.
                        if (buffer->size() < end + 4 + length)
                            return;
                        // The request line gives the method and path: "POST /ocsp HTTP/1.1" yields
                        // "POST" and "/ocsp".
                        const QList<QByteArray> start = lines.first().trimmed().split(' ');
                        const QByteArray body = buffer->mid(end + 4, length);
                        buffer->clear();
                        const std::optional<Reply> reply =
                            d->answer(start.value(0), start.value(1), body);
                        if (!reply)
                            return;
                        socket->write(httpText(*reply));
                        // One request per connection: the socket closes after the reply and
                        // deletes itself once disconnected.
                        socket->disconnectFromHost();
                    });
                }
            });
            // Port 0 lets the system pick a free port; -1 marks a failed listen.
            d->port = d->server->listen(QHostAddress::LocalHost, 0) ? d->server->serverPort() : -1;
        },
        Qt::BlockingQueuedConnection);
    if (d->port > 0) {
        // The certificates name the server's port: made once it is known.
        d->makePki();
        d->ready = true;
    }
}

PkiServer::~PkiServer()
{
    // Runs only when a server was made: quitting ends the thread's event loop, and wait blocks
    // until the thread has stopped.
    if (impl_->server) {
        impl_->thread.quit();
        impl_->thread.wait();
    }
}

bool PkiServer::ok() const
{
    // True only after makePki has run and issued both the signer and the responder.
    return impl_->ready && impl_->signer.cert && impl_->responder.cert;
}

QString PkiServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(impl_->port.load());
}

const pki::TestCert& PkiServer::root() const
{
    return impl_->root;
}
const pki::TestCert& PkiServer::intermediate() const
{
    return impl_->intermediate;
}
const pki::TestCert& PkiServer::signer() const
{
    return impl_->signer;
}
const pki::TestCert& PkiServer::timeStamping() const
{
    return impl_->tsa;
}
const pki::TestCert& PkiServer::responder() const
{
    return impl_->responder;
}

QString PkiServer::folder() const
{
    return impl_->dir.path();
}

void PkiServer::revoke(const pki::TestCert& which, const QDateTime& at)
{
    std::lock_guard guard(impl_->lock);
    // Entries are only ever added, so a certificate revoked twice is recorded twice.
    impl_->revoked.emplace_back(&which, at);
}

void PkiServer::setFault(Path path, Fault fault)
{
    // Takes effect from the next request on that path; Fault::None restores normal answers.
    impl_->faults[int(path)] = fault;
}

void PkiServer::setOcspSignedByIssuer(bool byIssuer)
{
    impl_->byIssuer = byIssuer;
}

void PkiServer::setIssuersAsBundle(bool bundle)
{
    impl_->bundles = bundle;
}

int PkiServer::requests(Path path) const
{
    return impl_->counts[int(path)];
}

int PkiServer::requests() const
{
    // Adds up the three counters, each read separately.
    return impl_->counts[0] + impl_->counts[1] + impl_->counts[2];
}
