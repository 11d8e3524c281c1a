// Information panel benchmark: the time to fill the panel's texts for one file, which the
// main window does at every key release in a list (file attributes, and for a PDF the lock
// test and the page count). Prints medians for a 1-page and a 2 000-page PDF (flat page tree),
// the same 2 000 pages with the objects in object streams (each page read by qpdf) and with a
// /Count that lies (every page walked), a copy cut short (read by qpdf's repair, shown as
// damaged) and a non-PDF.
//
//   build/bin/bench_painel [runs]

#include "core/files/FileInformation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Writes a PDF of `pages` empty A4 pages with a classic cross-reference table.
void makePdf(const QString& path, int pages)
{
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    for (int i = 0; i < pages; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>";
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
}

double medianMs(const QString& path, int runs, QString* pages)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const auto info = fileInformation(path);
        times.push_back(t.nsecsElapsed() / 1e6);
        if (info)
            *pages = info->pages;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 51;
    QTemporaryDir dir;
    makePdf(dir.filePath("um.pdf"), 1);
    makePdf(dir.filePath("dois-mil.pdf"), 2000);
    QProcess::execute("qpdf", {"--object-streams=generate", dir.filePath("dois-mil.pdf"),
                               dir.filePath("fluxos.pdf")});
    QFile whole(dir.filePath("dois-mil.pdf"));
    whole.open(QIODevice::ReadOnly);
    const QByteArray bytes = whole.readAll();
    QFile lying(dir.filePath("mente.pdf"));
    lying.open(QIODevice::WriteOnly);
    lying.write(QByteArray(bytes).replace("/Count 2000", "/Count 2001"));
    lying.close();
    QFile cut(dir.filePath("cortado.pdf"));
    cut.open(QIODevice::WriteOnly);
    cut.write(bytes.left(bytes.size() * 2 / 3));
    cut.close();
    QFile jpg(dir.filePath("foto.jpg"));
    jpg.open(QIODevice::WriteOnly);
    jpg.write(QByteArray(300000, 'j'));
    jpg.close();

    std::printf("%-16s %20s %14s\n", "arquivo", "páginas", "mediana (ms)");
    for (const char* name :
         {"um.pdf", "dois-mil.pdf", "fluxos.pdf", "mente.pdf", "cortado.pdf", "foto.jpg"}) {
        QString pages;
        const double ms = medianMs(dir.filePath(name), runs, &pages);
        std::printf("%-16s %20s %14.3f\n", name, qPrintable(pages), ms);
    }
    return 0;
}
