// The verification report rendered to PDF and read back with poppler's tools (fonts need the
// GUI application of the window tests).

#include "Fixtures.h"
#include "core/verification/VerificationReport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

TEST(RelatorioRegras, TextsAndBandColours)
{
    EXPECT_EQ(textoSimNao(true), "SIM");
    EXPECT_EQ(textoSimNao(false), "NÃO");
    EXPECT_EQ(textoTipoAssinatura("A"), "Avançada");
    EXPECT_EQ(textoTipoAssinatura("Q"), "Qualificada");
    EXPECT_EQ(textoTipoAssinatura(""), "Qualificada");
    EXPECT_EQ(textoTipoAssinatura("T"), "Carimbo do tempo do documento");
    const QColor silver(192, 192, 192), gray(160, 160, 164);
    EXPECT_EQ(proximaCorFaixa(QColor()), silver);
    EXPECT_EQ(proximaCorFaixa(silver), gray);
    EXPECT_EQ(proximaCorFaixa(gray), silver);
    EXPECT_EQ(proximaCorFaixa(Qt::white), silver);
    EXPECT_EQ(textoSituacao(SignatureStatus::Valid), "SIM");
    EXPECT_EQ(textoSituacao(SignatureStatus::Invalid), "NÃO");
    EXPECT_EQ(textoSituacao(SignatureStatus::Indeterminate), "INDETERMINADA");
}

// textoCpfCnpj chooses the mask by digit count: 11 digits get the CPF mask, 14 digits get the CNPJ
// mask, and any other length, including empty, is returned unchanged.
TEST(RelatorioRegras, SignerAndDetailLines)
{
    const struct
    {
        QString digits;
        QString shown;
    } ids[] = {{"12345678909", "CPF 123.456.789-09"},
               {"11222333000181", "CNPJ 11.222.333/0001-81"},
               {"123", "123"},
               {"", ""}};
    for (const auto& c : ids)
        EXPECT_EQ(textoCpfCnpj(c.digits), c.shown);

    // One result is edited step by step through the rest of the test, so each expectation also
    // depends on every field set before it and not reset since.
    SignatureResult r;
    r.status = SignatureStatus::Indeterminate;
    r.certificate.holder = "Maria Souza";
    r.certificate.cpfCnpj = "12345678909";
    r.declaredName = "Maria Souza";
    // A declared name equal to the certificate holder is not repeated; a different one adds a
    // third line, and with the certificate cleared only that declared-name line is left.
    EXPECT_EQ(textoAssinador(r), "Maria Souza\nCPF 123.456.789-09");
    r.declaredName = "Presidente";
    EXPECT_EQ(textoAssinador(r), "Maria Souza\nCPF 123.456.789-09\nnome declarado: Presidente");
    // Clearing the certificate empties holder and cpfCnpj; the detail lines below also depend on
    // the status still being Indeterminate and coversWholeFile keeping its default, which the
    // expected "Não cobre" line shows to be false.
    r.certificate = {};
    EXPECT_EQ(textoAssinador(r), "nome declarado: Presidente");

    // No certificate read, not the whole file, nothing said about what was added.
    EXPECT_EQ(linhasDetalheAssinatura(r),
              (QStringList{"Certificado: não pôde ser lido.", "Não cobre o documento inteiro."}));

    // Expected order for this fully filled result: the document time-stamp line naming the holder
    // as server comes first, then the certificate line, then the coverage line with what was
    // added, then the certification line.
    r.certificate.holder = "Maria Souza";
    r.certificate.issuer = "AC Teste";
    r.certificate.trusted = true;
    r.certificate.trustReason = "cadeia até raiz confiável";
    r.certificate.notBefore = QDateTime(QDate(2024, 1, 2), QTime(12, 0), Qt::UTC);
    r.certificate.notAfter = QDateTime(QDate(2027, 1, 2), QTime(12, 0), Qt::UTC);
    r.certificate.revocationChecked = true;
    r.addedAfter << "uma assinatura"
                 << "uma anotação";
    // P=3 is expected to read as allowing form filling, signing and annotating; P=2 later drops
    // annotating and P=1 allows no change.
    r.certificationP = 3;
    r.isDocumentTimestamp = true;
    EXPECT_EQ(linhasDetalheAssinatura(r),
              (QStringList{"Carimbo do tempo do documento: servidor Maria Souza.",
                           "Certificado emitido por AC Teste; confiável (cadeia até raiz "
                           "confiável); válido de 02/01/2024 a 02/01/2027; revogação verificada "
                           "com dados do documento.",
                           "Não cobre o documento inteiro; acrescentado depois dela: uma "
                           "assinatura; uma anotação.",
                           "Certificação (P=3): permite preencher formulários, assinar e "
                           "anotar."}));
    // A failed signature: trust was not judged, nothing is said about what it covers.
    r.status = SignatureStatus::Invalid;
    // With status Invalid the certificate line says trust was not judged, even though trusted is
    // false, and no coverage line appears although coversWholeFile is still false.
    r.certificate.trusted = false;
    r.certificate.trustReason.clear();
    r.certificate.revocationChecked = false;
    r.addedAfter.clear();
    r.certificationP.reset();
    r.isDocumentTimestamp = false;
    EXPECT_EQ(linhasDetalheAssinatura(r),
              (QStringList{"Certificado emitido por AC Teste; confiança não avaliada; válido de "
                           "02/01/2024 a 02/01/2027; revogação não verificada."}));
    // Back to Indeterminate with trusted false gives "NÃO confiável"; the empty trustReason leaves
    // out the parenthesised reason that the four-file report shows.
    r.status = SignatureStatus::Indeterminate;
    r.coversWholeFile = true;
    r.certificationP = 1;
    r.isDocumentTimestamp = false;
    EXPECT_EQ(linhasDetalheAssinatura(r),
              (QStringList{"Certificado emitido por AC Teste; NÃO confiável; válido de "
                           "02/01/2024 a 02/01/2027; revogação não verificada.",
                           "Cobre o documento inteiro.",
                           "Certificação (P=1): nenhuma alteração permitida depois dela."}));

    // What failed and what would settle it, what the time rests on, the policy.
    r.certificationP.reset();
    // A failed check and its hint become one line; only the first four lines are compared, so the
    // certificate and coverage lines that follow are not checked here.
    r.failedCheck = FailedCheck::Time;
    r.hint = "Só um carimbo do tempo resolveria.";
    // With a declared time and no time proof set, the line says the date is only the signer's
    // claim; timeStampProblem adds a separate line saying the stamp was not accepted.
    r.declaredTime = QDateTime(QDate(2024, 3, 15), QTime(17, 30, 22), Qt::UTC);
    r.timeStampProblem = "a data do carimbo do tempo é futura";
    // With a policy name present, the line prints the name followed by the OID in parentheses.
    r.policyOid = "2.16.76.1.7.1.11.1.3";
    r.policyName = "ICP-Brasil PAdES AD-RB v1.3";
    const QStringList lines = linhasDetalheAssinatura(r);
    EXPECT_EQ(lines.mid(0, 4),
              (QStringList{"Verificação que falhou: data (prova de existência). O que "
                           "resolveria: Só um carimbo do tempo resolveria.",
                           "Data declarada pelo assinante, sem carimbo do tempo que a comprove.",
                           "Carimbo do tempo da assinatura não aceito: a data do carimbo do tempo "
                           "é futura.",
                           "Política de assinatura: ICP-Brasil PAdES AD-RB v1.3 "
                           "(2.16.76.1.7.1.11.1.3)."}));
    // A signature time stamp as proof puts the server into the first line, and the declared time
    // follows in textoDataHora's format; with the policy name cleared, the policy line carries the
    // OID alone.
    r.status = SignatureStatus::Valid;
    r.timeProof = TimeProof::SignatureTimeStamp;
    r.timeStampServer = "Carimbo Teste";
    r.timeStampProblem.clear();
    r.policyName.clear();
    EXPECT_EQ(linhasDetalheAssinatura(r).mid(0, 3),
              (QStringList{"Data comprovada pelo carimbo do tempo da assinatura (Carimbo Teste).",
                           "Data declarada pelo assinante: " + textoDataHora(r.declaredTime) + ".",
                           "Política de assinatura: 2.16.76.1.7.1.11.1.3."}));
}

// Builds a result that covers the whole file, with a fixed issuer and validity period; it is
// trusted only when the status is Valid, and otherwise carries the trust reason the four-file
// report expects in parentheses.
SignatureResult resultado(SignatureStatus status, const QString& holder, const QString& reason = {})
{
    SignatureResult r;
    r.status = status;
    r.reason = reason;
    r.certificate.holder = holder;
    r.certificate.issuer = QStringLiteral("AC Teste");
    r.certificate.trusted = status == SignatureStatus::Valid;
    r.certificate.trustReason =
        r.certificate.trusted ? QString() : QStringLiteral("raiz não confiável");
    r.certificate.notBefore = QDateTime(QDate(2024, 1, 2), QTime(12, 0), Qt::UTC);
    r.certificate.notAfter = QDateTime(QDate(2027, 1, 2), QTime(12, 0), Qt::UTC);
    r.coversWholeFile = true;
    return r;
}

// Turns a result into a report row: the valid flag comes from the status, the signer cell from the
// holder, and the date is fixed with a UTC−03:00 offset written with U+2212; the reason is kept
// only for signatures that are not valid.
TLinhaAssinatura assinatura(int id, int arquivo, const SignatureResult& r, const QString& tipo)
{
    return {id,
            arquivo,
            r.status == SignatureStatus::Valid,
            r.certificate.holder,
            tipo,
            QString::fromUtf8("15/03/2024 14:30:22 (UTC\u221203:00)"),
            r.status == SignatureStatus::Valid ? QString() : r.reason,
            r};
}

// Shorthand for plain rows: an invalid one gets the reason "resumo não confere".
TLinhaAssinatura assinatura(int id, int arquivo, bool valido, const QString& nome,
                            const QString& tipo)
{
    return assinatura(id, arquivo,
                      resultado(valido ? SignatureStatus::Valid : SignatureStatus::Invalid, nome,
                                QStringLiteral("resumo não confere")),
                      tipo);
}

// Four files: the first with a qualified and an advanced signature, the third unsigned, the
// fourth locked by a password.
TabelasVerificacao tresArquivos(const QString& folder)
{
    TabelasVerificacao t;
    // The second member is the signed flag, the third the signature count, and the fifth the read
    // error; only the locked file has an error, which makes it count as not read.
    t.clntdtstArquivos << TDadosArquivo{0, folder + "/contrato.pdf", true, 2, {}}
                       << TDadosArquivo{1, folder + "/recibo.pdf", true, 1, {}}
                       << TDadosArquivo{2, folder + "/rascunho.pdf", false, 0, {}}
                       << TDadosArquivo{3, folder + "/trancado.pdf", false, 0,
                                        "arquivo bloqueado por senha"};
    // Valid and qualified, with an 11-digit number, so the report prints the holder with the CPF
    // mask.
    SignatureResult qualificada = resultado(SignatureStatus::Valid, "José da Silva");
    qualificada.certificate.cpfCnpj = "12345678909";
    qualificada.qualified = true;
    // Empty holder and issuer make the report print "Certificado: não pôde ser lido." and only the
    // declared name; partial coverage with one added item yields the "acrescentado depois dela"
    // line.
    SignatureResult alterada =
        resultado(SignatureStatus::Invalid, "", "o documento foi alterado depois da assinatura");
    alterada.certificate.issuer.clear();
    alterada.declaredName = "Falso Assinante";
    alterada.coversWholeFile = false;
    alterada.addedAfter << "conteúdo da página 1 alterado";
    // Untrusted, with a reason shown under INDETERMINADA, and certification P=2.
    SignatureResult indeterminada = resultado(SignatureStatus::Indeterminate, "Maria Souza",
                                              "o certificado não chega a uma raiz confiável");
    indeterminada.declaredName = "Dra. Maria Souza";
    indeterminada.certificationP = 2;
    // The row's second member is the file id: two signatures on file 0, one on file 1, none on
    // files 2 and 3.
    t.clntdtstArquivosAssinaturas << assinatura(0, 0, qualificada, "Q")
                                  << assinatura(1, 0, alterada, "A")
                                  << assinatura(2, 1, indeterminada, "A");
    return t;
}

QString pdfInfo(const QString& file)
{
    return runTool("pdfinfo", {file}).out;
}

// The text of one column of the signature rows (from `x` mm, `width` mm wide, measured from
// the page's left edge), all pages, lines joined with blanks.
QString columnText(const QString& file, qreal x, qreal width)
{
    // Converts millimetres to whole points for pdftotext, e.g. 50 mm → 141.7 → 142 pt; a height of
    // 842 pt covers the full A4 page.
    const auto pt = [](qreal mm) { return QString::number(qRound(mm * 72 / 25.4)); };
    return runTool("pdftotext", {"-x", pt(x), "-y", "0", "-W", pt(width), "-H", "842", file, "-"})
        .out.simplified();
}

// The signature rows' columns (page edge + margin of 10 mm).
constexpr qreal kVerdictColumn = 50, kVerdictWidth = 42, kDateColumn = 94, kDateWidth = 38,
                kSignerColumn = 134, kSignerWidth = 66;

class RelatorioTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // A fixed generation time, so the header can be checked as "Data: 15/03/2024" and "Hora:
    // 14:30:22".
    const QDateTime when{QDate(2024, 3, 15), QTime(14, 30, 22)};
};

TEST_F(RelatorioTest, FourFilesThreeVerdictsAndALockedFile)
{
    TfrmRelVerificarAssinaturas rel(tresArquivos(dir.path()), when);
    const QString out = dir.path() + "/relatorio.pdf";
    QString erro;
    ASSERT_TRUE(rel.salvarPdf(out, &erro)) << erro.toStdString();

    // The locked file is neither signed nor unsigned.
    EXPECT_EQ(rel.assinados(), 2);
    // Two files are signed (contrato and recibo) and one is unsigned (rascunho); trancado is
    // counted only in naoLidos.
    EXPECT_EQ(rel.naoAssinados(), 1);
    EXPECT_EQ(rel.naoLidos(), 1);
    // Four files give four bands, alternating silver and gray as in the proximaCorFaixa cycle that
    // starts from an invalid colour.
    const QList<QColor> bands{QColor(192, 192, 192), QColor(160, 160, 164), QColor(192, 192, 192),
                              QColor(160, 160, 164)};
    EXPECT_EQ(rel.coresFaixas(), bands);

    // pdfinfo confirms the author metadata, a single page and A4 size; qpdfCheck checks the file's
    // structure.
    const QString info = pdfInfo(out);
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+Zolvane\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\n")));
    EXPECT_TRUE(info.contains("(A4)"));
    EXPECT_TRUE(qpdfCheck(out));

    // text keeps the line breaks for the counts below; flat collapses all whitespace so phrases
    // split across lines still match.
    const QString text = pdfText(out);
    const QString flat = text.simplified();
    for (const char* expected :
         {"Zolvane",
          "Programa Manipulador de Arquivos PDF",
          "Relatório - Arquivos Assinaturas Verificadas",
          "Data: 15/03/2024",
          "Hora: 14:30:22",
          "NOME DO ARQUIVO",
          "ASSINADO?",
          "TOTAL ASSINATURAS",
          "TIPO ASSINATURA",
          "É VÁLIDA ?",
          "DATA & HORA ASSINATURA",
          "ASSINADOR",
          "contrato.pdf",
          "rascunho.pdf",
          "Qualificada",
          "Avançada",
          "José da Silva",
          "CPF 123.456.789-09",
          "nome declarado: Falso Assinante",
          "nome declarado: Dra. Maria Souza",
          "INDETERMINADA",
          "o certificado não chega a uma raiz confiável",
          "o documento foi alterado depois da assinatura",
          "Certificado emitido por AC Teste; confiável; válido de 02/01/2024 a 02/01/2027",
          "NÃO confiável (raiz não confiável)",
          "Certificado: não pôde ser lido.",
          "Cobre o documento inteiro.",
          "Não cobre o documento inteiro; acrescentado depois dela: conteúdo da página 1 "
          "alterado.",
          "Certificação (P=2): permite preencher formulários e assinar.",
          "15/03/2024 14:30:22",
          "(UTC\u221203:00)",
          "trancado.pdf",
          "NÃO LIDO",
          "Não pôde ser lido: arquivo bloqueado por senha",
          "Total de arquivos verificados:",
          "Total de arquivos com assinatura",
          "Total de arquivos sem assinatura",
          "Total de arquivos não lidos",
          "Legenda selos tipos de assinatura",
          "Assinatura com uso de Certificado Digital (A3 ou A1)",
          "Utiliza métodos como biometria, token, PIN.",
          "INDETERMINADA: nada de errado foi encontrado",
          "Relatório gerado pelo aplicativo Zolvane",
          "Página: 1 / 1"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(expected))) << expected;
    // Each verdict with its reason under it, the dates with their offsets.
    const QString verdicts = columnText(out, kVerdictColumn, kVerdictWidth);
    // In the verdict column the header, the verdict and its reason read in that order, so each
    // reason is checked as sitting under its own verdict.
    EXPECT_TRUE(verdicts.contains("É VÁLIDA ? SIM "));
    EXPECT_TRUE(verdicts.contains(" NÃO o documento foi alterado depois da assinatura "));
    EXPECT_TRUE(verdicts.contains("É VÁLIDA ? INDETERMINADA o certificado não chega a uma raiz "
                                  "confiável "))
        << verdicts.toStdString();
    // All three signature rows show their date with the offset inside the date column.
    EXPECT_EQ(columnText(out, kDateColumn, kDateWidth)
                  .count(QString::fromUtf8("15/03/2024 14:30:22 (UTC\u221203:00)")),
              3);
    // No date in the old form, no quotes around names.
    EXPECT_FALSE(text.contains("Fuso:"));
    EXPECT_FALSE(text.contains("\"José"));
    // SIM: two signed files and one valid signature (and the legend's "SIM:").
    EXPECT_EQ(text.count(QRegularExpression("\\bSIM\\b")), 4) << text.toStdString();
    // The totals.
    EXPECT_TRUE(flat.contains(QRegularExpression("verificados:\\s*4"))) << flat.toStdString();
    // 2 + 1 + 1 make up the 4 files verified.
    EXPECT_TRUE(flat.contains(QRegularExpression("com assinatura\\s*2")));
    EXPECT_TRUE(flat.contains(QRegularExpression("sem assinatura\\s*1")));
    EXPECT_TRUE(flat.contains(QRegularExpression("não lidos\\s*1")));
}

TEST_F(RelatorioTest, LongPathsWrapAndStayWhole)
{
    QString folder = dir.path();
    // The folder is built past 420 characters from segments without blanks, so the path cell
    // cannot wrap at a space.
    while (folder.size() < 420)
        folder += "/uma_pasta_de_nome_comprido_sem_espacos";
    TabelasVerificacao t;
    t.clntdtstArquivos << TDadosArquivo{0, folder + "/arquivo.pdf", true, 1, {}};
    const QString longName = QString("Assinante Com Um Nome Muito Longo ").repeated(6).trimmed();
    SignatureResult r =
        resultado(SignatureStatus::Indeterminate, longName,
                  QString("motivo comprido que não cabe em uma linha ").repeated(3));
    r.declaredName = QString("Nome Declarado Também Longo ").repeated(5).trimmed();
    r.certificate.issuer = QString("Autoridade Certificadora Intermediária ").repeated(4).trimmed();
    t.clntdtstArquivosAssinaturas << assinatura(0, 0, r, "A");
    TfrmRelVerificarAssinaturas rel(t, when);
    const QString out = dir.path() + "/longo.pdf";
    ASSERT_TRUE(rel.salvarPdf(out));
    QString text = pdfText(out);
    // Line breaks are removed so the wrapped path joins back up; finding it whole shows nothing
    // was cut or elided.
    text.remove('\n');
    EXPECT_TRUE(text.contains(folder + "/arquivo.pdf")) << text.toStdString();
    // Every long text is printed whole in its column: the rows grow.
    EXPECT_TRUE(columnText(out, kSignerColumn, kSignerWidth)
                    .contains("ASSINADOR " + longName + " nome declarado: " + r.declaredName));
    // The reason is compared simplified because the repeated text ends in a blank that the
    // extracted text does not keep.
    EXPECT_TRUE(columnText(out, kVerdictColumn, kVerdictWidth)
                    .contains("É VÁLIDA ? INDETERMINADA " + r.reason.simplified()));
    EXPECT_TRUE(pdfText(out).simplified().contains("Certificado emitido por " +
                                                   r.certificate.issuer.simplified() + ";"));
}

TEST_F(RelatorioTest, ManySignaturesContinueOnTheNextPage)
{
    TabelasVerificacao t;
    // Sixty signatures on one file are more rows than fit on one page.
    t.clntdtstArquivos << TDadosArquivo{0, dir.path() + "/muitas.pdf", true, 60, {}}
                       << TDadosArquivo{1, dir.path() + "/outro.pdf", false, 0, {}};
    for (int i = 0; i < 60; ++i)
        t.clntdtstArquivosAssinaturas
            << assinatura(i, 0, true, QString("Assinante %1.").arg(i + 1), "Q");
    TfrmRelVerificarAssinaturas rel(t, when);
    const QString out = dir.path() + "/muitas-assinaturas.pdf";
    ASSERT_TRUE(rel.salvarPdf(out));
    const int pages = pdfinfoPages(out);
    ASSERT_GE(pages, 2);
    // The footer gives the page number and total; the first and last pages are checked, and the
    // totals must land on the last page.
    const QString last = QString("Página: %1 / %1").arg(pages);
    EXPECT_TRUE(pdfText(out, 1).contains(QString("Página: 1 / %1").arg(pages)));
    const QString lastText = pdfText(out, pages);
    EXPECT_TRUE(lastText.contains(last));
    EXPECT_TRUE(lastText.contains("Total de arquivos verificados:"));
    // The second page repeats the signatures' column header above the continued rows.
    const QString second = pdfText(out, 2);
    // Continued pages repeat the column titles but not the report title.
    EXPECT_TRUE(second.contains("TIPO ASSINATURA"));
    EXPECT_TRUE(second.contains("NOME DO ARQUIVO"));
    EXPECT_FALSE(second.contains("Relatório - Arquivos Assinaturas Verificadas"));
    // Every signer is printed once.
    const QString all = pdfText(out);
    // The trailing dot keeps "Assinante 1." from matching "Assinante 10.", so a count of 1 means
    // no row is lost or printed twice across a page break.
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(all.count(QString("Assinante %1.").arg(i)), 1) << i;
}

TEST_F(RelatorioTest, SavingReplacesAnExistingFileAndReportsAnUnwritableOne)
{
    // The placeholder text is not a PDF, so passing qpdfCheck shows the report replaced it.
    const QString out = dir.path() + "/existente.pdf";
    writeFile(out, "antigo");
    TfrmRelVerificarAssinaturas rel(tresArquivos(dir.path()), when);
    ASSERT_TRUE(rel.salvarPdf(out));
    EXPECT_TRUE(qpdfCheck(out));

    QString erro;
    // The parent folders do not exist, so saving fails with the expected error text.
    EXPECT_FALSE(rel.salvarPdf(dir.path() + "/nao/existe/relatorio.pdf", &erro));
    EXPECT_EQ(erro, "não foi possível gravar o arquivo de destino");
    // Nothing is left behind in the folder but the saved report.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"existente.pdf"});
}

} // namespace
