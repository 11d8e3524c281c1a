// Sign job: start checks, the stamp options, output names, and real runs
// with a SoftHSM2 token, judged by pdfsig and qpdf.

#include "Fixtures.h"
#include "RecordingHost.h"
#include "TestToken.h"
#include "TsaServer.h"
#include "VerifFixtures.h"
#include "core/jobs/untAssinar.h"
#include "core/product/Version.h"
#include "core/verification/SignaturePolicies.h"
#include "core/verification/SignatureVerifier.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/cms.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <qpdf/QPDF.hh>

using namespace fixtures;

namespace {

// Lists regular files in `dir`, hidden ones included, sorted by name. Tests compare this list with
// an exact expected list, so a leftover output or a dot-named temporary file in the folder would
// make them fail.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A login prompt that answers as told and counts its questions.
struct ScriptedLogin : TimestampLoginPrompt
{
    // The answer that askLogin copies out on every call; the same pair is given each time it is
    // asked.
    QString user, password;
    // The value askLogin returns. False tells the job the user gave no login; the failing-server
    // test sets it false when the scripted password is empty.
    bool answers = true;
    // Counts calls to askLogin, so a test can check that a run asks for the login once or not at
    // all.
    int asked = 0;
    // The server address of the last question, kept so a test can check which URL the job named
    // when asking.
    QString server;
    bool askLogin(const QString& s, QString& u, QString& p) override
    {
        ++asked;
        server = s;
        u = user;
        p = password;
        return answers;
    }
};

// What a signature's CMS says, read here with OpenSSL's parsers alone.
struct CmsFacts
{
    // True only when the /Contents parsed as CMS and held a first SignerInfo. A parse failure
    // returns the struct with every field still empty.
    bool parsed = false;
    // Whether a signing-time signed attribute is present; the time-stamp test expects it absent.
    bool signingTime = false;
    // Raw bytes of the signer's signature value. For B-T the time-stamp imprint must equal the
    // SHA-256 of exactly these bytes.
    QByteArray signatureValue;
    // signature-policy-identifier
    QString policyOid, policyHashAlgorithm, policyUri, qualifierOid;
    // Contents of the policy hash OCTET STRING, compared hex-for-hex with the policy table row.
    QByteArray policyHash;
    // signature-time-stamp: the token's message imprint and its algorithm
    QByteArray imprint;
    // Dotted OID of the imprint's hash algorithm, for example 2.16.840.1.101.3.4.2.1 for SHA-256.
    QString imprintAlgorithm;
};

// Passing 1 as the last argument of OBJ_obj2txt forces dotted numeric form, never a short name.
// That way the results compare directly with the dotted strings in the tests.
QString oidText(const ASN1_OBJECT* o)
{
    char buf[128];
    OBJ_obj2txt(buf, sizeof buf, o, 1);
    return QString::fromLatin1(buf);
}

// Copies the content octets of an ASN1_STRING, without tag or length, into a QByteArray. The copy
// stays valid after the OpenSSL structure is freed.
QByteArray bytesOf(const ASN1_STRING* s)
{
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                      ASN1_STRING_length(s));
}

// The elements of the DER SEQUENCE in `t` (an ASN1_TYPE holding a SEQUENCE).
std::vector<ASN1_TYPE*> elements(const ASN1_TYPE* t, std::vector<ASN1_SEQUENCE_ANY*>& owned)
{
    // A null, non-SEQUENCE or unparseable input gives an empty vector. Each caller's size check
    // then fails quietly, and the matching CmsFacts fields stay empty.
    if (!t || t->type != V_ASN1_SEQUENCE)
        return {};
    const unsigned char* p = t->value.sequence->data;
    // The ASN1_TYPE keeps the SEQUENCE's full DER encoding, so it is parsed again here to reach
    // its elements.
    ASN1_SEQUENCE_ANY* seq = d2i_ASN1_SEQUENCE_ANY(nullptr, &p, t->value.sequence->length);
    if (!seq)
        return {};
    // The returned pointers belong to `seq`. It goes into `owned`, and the caller frees it only
    // after it has finished reading every element.
    owned.push_back(seq);
    std::vector<ASN1_TYPE*> out;
    for (int i = 0; i < sk_ASN1_TYPE_num(seq); ++i)
        out.push_back(sk_ASN1_TYPE_value(seq, i));
    return out;
}

// The CMS of the one signature of `path` (its /Contents), taken apart.
CmsFacts cmsFacts(const QString& path)
{
    CmsFacts f;
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    QByteArray der;
    // Walks every AcroForm field. If several are signature fields, the last one's /Contents wins;
    // the tests here call this only on single-signature files.
    for (auto field : pdf.getRoot().getKey("/AcroForm").getKey("/Fields").aitems())
        if (field.getKey("/FT").isNameAndEquals("/Sig")) {
            const std::string v = field.getKey("/V").getKey("/Contents").getStringValue();
            der = QByteArray(v.data(), qsizetype(v.size()));
        }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    // /Contents is padded past the DER object. d2i reads one object and stops, so the trailing
    // padding bytes do no harm.
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, long(der.size()));
    if (!cms)
        return f;
    // Only the first signer is examined; each signature written by the job is checked through this
    // one SignerInfo.
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0);
    f.parsed = si != nullptr;
    // A search from position -1 scans all attributes. Any index of 0 or more means the attribute
    // is there.
    f.signingTime = CMS_signed_get_attr_by_NID(si, NID_pkcs9_signingTime, -1) >= 0;
    f.signatureValue = bytesOf(CMS_SignerInfo_get0_signature(si));
    std::vector<ASN1_SEQUENCE_ANY*> owned;

    // The signature-policy-identifier attribute type. The temporary object is freed as soon as the
    // lookup has its index.
    ASN1_OBJECT* policyType = OBJ_txt2obj("1.2.840.113549.1.9.16.2.15", 1);
    const int at = CMS_signed_get_attr_by_OBJ(si, policyType, -1);
    ASN1_OBJECT_free(policyType);
    if (at >= 0) {
        // Expects SEQUENCE { policy OID, hash SEQUENCE, qualifiers SEQUENCE }. A policy encoded
        // without qualifiers has only two elements, so it fails this size check and leaves every
        // policy field empty.
        const auto id = elements(X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(si, at), 0), owned);
        if (id.size() == 3 && id[0]->type == V_ASN1_OBJECT) {
            f.policyOid = oidText(id[0]->value.object);
            // The hash part must be exactly { AlgorithmIdentifier SEQUENCE, OCTET STRING }. The
            // algorithm OID is the first element of that inner AlgorithmIdentifier.
            const auto hash = elements(id[1], owned);
            if (hash.size() == 2 && hash[1]->type == V_ASN1_OCTET_STRING) {
                const auto algorithm = elements(hash[0], owned);
                if (!algorithm.empty() && algorithm[0]->type == V_ASN1_OBJECT)
                    f.policyHashAlgorithm = oidText(algorithm[0]->value.object);
                f.policyHash = bytesOf(hash[1]->value.octet_string);
            }
            // Only a list of exactly one qualifier is read. That qualifier must be an OID followed
            // by an IA5String URI; zero or several qualifiers leave qualifierOid and policyUri
            // empty.
            const auto qualifiers = elements(id[2], owned);
            const auto qualifier =
                qualifiers.size() == 1 ? elements(qualifiers[0], owned) : std::vector<ASN1_TYPE*>{};
            if (qualifier.size() == 2 && qualifier[0]->type == V_ASN1_OBJECT &&
                qualifier[1]->type == V_ASN1_IA5STRING) {
                f.qualifierOid = oidText(qualifier[0]->value.object);
                f.policyUri = QString::fromLatin1(bytesOf(qualifier[1]->value.ia5string));
            }
        }
    }

    // The signature-time-stamp unsigned attribute. Its first value is the time-stamp token, a
    // ContentInfo SEQUENCE.
    ASN1_OBJECT* stampType = OBJ_txt2obj("1.2.840.113549.1.9.16.2.14", 1);
    const int ts = CMS_unsigned_get_attr_by_OBJ(si, stampType, -1);
    ASN1_OBJECT_free(stampType);
    const ASN1_TYPE* token =
        ts >= 0 ? X509_ATTRIBUTE_get0_type(CMS_unsigned_get_attr(si, ts), 0) : nullptr;
    if (token && token->type == V_ASN1_SEQUENCE) {
        const unsigned char* t = token->value.sequence->data;
        // The token is parsed again as PKCS7 so that PKCS7_to_TS_TST_INFO can pull out its TSTInfo
        // and message imprint.
        PKCS7* p7 = d2i_PKCS7(nullptr, &t, token->value.sequence->length);
        TS_TST_INFO* info = p7 ? PKCS7_to_TS_TST_INFO(p7) : nullptr;
        if (info) {
            TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info);
            f.imprint = bytesOf(TS_MSG_IMPRINT_get_msg(imprint));
            f.imprintAlgorithm = oidText(TS_MSG_IMPRINT_get_algo(imprint)->algorithm);
        }
        // Both are freed whichever point parsing reached; a failed step leaves the pointer null.
        TS_TST_INFO_free(info);
        PKCS7_free(p7);
    }
    // Frees the parsed sequences and their elements only now, because every element pointer used
    // above was owned by them.
    for (auto* seq : owned)
        sk_ASN1_TYPE_pop_free(seq, ASN1_TYPE_free);
    // Everything kept in `f` was copied into Qt strings or byte arrays, so the CMS can be freed
    // before returning.
    CMS_ContentInfo_free(cms);
    return f;
}

// A token with one valid signing certificate, and a run of the job against it.
struct SignRun
{
    // Declared before `cert` because members are built in declaration order, and `cert` is issued
    // from this token in its initializer.
    TestToken token;
    IssuedCertificate cert = token.addCertificate();
    // Holds the test PDFs and the outputs the job writes beside them; it is removed when the
    // SignRun is destroyed.
    QTemporaryDir dir;

    // Writes a PDF of `pages` pages into the temporary folder, passing `name` as its text, and
    // returns the path. A later test finds that text again as "<text> pagina 1".
    QString pdf(const QString& name, int pages = 1)
    {
        const QString p = dir.filePath(name);
        makePdf(p, pages, name);
        return p;
    }

    // Takes the request by value, so callers can change and reuse their own copy, as the
    // re-signing test does. An empty module path defaults to the test token's module.
    RecordingHost run(SignRequest p, TokenPinPrompt* prompt)
    {
        if (p.pkcs11Module.isEmpty())
            p.pkcs11Module = TestToken::modulePath();
        p.pinPrompt = prompt;
        RecordingHost host;
        // EXPECT rather than ASSERT, so the host with its recorded calls and report is still
        // returned to the test when the run does not end cleanly.
        EXPECT_TRUE(runJobToEnd(new TAssinar(host, std::move(p))));
        return host;
    }
};

} // namespace

// validate reports only the first check that fails, in this order: file list, stamp page (only
// when the stamp is shown), the hook, then each file in list order. For example {ok, locked,
// missing} with no stamp passes the page check, runs the hook, and stops at `locked` before
// `missing` is reached.
TEST(AssinarInicio, ChecksInOrderWithTheirMessages)
{
    QTemporaryDir dir;
    const QString ok = dir.filePath("ok.pdf");
    const QString locked = dir.filePath("trancado.pdf");
    const QString missing = dir.filePath("nao-existe.pdf");
    makePdf(ok, 1);
    makeLockedPdf(ok, locked);
    // Exact message texts; the file messages embed the full path of the offending file.
    const QString lista = "Informe um ou mais arquivos PDFs para serem assinados !";
    const QString pagina = "Informe em qual página dos arquivos deseja que seja apresentado o "
                           "carimbo de assinatura !";
    const QString trancado = "Atenção!\nO arquivo:" + locked +
                             " está bloqueado por senha. Desbloqueie o arquivo ou remova-o da "
                             "lista antes de prosseguir.";
    const QString danificado = "O arquivo:" + missing +
                               " está danificado ou não foi encontrado. Corrija o arquivo ou "
                               "remova-o da lista antes de prosseguir.";
    const struct
    {
        QStringList files;
        bool show;
        StampPage page;
        // An empty optional here means validate must return no result for this case.
        std::optional<SignCheck> check; // nothing: the run may start
        QString title, text;
        // Whether the callback given to validate is called. It only runs once the list and page
        // checks have passed.
        bool hookRuns; // the step between the page check and the file checks
    } cases[] = {
        {{}, true, StampPage::Unchosen, SignCheck::FileList, "Aviso", lista, false},
        {{ok}, true, StampPage::Unchosen, SignCheck::StampPage, "Aviso", pagina, false},
        {{ok, locked, missing},
         false,
         StampPage::Unchosen,
         SignCheck::Files,
         "ALERTA",
         trancado,
         true},
        {{ok, missing}, true, StampPage::First, SignCheck::Files, "ALERTA", danificado, true},
        {{ok}, true, StampPage::Last, std::nullopt, "", "", true},
        {{ok}, false, StampPage::Unchosen, std::nullopt, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SignRequest request;
        request.files = c.files;
        request.stamp.show = c.show;
        request.stamp.page = c.page;
        bool hookRan = false;
        // The callback only records that it ran; the table shows it runs even when a file check
        // fails after it.
        const auto r = request.validate([&] { hookRan = true; });
        EXPECT_EQ(hookRan, c.hookRuns);
        // ASSERT, so the dereference of c.check below happens only when both sides agree that a
        // check failed.
        ASSERT_EQ(r.has_value(), c.check.has_value());
        if (!r)
            continue;
        EXPECT_EQ(r->check, *c.check);
        EXPECT_EQ(r->title, c.title);
        EXPECT_EQ(r->text, c.text);
    }
}

TEST(AssinarCarimbo, PageSizeAndImageOfTheStamp)
{
    const struct
    {
        StampPage page;
        StampSize size;
        QString imagePath;
        // pageOf12 is the page that pageNumber(12) picks for a 12-page file: Last gives 12 and
        // First gives 1.
        int pageOf12, width;
        bool custom;
    } cases[] = {
        {StampPage::Last, StampSize::Small, "", 12, 216, false},
        {StampPage::First, StampSize::Medium, "  ", 1, 432, false},
        {StampPage::Last, StampSize::Large, "/img/carimbo.jpg", 12, 648, true},
    };
    for (const auto& c : cases) {
        StampOptions o;
        o.page = c.page;
        o.size = c.size;
        o.imagePath = c.imagePath;
        EXPECT_EQ(o.pageNumber(12), c.pageOf12);
        EXPECT_EQ(o.width(), c.width);
        EXPECT_EQ(o.customImage(), c.custom);
    }
    EXPECT_EQ(StampOptions::kHeight, 72);
    const StampOptions defaults;
    EXPECT_FALSE(defaults.show) << "no stamp unless asked";
    // The default stamp lines hold placeholder words that are replaced at signing time; the last
    // line carries the product version text.
    EXPECT_EQ(defaults.lines, (QStringList{"Assinado digitalmente por: cert_cn",
                                           "Data e hora da assinatura: current_dt",
                                           "Serial do certificado: cert_serial_hex",
                                           QStringLiteral("Zolvane v") + ZolvaneVersion::kText}));
}

TEST(AssinarSaida, Names)
{
    // A blank or all-space folder puts the output beside its input. A folder with or without a
    // trailing slash gives the same path, and an upper-case .PDF extension becomes -Assinado.pdf.
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", ""), "/docs/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "   "), "/docs/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "/saida/"), "/saida/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/a.pdf", "/saida"), "/saida/a-Assinado.pdf");
    EXPECT_EQ(nomeArquivoAssinado("/docs/Relatório Final.PDF", ""),
              "/docs/Relatório Final-Assinado.pdf");
}

TEST(TAssinar, SignsEveryFileBesideItsInput)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf", 2), b = s.pdf("b.pdf", 3);
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = {a, b};
    // Two inputs with no output folder, so each signed copy lands in the temporary folder beside
    // its input.
    const RecordingHost host = s.run(p, &prompt);

    for (const QString& out :
         {s.dir.filePath("a-Assinado.pdf"), s.dir.filePath("b-Assinado.pdf")}) {
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."}) << out.toStdString();
        EXPECT_TRUE(qpdfCheck(out));
    }
    // One PIN for both files shows the token session is opened once per run, not once per file.
    EXPECT_EQ(prompt.asked, 1) << "the PIN is asked once for the whole run";
    // The exact order of calls the job makes on the host. The max value equals the file count, and
    // "fim" comes last.
    EXPECT_EQ(host.calls, (QStringList{"texto:Assinando digitalmente os arquivos informados.",
                                       "max:2", "pos:0", "pos:0", "pos:1", "fim"}));
    EXPECT_TRUE(host.report().succeeded());
    EXPECT_EQ(host.report().written.size(), 2);
    // With no output folder chosen, the report leaves outputFolder empty rather than naming the
    // input's folder.
    EXPECT_TRUE(host.report().outputFolder.isEmpty());
    // Exactly the two inputs and two outputs remain, so no temporary file is left behind.
    EXPECT_EQ(filesIn(s.dir.path()),
              (QStringList{"a-Assinado.pdf", "a.pdf", "b-Assinado.pdf", "b.pdf"}));
}

TEST(TAssinar, StampOnTheLastPageIntoTheDefaultFolder)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf", 4);
    // The trailing slash is kept, and the report must return the folder exactly as given.
    const QString saida = s.dir.filePath("saida") + "/";
    QDir().mkpath(saida);
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = {a};
    p.outputFolder = saida;
    p.stamp.show = true;
    p.stamp.page = StampPage::Last;
    const RecordingHost host = s.run(p, &prompt);

    const QString out = saida + "a-Assinado.pdf";
    EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    // The stamp text carries the certificate's common name and appears on page 4 of the 4-page
    // file; page 1 has none of it.
    EXPECT_TRUE(pdfText(out, 4).contains("Assinado digitalmente por: JOÃO DA SILVA"));
    EXPECT_FALSE(pdfText(out, 1).contains("Assinado digitalmente"));
    EXPECT_EQ(host.report().written, QStringList{out});
    EXPECT_EQ(host.report().outputFolder, saida);
}

TEST(TAssinar, EachFailureShowsItsMessageAndWritesNothing)
{
    // Each message names the file and the reason; a cancelled PIN prompt is no wrong PIN.
    struct Case
    {
        const char* name;
        QString message;
        // When true, the "Arquivo:" line must name the stamp image path instead of the first PDF.
        bool aboutImage; // the file named is the stamp image, not the PDF
        QString reason;
    };
    const Case cases[] = {
        {"no token", "ATENÇÃO! Não foi possível detectar a presença do Token em uma porta USB!",
         false, "nenhum Token com certificado de assinatura foi encontrado"},
        {"wrong PIN", "ATENÇÃO! Não foi possível verificar a senha informada do Token!", false,
         "o Token recusou o PIN informado"},
        {"cancelled PIN", "Assinatura cancelada: o PIN do Token não foi informado.", false, ""},
        {"expired", "ATENÇÃO! O certificado digital do Token está vencido!", false,
         "o certificado do Token está fora do prazo de validade"},
        {"image missing",
         "ATENÇÃO! Não foi possível ler o arquivo .JPG para ser usado com "
         "imagem do carimbo de assinatura!",
         true, "arquivo não encontrado"},
        {"image not a JPEG",
         "ATENÇÃO! Falha a incorporar o arquivo .JPG como imagem do "
         "carimbo de assinatura!",
         true, "imagem JPEG danificada ou em formato não suportado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = c.name;
        TestToken token;
        ASSERT_TRUE(token.ok()) << token.error().toStdString();
        TestCertificate certificado;
        if (name == "expired") {
            // Validity from 500 days ago until 2 days ago, so the certificate expired before the
            // run.
            certificado.notBeforeDays = -500;
            certificado.notAfterDays = -2;
        }
        token.addCertificate(certificado);
        // The certificate is added first and then the tokens are removed, so the module finds no
        // token at all.
        if (name == "no token")
            token.removeTokens();
        QTemporaryDir dir;
        const QString a = dir.filePath("a.pdf"), b = dir.filePath("b.pdf");
        makePdf(a, 1);
        makePdf(b, 1);
        // "000000" is a wrong PIN for the wrong-PIN case. The second argument makes the prompt
        // decline to answer only in the cancelled case.
        ScriptedPinPrompt prompt(name == "wrong PIN" ? QByteArray("000000") : TestToken::pin(),
                                 name == "cancelled PIN");
        SignRequest p;
        p.files = {a, b};
        p.pkcs11Module = TestToken::modulePath();
        // The image cases turn the stamp on so the image is read. "image missing" never writes
        // carimbo.jpg, and the other case fills it with text that is not a JPEG.
        if (name.startsWith("image")) {
            p.stamp.show = true;
            p.stamp.page = StampPage::First;
            p.stamp.imagePath = dir.filePath("carimbo.jpg");
            if (name == "image not a JPEG")
                writeFile(p.stamp.imagePath, "isto nao e um JPEG");
        }
        p.pinPrompt = &prompt;
        RecordingHost host;
        ASSERT_TRUE(runJobToEnd(new TAssinar(host, p)));
        // Message layout: the text, then "Arquivo:", an optional "Motivo:", then the list of
        // unsigned files. Because `a` fails, `b` is the only unsigned file listed.
        QString expected = c.message + "\nArquivo: " + (c.aboutImage ? p.stamp.imagePath : a);
        if (!c.reason.isEmpty())
            expected += "\nMotivo: " + c.reason;
        expected += "\nArquivos não assinados:\n" + b; // the run ends at the first file
        EXPECT_EQ(host.stopMessages(), QStringList{expected});
        EXPECT_EQ(host.report().stop.kind, JobStop::Kind::SigningFailed);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("a-Assinado.pdf")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("b-Assinado.pdf")));
        // filter matches substrings, so any leftover signed output or .tmp file in the folder
        // would make this count non-zero.
        EXPECT_EQ(filesIn(dir.path()).filter("Assinado").size() +
                      filesIn(dir.path()).filter(".tmp").size(),
                  0);
    }
}

TEST(TAssinar, AnUnreadableFileEndsTheRunThere)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf"), c = s.pdf("c.pdf");
    const QString b = s.dir.filePath("b.pdf");
    // `b` is a broken PDF made from `a`, placed between two good files in the list.
    makeTruncatedPdf(a, b, 40);
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = {a, b, c};
    const RecordingHost host = s.run(p, &prompt);
    EXPECT_EQ(pdfsigVerdicts(s.dir.filePath("a-Assinado.pdf")), QStringList{"Signature is Valid."});
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("b-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("c-Assinado.pdf"))) << "not attempted";
    // The message names the file and why, then what was signed before it and what was not.
    EXPECT_EQ(host.stopMessages(),
              QStringList{"ATENÇÃO! Não foi possível ler o arquivo PDF a ser assinado!\nArquivo: " +
                          b + "\nMotivo: arquivo danificado ou ilegível" +
                          "\nArquivos assinados antes da falha:\n" +
                          s.dir.filePath("a-Assinado.pdf") + "\nArquivos não assinados:\n" + c});
    // Only the file after the failure is pending; the failing `b` itself is not in the pending
    // list.
    EXPECT_EQ(host.report().stop.pending, QStringList{c});
}

TEST(TAssinar, ACertificationWithoutChangesEndsTheRunThere)
{
    // Certified with /P 1 after the start checks passed: refused before anything is written.
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf"), c = s.pdf("c.pdf");
    const QString b = s.dir.filePath("b.pdf");
    const QString plain = s.pdf("simples.pdf");
    // `b` becomes a PDF carrying a certification signature with /P 1 over `plain`, so adding any
    // signature is forbidden for it.
    ASSERT_TRUE(verif::signUpdate(verif::readAll(plain), b, verif::signatureUpdate(plain, 1)));
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = {a, b, c};
    const RecordingHost host = s.run(p, &prompt);
    EXPECT_TRUE(QFileInfo::exists(s.dir.filePath("a-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("b-Assinado.pdf")));
    EXPECT_FALSE(QFileInfo::exists(s.dir.filePath("c-Assinado.pdf"))) << "not attempted";
    // This message has no "Arquivo:" or "Motivo:" lines; the path sits inside the sentence itself.
    EXPECT_EQ(host.stopMessages(),
              QStringList{"O arquivo: " + b +
                          " está certificado sem permissão de alterações; uma "
                          "nova assinatura invalidaria a certificação.\n"
                          "Arquivos assinados antes da falha:\n" +
                          s.dir.filePath("a-Assinado.pdf") + "\nArquivos não assinados:\n" + c});
}

TEST(TAssinar, SigningASignedFileKeepsBothSignaturesValid)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString a = s.pdf("a.pdf", 2);
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = {a};
    p.stamp.show = true;
    p.stamp.page = StampPage::First;
    p.stamp.vertical = StampVertical::Top;
    p.stamp.horizontal = StampHorizontal::Left;
    p.stamp.size = StampSize::Small;
    // The first run stamps the top-left of page 1. The second run signs that output again with a
    // different place, size, image side and opacity, so the name gains a second suffix.
    s.run(p, &prompt);
    p.files = {s.dir.filePath("a-Assinado.pdf")};
    p.stamp.page = StampPage::Last;
    p.stamp.vertical = StampVertical::Bottom;
    p.stamp.horizontal = StampHorizontal::Right;
    p.stamp.imageSide = StampImageSide::Right;
    p.stamp.opacityPercent = 50;
    p.stamp.size = StampSize::Medium;
    s.run(p, &prompt);
    const QString twice = s.dir.filePath("a-Assinado-Assinado.pdf");
    // Both signatures valid means the second signing left the bytes covered by the first signature
    // unchanged.
    EXPECT_EQ(pdfsigVerdicts(twice), (QStringList{"Signature is Valid.", "Signature is Valid."}));
    const auto r = runTool("qpdf", {"--check", twice});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
}

TEST(TAssinar, AnOutputNeverReplacesAnInputOrAnotherOutput)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QString saida = s.dir.filePath("saida") + "/";
    QDir().mkpath(s.dir.filePath("x"));
    QDir().mkpath(s.dir.filePath("y"));
    QDir().mkpath(saida);
    const QString x = s.dir.filePath("x/doc.pdf"), y = s.dir.filePath("y/doc.pdf");
    const QString z = s.dir.filePath("z.pdf"), zSigned = s.dir.filePath("z-Assinado.pdf");
    makePdf(x, 1, "X");
    makePdf(y, 1, "Y");
    makePdf(z, 1, "Z");
    makePdf(zSigned, 1, "Outro");
    const struct
    {
        QStringList files;
        QString folder;
        QString clash;
    } cases[] = {
        // Two inputs that would write the same output.
        {{x, y},
         saida,
         saida + "doc-Assinado.pdf: outro arquivo da lista geraria o mesmo arquivo de destino " +
             saida + "doc-Assinado.pdf"},
        // An output that is a listed input.
        {{z, zSigned},
         "",
         zSigned + ": o arquivo de destino " + zSigned +
             " é um dos arquivos de entrada e não será substituído"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clash.toStdString());
        ScriptedPinPrompt prompt;
        SignRequest p;
        p.files = c.files;
        p.outputFolder = c.folder;
        const RecordingHost host = s.run(p, &prompt);
        // The whole batch is refused before the token is asked for anything.
        ASSERT_EQ(host.stopMessages().size(), 1);
        EXPECT_EQ(host.stopMessages()[0],
                  "ATENÇÃO! Não foi possível assinar digitalmente o arquivo PDF!\nNenhum arquivo "
                  "foi assinado: o destino destes arquivos substituiria um arquivo da lista ou "
                  "outro destino:\n" +
                      c.clash);
        // Every listed file is pending and nothing is written, because the clash is found for the
        // whole batch before any signing starts.
        EXPECT_EQ(host.report().stop.pending, c.files);
        EXPECT_TRUE(host.report().written.isEmpty());
        // Zero PIN questions shows the clash check runs before the token is touched.
        EXPECT_EQ(prompt.asked, 0);
    }
    EXPECT_FALSE(QFileInfo::exists(saida + "doc-Assinado.pdf"));
    EXPECT_TRUE(pdfText(zSigned).contains("Outro pagina 1"));
}

TEST(TAssinar, ACancelFinishesTheFileBeingSignedAndNamesTheRest)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QStringList files{s.pdf("a.pdf"), s.pdf("b.pdf"), s.pdf("c.pdf"), s.pdf("d.pdf")};
    ScriptedPinPrompt prompt;
    SignRequest p;
    p.files = files;
    p.pkcs11Module = TestToken::modulePath();
    p.pinPrompt = &prompt;
    // Cancelled while the gauge shows the second file: that one is still signed whole.
    CancellingHost host(1);
    auto* job = new TAssinar(host, p);
    host.job = job;
    ASSERT_TRUE(runJobToEnd(job));
    EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
    EXPECT_EQ(host.report().written,
              (QStringList{s.dir.filePath("a-Assinado.pdf"), s.dir.filePath("b-Assinado.pdf")}));
    // Files from the third onward are pending. The cancel is no failure, so failures stays empty
    // and both finished outputs must still verify.
    EXPECT_EQ(host.report().stop.pending, files.mid(2));
    EXPECT_TRUE(host.report().failures.isEmpty());
    for (const QString& out : host.report().written)
        EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."}) << out.toStdString();
    EXPECT_EQ(filesIn(s.dir.path()), (QStringList{"a-Assinado.pdf", "a.pdf", "b-Assinado.pdf",
                                                  "b.pdf", "c.pdf", "d.pdf"}));
}

TEST(TAssinar, ACancelDuringThePinQuestionIsACancelNotAFailure)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    const QStringList files{s.pdf("a.pdf"), s.pdf("b.pdf")};
    // The front end's question ends without a PIN because the user cancelled the run.
    struct CancellingPrompt : TokenPinPrompt
    {
        Job* job = nullptr;
        // Cancels the job first and then declines the PIN. The job must then report Cancelled with
        // every file pending, instead of a signing failure.
        bool askPin(const PinQuestion&, SecretBytes&) override
        {
            job->cancelar();
            return false;
        }
    } prompt;
    SignRequest p;
    p.files = files;
    p.pkcs11Module = TestToken::modulePath();
    p.pinPrompt = &prompt;
    RecordingHost host;
    auto* job = new TAssinar(host, p);
    prompt.job = job;
    ASSERT_TRUE(runJobToEnd(job));
    EXPECT_EQ(host.report().stop.kind, JobStop::Kind::Cancelled);
    EXPECT_EQ(host.report().stop.pending, files);
    EXPECT_TRUE(host.report().failures.isEmpty());
    EXPECT_TRUE(host.report().written.isEmpty());
    EXPECT_EQ(filesIn(s.dir.path()), (QStringList{"a.pdf", "b.pdf"}));
}

TEST(AssinarInicio, LevelsAndPoliciesRefusedByNameBeforeTheToken)
{
    // None of these cases leads to a run; validate judges only the server text and the level and
    // policy choices.
    const QString server = "http://127.0.0.1:9/";
    const struct
    {
        SigningLevel level;
        PolicyChoice policy;
        QString server;
        QString text; // empty: accepted
    } cases[] = {
        {SigningLevel::BB, PolicyChoice::None, "", ""},
        {SigningLevel::BB, PolicyChoice::ADRB, "", ""},
        {SigningLevel::BT, PolicyChoice::ADRT, server, ""},
        {SigningLevel::BT, PolicyChoice::None, "  ",
         "O nível B-T precisa de um carimbo do tempo: informe o servidor de carimbo do tempo."},
        {SigningLevel::BT, PolicyChoice::None, "ftp://127.0.0.1/",
         "O endereço do servidor de carimbo do tempo não é válido: ftp://127.0.0.1/ (use "
         "http:// ou https://)."},
        {SigningLevel::BB, PolicyChoice::ADRT, server,
         "A política AD-RT exige o nível B-T ou superior; o nível escolhido é B-B."},
        {SigningLevel::BT, PolicyChoice::ADRC, server,
         "A política AD-RC exige o nível B-LT ou superior; o nível escolhido é B-T."},
        {SigningLevel::BT, PolicyChoice::ADRA, server,
         "A política AD-RA exige o nível B-LTA ou superior; o nível escolhido é B-T."},
        {SigningLevel::BLT, PolicyChoice::ADRA, server,
         "A política AD-RA exige o nível B-LTA ou superior; o nível escolhido é B-LT."},
    };
    QTemporaryDir dir;
    const QString a = dir.filePath("a.pdf");
    makePdf(a, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SignRequest request;
        request.files = {a};
        request.level = c.level;
        request.policy = c.policy;
        request.timestampServer = c.server;
        // Called without a hook; every failure in this table reports the Level check under the
        // title "Aviso".
        const auto r = request.validate();
        ASSERT_EQ(r.has_value(), !c.text.isEmpty());
        if (!r)
            continue;
        EXPECT_EQ(r->check, SignCheck::Level);
        EXPECT_EQ(r->title, "Aviso");
        EXPECT_EQ(r->text, c.text);
    }
}

TEST(TAssinar, TimeStampedSignaturesCarryThePolicyAndAStampOverTheirValue)
{
    SignRun s;
    ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
    // UTC date used to pick the policy row in force when the signatures were made.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const struct
    {
        SigningLevel level;
        PolicyChoice policy;
        const char* family; // nullptr: no policy attribute
        bool login;         // the server wants a login
    } cases[] = {
        {SigningLevel::BT, PolicyChoice::None, nullptr, false},
        {SigningLevel::BT, PolicyChoice::ADRB, "AD-RB", true},
        {SigningLevel::BT, PolicyChoice::ADRT, "AD-RT", false},
        {SigningLevel::BB, PolicyChoice::ADRB, "AD-RB", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family ? c.family : "-") + " " +
                     levelName(c.level).toStdString());
        TsaServer server;
        ASSERT_TRUE(server.ok());
        // Only the login case makes the server demand credentials; the scripted login answers with
        // the matching pair.
        if (c.login)
            server.requireLogin("maria", "s3nh@");
        ScriptedLogin login;
        login.user = "maria";
        login.password = "s3nh@";
        const QString a = s.pdf("a.pdf", 2), b = s.pdf("b.pdf");
        ScriptedPinPrompt prompt;
        SignRequest p;
        p.files = {a, b};
        p.level = c.level;
        p.policy = c.policy;
        p.timestampServer = server.url();
        // A 5 s network limit is enough for the local test server.
        p.networkTimeLimit = std::chrono::seconds(5);
        p.loginPrompt = &login;
        const RecordingHost host = s.run(p, &prompt);
        ASSERT_TRUE(host.report().succeeded()) << host.stopMessages().join("\n").toStdString();
        EXPECT_EQ(prompt.asked, 1);
        EXPECT_EQ(login.asked, c.login ? 1 : 0) << "the login is asked once for the run";
        if (c.login) {
            EXPECT_EQ(login.server, server.url());
        }
        for (const QString& out :
             {s.dir.filePath("a-Assinado.pdf"), s.dir.filePath("b-Assinado.pdf")}) {
            EXPECT_EQ(pdfsigVerdicts(out), QStringList{"Signature is Valid."});
            const CmsFacts f = cmsFacts(out);
            ASSERT_TRUE(f.parsed);
            EXPECT_FALSE(f.signingTime) << "/M carries the claimed time";
            // Our own verifier: intact, the time proven by the (trusted) time-stamp server.
            TrustAnchors anchors;
            anchors.useSystemStore = false;
            anchors.files = {verif::testSigner().caPem};
            const SignatureVerifier verifier(out, anchors);
            ASSERT_EQ(verifier.numSignatures(), 1);
            const SignatureResult r = verifier.result(0);
            EXPECT_EQ(r.integrity, Integrity::Intact) << r.integrityProblem.toStdString();
            // The time counts as proven only at B-T; at B-B the verifier must not claim a time
            // from a stamp.
            EXPECT_EQ(r.timeFromTimestamp, c.level == SigningLevel::BT)
                << r.timeStampProblem.toStdString();
            if (c.level == SigningLevel::BT) {
                EXPECT_EQ(r.timeStampServer, "Carimbo do Tempo Zolvane Teste");
                EXPECT_EQ(f.imprintAlgorithm, "2.16.840.1.101.3.4.2.1");
                // The imprint is SHA-256 over the signature value. This shows the stamp covers the
                // signature itself rather than the document.
                EXPECT_EQ(f.imprint,
                          QCryptographicHash::hash(f.signatureValue, QCryptographicHash::Sha256));
            } else {
                EXPECT_TRUE(f.imprint.isEmpty());
            }
            if (!c.family) {
                EXPECT_TRUE(f.policyOid.isEmpty());
                continue;
            }
            // The attribute must match the policy row in force today for that family, in OID, hash
            // and URI.
            const SignaturePolicy* row = policyInForce(c.family, today);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(f.policyOid, row->oid);
            EXPECT_EQ(f.policyHashAlgorithm, "2.16.840.1.101.3.4.2.1"); // sha256
            EXPECT_EQ(row->hashAlgorithm, "sha256");
            EXPECT_EQ(f.policyHash.toHex(), row->hash.toHex());
            EXPECT_EQ(f.qualifierOid, "1.2.840.113549.1.9.16.5.1"); // id-spq-ets-uri
            EXPECT_EQ(f.policyUri, row->uri);
            EXPECT_EQ(r.policyOid, row->oid);
        }
        // A probe, then one time-stamp per file; with a login, each exchange is asked for it
        // first (the first probe has none to give).
        EXPECT_EQ(server.requests(), c.level == SigningLevel::BB ? 0 : c.login ? 7 : 3);
        // The outputs are removed so the next case starts from a folder without signed files.
        QFile::remove(s.dir.filePath("a-Assinado.pdf"));
        QFile::remove(s.dir.filePath("b-Assinado.pdf"));
    }
}

TEST(TAssinar, ATimeStampServerThatFailsStopsTheRunAndWritesNothing)
{
    using Mode = TsaServer::Mode;
    const struct
    {
        const char* name;
        Mode mode;
        bool down;
        // For example 1 means the probe is granted and every later request fails in `mode`.
        int grantedFirst;  // >= 0: the first requests are granted, the rest fail as `mode`
        const char* login; // the password the prompt gives; nullptr: none wanted
        const char* says;
        bool pinAsked;
    } cases[] = {
        {"down", Mode::Grants, true, -1, nullptr, "não foi possível conectar ao servidor", false},
        {"HTTP 500", Mode::Http500, false, -1, nullptr, "respondeu com o erro HTTP 500", false},
        {"silent", Mode::Silent, false, -1, nullptr, "não respondeu em 1 s", false},
        {"wrong imprint", Mode::WrongImprint, false, -1, nullptr,
         "o carimbo não é do resumo enviado", false},
        {"wrong nonce", Mode::WrongNonce, false, -1, nullptr,
         "o número único do pedido não voltou na resposta", false},
        {"no timeStamping EKU", Mode::NotForTimeStamping, false, -1, nullptr,
         "o certificado do servidor não é de carimbo do tempo", false},
        {"login refused", Mode::Grants, false, -1, "errada",
         "recusou o usuário e a senha informados", false},
        {"no login given", Mode::Grants, false, -1, "", "pede usuário e senha", false},
        // The probe passes; the files' own requests fail while later files are signed.
        {"fails after the PIN", Mode::Http500, false, 1, nullptr, "respondeu com o erro HTTP 500",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignRun s;
        ASSERT_TRUE(s.token.ok()) << s.token.error().toStdString();
        const QStringList files{s.pdf("a.pdf"), s.pdf("b.pdf"), s.pdf("c.pdf")};
        // With grantedFirst set, the server starts in Grants mode and switches to `mode` after
        // that many requests.
        TsaServer server(c.grantedFirst >= 0 ? Mode::Grants : c.mode);
        ASSERT_TRUE(server.ok());
        if (c.grantedFirst >= 0)
            server.misbehaveAfter(c.grantedFirst, c.mode);
        ScriptedLogin login;
        if (c.login) {
            server.requireLogin("maria", "certa");
            login.user = "maria";
            login.password = c.login;
            // An empty scripted password makes the prompt decline, which is the "no login given"
            // case.
            login.answers = *c.login != '\0';
        }
        const QString url =
            c.down ? QStringLiteral("http://127.0.0.1:%1/").arg(TsaServer::closedPort())
                   : server.url();
        ScriptedPinPrompt prompt;
        SignRequest p;
        p.files = files;
        p.level = SigningLevel::BT;
        p.policy = PolicyChoice::ADRT;
        p.timestampServer = url;
        // The 1 s limit is the one that the "silent" case's message quotes.
        p.networkTimeLimit = std::chrono::seconds(1);
        p.loginPrompt = &login;
        const RecordingHost host = s.run(p, &prompt);

        ASSERT_EQ(host.stopMessages().size(), 1);
        const QString message = host.stopMessages()[0];
        // If the probe fails, the PIN is never asked and the message names the first input. If
        // only later requests fail, the PIN was asked and the message names the first file's
        // output path.
        const QString file = c.pinAsked ? s.dir.filePath("a-Assinado.pdf") : files[0];
        EXPECT_TRUE(message.startsWith("ATENÇÃO! Não foi possível obter o carimbo do tempo para "
                                       "a assinatura do arquivo PDF!\nArquivo: " +
                                       file + "\nMotivo: "))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
        EXPECT_TRUE(message.contains(url)) << message.toStdString();
        // Whatever the failure, the two remaining inputs are listed as unsigned, and the server
        // URL appears in the message.
        EXPECT_TRUE(message.endsWith("Arquivos não assinados:\n" + files[1] + "\n" + files[2]))
            << message.toStdString();
        EXPECT_EQ(prompt.asked, c.pinAsked ? 1 : 0);
        EXPECT_TRUE(host.report().written.isEmpty());
        // Even after a signature was made for the first file, a time-stamp failure leaves neither
        // that output nor any temporary file.
        EXPECT_EQ(filesIn(s.dir.path()), (QStringList{"a.pdf", "b.pdf", "c.pdf"}))
            << "no output, no temporary file left";
    }
}
