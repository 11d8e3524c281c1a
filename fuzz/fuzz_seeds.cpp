// Writes the fuzz targets' seed corpus into the folder given: small PDFs made the way the
// tests make them (plain, locked, cut short, a PostScript program before a PDF, xref streams,
// odd page trees, signed by an independent signer and by hand, changed after signing).

#include "Fixtures.h"
#include "VerifFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: fuzz_seeds PASTA\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    const auto f = [&](const char* name) { return out.filePath(QString::fromLatin1(name)); };

    fixtures::makePdf(f("um.pdf"), 1, "Um");
    fixtures::makePdf(f("tres.pdf"), 3, "Tres");
    fixtures::makeLockedPdf(f("um.pdf"), f("trancado.pdf"));
    fixtures::makeTruncatedPdf(f("tres.pdf"), f("cortado.pdf"), 300);
    fixtures::runTool("qpdf", {"--object-streams=generate", f("tres.pdf"), f("xref-stream.pdf")});
    const QByteArray um = verif::readAll(f("um.pdf"));
    verif::writeAll(f("poliglota.pdf"), "%!PS\n(x) print {} loop\n" + um);
    // Page trees readers take in different ways: a /Count that lies, a kid that is the root
    // itself, a page listed twice (same lengths: the cross-reference table stays right).
    const QByteArray tres = verif::readAll(f("tres.pdf"));
    verif::writeAll(f("count-mentiroso.pdf"), QByteArray(tres).replace("/Count 3", "/Count 9"));
    verif::writeAll(f("arvore-em-laco.pdf"),
                    QByteArray(tres).replace("/Kids [4 0 R", "/Kids [2 0 R"));
    verif::writeAll(f("pagina-repetida.pdf"),
                    QByteArray(tres).replace("/Kids [4 0 R 6 0 R", "/Kids [4 0 R 4 0 R"));
    verif::craftSigned(f("um.pdf"), f("assinado-manual.pdf"));
    verif::writeAll(f("assinado-alterado.pdf"),
                    verif::withContentChanged(verif::readAll(f("assinado-manual.pdf"))));
    verif::signWithPodofo(f("um.pdf"), f("assinado-podofo.pdf"));
    fixtures::runTool("convert", {"-size", "8x8", "xc:red", f("carimbo.jpg")});

    const int n = int(out.entryList(QDir::Files).size());
    std::fprintf(stderr, "%d sementes em %s\n", n, argv[1]);
    return n >= 10 ? 0 : 1;
}
