/*
 * Builds the printed report of a signature check. Each file gets a band with its name, whether it
 * is signed and its signature count; each signature then gets a row (seal, type, verdict, date,
 * signer) and a band of detail lines. The report ends with totals and legends. The public text
 * helpers turn a SignatureResult and its certificate into the Portuguese phrases those bands show.
 * imprimir lays out every band in a BandedReport and prints it on a paged device, resetting the
 * counters and band colours kept on the object each time. salvarPdf runs imprimir into an
 * in-memory PDF, adds the author entry with qpdf, then writes it through gravarSaida with a
 * page-count check.
 */
#include "core/verification/VerificationReport.h"

#include "core/jobs/JobSupport.h"
#include "core/pdf/WrittenPdf.h"
#include "core/platform/SafeOutput.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPictures.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// The seal of a qualified signature (certificate on a token or file, A3 or A1): a gold rosette
// with two ribbons and a blue "Q".
void drawSeloQualificada(QPainter& p, const QRectF& box)
{
    drawSeal(p, box, QColor(0xd4, 0xa0, 0x17), QColor(0xff, 0xf4, 0xd0), QColor(0x1d, 0x3c, 0x78),
             QLatin1Char('Q'), true);
}

// The seal of an advanced signature: a teal rosette with a white "A", no ribbons.
void drawSeloAvancada(QPainter& p, const QRectF& box)
{
    drawSeal(p, box, QColor(0x1b, 0x8a, 0x8f), QColor(0x2f, 0xb3, 0xb8), Qt::white,
             QLatin1Char('A'), false);
}

// The seal of a document time-stamp: a slate rosette with a white "T", no ribbons.
void drawSeloCarimbo(QPainter& p, const QRectF& box)
{
    drawSeal(p, box, QColor(0x4a, 0x55, 0x68), QColor(0x71, 0x80, 0x96), Qt::white,
             QLatin1Char('T'), false);
}

// kSilver and kGray alternate as file band backgrounds through proximaCorFaixa; kSilver also draws
// the rule under the signature column header.
const QColor kSilver(192, 192, 192);
const QColor kGray(160, 160, 164);
// Colour of the seal legend, the verdict legend and the footer's left text.
const QColor kTextGray(128, 128, 128);

// Every font of the report comes from here; the SansSerif style hint lets Qt match a sans face
// when the named family is missing. narrow condenses the width and is used only for the subtitle
// under the page header.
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

// A horizontal rule 0.4 mm thick across `width`, at `y` within its band, painted as a filled
// rectangle of `color`.
ReportItem line(qreal y, qreal width, const QColor& color)
{
    return reportPicture(QRectF(0, y, width, 0.4),
                         [color](QPainter& p, const QRectF& r) { p.fillRect(r, color); });
}

// Columns of the file rows and of the signature rows (mm from the left margin).
constexpr qreal kNameX = 2, kNameW = 122, kSignedX = 126, kSignedW = 24, kCountX = 150,
                kCountW = 40;
// Signature row columns, left to right: seal, type, verdict, date and signer. For example the
// verdict spans 40 to 82 mm and the date starts at 84; the signer ends at 190, where the file
// columns and the title's right block also end.
constexpr qreal kSealX = 3, kTypeX = 12, kTypeW = 28, kValidX = 40, kValidW = 42, kDateX = 84,
                kDateW = 38, kSignerX = 124, kSignerW = 66;

// Colour of the reason under the verdict and of the detail lines.
const QColor kDetailText(64, 64, 64);

// Verdict colour: one for Valid, one for Invalid. Indeterminate breaks out of the switch to the
// final return, which also answers any value the switch does not list.
QColor corSituacao(SignatureStatus status)
{
    switch (status) {
    case SignatureStatus::Valid:
        return {0, 128, 0};
    case SignatureStatus::Invalid:
        return {192, 0, 0};
    case SignatureStatus::Indeterminate:
        break;
    }
    return {176, 96, 0};
}

// A memo that wraps at blanks (names and sentences).
ReportItem textMemo(const QRectF& box, const QString& text, const QFont& font,
                    const QColor& color = Qt::black)
{
    return reportMemo(box, text, font, color, false);
}

ReportItem centeredMemo(const QRectF& box, const QString& text, const QFont& font,
                        const QColor& color = Qt::black)
{
    // The same wrapping memo, then re-aligned: centred horizontally and anchored at the top, so
    // the text starts at the box's top edge.
    ReportItem item = textMemo(box, text, font, color);
    item.align = Qt::AlignHCenter | Qt::AlignTop;
    return item;
}

// The header over a file's signature rows. imprimir adds it once per file that has signatures, and
// signatureBands names it as the continuation of every row and detail band.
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

// One signature: the row under the column header (seal, type, verdict with its reason under
// it, date, signer) and the band of detail lines below it.
QList<ReportBand> signatureBands(const TLinhaAssinatura& a, int group, bool first)
{
    ReportBand row;
    row.height = 8;
    row.background = Qt::white;
    // All bands of one file's signatures share this group, which imprimir sets to the file's ID
    // plus one.
    row.group = group;
    row.continuation = signatureHeader;
    row.keepWithNext = true;
    const SignatureResult& r = a.Resultado;
    const QFont f = sans(8, false);
    // A light rule separates each signature from the one above it; the first sits right under the
    // column header and gets none.
    if (!first)
        row.items << line(0, BandedReport::contentWidth(), QColor(224, 224, 224));
    // Type "A" draws the advanced seal, "T" the time-stamp seal, and any other type, empty
    // included, the qualified seal, as textoTipoAssinatura names them.
    row.items << reportPicture(QRectF(kSealX, 0.8, 7, 7),
                               a.Tipo == QLatin1String("A")   ? drawSeloAvancada
                               : a.Tipo == QLatin1String("T") ? drawSeloCarimbo
                                                              : drawSeloQualificada)
              << textMemo(QRectF(kTypeX, 2, kTypeW, 5), textoTipoAssinatura(a.Tipo), f)
              << centeredMemo(QRectF(kValidX, 2, kValidW, 4), textoSituacao(r.status),
                              sans(8, true), corSituacao(r.status));
    // The reason goes in a small font under the verdict, still inside the 8 mm row: it starts at
    // 5.8 and its 2 mm box ends at 7.8.
    if (!a.Motivo.isEmpty())
        row.items << centeredMemo(QRectF(kValidX, 5.8, kValidW, 2), a.Motivo, sans(6.5, false),
                                  kDetailText);
    // The offset goes on a line of its own under the date and time.
    QString data = a.DataHora;
    // Every " (UTC" in the text starts a new line; text without it is left as it is.
    data.replace(QStringLiteral(" (UTC"), QStringLiteral("\n(UTC"));
    // The note says where the time came from. It names a time-stamp when signingTime is valid and
    // came from one; otherwise it names the signer's declaration when a declared time exists. With
    // neither, nothing is added.
    if (r.signingTime.isValid() && r.timeFromTimestamp)
        data += QStringLiteral("\n(carimbo do tempo)");
    else if (r.declaredTime.isValid())
        data += QStringLiteral("\n(declarada pelo assinante)");
    row.items << textMemo(QRectF(kDateX, 2, kDateW, 5), data, f)
              << textMemo(QRectF(kSignerX, 2, kSignerW, 5), textoAssinador(r), f);

    ReportBand detail;
    detail.height = 3;
    detail.background = Qt::white;
    detail.group = group;
    detail.continuation = signatureHeader;
    // All detail lines go into one 7 pt memo joined by newlines, spanning from the type column to
    // the right edge.
    detail.items << textMemo(QRectF(kTypeX, 0, BandedReport::contentWidth() - kTypeX, 2.5),
                             linhasDetalheAssinatura(r).join(QLatin1Char('\n')), sans(7, false),
                             kDetailText);
    // Row first, detail second; imprimir appends both in this order after the header.
    return {row, detail};
}

// Day, month and year in local time, for certificate validity dates; an invalid time prints "?".
QString dataCurta(const QDateTime& t)
{
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                       : QStringLiteral("?");
}

} // namespace

// Feeds the ASSINADO? column of a file that could be read.
QString textoSimNao(bool valor)
{
    return valor ? QStringLiteral("SIM") : QStringLiteral("NÃO");
}

// "T" is a document time-stamp and "A" an advanced signature; anything else, empty included, is
// reported as qualified.
QString textoTipoAssinatura(const QString& tipo)
{
    if (tipo == QLatin1String("T"))
        return QStringLiteral("Carimbo do tempo do documento");
    return tipo == QLatin1String("A") ? QStringLiteral("Avançada") : QStringLiteral("Qualificada");
}

// The three words match the verdict legend that imprimir prints at the report's end.
QString textoSituacao(SignatureStatus status)
{
    return byStatus(status, "SIM", "NÃO", "INDETERMINADA");
}

// Formats by length and content. 11 digits become a CPF, e.g. 01234567890 gives CPF
// 012.345.678-90. 14 digits become a CNPJ, e.g. 01234567890123 gives CNPJ 01.234.567/8901-23. Any
// other text, such as digits already punctuated, is returned unchanged.
QString textoCpfCnpj(const QString& d)
{
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (d.size() == 11 && digits.match(d).hasMatch())
        return QStringLiteral("CPF %1.%2.%3-%4")
            .arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    if (d.size() == 14 && digits.match(d).hasMatch())
        return QStringLiteral("CNPJ %1.%2.%3/%4-%5")
            .arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    return d;
}

// Holder, formatted CPF/CNPJ and declared name, each on its own line and each left out when empty.
// The declared name appears only when it differs from the certificate's holder; the result is
// empty when none is known.
QString textoAssinador(const SignatureResult& r)
{
    QStringList lines;
    if (!r.certificate.holder.isEmpty())
        lines << r.certificate.holder;
    if (!r.certificate.cpfCnpj.isEmpty())
        lines << textoCpfCnpj(r.certificate.cpfCnpj);
    if (!r.declaredName.isEmpty() && r.declaredName != r.certificate.holder)
        lines << QStringLiteral("nome declarado: ") + r.declaredName;
    return lines.join(QLatin1Char('\n'));
}

// Sentences for the detail band in a fixed order: document time-stamp, PAdES level, failed check
// with hint, time proof, policy, certificate with revocation, coverage of the file, certification.
// Each is added only when its data is present, except the certificate sentence, which is always
// there.
QStringList linhasDetalheAssinatura(const SignatureResult& r)
{
    QStringList lines;
    if (r.isDocumentTimestamp) {
        QString text = QStringLiteral("Carimbo do tempo do documento");
        if (!r.certificate.holder.isEmpty())
            text += QStringLiteral(": servidor ") + r.certificate.holder;
        if (r.signingTime.isValid())
            text += QStringLiteral(", hora ") + textoDataHora(r.signingTime);
        lines << text + QLatin1Char('.');
    }
    if (const QString level = textoNivel(r); !level.isEmpty())
        lines << level;
    // A valid signature shows no failed check, even when failedCheck is set.
    if (r.status != SignatureStatus::Valid && r.failedCheck != FailedCheck::None) {
        QString text = QStringLiteral("Verificação que falhou: ") + failedCheckName(r.failedCheck) +
                       QLatin1Char('.');
        if (!r.hint.isEmpty())
            text += QStringLiteral(" O que resolveria: ") + r.hint;
        lines << text;
    }
    // Time proof concerns a signature's own time; a document time-stamp has already stated its
    // hour in its first line.
    if (!r.isDocumentTimestamp) {
        if (r.timeProof == TimeProof::SignatureTimeStamp)
            lines << QStringLiteral("Data comprovada pelo carimbo do tempo da assinatura (%1).")
                         .arg(r.timeStampServer);
        else if (r.timeProof == TimeProof::DocumentTimeStamp)
            lines << QStringLiteral("Data comprovada por um carimbo do tempo do documento (%1).")
                         .arg(r.timeStampServer);
        // A declared time is given with its value only when a time-stamp proves the date. Without
        // a proof, the line only says that nothing confirms the declaration, and gives no value.
        if (r.timeProof != TimeProof::None && r.declaredTime.isValid())
            lines << QStringLiteral("Data declarada pelo assinante: %1.")
                         .arg(textoDataHora(r.declaredTime));
        else if (r.timeProof == TimeProof::None && r.declaredTime.isValid())
            lines << QStringLiteral("Data declarada pelo assinante, sem carimbo do tempo que a "
                                    "comprove.");
        if (!r.timeStampProblem.isEmpty())
            lines << QStringLiteral("Carimbo do tempo da assinatura não aceito: %1.")
                         .arg(r.timeStampProblem);
    }
    if (!r.policyOid.isEmpty()) {
        QString text = QStringLiteral("Política de assinatura: ") +
                       (r.policyName.isEmpty()
                            ? r.policyOid
                            : r.policyName + QStringLiteral(" (") + r.policyOid + QLatin1Char(')'));
        // The policy hash verdict and any policy problem follow the name, each after "; " and only
        // when not empty.
        for (const QString& said : {policyHashText(r.policyHash), r.policyProblem})
            if (!said.isEmpty())
                text += QStringLiteral("; ") + said;
        lines << text + QLatin1Char('.');
    }
    const SignerCertificate& c = r.certificate;
    // Both names empty is taken to mean the certificate could not be read.
    if (c.holder.isEmpty() && c.issuer.isEmpty()) {
        lines << QStringLiteral("Certificado: não pôde ser lido.");
    } else {
        QString text = QStringLiteral("Certificado emitido por ") +
                       (c.issuer.isEmpty() ? QStringLiteral("(desconhecido)") : c.issuer) +
                       QStringLiteral("; ");
        // A signature that fails its integrity checks is not judged for trust: say so rather
        // than "not trusted".
        if (c.trusted)
            text += QStringLiteral("confiável");
        else if (c.trustReason.isEmpty() && r.status == SignatureStatus::Invalid)
            text += QStringLiteral("confiança não avaliada");
        else
            text += QStringLiteral("NÃO confiável");
        // The trust reason, when there is one, follows the verdict in parentheses.
        if (!c.trustReason.isEmpty())
            text += QStringLiteral(" (") + c.trustReason + QStringLiteral(")");
        // Validity is shown when either date is valid; the missing one prints "?".
        if (c.notBefore.isValid() || c.notAfter.isValid())
            text += QStringLiteral("; válido de %1 a %2")
                        .arg(dataCurta(c.notBefore), dataCurta(c.notAfter));
        // textoRevogacao's text starts with "; ", so it is appended directly.
        text += textoRevogacao(c);
        lines << text + QLatin1Char('.');
    }
    if (r.coversWholeFile) {
        lines << QStringLiteral("Cobre o documento inteiro.");
    } else if (r.status != SignatureStatus::Invalid || !r.addedAfter.isEmpty()) {
        // (A signature that failed before its revision was compared with the file has nothing
        // to say here.)
        QString text = QStringLiteral("Não cobre o documento inteiro");
        // The later additions are listed in the order given, separated by "; ".
        if (!r.addedAfter.isEmpty())
            text += QStringLiteral("; acrescentado depois dela: ") +
                    r.addedAfter.join(QStringLiteral("; "));
        lines << text + QLatin1Char('.');
    }
    // certificationP is optional. P=1 allows no changes, 2 allows filling forms and signing, and
    // any other value is described as also allowing annotations.
    if (r.certificationP) {
        const int p = *r.certificationP;
        const QString what =
            p == 1   ? QStringLiteral("nenhuma alteração permitida depois dela")
            : p == 2 ? QStringLiteral("permite preencher formulários e assinar")
                     : QStringLiteral("permite preencher formulários, assinar e anotar");
        lines << QStringLiteral("Certificação (P=%1): %2.").arg(p).arg(what);
    }
    return lines;
}

// For a document time-stamp there is nothing unless it is valid; then it says the stamp has no
// level of its own, and either that its validation data is present or what is missing. For a
// signature there is nothing at level None; otherwise it gives the level reached.
QString textoNivel(const SignatureResult& r)
{
    if (r.isDocumentTimestamp) {
        if (r.status != SignatureStatus::Valid)
            return {};
        return QStringLiteral("Nível PAdES: carimbo do tempo do documento, sem nível próprio; ") +
               (r.levelMissing.isEmpty()
                    ? QStringLiteral("os dados de validação do carimbo estão no documento.")
                    : r.levelMissing + QStringLiteral(" do carimbo."));
    }
    if (r.level == SignatureLevel::None)
        return {};
    QString text = QStringLiteral("Nível PAdES alcançado: ") + signatureLevelName(r.level);
    if (!r.levelMissing.isEmpty()) {
        // What is missing is named for the level whose enum value follows r.level's, e.g. value 2
        // names the level with value 3.
        const SignatureLevel next = SignatureLevel(int(r.level) + 1);
        text += QStringLiteral("; ") + r.levelMissing + QStringLiteral(" para ") +
                signatureLevelName(next);
    }
    return text + QLatin1Char('.');
}

// Good and Revoked name the source and issue time of the data that said so, and Revoked also gives
// the revocation time. NotChecked falls back to revocationChecked, which only says whether
// document data was used.
QString textoRevogacao(const SignerCertificate& c)
{
    const RevocationFinding& f = c.revocation;
    const QString data = QStringLiteral(" segundo ") + f.source + QStringLiteral(" de ") +
                         textoDataHora(f.issuedAt) + QStringLiteral(", dados do documento");
    switch (f.state) {
    case RevocationState::Good:
        return QStringLiteral("; revogação: não revogado") + data;
    case RevocationState::Revoked:
        return QStringLiteral("; revogação: revogado em ") + textoDataHora(f.revokedAt) + data;
    case RevocationState::NotChecked:
        break;
    }
    return c.revocationChecked ? QStringLiteral("; revogação verificada com dados do documento")
                               : QStringLiteral("; revogação não verificada");
}

// Alternates colours. Anything other than kSilver, including the default invalid QColor that
// imprimir starts with, gives kSilver, so file bands run silver, gray, silver and so on.
QColor proximaCorFaixa(const QColor& atual)
{
    return atual == kSilver ? kGray : kSilver;
}

// Keeps the tables to report on and the time that the title prints as the report's date and hour.
TfrmRelVerificarAssinaturas::TfrmRelVerificarAssinaturas(const TabelasVerificacao& tabelas,
                                                         const QDateTime& agora)
    : tabelas_(tabelas), agora_(agora)
{
}

QString TfrmRelVerificarAssinaturas::caption()
{
    return QStringLiteral("Relatório - Arquivos Assinaturas Verificadas");
}

// Returns what BandedReport::print returns; salvarPdf treats zero or less as failure.
int TfrmRelVerificarAssinaturas::imprimir(QPagedPaintDevice* device)
{
    // The report starts: both counters back to 0.
    assinados_ = 0;
    naoAssinados_ = 0;
    naoLidos_ = 0;
    // cores_ records each file band's colour in order, one entry per file.
    cores_.clear();
    const qreal width = BandedReport::contentWidth();
    BandedReport report;

    // A page header 24 mm tall: logo, program name, subtitle and a black rule near its foot.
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
        QString assinado = textoSimNao(arquivo.Assinado);
        QColor corAssinado = Qt::black;
        // An unread file counts only as unread, and its signed column shows a red "NÃO LIDO". Each
        // file raises exactly one of the three counters, so they add up to the number of files.
        if (!arquivo.lido()) {
            ++naoLidos_;
            assinado = QStringLiteral("NÃO LIDO");
            corAssinado = QColor(192, 0, 0);
        } else if (arquivo.Assinado) {
            ++assinados_;
        } else {
            ++naoAssinados_;
        }
        // Kept with the next band when signatures or a failure line follow it.
        detail.keepWithNext = !assinaturas.isEmpty() || !arquivo.lido();
        detail.items << reportMemo(QRectF(kNameX, 1.2, kNameW, 5), arquivo.NomeArquivo,
                                   sans(9, false))
                     << reportText(QRectF(kSignedX, 0, kSignedW, 7), assinado, sans(9, true),
                                   corAssinado, Qt::AlignCenter)
                     << reportText(QRectF(kCountX, 0, kCountW, 7),
                                   arquivo.lido() ? QString::number(arquivo.Quantidade)
                                                  : QStringLiteral("–"),
                                   sans(9, true), Qt::black, Qt::AlignCenter);
        report.bands << detail;
        // The failure line shares the file's background colour, so it reads as part of the same
        // file.
        if (!arquivo.lido()) {
            ReportBand falha;
            falha.height = 5;
            falha.background = cor;
            falha.items << textMemo(QRectF(kNameX, 0, width - kNameX, 4),
                                    QStringLiteral("Não pôde ser lido: ") + arquivo.Falha,
                                    sans(8, true), QColor(192, 0, 0));
            report.bands << falha;
        }
        if (assinaturas.isEmpty())
            continue;
        report.bands << signatureHeader();
        // first is true only for the first signature, so no separating rule sits under the column
        // header.
        bool first = true;
        for (const auto& assinatura : assinaturas) {
            report.bands << signatureBands(assinatura, arquivo.ID + 1, first);
            first = false;
        }
    }

    // Totals at 6 mm steps, then the seal legend. Its last item ends at 54 + 7 = 61 mm, inside the
    // 62 mm band.
    ReportBand summary;
    summary.height = 62;
    summary.keepWithNext = true; // with the verdicts' legend
    const QFont label = sans(9, true);
    // Appends a label at x 0 and its number at x 72 to summary, which the lambda captures by
    // reference.
    const auto total = [&](qreal y, const QString& text, int value, const QColor& color) {
        summary.items << reportText(QRectF(0, y, 70, 6), text, label)
                      << reportText(QRectF(72, y, 25, 6), QString::number(value), sans(10, true),
                                    color);
    };
    summary.items << line(1, width, Qt::black);
    // Counts every file in the table, read or not, so it equals the other three totals added
    // together.
    total(3, QStringLiteral("Total de arquivos verificados:"),
          int(tabelas_.clntdtstArquivos.size()), QColor(0, 128, 0));
    total(9, QStringLiteral("Total de arquivos com assinatura"), assinados_, Qt::blue);
    total(15, QStringLiteral("Total de arquivos sem assinatura"), naoAssinados_, Qt::red);
    total(21, QStringLiteral("Total de arquivos não lidos"), naoLidos_, QColor(176, 96, 0));
    summary.items << reportText(QRectF(0, 31, 120, 6),
                                QStringLiteral("Legenda selos tipos de assinatura"), label)
                  << reportPicture(QRectF(1, 38, 7, 7), drawSeloQualificada)
                  << reportText(QRectF(10, 38, 170, 7),
                                QStringLiteral("Assinatura com uso de Certificado Digital  (A3 "
                                               "ou A1)"),
                                sans(8, true), kTextGray)
                  << reportPicture(QRectF(1, 46, 7, 7), drawSeloAvancada)
                  << reportText(QRectF(10, 46, 170, 7),
                                QStringLiteral("Utiliza métodos como biometria, token, PIN."),
                                sans(8, true), kTextGray)
                  << reportPicture(QRectF(1, 54, 7, 7), drawSeloCarimbo)
                  << reportText(QRectF(10, 54, 170, 7),
                                QStringLiteral("Carimbo do tempo: prova que o documento já "
                                               "existia na hora indicada; não é a assinatura "
                                               "de uma pessoa."),
                                sans(8, true), kTextGray);
    report.bands << summary;

    // What the three verdicts mean.
    ReportBand legenda;
    // One 6 mm band holds the whole multi-line text of the verdicts' meaning.
    legenda.height = 6;
    legenda.items << textMemo(
        QRectF(0, 1, width, 4),
        QStringLiteral("SIM: assinatura íntegra, sem alterações proibidas depois dela, com "
                       "certificado que chega a uma raiz confiável.\n"
                       "NÃO: o documento foi alterado depois da assinatura, a assinatura não "
                       "confere ou um carimbo do tempo prova que ela é anterior ao certificado.\n"
                       "INDETERMINADA: nada de errado foi encontrado, mas a assinatura não pôde "
                       "ser confirmada (certificado do assinante ausente, raiz não confiável, "
                       "certificado vencido ou revogado sem carimbo do tempo que prove a data, "
                       "algoritmos fracos como SHA-1, MD5 ou RSA de 1024 bits, formato não "
                       "suportado). A data declarada pelo assinante não comprova nada; só um "
                       "carimbo do tempo comprova."),
        sans(7, false), kTextGray);
    report.bands << legenda;

    // Called with each page's number and the page count; width is captured by value, so the lambda
    // does not depend on imprimir's locals.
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

// On the first failure it returns false and puts the reason in *erro when erro is not null; on
// success erro is left untouched.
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
        // The buffer and writer live only in this block, so both are gone before qpdf reads
        // painted.
        QBuffer buffer(&painted);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(caption());
        writer.setCreator(QStringLiteral("Zolvane"));
        writer.setResolution(600);
        // A result of zero or less from imprimir means nothing usable was printed.
        if (imprimir(&writer) <= 0)
            return fail(motivoNaoGravou());
    }
    // Qt's PDF writer has no author entry: qpdf adds it to the document information.
    QByteArray finished;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // "report" is only the name qpdf gives this input in its messages.
        pdf.processMemoryFile("report", painted.constData(), size_t(painted.size()));
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        // The painted PDF may lack /Info or hold something other than a dictionary there; either
        // way a new indirect dictionary replaces it.
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            pdf.getTrailer().replaceKey("/Info", info);
        }
        // newUnicodeString stores the author as a PDF text string.
        info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString("Zolvane"));
        QPDFWriter w(pdf);
        w.setOutputMemory();
        w.write();
        // The written bytes are copied out of qpdf's buffer into finished.
        const auto buffer = w.getBufferSharedPointer();
        finished = QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                              qsizetype(buffer->getSize()));
    } catch (const std::exception&) {
        return fail(motivoNaoGravou());
    }
    // The page count of the in-memory copy is the reference that the written file must match.
    const int pages = inspectWrittenPdf(finished).pages;
    // gravarSaida gets the bytes and a check that receives a temporary path. The check accepts the
    // file only when it can be inspected and has the same page count. Any non-empty reason is
    // returned as the failure.
    const QString motivo = gravarSaida(path, finished, [pages](const QString& temp) {
        const PdfInfo written = inspectWrittenPdf(temp);
        return written.ok() && written.pages == pages ? QString() : motivoNaoGravou();
    });
    if (!motivo.isEmpty())
        return fail(motivo);
    return true;
}
