#pragma once
// The verification report: every verified file (signed or not, how many signatures), its
// signatures (type with its seal, validity, date and time, signer), the totals and the legend
// of the seals; A4 portrait, painted on a PDF file or on the preview's printer.

#include "untVerificarAssinaturas.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

class QPagedPaintDevice;

// "SIM" for true, "NÃO" for false (the "Assinado" and "Valido" texts).
QString textoSimNao(bool valor);

// "Avançada" for the type "A", "Qualificada" for any other.
QString textoTipoAssinatura(const QString& tipo);

// The colour of the next file band: medium gray (160, 160, 164) after silver (192, 192, 192),
// silver after anything else; so the first band is silver, the second gray, and so on.
QColor proximaCorFaixa(const QColor& atual);

class TfrmRelVerificarAssinaturas
{
public:
    // The report over `tabelas` as they stand; `agora` is the date and time printed in the
    // title.
    explicit TfrmRelVerificarAssinaturas(const TabelasVerificacao& tabelas,
                                         const QDateTime& agora = QDateTime::currentDateTime());

    // "Relatório - Arquivos Assinaturas Verificadas"
    static QString caption();

    // Prepares the report (counters back to 0, the before-print rules on every band) and
    // paints all its pages on `device`; returns the number of pages (0 when nothing could be
    // painted).
    int imprimir(QPagedPaintDevice* device);

    // Writes the report as a PDF file with the author "Zolvane" (title: the caption). The file
    // is made in memory, written beside `path`, forced to the disk and checked, and replaces an
    // existing one only then; `path` may not be one of the verified files. Returns false with
    // the Portuguese reason in `erro` ("não há espaço livre no disco", ...) when it was not
    // written.
    bool salvarPdf(const QString& path, QString* erro = nullptr);

    // After a print: files printed as signed and as unsigned, and the colours of the file
    // bands in order.
    int assinados() const { return assinados_; }
    int naoAssinados() const { return naoAssinados_; }
    const QList<QColor>& coresFaixas() const { return cores_; }

private:
    TabelasVerificacao tabelas_;
    QDateTime agora_;
    int assinados_ = 0;
    int naoAssinados_ = 0;
    QList<QColor> cores_;
};
