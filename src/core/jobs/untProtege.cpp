/*
 * Password-protects a list of PDF files. `validate` checks the list, the password and each input
 * before a run. For each file, `ProtegePdfs` opens the input once to learn its state, page count
 * and permissions. Ghostscript then rewrites it into an owner-only intermediate in the work
 * folder, the structure is carried into that intermediate, and qpdf encrypts it with AES-256 into
 * a temporary file beside the output. That file is moved into place only after it proves locked
 * and opens with the password at the input's page count. `Intermediario` shreds the unencrypted
 * file when each file's step ends.
 */
#include "core/jobs/untProtege.h"

#include "core/jobs/FailureReasons.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/KeptStructure.h"
#include "core/pdf/PdfInspection.h"
#include "core/pdf/WrittenPdf.h"
#include "core/platform/AppPaths.h"
#include "core/platform/FileOps.h"
#include "core/platform/RunFolder.h"
#include "core/platform/SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

std::optional<Refusal> ProtectRequest::validateFiles() const
{
    // Only emptiness is checked here, so the front end can refuse an empty list before asking for
    // a password.
    if (files.isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe um ou mais arquivos PDFs para serem protegidos !")};
    return std::nullopt;
}

std::optional<Refusal> ProtectRequest::validate(CampoProteger* foco) const
{
    // Every refusal passes through here so that `foco` and the message always agree.
    const auto recusa = [&](CampoProteger campo, const QString& texto) {
        if (foco)
            *foco = campo;
        return std::optional<Refusal>(Refusal{QStringLiteral("Aviso"), texto});
    };
    // `validateFiles`'s message is reused, with the focus on the list.
    if (auto r = validateFiles())
        return recusa(CampoProteger::Lista, r->text);
    // The text exists only for the two checks and is wiped right after.
    QString texto = QString::fromUtf8(senha.c_str(), qsizetype(senha.size()));
    // A password made only of blanks, such as three spaces, is refused, while " a " passes with
    // its spaces kept.
    const bool vazia = texto.trimmed().isEmpty();
    // With a 15-character limit, a 16-character password is refused.
    const bool longa = texto.size() > kSenhaMaxCaracteres;
    // The copy is wiped before any return, so no refusal path leaves the text in memory.
    wipeString(texto);
    if (vazia)
        return recusa(CampoProteger::Senha,
                      QStringLiteral("Informe a senha a ser atribuída aos arquivos PDFs "
                                     "selecionados !"));
    if (longa)
        return recusa(
            CampoProteger::Senha,
            QStringLiteral("A senha pode ter no máximo %1 caracteres !").arg(kSenhaMaxCaracteres));
    // Later refusals concern the files themselves, not a field the user can fix.
    if (foco)
        *foco = CampoProteger::Nenhum;
    if (auto r = checkListedPdfs(files, senhas))
        return r;
    return recusaPastasSemPermissao(pastasDeSaidaPorArquivo(files, caminhoarquivos));
}

// There is no password and no PDF/A here. `carryGhostscriptOptions(false)` always gives the
// non-PDF/A options, because the structure is carried over afterwards.
std::vector<std::string> vetorProtege(const QString& outPdf, const QString& input, bool pdfatamanho,
                                      int nivelreducao)
{
    std::vector<std::string> v{"gs",        "-dSAFER",           "-dBATCH",
                               "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dQUIET"};
    if (auto reducao = argumentoReducao(pdfatamanho, nivelreducao))
        v.push_back(*reducao);
    for (auto& a : carryGhostscriptOptions(false))
        v.push_back(a);
    v.push_back(gsOutputFileArg(outPdf));
    v.push_back(input.toStdString());
    return v;
}

namespace {

// The unencrypted intermediate: created empty and readable by the user only before
// Ghostscript writes into it (Ghostscript keeps the permissions of a file it overwrites), and
// overwritten with zeros and removed when this object goes, whatever happened.
class Intermediario
{
public:
    explicit Intermediario(const QString& pasta)
    {
        // If the folder cannot be made, `path_` stays empty and the caller reports the work folder
        // as unwritable.
        if (!QDir().mkpath(pasta))
            return;
        // There are at most eight tries. Each name is a random 64-bit number in base 36, and
        // `NewOnly` fails on an existing name, so an existing file is never taken over.
        for (int tentativa = 0; tentativa < 8 && path_.isEmpty(); ++tentativa) {
            const QString candidate =
                QDir(pasta).filePath(QStringLiteral("ArqPROT-") +
                                     QString::number(QRandomGenerator::global()->generate64(), 36) +
                                     QStringLiteral(".pdf"));
            QFile f(candidate);
            // The owner-only permissions are set at creation, before Ghostscript writes a single
            // byte.
            if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                path_ = candidate;
        }
    }
    ~Intermediario()
    {
        // This runs when the object leaves scope, so every return path of the per-file lambda,
        // including failures and cancellation, shreds the intermediate.
        if (!path_.isEmpty())
            shredFile(path_);
    }
    // Copying is forbidden so that no two objects shred the same path.
    Intermediario(const Intermediario&) = delete;
    Intermediario& operator=(const Intermediario&) = delete;

    const QString& path() const { return path_; }

private:
    QString path_;
};

QByteArray nativo(const QString& path)
{
    // qpdf takes 8-bit file names, so the path is encoded the way the platform's file system
    // expects.
    return QFile::encodeName(path);
}

} // namespace

namespace {

// The permissions of an opened document.
PermissoesPdf permissoesDe(QPDF& pdf)
{
    // The defaults allow everything, which is also the result for an unencrypted file.
    PermissoesPdf p;
    if (!pdf.isEncrypted())
        return p;
    p.acessibilidade = pdf.allowAccessibility();
    p.extrair = pdf.allowExtractAll();
    p.montar = pdf.allowModifyAssembly();
    p.anotar = pdf.allowModifyAnnotation();
    p.formularios = pdf.allowModifyForm();
    p.modificar = pdf.allowModifyOther();
    p.imprimirAlta = pdf.allowPrintHighRes();
    p.imprimirBaixa = pdf.allowPrintLowRes();
    return p;
}

} // namespace

// Opening failures and qpdf exceptions are swallowed, and the fallback allows everything.
PermissoesPdf permissoesDoArquivo(const QString& path)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        const QByteArray name = QFile::encodeName(path);
        pdf.processFile(name.constData(), "");
        return permissoesDe(pdf);
    } catch (const std::exception&) {
    }
    return PermissoesPdf{};
}

namespace {

// Encrypts `plain` into `out` with AES-256 (revision 6), user and owner password `senha`, with
// the permissions `permissoes` (the input's, so a restricted input stays restricted). Returns
// "" or the reason.
QString cifrarAes256(const QString& plain, const QString& out, const SecretBytes& senha,
                     const PermissoesPdf& permissoes)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // No password is given, since the intermediate is the unencrypted Ghostscript output.
        pdf.processFile(nativo(plain).constData());
        // QPDFWriter keeps the name pointer until it is done: the bytes must outlive it.
        const QByteArray outName = nativo(out);
        QPDFWriter writer(pdf, outName.constData());
        // High-resolution printing gives full printing. Only low-resolution gives low. Neither
        // gives none.
        const qpdf_r3_print_e impressao = permissoes.imprimirAlta    ? qpdf_r3p_full
                                          : permissoes.imprimirBaixa ? qpdf_r3p_low
                                                                     : qpdf_r3p_none;
        // The same password is passed as both user and owner password. The final `true` makes qpdf
        // encrypt the metadata as well.
        writer.setR6EncryptionParameters(senha.c_str(), senha.c_str(), permissoes.acessibilidade,
                                         permissoes.extrair, permissoes.montar, permissoes.anotar,
                                         permissoes.formularios, permissoes.modificar, impressao,
                                         true);
        writer.write();
        return {};
    } catch (const std::exception& e) {
        // Any qpdf failure, whether reading or writing, becomes this reason, carrying qpdf's
        // message as the detail.
        return QStringLiteral("não foi possível proteger o arquivo\nDetalhe: ") +
               QString::fromUtf8(e.what());
    }
}

// Pages of the encrypted file opened with `senha`, or -1.
int paginasComSenha(const QString& path, const SecretBytes& senha)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // The file is opened with the new password, which proves the password works.
        pdf.processFile(nativo(path).constData(), senha.c_str());
        // An unencrypted file gives -1, so an output qpdf failed to encrypt never passes.
        if (!pdf.isEncrypted())
            return -1;
        const int pages = int(pdf.getAllPages().size());
        return pdf.anyWarnings() ? -1 : pages; // a file that needed repair is incomplete
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace

// `pastaPadrao_` reads `request_` after the move, which works because `request_` is declared
// first. An empty work folder is replaced by the private run folder.
TProtege::TProtege(JobHost& host, ProtectRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request)),
      pastaPadrao_(request_.caminhoarquivos.trimmed())
{
    if (request_.pastaTrabalho.isEmpty())
        request_.pastaTrabalho = RunFolder::privateFolder();
}

JobReport TProtege::work(JobUi& ui)
{
    JobReport report = ProtegePdfs(ui, request_.files, request_.pdfatamanho, request_.senha,
                                   request_.nivelreducao);
    // The password is cleared as soon as every file has been processed.
    request_.senha.clear();
    return report;
}

JobReport TProtege::ProtegePdfs(JobUi& ui, const QStringList& files, bool pdfatamanho,
                                const SecretBytes& senha, int nivelreducao)
{
    const QString pastaTrabalho = request_.pastaTrabalho;
    return processarPorArquivo(
        ui, QStringLiteral("Convertendo para PDF/A os arquivos informados."), files, pastaPadrao_,
        QStringLiteral("-Protegido.pdf"),
        [&](const QString& input, const QString& output, JobReport& rep) {
            // The input is opened once: its state, its pages, its permissions.
            LockedInputs abertos(request_.senhas);
            GhostscriptInputs gsInputs;
            PermissoesPdf permissoes;
            const QString lido = abertos.readable(input);
            // The callback reads the permissions from the same open that tests the input, so the
            // file is not opened a second time.
            const GsInput in =
                gsInputs.open(lido, [&](QPDF& pdf) { permissoes = permissoesDe(pdf); });
            if (!in.ok()) {
                rep.fail(input, in.reason);
                return ResultadoArquivo::Falhou;
            }
            const PdfInfo& info = in.info;
            // This guards direct calls, since `validate` already refuses a blank password before
            // any run.
            if (senha.isEmpty()) {
                rep.fail(input, QStringLiteral("nenhuma senha foi informada"));
                return ResultadoArquivo::Falhou;
            }
            // The output's folder is checked before any unencrypted data is written.
            if (!QFileInfo(QFileInfo(output).absolutePath()).isDir()) {
                rep.fail(input, QStringLiteral("não foi possível gravar o arquivo de destino"));
                return ResultadoArquivo::Falhou;
            }
            // A new intermediate is made for each file and shredded when the lambda returns.
            const Intermediario plain(pastaTrabalho);
            if (plain.path().isEmpty()) {
                rep.fail(input, QStringLiteral("não foi possível gravar na pasta de trabalho ") +
                                    pastaTrabalho);
                return ResultadoArquivo::Falhou;
            }
            GhostscriptRunOptions options;
            options.cancel = &ui.cancelFlag();
            // `runGhostscript` writes straight into the intermediate; the checking and moving into
            // place happen only after encryption.
            const GhostscriptResult gs = runGhostscript(
                vetorProtege(plain.path(), in.gsFile, pdfatamanho, nivelreducao), options);
            if (gs.cancelled)
                return ResultadoArquivo::Cancelado;
            // The intermediate was created empty, so a size of zero means Ghostscript wrote
            // nothing.
            const bool exists = QFileInfo(plain.path()).size() > 0;
            const PdfInfo written = exists ? inspectWrittenPdf(plain.path()) : PdfInfo{};
            if (!gs.ok() || !written.ok()) {
                // A full work folder gets its own reason; otherwise the Ghostscript reason is
                // used, which depends on whether any file was written.
                rep.fail(input, noSpaceLeft(pastaTrabalho, QFileInfo(plain.path()).size())
                                    ? motivoPastaTrabalhoCheia()
                                    : ghostscriptFailureReason(gs, exists));
                return ResultadoArquivo::Falhou;
            }
            // For example, a 10-page input whose rewrite has 9 pages fails here, before
            // encryption.
            if (written.pages != info.pages) {
                rep.fail(input,
                         QStringLiteral("o arquivo gerado tem %1 página(s), eram esperadas %2")
                             .arg(written.pages)
                             .arg(info.pages));
                return ResultadoArquivo::Falhou;
            }
            // Bookmarks, attachments, links and fields, carried before the encryption.
            const CarryResult carried =
                carryStructure({pageRangeSource(lido, 0, info.pages - 1)}, plain.path(), false);
            // The temporary file lives beside the output, so the final move stays within one
            // folder.
            const QString temp = temporarySibling(output);
            const QString erro = cifrarAes256(plain.path(), temp, senha, permissoes);
            if (!erro.isEmpty()) {
                // A full disk is reported as such; any other failure keeps qpdf's reason.
                const QString motivo = motivoFalhaGravacao(temp);
                QFile::remove(temp);
                rep.fail(input, motivo == motivoSemEspaco() ? motivo : erro);
                return ResultadoArquivo::Falhou;
            }
            // `concluirSaida` runs the check on the temporary file and moves it into place only
            // when the check returns an empty string.
            const QString motivo = concluirSaida(temp, output, [&](const QString& t) {
                // Both conditions must hold: the file needs a password to open, and opened with
                // `senha` it has exactly the input's page count.
                return inspectPdf(t).state == PdfState::Locked &&
                               paginasComSenha(t, senha) == info.pages
                           ? QString()
                           : QStringLiteral("não foi possível proteger o arquivo");
            });
            if (!motivo.isEmpty()) {
                rep.fail(input, motivo);
                return ResultadoArquivo::Falhou;
            }
            // Notes are added for any structure that could not be carried over.
            anotarNaoMantido(rep, output, carried);
            return ResultadoArquivo::Escrito;
        },
        request_.quandoExiste);
}
