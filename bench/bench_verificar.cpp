// Verify benchmark, two parts:
// - a batch: the verification job's per-file path (open, count, judge every signature with
//   trust) over many small files signed by poppler's pdfsig, all against one set of trust
//   anchors (the system store, an empty roots folder and the signer's certificate as a root),
//   as one pass of the window or of zolvane-cli verificar does;
// - large files: time to count and verify the two signatures of files of growing size (pages
//   of incompressible image data, signed twice by pdfsig with a certificate made here), and
//   the process's peak memory, which stays far below the file sizes because the file is
//   mapped, not read into memory.
// Prints medians.
//
//   build/bin/bench_verificar [--arquivos N] [megabytes...]   (default: 100 files; 5 50 200)

#include "core/jobs/untVerificarAssinaturas.h"
#include "core/verification/SignatureVerifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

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

// A PDF of `megabytes` pages, each with a square image of `side` pixels of random data (1 bit
// per pixel: the default side makes 1 MB a page).
bool writePdf(const QString& path, int megabytes, int side = 2896)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QList<qint64> offsets;
    qint64 pos = 0;
    const auto put = [&](const QByteArray& b) {
        f.write(b);
        pos += b.size();
    };
    const auto object = [&](int n, const QByteArray& body) {
        if (offsets.size() < n)
            offsets.resize(n);
        offsets[n - 1] = pos;
        put(QByteArray::number(n) + " 0 obj\n" + body + "\nendobj\n");
    };
    put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    QByteArray kids;
    for (int i = 0; i < megabytes; ++i)
        kids += QByteArray::number(3 + 3 * i) + " 0 R ";
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2,
           "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(megabytes) + " >>");
    QByteArray noise(side / 8 * side, Qt::Uninitialized);
    for (int i = 0; i < megabytes; ++i) {
        const int page = 3 + 3 * i;
        for (auto& c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << "
                     "/XObject << /Im " +
                         QByteArray::number(page + 2) + " 0 R >> >> /Contents " +
                         QByteArray::number(page + 1) + " 0 R >>");
        const QByteArray draw = "q 500 0 0 700 40 60 cm /Im Do Q";
        object(page + 1, "<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw +
                             "\nendstream");
        object(page + 2, "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(side) +
                             " /Height " + QByteArray::number(side) +
                             " /ColorSpace /DeviceGray /BitsPerComponent 1 /Length " +
                             QByteArray::number(noise.size()) + " >>\nstream\n" + noise +
                             "\nendstream");
    }
    const qint64 xref = pos;
    put("xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (qint64 off : offsets)
        put(QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n");
    put("trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) +
        " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return f.error() == QFile::NoError;
}

// CPU time of the process so far (user + system), in nanoseconds: on a busy machine it says
// more than the wall clock.
qint64 cpuNanoseconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec +
            u.ru_stime.tv_usec) *
           1000;
}

long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    int files = 100;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--arquivos") && i + 1 < args.size())
            files = args[++i].toInt();
        else
            sizes << args[i].toInt();
    }
    if (sizes.isEmpty())
        sizes = {5, 50, 200};

    QTemporaryDir dir;
    const QString key = dir.filePath("k.pem"), cert = dir.filePath("c.pem");
    const QString p12 = dir.filePath("c.p12"), nss = "sql:" + dir.filePath("nss");
    QDir().mkpath(dir.filePath("nss"));
    if (!run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                         cert, "-days", "30", "-subj", "/CN=Bench"}) ||
        !run("openssl", {"pkcs12", "-export", "-in", cert, "-inkey", key, "-out", p12, "-passout",
                         "pass:b", "-name", "signer"}) ||
        !run("certutil", {"-N", "-d", nss, "--empty-password"}) ||
        !run("pk12util", {"-i", p12, "-d", nss, "-W", "b"}))
        return 1;

    if (files > 0) {
        // The batch: `files` small one-page files, each signed once.
        const QString plain = dir.filePath("pequeno.pdf");
        QDir().mkpath(dir.filePath("lote"));
        QStringList batch;
        if (!writePdf(plain, 1, 64))
            return 1;
        for (int i = 0; i < files; ++i) {
            batch << dir.filePath(QStringLiteral("lote/assinado%1.pdf").arg(i, 3, 10, QChar('0')));
            if (!run("pdfsig",
                     {"-nssdir", nss, "-add-signature", "-nick", "signer", plain, batch.last()}))
                return 1;
        }
        TrustAnchors anchors;
        anchors.useSystemStore = true;
        anchors.folders << dir.filePath("raizes");
        anchors.files << cert;
        std::vector<qint64> times, loads, cpu;
        int valid = 0, indeterminate = 0, total = 0;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            const qint64 cpuStart = cpuNanoseconds();
            // As the job does: the anchors read once for the pass.
            const auto trust = TrustStore::load(anchors);
            loads.push_back(t.nsecsElapsed());
            QList<TDadosAssinatura> assinaturas;
            int contador = 0;
            for (int i = 0; i < batch.size(); ++i) {
                TDadosArquivo arquivo;
                TVerificarAssinaturas::verificarArquivo(i, batch[i], trust, arquivo, assinaturas,
                                                        contador);
            }
            times.push_back(t.nsecsElapsed());
            cpu.push_back(cpuNanoseconds() - cpuStart);
            valid = indeterminate = 0;
            total = int(assinaturas.size());
            for (const auto& a : assinaturas) {
                valid += a.Resultado.status == SignatureStatus::Valid ? 1 : 0;
                indeterminate += a.Resultado.status == SignatureStatus::Indeterminate ? 1 : 0;
            }
        }
        std::sort(times.begin(), times.end());
        std::sort(loads.begin(), loads.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("%d arquivos assinados: %.1f ms (mediana de 5; tempo de CPU %.1f ms), dos "
                    "quais %.1f ms na leitura das raízes confiáveis; %d assinaturas: %d válidas, "
                    "%d indeterminadas\n\n",
                    files, times[2] / 1e6, cpu[2] / 1e6, loads[2] / 1e6, total, valid,
                    indeterminate);
    }

    std::printf("%8s %12s %14s %14s %12s\n", "MB", "signatures", "load (ms)", "verify (ms)",
                "peak (MB)");
    for (int mb : sizes) {
        const QString plain = dir.filePath("plain.pdf"), once = dir.filePath("once.pdf"),
                      twice = dir.filePath("twice.pdf");
        if (!writePdf(plain, mb) ||
            !run("pdfsig", {"-nssdir", nss, "-add-signature", "-nick", "signer", plain, once}) ||
            !run("pdfsig", {"-nssdir", nss, "-add-signature", "-nick", "signer", once, twice}))
            return 1;
        std::vector<qint64> loads, verifies;
        int count = 0, valid = 0;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            // No anchors: what is timed is the bytes, the CMS and the changes after signing.
            SignatureVerifier v(twice, TrustAnchors{false, {}, {}});
            count = v.numSignatures();
            loads.push_back(t.nsecsElapsed());
            t.restart();
            valid = 0;
            for (int i = 0; i < count; ++i)
                valid += v.result(i).integrity == Integrity::Intact ? 1 : 0;
            verifies.push_back(t.nsecsElapsed());
        }
        std::sort(loads.begin(), loads.end());
        std::sort(verifies.begin(), verifies.end());
        std::printf("%8d %9d/%-2d %14.1f %14.1f %12.1f\n", mb, valid, count, loads[2] / 1e6,
                    verifies[2] / 1e6, peakKilobytes() / 1024.0);
        QFile::remove(plain);
        QFile::remove(once);
        QFile::remove(twice);
    }
    return 0;
}
