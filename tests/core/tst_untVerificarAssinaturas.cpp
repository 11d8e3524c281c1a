// The verification job: its records and tables, the date formatting, the start check and the
// end sequence with the report handler after the thread has ended.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "VerifFixtures.h"
#include "core/jobs/untVerificarAssinaturas.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;
using namespace verif;

namespace {

// Checks that both formatters turn one instant into the zone's local time with that zone's offset.
// The cases include half-hour offsets, and a negative offset is written with U+2212 in the shown
// text but with an ASCII hyphen in the ISO form. For example, 13:15 UTC in a UTC−03:00 zone shows
// as 10:15:00.
TEST(TextoDataHora, LocalTimeWithItsOffset)
{
    // One fixed UTC instant, so every zone's expected local time comes from the same moment:
    // +05:30 gives 18:45 and −03:30 gives 09:45.
    const QDateTime instant(QDate(2026, 12, 13), QTime(13, 15, 0), Qt::UTC);
    const struct
    {
        QByteArray zone;
        QString shown;
        QString iso;
    } cases[] = {
        {"America/Sao_Paulo", QStringLiteral("13/12/2026 10:15:00 (UTC\u221203:00)"),
         "2026-12-13T10:15:00-03:00"},
        {"Asia/Kolkata", "13/12/2026 18:45:00 (UTC+05:30)", "2026-12-13T18:45:00+05:30"},
        {"UTC", "13/12/2026 13:15:00 (UTC+00:00)", "2026-12-13T13:15:00+00:00"},
        {"America/St_Johns", QStringLiteral("13/12/2026 09:45:00 (UTC\u221203:30)"),
         "2026-12-13T09:45:00-03:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone.toStdString());
        // Built from the zone id. The assert stops the case when the system's zone data lacks that
        // zone, so nothing is compared against a fallback zone.
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid());
        EXPECT_EQ(textoDataHora(instant, zone), c.shown);
        EXPECT_EQ(dataHoraIso(instant, zone), c.iso);
        // An instant given in another zone shows the same local time.
        EXPECT_EQ(textoDataHora(instant.toOffsetFromUtc(7200), zone), c.shown);
    }
    // An invalid, default-built QDateTime: the shown text is the "sem data" placeholder while the
    // ISO form is empty. Both calls here use the default zone argument.
    EXPECT_EQ(textoDataHora(QDateTime()), "sem data");
    EXPECT_EQ(dataHoraIso(QDateTime()), "");
}

// The record of a signature follows the verdict: "Valido" only for a valid signature, the
// type "Q" only when the verdict says qualified, the signer from the certificate whatever
// /Name says.
TEST(DadosAssinatura, FollowTheVerdictNeverTheDeclaredName)
{
    // Builds a result that varies only the fields the record derives from. signingTime is fixed so
    // that DataHora can be checked against it in every case.
    const auto result = [](SignatureStatus status, bool qualified, const QString& holder,
                           const QString& declared, const QString& reason) {
        SignatureResult r;
        r.status = status;
        r.qualified = qualified;
        r.certificate.holder = holder;
        r.declaredName = declared;
        r.reason = reason;
        r.signingTime = QDateTime(QDate(2024, 3, 15), QTime(17, 30, 22), Qt::UTC);
        return r;
    };
    const struct
    {
        SignatureResult r;
        bool valido;
        QString tipo;
        QString assinador;
        QString motivo;
    } cases[] = {
        // A self-signed certificate copying a person's name, with a /Name: not qualified.
        {result(SignatureStatus::Indeterminate, false, "Fulano de Tal", "Fulano de Tal",
                "raiz não confiável"),
         false, "A", "Fulano de Tal", "raiz não confiável"},
        // A forged /Name on a valid signature: the certificate's holder is the signer.
        {result(SignatureStatus::Valid, false, "José da Silva", "Presidente da República", ""),
         true, "A", "José da Silva", ""},
        {result(SignatureStatus::Valid, true, "Maria Souza", "", ""), true, "Q", "Maria Souza", ""},
        {result(SignatureStatus::Invalid, false, "", "Alguém", "resumo não confere"), false, "A",
         "", "resumo não confere"},
    };
    // id is both the record's ID and the trace label, so a failing case is named by its position
    // in the table.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        // The 7 is the file ID; every record must keep both IDs exactly as given.
        const TDadosAssinatura a = dadosAssinatura(id, 7, c.r);
        EXPECT_EQ(a.ID, id);
        EXPECT_EQ(a.ID_Arquivo, 7);
        EXPECT_EQ(a.Valido, c.valido);
        EXPECT_EQ(a.Tipo, c.tipo);
        EXPECT_EQ(a.Nomeassinador, c.assinador);
        EXPECT_EQ(a.Motivo, c.motivo);
        EXPECT_EQ(a.DataHora, c.r.signingTime);
        EXPECT_EQ(a.Resultado.declaredName, c.r.declaredName);
        ++id;
    }
    // A signature whose time was not judged shows the /M it declares.
    SignatureResult failed;
    // Only declaredTime is set and signingTime stays default, so the record's date has to fall
    // back to the declared one.
    failed.declaredTime = QDateTime(QDate(2024, 3, 15), QTime(17, 30, 22), Qt::UTC);
    EXPECT_EQ(dadosAssinatura(0, 0, failed).DataHora, failed.declaredTime);
}

// Runs validate() and checks which problem is reported first and that each refusal has the title
// "Aviso". Texts are matched by prefix, because a root's message may end with a detail.
TEST(VerifyRequest, RefusalsInTheirOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The test CA's PEM serves as the good root, so creating it must have worked first.
    ASSERT_TRUE(testSigner().ok);
    // This file exists but holds no certificate. `missing` is a path that is never created.
    const QString notACertificate = dir.filePath("nota.pem");
    writeFile(notACertificate, "nada");
    const QString missing = dir.filePath("nao-existe.pem");
    using P = VerifyRequest::Problem;
    const QString noFiles =
        QStringLiteral("Informe um ou mais arquivos PDFs para serem verificados !");
    const QString notPdf = QStringLiteral("O relatório deve ser um arquivo .pdf.");
    const QString badRoot = "O arquivo:" + notACertificate +
                            " não pode ser usado como certificado raiz: o arquivo não é um "
                            "certificado (PEM ou DER)";
    // Requests are written as {files, roots, report path}. The accepted "/tmp/R.PDF" shows that
    // the report's extension is checked without regard to case. In "report that is not a PDF" the
    // list is empty and the root is bad, yet ReportNotPdf is the one reported. In "root that is
    // not a certificate" the second root is reported even though the third is missing.
    const struct
    {
        const char* what;
        VerifyRequest request;
        std::optional<P> problem;
        QString text;
    } cases[] = {
        {"nothing listed", {}, P::NoFiles, noFiles},
        {"one file", {{"a.pdf"}, {}, {}}, std::nullopt, {}},
        {"a trusted root and a report",
         {{"a.pdf"}, {testSigner().caPem}, "/tmp/R.PDF"},
         std::nullopt,
         {}},
        // The report comes first, then the roots in their order, then the list.
        {"report that is not a PDF",
         {{}, {notACertificate}, "/tmp/r.txt"},
         P::ReportNotPdf,
         notPdf},
        {"root that is not a certificate",
         {{}, {testSigner().caPem, notACertificate, missing}, {}},
         P::UnusableRoot,
         badRoot},
        {"missing root",
         {{"a.pdf"}, {missing}, {}},
         P::UnusableRoot,
         "O arquivo:" + missing + " não pode ser usado como certificado raiz: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refused = c.request.validate();
        // Asserting here stops the case before *c.problem or refused-> is dereferenced when a
        // refusal appears, or fails to appear, unexpectedly.
        ASSERT_EQ(refused.has_value(), c.problem.has_value());
        if (!refused)
            continue;
        EXPECT_EQ(refused->problem, *c.problem);
        EXPECT_EQ(refused->refusal.title, "Aviso");
        // The missing root's expected text ends after the colon, so whatever detail follows is
        // left unchecked.
        EXPECT_TRUE(refused->refusal.text.startsWith(c.text))
            << refused->refusal.text.toStdString();
    }
}

// Each test starts with a one-page unsigned PDF whose name contains a space. `tables` and
// `reports` live through several passes in one test, which lets later passes show that they
// replace rows rather than add to them.
class VerificarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testSigner().ok);
        plain = dir.path() + "/sem assinatura.pdf";
        makePdf(plain, 1, QStringLiteral("Contrato"));
    }

    // Runs a pass over `files` that trusts the test CA (or, with `trustTestCa` false, no
    // root at all); returns the host, fills `tables` and counts the handler calls.
    RecordingHost pass(const QStringList& files, bool trustTestCa = true)
    {
        RecordingHost host;
        TrustAnchors anchors;
        // The system store is off, so the test CA is the only possible root and verdicts do not
        // depend on the machine.
        anchors.useSystemStore = false;
        if (trustTestCa)
            anchors.files << testSigner().caPem;
        // The report handler captures `host` and `reports` by reference and appends
        // "FinalizarThread" to host.calls, so its place after the host's own calls can be checked.
        auto* job = new TVerificarAssinaturas(
            host, files, tables,
            [&] {
                ++reports;
                host.calls << "FinalizarThread";
            },
            nullptr, anchors);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used
        // in a function that returns a RecordingHost.
        EXPECT_TRUE(runJobToEnd(job));
        return host;
    }

    QTemporaryDir dir;
    QString plain;
    TabelasVerificacao tables;
    int reports = 0;
};

// The files are twice signed, password-locked, signed without a /Name, unsigned and damaged. The
// test checks the file rows, the signature rows and the end sequence.
TEST_F(VerificarTest, RecordsOfTheFilesAndTheirSignatures)
{
    const QString once = dir.path() + "/uma.pdf", twice = dir.path() + "/duas.pdf";
    const QString podofo = dir.path() + "/sem nome.pdf";
    // The quotes in the declared name check that a /Name needing escapes comes back intact.
    ASSERT_TRUE(signWithSignpdf(plain, once, QStringLiteral("Maria \"Teste\"")));
    // Signs `once` again as an incremental update, so `twice` holds two signatures.
    ASSERT_TRUE(signWithPdfsig(once, twice));
    ASSERT_TRUE(signWithPodofo(plain, podofo));
    const QString damaged = dir.path() + "/danificado.pdf";
    // The file has a PDF header but no objects, so it must be listed as damaged, not as unsigned.
    writeFile(damaged, "%PDF-1.4\nlixo\n");
    const QString locked = dir.path() + "/senha.pdf";
    makeLockedPdf(plain, locked);

    // A locked file in the middle: listed with its error, and the pass goes on after it.
    const RecordingHost host = pass({twice, locked, podofo, plain, damaged});

    // Every listed file gets a row, including the ones that could not be read.
    ASSERT_EQ(tables.clntdtstArquivos.size(), 5);
    // Expected rows follow the list's order. An empty failure means lido() is true, so the
    // unsigned file counts as read with zero signatures.
    const struct
    {
        bool signedFile;
        int count;
        QString failure;
    } files[] = {{true, 2, {}},
                 {false, 0, QStringLiteral("arquivo bloqueado por senha")},
                 {true, 1, {}},
                 {false, 0, {}},
                 {false, 0, QStringLiteral("arquivo danificado ou ilegível")}};
    const QStringList paths{twice, locked, podofo, plain, damaged};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& row = tables.clntdtstArquivos[i];
        EXPECT_EQ(row.ID, i);
        EXPECT_EQ(row.NomeArquivo, paths[i]);
        EXPECT_EQ(row.Assinado, files[i].signedFile);
        EXPECT_EQ(row.Quantidade, files[i].count);
        EXPECT_EQ(row.Falha, files[i].failure);
        EXPECT_EQ(row.lido(), files[i].failure.isEmpty());
    }

    // Every signer is the certificate's holder; a /Name that says otherwise is only the
    // declared name, and no signature of the test CA (no ICP-Brasil policy) is qualified.
    const auto& sigs = tables.clntdtstArquivosAssinaturas;
    // Two signatures come from file 0 and one from file 2. Signature IDs run across the whole
    // pass, not per file.
    ASSERT_EQ(sigs.size(), 3);
    // The second signature of file 0 declares the holder's own name, and file 2's signature
    // declares none.
    const struct
    {
        int file;
        QString declared;
    } expected[] = {{0, "Maria \"Teste\""}, {0, "José da Silva Teste"}, {2, ""}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sigs[i].ID, i);
        EXPECT_EQ(sigs[i].ID_Arquivo, expected[i].file);
        EXPECT_EQ(sigs[i].Resultado.status, SignatureStatus::Valid) << sigs[i].Motivo.toStdString();
        EXPECT_TRUE(sigs[i].Valido);
        EXPECT_EQ(sigs[i].Motivo, "");
        EXPECT_EQ(sigs[i].NomeAssinador, "José da Silva Teste");
        EXPECT_EQ(sigs[i].Resultado.declaredName, expected[i].declared);
        EXPECT_EQ(sigs[i].Tipo, "A");
        EXPECT_TRUE(sigs[i].Resultado.certificate.trusted);
        EXPECT_EQ(sigs[i].Resultado.certificate.issuer, "Zolvane Teste CA");
    }
    // The first signature of the twice-signed file does not cover what the second added.
    EXPECT_FALSE(sigs[0].Resultado.coversWholeFile);
    // The last signature of the file reaches its end.
    EXPECT_TRUE(sigs[1].Resultado.coversWholeFile);
    // Dates in local time with their offset.
    for (const auto& sig : sigs)
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/20\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                              "\\(UTC[+\u2212]\\d\\d:\\d\\d\\)$"))
                .match(sig.DataHora)
                .hasMatch())
            << sig.DataHora.toStdString();
    // assinaturasDoArquivo selects by file ID: two for file 0, one for file 2, none for the locked
    // file 1.
    EXPECT_EQ(tables.assinaturasDoArquivo(0).size(), 2);
    EXPECT_EQ(tables.assinaturasDoArquivo(2).size(), 1);
    EXPECT_TRUE(tables.assinaturasDoArquivo(1).isEmpty());

    // The end sequence: the pass's text, the report to the host, then the report handler.
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(
        host.calls.contains("texto:Verificando assinaturas digitais nos arquivos informados."));
    // The maximum is the count of listed files, locked and damaged ones included.
    EXPECT_TRUE(host.calls.contains("max:5"));
    EXPECT_TRUE(host.report().succeeded());
    // No output folder, since verifying writes no files.
    EXPECT_TRUE(host.report().outputFolder.isEmpty());
    // Guards the calls.size() - 2 index below, so a short list fails instead of reading out of
    // range.
    ASSERT_GE(host.calls.size(), 2);
    // The handler's entry comes last, right after the host's "fim".
    EXPECT_EQ(host.calls.last(), "FinalizarThread");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "fim");
}

// The three verdicts over one pass: trusted and intact, intact without a trusted root,
// changed after signing.
TEST_F(VerificarTest, ThreeVerdictsAndTheirReasons)
{
    // A copy of the good file with its content changed, so its signature no longer matches.
    const QString good = dir.path() + "/boa.pdf", tampered = dir.path() + "/alterada.pdf";
    ASSERT_TRUE(signWithSignpdf(plain, good));
    writeAll(tampered, withContentChanged(readAll(good)));

    // Rows follow the list order: row 0 is the good file and row 1 the tampered one.
    pass({good, tampered});
    ASSERT_EQ(tables.clntdtstArquivosAssinaturas.size(), 2);
    const auto& ok = tables.clntdtstArquivosAssinaturas[0];
    const auto& bad = tables.clntdtstArquivosAssinaturas[1];
    EXPECT_EQ(ok.Resultado.status, SignatureStatus::Valid) << ok.Motivo.toStdString();
    EXPECT_EQ(bad.Resultado.status, SignatureStatus::Invalid);
    EXPECT_FALSE(bad.Valido);
    EXPECT_FALSE(bad.Motivo.isEmpty());

    // The same intact file with no trusted root: indeterminate, with its reason, never valid.
    pass({good}, false);
    ASSERT_EQ(tables.clntdtstArquivosAssinaturas.size(), 1);
    const auto& untrusted = tables.clntdtstArquivosAssinaturas[0];
    EXPECT_EQ(untrusted.Resultado.status, SignatureStatus::Indeterminate);
    EXPECT_FALSE(untrusted.Valido);
    EXPECT_FALSE(untrusted.Motivo.isEmpty());
    EXPECT_FALSE(untrusted.Resultado.certificate.trusted);
    EXPECT_EQ(untrusted.Tipo, "A");
}

// Three crafted files: one with no /M, no /Name and no CMS signing-time; one with a /M at −03'00';
// and one with no /M but a CMS signing-time.
TEST_F(VerificarTest, MissingDateOrNameGivesEmptyFieldsAndThePassGoesOn)
{
    const QString undated = dir.path() + "/sem data.pdf";
    CraftOptions o;
    o.date.clear();
    o.name.clear();
    o.cmsArgs = {"-noattr"}; // nor a signing-time in the CMS
    ASSERT_TRUE(craftSigned(plain, undated, o));
    const QString dated = dir.path() + "/com data.pdf";
    CraftOptions march;
    march.date = "D:20240315143022-03'00'";
    ASSERT_TRUE(craftSigned(plain, dated, march));
    // Without /M, the CMS signing-time is the time the signer declares.
    const QString cmsDated = dir.path() + "/data no cms.pdf";
    CraftOptions cmsOnly;
    cmsOnly.date.clear();
    ASSERT_TRUE(craftSigned(plain, cmsDated, cmsOnly));

    RecordingHost host;
    // Empty handler and default-built anchors, which is why the first verdict is checked only as
    // not Invalid.
    auto* job =
        new TVerificarAssinaturas(host, {undated, dated, cmsDated}, tables, {}, nullptr, {});
    ASSERT_TRUE(runJobToEnd(job));
    EXPECT_TRUE(host.report().succeeded());

    ASSERT_EQ(tables.clntdtstArquivos.size(), 3);
    ASSERT_EQ(tables.clntdtstArquivosAssinaturas.size(), 3);
    const auto& third = tables.clntdtstArquivosAssinaturas[2];
    // The CMS signing-time is written when the file is crafted, so it must lie within ten minutes
    // of now.
    EXPECT_LE(qAbs(third.Resultado.declaredTime.secsTo(QDateTime::currentDateTimeUtc())), 600);
    EXPECT_EQ(third.DataHora, textoDataHora(third.Resultado.declaredTime));
    const auto& first = tables.clntdtstArquivosAssinaturas[0];
    EXPECT_NE(first.Resultado.status, SignatureStatus::Invalid) << first.Motivo.toStdString();
    EXPECT_EQ(first.Tipo, "A");
    EXPECT_EQ(first.NomeAssinador, "José da Silva Teste");
    EXPECT_EQ(first.Resultado.declaredName, "");
    // With neither /M nor a signing-time the date is the placeholder, while the signer still comes
    // from the certificate.
    EXPECT_EQ(first.DataHora, "sem data");
    const auto& second = tables.clntdtstArquivosAssinaturas[1];
    // File IDs follow the list order, so the dated file is 1.
    EXPECT_EQ(second.ID_Arquivo, 1);
    // /M "D:20240315143022-03'00'" is 17:30:22 UTC.
    EXPECT_EQ(second.DataHora,
              textoDataHora(QDateTime(QDate(2024, 3, 15), QTime(17, 30, 22), Qt::UTC)));
    EXPECT_EQ(second.Resultado.declaredName, "Fulano de Tal");
    EXPECT_EQ(second.NomeAssinador, "José da Silva Teste");
}

// The signed file is listed twice, giving three file rows and one signature per listing.
TEST_F(VerificarTest, ASecondPassReplacesTheTables)
{
    const QString signedFile = dir.path() + "/assinado.pdf";
    ASSERT_TRUE(craftSigned(plain, signedFile));
    pass({signedFile, plain, signedFile});
    EXPECT_EQ(tables.clntdtstArquivos.size(), 3);
    EXPECT_EQ(tables.clntdtstArquivosAssinaturas.size(), 2);

    pass({plain});
    ASSERT_EQ(tables.clntdtstArquivos.size(), 1);
    EXPECT_EQ(tables.clntdtstArquivos[0].NomeArquivo, plain);
    EXPECT_TRUE(tables.clntdtstArquivosAssinaturas.isEmpty());
    EXPECT_EQ(reports, 2);
}

TEST_F(VerificarTest, LongPathsAreKeptWhole)
{
    // Nests folders until the path passes 300 characters. The row must keep the whole name, beyond
    // 256.
    QString folder = dir.path();
    while (folder.size() < 300)
        folder += "/pasta-com-um-nome-bem-comprido";
    const QString file = folder + "/documento.pdf";
    makePdf(file, 1);
    pass({file});
    ASSERT_EQ(tables.clntdtstArquivos.size(), 1);
    EXPECT_EQ(tables.clntdtstArquivos[0].NomeArquivo, file);
    EXPECT_GT(tables.clntdtstArquivos[0].NomeArquivo.size(), 256);
}

TEST_F(VerificarTest, ACancelBeforeTheFirstFileVerifiesNothingAndShowsNoReport)
{
    // A first pass fills the tables, so finding them empty afterwards shows that the cancelled
    // pass cleared them.
    pass({plain});
    ASSERT_EQ(reports, 1);
    RecordingHost host;
    TrustAnchors anchors;
    anchors.useSystemStore = false;
    auto* job = new TVerificarAssinaturas(
        host, {plain, plain}, tables, [&] { ++reports; }, nullptr, anchors);
    // Cancelled before the job runs. Both listings, including the duplicate, stay pending, and the
    // handler is not called again.
    job->cancelar();
    ASSERT_TRUE(runJobToEnd(job));
    EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
    EXPECT_EQ(host.report().stop.pending, (QStringList{plain, plain}));
    EXPECT_TRUE(tables.clntdtstArquivos.isEmpty()) << "the last pass's rows are gone";
    EXPECT_EQ(reports, 1);
}

} // namespace
