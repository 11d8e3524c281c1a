// Sign benchmark: time to sign a file with and without the visible stamp through the sign job,
// against a SoftHSM2 token made here, and how that time splits inside the signing layer
// (opening the PDF, the two certificate loads, writing the signed copy, and the token's own
// RSA operation within it). Prints medians per file. Then a batch at B-B against the same batch
// at B-T, time-stamped by a server on 127.0.0.1 (the tests' TsaServer): what the time-stamp
// adds per file, and the ratio.
//
//   build/bin/bench_assinar [files-per-run] [files-per-batch]

#include "QuietHost.h"
#include "TsaServer.h"
#include "core/ghostscript/GhostscriptRun.h"
#include "core/jobs/JobRunner.h"
#include "core/jobs/untAssinar.h"
#include "core/signing/CmsHandles.h"
#include "core/signing/SigningDocument.h"
#include "core/token/Pkcs11Session.h"
#include "core/token/TokenCertificate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The user PIN given to softhsm2-util and pkcs11-tool when the token is made, and the answer
// PinPrompt returns whenever the signing layer asks.
const char* kPin = "123456";

// Waits with no time limit and counts a run as good only on a normal exit with code 0; otherwise
// it prints the program's standard error.
bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s falhou: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

QString softhsmModule()
{
    // Checks the two install paths in this order and returns the first that exists; an empty
    // result makes main stop with exit code 1.
    for (const char* p :
         {"/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so", "/usr/lib/softhsm/libsofthsm2.so"})
        if (QFile::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    return {};
}

// A token in `dir` with a test authority and one signing certificate written by the tools.
bool makeToken(const QString& dir)
{
    // The token directory must exist before softhsm2-util initialises a token into it.
    QDir().mkpath(dir + "/tokens");
    QFile conf(dir + "/softhsm2.conf");
    conf.open(QIODevice::WriteOnly);
    conf.write("directories.tokendir = " + QFile::encodeName(dir) +
               "/tokens\nobjectstore.backend = file\nlog.level = ERROR\n");
    conf.close();
    // Set in this process's environment so the tools started below, and the module loaded later in
    // this process, all use the token directory made here.
    qputenv("SOFTHSM2_CONF", QFile::encodeName(conf.fileName()));
    QFile ext(dir + "/ext.cnf");
    ext.open(QIODevice::WriteOnly);
    // The signing certificate's extensions: signature key usages, not an authority, and a CRL
    // distribution point on 127.0.0.1.
    ext.write("keyUsage=critical,digitalSignature,nonRepudiation\nbasicConstraints=CA:FALSE\n"
              "crlDistributionPoints=URI:http://127.0.0.1:9/ac.crl\n");
    ext.close();
    const QString d = dir + "/";
    // The && chain stops at the first failing step, and the order matters: init the token,
    // self-sign the authority, make the request, issue the certificate as DER, turn the key into
    // PKCS#8 for import, then import the key and write the certificate, both under id 01, which
    // links the two on the token.
    return run("softhsm2-util", {"--init-token", "--free", "--label", "Bench", "--pin", kPin,
                                 "--so-pin", "87654321"}) &&
           run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "ac.key",
                           "-out", d + "ac.pem", "-subj", "/CN=AC Bench", "-days", "30"}) &&
           run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "k.pem", "-out",
                           d + "r.csr", "-subj", "/CN=JOÃO DA SILVA:12345678900"}) &&
           run("openssl", {"x509", "-req", "-in", d + "r.csr", "-CA", d + "ac.pem", "-CAkey",
                           d + "ac.key", "-CAcreateserial", "-days", "30", "-extfile",
                           d + "ext.cnf", "-outform", "DER", "-out", d + "c.der"}) &&
           run("openssl",
               {"pkcs8", "-topk8", "-nocrypt", "-in", d + "k.pem", "-out", d + "k8.pem"}) &&
           run("softhsm2-util", {"--import", d + "k8.pem", "--token", "Bench", "--label", "k",
                                 "--id", "01", "--pin", kPin}) &&
           run("pkcs11-tool",
               {"--module", softhsmModule(), "--token-label", "Bench", "--login", "--pin", kPin,
                "--write-object", d + "c.der", "--type", "cert", "--id", "01"});
}

void makeInput(const QString& path, int pages)
{
    QString ps = QStringLiteral("/Helvetica findfont 12 scalefont setfont ");
    for (int p = 1; p <= pages; ++p) {
        for (int line = 0; line < 45; ++line)
            ps += QStringLiteral("72 %1 moveto (pagina %2 linha %3 texto de exemplo) show ")
                      .arg(770 - line * 16)
                      .arg(p)
                      .arg(line);
        ps += QStringLiteral("showpage ");
    }
    QFile psFile(path + QStringLiteral(".ps"));
    psFile.open(QIODevice::WriteOnly);
    psFile.write(ps.toLatin1());
    psFile.close();
    runGhostscript({"gs", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite", gsOutputFileArg(path),
                    psFile.fileName().toStdString()});
}

// One run of the sign job over `list`; its wall-clock time in ms, or a negative number when it
// failed.
double timeJob(const SignRequest& request)
{
    // The event loop quits when the job object is destroyed, and that is taken as the end of the
    // job; the timer covers starting the job and the whole loop.
    QuietHost host;
    QEventLoop loop;
    auto* job = new TAssinar(host, request);
    QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    JobRunner::start(job);
    loop.exec();
    const double elapsed = double(t.nsecsElapsed()) / 1e6;
    if (!host.report.succeeded()) {
        const QString motivo =
            host.report.failures.isEmpty() ? QString() : host.report.failures[0].reason;
        std::fprintf(stderr, "o trabalho falhou: %s\n", qPrintable(motivo));
        return -1;
    }
    return elapsed;
}

// Takes a copy so the caller's order stays as it was; an empty vector gives 0, and an even count
// takes the upper middle (4 values give index 2).
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

class PinPrompt final : public TokenPinPrompt
{
public:
    // Always answers at once with kPin, so no run waits for input.
    bool askPin(const PinQuestion&, SecretBytes& pin) override
    {
        pin = SecretBytes::fromText(QString::fromLatin1(kPin));
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 3 files per run; a non-number gives 0 from atoi and so becomes 3.
    const int files = argc > 1 ? std::max(3, atoi(argv[1])) : 10;
    const int batch = argc > 2 ? std::max(3, atoi(argv[2])) : 50;
    QTemporaryDir dir;
    if (softhsmModule().isEmpty() || !makeToken(dir.filePath("token"))) {
        std::fprintf(stderr, "SoftHSM2 e as ferramentas de token sao necessarios\n");
        return 1;
    }
    const QString module = softhsmModule();
    PinPrompt prompt;

    // Each page count is run with the stamp off and then on.
    for (int pages : {10, 300}) {
        const QString input = dir.filePath(QStringLiteral("in%1.pdf").arg(pages));
        makeInput(input, pages);
        const qint64 size = QFileInfo(input).size();

        for (bool stamp : {false, true}) {
            StampOptions carimbo;
            carimbo.show = stamp;

            // The whole job, `files` files per run.
            QStringList list;
            for (int i = 0; i < files; ++i) {
                const QString f = dir.filePath(QStringLiteral("j%1-%2.pdf").arg(pages).arg(i));
                // QFile::copy does not overwrite, so any copy left from the previous pass is
                // removed first.
                QFile::remove(f);
                QFile::copy(input, f);
                list << f;
            }
            QuietHost host;
            SignRequest p{list, carimbo, QString(), module, &prompt};
            QEventLoop loop;
            auto* job = new TAssinar(host, p);
            QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
            QElapsedTimer jt;
            jt.start();
            JobRunner::start(job);
            loop.exec();
            // The average per file of this single run, not a median.
            const double jobPerFile = ms(jt) / files;
            if (!host.report.succeeded()) {
                const QString motivo =
                    host.report.failures.isEmpty() ? QString() : host.report.failures[0].reason;
                std::fprintf(stderr, "o trabalho falhou: %s\n", qPrintable(motivo));
                return 1;
            }

            // The same work through the layer's calls, timed piece by piece (logged in once
            // before, as in a run after its first file).
            Pkcs11Session session(module);
            {
                TokenCertificate warm(session, &prompt);
                warm.loadFromSmartcard(QString());
                TokenCertificate login(session, &prompt);
                login.loadFromSmartcard(warm.serialNumber());
            }
            // One entry per file for each measure; tRsa is also counted inside tSign, so it is
            // left out of the layer's sum.
            std::vector<double> tLoad, tCert, tSign, tRsa;
            for (int i = 0; i < files; ++i) {
                QElapsedTimer t;
                t.start();
                SigningDocument doc;
                doc.loadFile(input);
                tLoad.push_back(ms(t));
                t.restart();
                // Found with an empty serial and loaded again by its serial, as in the warm-up
                // above, so tCert covers both loads (printed as "certificado x2").
                TokenCertificate found(session, &prompt);
                found.loadFromSmartcard(QString());
                TokenCertificate cert(session, &prompt);
                cert.loadFromSmartcard(found.serialNumber());
                tCert.push_back(ms(t));
                doc.setSigningCert(cert);
                t.restart();
                // Every file is signed to the same out.pdf, which each pass overwrites.
                if (!doc.signPdf(carimbo, dir.filePath(QStringLiteral("out.pdf")))) {
                    std::fprintf(stderr, "falhou: %s\n", qPrintable(doc.lastError()));
                    return 1;
                }
                tSign.push_back(ms(t));
                // The token's own share: one RSA signature of a digest's size.
                t.restart();
                // Signs one byte with SHA-256 using the certificate's private key: a single RSA
                // signature, whose time is mostly the token's operation. The 512-byte buffer holds
                // signatures of keys up to 4096 bits; this key is 2048 bits, and len comes back as
                // the actual size.
                ssl::MdCtx md(EVP_MD_CTX_new());
                unsigned char sig[512];
                size_t len = sizeof sig;
                EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, cert.privateKey());
                EVP_DigestSign(md.get(), sig, &len, reinterpret_cast<const unsigned char*>("x"), 1);
                tRsa.push_back(ms(t));
            }
            // The layer is the sum of three separate medians, not the median of per-file sums, and
            // its percentage is taken against the job's per-file average.
            const double load = median(tLoad), certs = median(tCert), sign = median(tSign),
                         rsa = median(tRsa), layer = load + certs + sign;
            // Size is printed in whole kilobytes (integer division by 1024).
            std::printf("%3d paginas (%lld KB), carimbo %s: trabalho %.1f ms/arquivo; camada de "
                        "assinatura %.1f ms (%.0f%%): abrir PDF %.1f, certificado x2 %.1f, "
                        "gravar copia assinada %.1f (assinatura RSA no token %.1f)\n",
                        pages, size / 1024, stamp ? "sim" : "nao", jobPerFile, layer,
                        100.0 * layer / jobPerFile, load, certs, sign, rsa);
        }
    }

    // B-B against B-T: the same batch of 10-page files, the two levels in turn.
    TsaServer server;
    if (!server.ok()) {
        std::fprintf(stderr, "o servidor de carimbo do tempo de teste nao iniciou\n");
        return 1;
    }
    // Reuses the 10-page input made by the first loop above.
    const QString input = dir.filePath(QStringLiteral("in10.pdf"));
    QStringList list;
    for (int i = 0; i < batch; ++i) {
        const QString f = dir.filePath(QStringLiteral("lote-%1.pdf").arg(i));
        QFile::remove(f);
        QFile::copy(input, f);
        list << f;
    }
    std::vector<double> bb, bt;
    // Five rounds with B-B and B-T in turn, so a machine whose speed drifts weighs on both levels;
    // each timing is divided by the batch size into milliseconds per file.
    for (int round = 0; round < 5; ++round)
        for (SigningLevel level : {SigningLevel::BB, SigningLevel::BT}) {
            SignRequest p{list, StampOptions{}, QString(), module, &prompt};
            p.level = level;
            p.timestampServer = server.url();
            const double t = timeJob(p);
            if (t < 0)
                return 1;
            (level == SigningLevel::BB ? bb : bt).push_back(t / batch);
        }
    // Medians of five values each (index 2 after sorting).
    const double perBB = median(bb), perBT = median(bt);
    std::printf("lote de %d arquivos de 10 paginas: B-B %.1f ms/arquivo, B-T %.1f ms/arquivo "
                "(carimbo do tempo em 127.0.0.1, %d pedidos); B-T acrescenta %.1f ms por arquivo "
                "(alvo: <= 20 ms), razao B-T/B-B %.2f\n",
                batch, perBB, perBT, server.requests(), perBT - perBB, perBT / perBB);
    return 0;
}
