#pragma once
// The verification report: every verified file (signed or not, how many signatures, or why it
// could not be read), its signatures (type with its seal, verdict and its reason, date and
// time, signer, certificate, what the signature covers), the totals and the legends; A4
// portrait, painted on a PDF file or on the preview's printer.

#include "core/jobs/untVerificarAssinaturas.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

class QPagedPaintDevice;

// "SIM" for true, "NÃO" for false (the "Assinado" and "Valido" texts).
QString textoSimNao(bool valor);

// "Avançada" for the type "A", "Carimbo do tempo do documento" for "T", "Qualificada" for any
// other.
QString textoTipoAssinatura(const QString& tipo);

// The verdict as the "É VÁLIDA ?" column shows it: "SIM", "NÃO" or "INDETERMINADA".
QString textoSituacao(SignatureStatus status);

// A CPF (11 digits) or CNPJ (14 digits) written with its dots, slash and dash, with "CPF " or
// "CNPJ " in front; any other text as it is; empty for empty.
QString textoCpfCnpj(const QString& digitos);

// The signer as the report shows it: the certificate's holder, its CPF or CNPJ on the next
// line, and "nome declarado: X" when the signature dictionary's /Name says something else.
QString textoAssinador(const SignatureResult& r);

// The lines under a signature: a document time-stamp's server and time; the PAdES level
// reached (textoNivel); for a verdict other than valid, the check that failed and what would
// settle it; what proves the signature's time (a time-stamp and its server) and the time the
// signer declared, said to be only a claim; why the signature's own time-stamp was not
// accepted; the signature policy (name and OID, its hash against the shipped table, a
// requirement of it the level does not meet); the certificate (issuer, trusted or not and why,
// or "confiança não avaliada" for a signature that failed before trust was judged, validity,
// revocation: its state, the kind and date of the data), whether the signature covers the
// whole file or what was added after it (left out for a failed signature that says neither),
// and "Certificação (P=n)" for a certification signature.
QStringList linhasDetalheAssinatura(const SignatureResult& r);

// The PAdES level line: "Nível PAdES alcançado: B-T; faltam dados de validação (DSS) para
// B-LT." (the level alone at B-LTA); for a valid document time-stamp, that it has no level
// of its own and whether its authority's validation data is in the document. Empty for a
// signature that reached no level.
QString textoNivel(const SignatureResult& r);

// The certificate's revocation as the detail line ends it: "; revogação: não revogado segundo
// OCSP de <date>, dados do documento", "; revogação: revogado em <date> segundo LCR de <date>,
// dados do documento", or "; revogação não verificada".
QString textoRevogacao(const SignerCertificate& c);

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

    // After a print: files printed as signed, as unsigned and as not read (their error shown
    // instead), and the colours of the file bands in order.
    int assinados() const { return assinados_; }
    int naoAssinados() const { return naoAssinados_; }
    int naoLidos() const { return naoLidos_; }
    const QList<QColor>& coresFaixas() const { return cores_; }

private:
    TabelasVerificacao tabelas_;
    QDateTime agora_;
    int assinados_ = 0;
    int naoAssinados_ = 0;
    int naoLidos_ = 0;
    QList<QColor> cores_;
};
