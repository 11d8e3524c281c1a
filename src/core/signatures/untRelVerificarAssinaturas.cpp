#include "untRelVerificarAssinaturas.h"

#include "ReportLayout.h"
#include "ReportPictures.h"
#include "jobs/OutputRules.h"
#include "pdf/WrittenPdf.h"
#include "platform/SafeOutput.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

const QColor kSilver(192, 192, 192);
const QColor kGray(160, 160, 164);
const QColor kTextGray(128, 128, 128);

QFont sans(qreal points, bool bold, bool narrow = false)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    // No ligatures: "fi" stays two letters, so the PDF's text can be searched and copied.
    f.setStyleStrategy(QFont::PreferNoShaping);
    if (narrow)
        f.setStretch(QFont::Condensed);
    return f;
}

ReportItem line(qreal y, qreal width, const QColor& color)
{
    return reportPicture(QRectF(0, y, width, 0.4),
                         [color](QPainter& p, const QRectF& r) { p.fillRect(r, color); });
}

// Columns of the file rows and of the signature rows (mm from the left margin).
constexpr qreal kNameX = 2, kNameW = 122, kSignedX = 126, kSignedW = 24, kCountX = 150,
                kCountW = 40;
constexpr qreal kSealX = 3, kTypeX = 12, kTypeW = 36, kValidX = 48, kValidW = 22, kDateX = 70,
                kDateW = 50, kSignerX = 120, kSignerW = 70;

ReportBand signatureHeader()
{
    ReportBand band;
    band.height = 6;
    band.background = Qt::white;
    band.keepWithNext = true;
    const QFont f = sans(7, true);
    band.items << reportText(QRectF(kTypeX, 0, kTypeW, 6), QStringLiteral("TIPO ASSINATURA"), f)
               << reportText(QRectF(kValidX, 0, kValidW, 6), QStringLiteral("É VÁLIDA ?"), f,
                             Qt::black, Qt::AlignCenter)
               << reportText(QRectF(kDateX, 0, kDateW, 6), QStringLiteral("DATA & HORA ASSINATURA"),
                             f)
               << reportText(QRectF(kSignerX, 0, kSignerW, 6), QStringLiteral("ASSINADOR"), f)
               << line(5.6, BandedReport::contentWidth(), kSilver);
    return band;
}

} // namespace

QString textoSimNao(bool valor)
{
    return valor ? QStringLiteral("SIM") : QStringLiteral("NÃO");
}

QString textoTipoAssinatura(const QString& tipo)
{
    return tipo == QLatin1String("A") ? QStringLiteral("Avançada") : QStringLiteral("Qualificada");
}

QColor proximaCorFaixa(const QColor& atual)
{
    return atual == kSilver ? kGray : kSilver;
}

TfrmRelVerificarAssinaturas::TfrmRelVerificarAssinaturas(const TabelasVerificacao& tabelas,
                                                         const QDateTime& agora)
    : tabelas_(tabelas), agora_(agora)
{
}

QString TfrmRelVerificarAssinaturas::caption()
{
    return QStringLiteral("Relatório - Arquivos Assinaturas Verificadas");
}

int TfrmRelVerificarAssinaturas::imprimir(QPagedPaintDevice* device)
{
    // The report starts: both counters back to 0.
    assinados_ = 0;
    naoAssinados_ = 0;
    cores_.clear();
    const qreal width = BandedReport::contentWidth();
    BandedReport report;

    report.pageHeader.height = 24;
    report.pageHeader.items << reportPicture(QRectF(0, 1, 20, 20), drawLogo)
                            << reportText(QRectF(24, 1, 120, 11), QStringLiteral("Zolvane"),
                                          sans(22, true))
                            << reportText(QRectF(24, 12, 150, 7),
                                          QStringLiteral("Programa Manipulador de Arquivos PDF"),
                                          sans(11, true, true))
                            << line(22.5, width, Qt::black);

    report.title.height = 11;
    report.title.items << reportText(QRectF(0, 1, 125, 8), caption(), sans(12, true))
                       << reportText(QRectF(125, 1, 65, 4.5),
                                     QStringLiteral("Data: ") +
                                         agora_.toString(QStringLiteral("dd/MM/yyyy")),
                                     sans(8, true), Qt::black, Qt::AlignRight | Qt::AlignVCenter)
                       << reportText(QRectF(125, 5.5, 65, 4.5),
                                     QStringLiteral("Hora: ") +
                                         agora_.toString(QStringLiteral("HH:mm:ss")),
                                     sans(8, true), Qt::black, Qt::AlignRight | Qt::AlignVCenter);

    report.columnHeader.height = 7;
    report.columnHeader.items << reportText(QRectF(kNameX, 0, kNameW, 7),
                                            QStringLiteral("NOME DO ARQUIVO"), sans(9, true))
                              << reportText(QRectF(kSignedX, 0, kSignedW, 7),
                                            QStringLiteral("ASSINADO?"), sans(9, true), Qt::black,
                                            Qt::AlignCenter)
                              << reportText(QRectF(kCountX, 0, kCountW, 7),
                                            QStringLiteral("TOTAL ASSINATURAS"), sans(9, true),
                                            Qt::black, Qt::AlignCenter)
                              << line(6.6, width, Qt::black);

    QColor cor; // no colour yet: the first file band becomes silver
    for (const auto& arquivo : tabelas_.clntdtstArquivos) {
        ReportBand detail;
        detail.height = 7;
        cor = proximaCorFaixa(cor);
        cores_ << cor;
        detail.background = cor;
        // The file's signatures: the signature table seen through "ID_Arquivo =" + ID.
        const QList<TLinhaAssinatura> assinaturas = tabelas_.assinaturasDoArquivo(arquivo.ID);
        if (arquivo.Assinado)
            ++assinados_;
        else
            ++naoAssinados_;
        detail.keepWithNext = !assinaturas.isEmpty();
        detail.items << reportMemo(QRectF(kNameX, 1.2, kNameW, 5), arquivo.NomeArquivo,
                                   sans(9, false))
                     << reportText(QRectF(kSignedX, 0, kSignedW, 7), textoSimNao(arquivo.Assinado),
                                   sans(9, true), Qt::black, Qt::AlignCenter)
                     << reportText(QRectF(kCountX, 0, kCountW, 7),
                                   QString::number(arquivo.Quantidade), sans(9, true), Qt::black,
                                   Qt::AlignCenter);
        report.bands << detail;
        if (assinaturas.isEmpty())
            continue;
        report.bands << signatureHeader();
        for (const auto& assinatura : assinaturas) {
            ReportBand row;
            row.height = 8;
            row.background = Qt::white;
            row.group = arquivo.ID + 1;
            row.continuation = signatureHeader;
            const bool avancada = assinatura.Tipo == QLatin1String("A");
            const QFont f = sans(8, false);
            row.items << reportPicture(QRectF(kSealX, 0.5, 7, 7),
                                       avancada ? drawSeloAvancada : drawSeloQualificada)
                      << reportText(QRectF(kTypeX, 0, kTypeW, 8),
                                    textoTipoAssinatura(assinatura.Tipo), f)
                      << reportText(QRectF(kValidX, 0, kValidW, 8), textoSimNao(assinatura.Valido),
                                    sans(8, true), Qt::black, Qt::AlignCenter)
                      << reportText(QRectF(kDateX, 0, kDateW, 8), assinatura.DataHora, f)
                      << reportMemo(QRectF(kSignerX, 2, kSignerW, 5), assinatura.NomeAssinador, f);
            report.bands << row;
        }
    }

    ReportBand summary;
    summary.height = 46;
    const QFont label = sans(9, true);
    const auto total = [&](qreal y, const QString& text, int value, const QColor& color) {
        summary.items << reportText(QRectF(0, y, 70, 6), text, label)
                      << reportText(QRectF(72, y, 25, 6), QString::number(value), sans(10, true),
                                    color);
    };
    summary.items << line(1, width, Qt::black);
    total(3, QStringLiteral("Total de arquivos verificados:"),
          int(tabelas_.clntdtstArquivos.size()), QColor(0, 128, 0));
    total(9, QStringLiteral("Total de arquivos com assinatura"), assinados_, Qt::blue);
    total(15, QStringLiteral("Total de arquivos sem assinatura"), naoAssinados_, Qt::red);
    summary.items << reportText(QRectF(0, 23, 120, 6),
                                QStringLiteral("Legenda selos tipos de assinatura"), label)
                  << reportPicture(QRectF(1, 30, 7, 7), drawSeloQualificada)
                  << reportText(QRectF(10, 30, 170, 7),
                                QStringLiteral("Assinatura com uso de Certificado Digital  (A3 "
                                               "ou A1)"),
                                sans(8, true), kTextGray)
                  << reportPicture(QRectF(1, 38, 7, 7), drawSeloAvancada)
                  << reportText(QRectF(10, 38, 170, 7),
                                QStringLiteral("Utiliza métodos como biometria, token, PIN."),
                                sans(8, true), kTextGray);
    report.bands << summary;

    report.pageFooter = [width](int page, int pages) {
        ReportBand footer;
        footer.height = 7;
        footer.items << line(0.5, width, Qt::black)
                     << reportText(QRectF(0, 1, 110, 6),
                                   QStringLiteral("Relatório gerado pelo aplicativo Zolvane"),
                                   sans(7, false), kTextGray)
                     << reportText(QRectF(110, 1, 80, 6),
                                   QStringLiteral("Página: %1 / %2").arg(page).arg(pages),
                                   sans(8, true), Qt::black, Qt::AlignRight | Qt::AlignVCenter);
        return footer;
    };
    return report.print(device);
}

bool TfrmRelVerificarAssinaturas::salvarPdf(const QString& path, QString* erro)
{
    const auto fail = [&](const QString& motivo) {
        if (erro)
            *erro = motivo;
        return false;
    };
    // The report never takes the place of a file it reports on.
    for (const auto& arquivo : tabelas_.clntdtstArquivos)
        if (sameFile(path, arquivo.NomeArquivo))
            return fail(motivoSaidaIgualEntrada(path));

    // Painted and completed in memory: only a finished, checked report reaches the disk.
    QByteArray painted;
    {
        QBuffer buffer(&painted);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(caption());
        writer.setCreator(QStringLiteral("Zolvane"));
        writer.setResolution(600);
        if (imprimir(&writer) <= 0)
            return fail(motivoNaoGravou());
    }
    // Qt's PDF writer has no author entry: qpdf adds it to the document information.
    QByteArray finished;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("report", painted.constData(), size_t(painted.size()));
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            pdf.getTrailer().replaceKey("/Info", info);
        }
        info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString("Zolvane"));
        QPDFWriter w(pdf);
        w.setOutputMemory();
        w.write();
        const auto buffer = w.getBufferSharedPointer();
        finished = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                              qsizetype(buffer->getSize()));
    } catch (const std::exception&) {
        return fail(motivoNaoGravou());
    }
    const int pages = inspectWrittenPdf(finished).pages;
    const QString motivo = gravarSaida(path, finished, [pages](const QString& temp) {
        const PdfInfo written = inspectWrittenPdf(temp);
        return written.ok() && written.pages == pages ? QString() : motivoNaoGravou();
    });
    if (!motivo.isEmpty())
        return fail(motivo);
    return true;
}
