#pragma once
// Protect: each PDF file rewritten through Ghostscript's PDF writer (with the chosen reduction
// setting), its bookmarks, attachments, links and form fields carried over, and then encrypted by
// qpdf with AES-256 (revision 6), one password serving as both the user and the owner password,
// into "<name>-Protegido.pdf". An input restricted by an owner password keeps its restrictions.

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/LockedInputs.h"
#include "core/platform/SecretBytes.h"

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

// The password field takes at most this many characters.
constexpr int kSenhaMaxCaracteres = 15;

// The Ghostscript vector for one file: "gs", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
// "-dQUIET", the reduction setting (when there is one), "-dShowAnnots=false" (the annotations
// and form fields are carried over afterwards), "-sOutputFile=" + output, the input.
// It carries no password: the encryption is done afterwards by qpdf, so the password never
// reaches Ghostscript.
std::vector<std::string> vetorProtege(const QString& outPdf, const QString& input, bool pdfatamanho,
                                      int nivelreducao);

// What an encrypted PDF allows without its owner password; everything for an unencrypted one.
struct PermissoesPdf
{
    bool acessibilidade = true;
    bool extrair = true;
    bool montar = true;
    bool anotar = true;
    bool formularios = true;
    bool modificar = true;
    bool imprimirAlta = true;
    bool imprimirBaixa = true;
};

// The permissions of the PDF file `path` (opened without a password); everything allowed when
// it is not encrypted or cannot be read.
PermissoesPdf permissoesDoArquivo(const QString& path);

// Where the focus goes after a refused start.
enum class CampoProteger
{
    Lista, // btbtnProteger
    Senha, // mskdtSenha
    Nenhum,
};

// What a protect run needs: filled by the protect tab and by zolvane-cli alike.
struct ProtectRequest
{
    QStringList files;        // arrArquivos, in list order
    bool pdfatamanho = false; // chckbxQualidadeProtegerPDFA: force a reduction level
    SecretBytes senha;        // mskdtSenha, untrimmed; wiped when the job no longer needs it
    int nivelreducao = 0;     // cmbxNivelReducaoProteger's index (see argumentoReducao)
    QString caminhoarquivos;  // the default folder, taken when the job is created
    QString pastaTrabalho;    // where the unencrypted intermediate lives; empty: the work folder
    // The passwords of the locked inputs, gathered by the front end.
    InputPasswords senhas;
    // Outputs whose names are taken: replaced, or written under numbered names.
    SaidasExistentes quandoExiste = SaidasExistentes::Substituir;

    // The outputs that exist already (what the run would replace).
    QStringList saidasExistentes() const
    {
        return saidasPorArquivoExistentes(files, caminhoarquivos, QStringLiteral("-Protegido.pdf"));
    }

    // The first check, before the password is asked for: the list holds files.
    std::optional<Refusal> validateFiles() const;
    // Every start check in order: the list; a password that is blank after trimming (leading
    // and trailing blanks of a password with other characters are kept) or longer than the
    // field takes (only zolvane-cli can pass one); then the lock test of each listed file
    // (stopping at the first locked, damaged or missing one). `foco` receives the control for
    // the focus.
    std::optional<Refusal> validate(CampoProteger* foco = nullptr) const;
};

class TProtege : public Job
{
    Q_OBJECT
public:
    TProtege(JobHost& host, ProtectRequest request, QObject* hostContext = nullptr);

    // The work method: for each file in list order, Ghostscript writes the rewritten file into
    // the work folder (readable by the user only), qpdf encrypts it into a temporary name beside
    // the output, the encrypted file is checked (it refuses an empty password, opens with
    // `senha` and has the input's page count) and moved into place. The unencrypted
    // intermediate is overwritten and removed in every outcome. A failed file is reported and
    // the next one follows.
    JobReport ProtegePdfs(JobUi& ui, const QStringList& files, bool pdfatamanho,
                          const SecretBytes& senha, int nivelreducao);

protected:
    JobReport work(JobUi& ui) override;

private:
    ProtectRequest request_;
    QString pastaPadrao_;
};
