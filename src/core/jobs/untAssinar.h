#pragma once
// Sign: every listed PDF file signed with the certificate on the token, optionally with a
// visible stamp on its first or last page, into "<name>-Assinado.pdf".

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/signing/SigningLevel.h"
#include "core/signing/StampOptions.h"
#include "core/signing/TimestampLoginPrompt.h"
#include "core/token/Pkcs11Session.h"
#include "core/token/TokenPinPrompt.h"
#include "core/verification/TrustAnchors.h"

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// ---- The request ----

// Which start check refused (a front end can point the user at what to mend).
enum class SignCheck
{
    FileList,  // no file listed: the sign button
    StampPage, // stamp shown without a page: the page buttons
    Level,     // the level, the policy or the time-stamp server: the signing options
    Files,     // a listed file cannot be signed
};

struct SignRefusal : Refusal
{
    SignCheck check = SignCheck::FileList;
};

// Everything a signing run needs, filled by the sign tab or by zolvane-cli when it starts.
struct SignRequest
{
    QStringList files;    // the sign list, in its order
    StampOptions stamp;   // the visible stamp (show false: an invisible signature)
    QString outputFolder; // the default folder; blank after trimming: beside each input
    QString pkcs11Module; // a PKCS#11 module named explicitly ("" = discovery)
    // The front end's PIN prompt; called on the host's thread, it must outlive the job.
    TokenPinPrompt* pinPrompt = nullptr;
    // Outputs whose names are taken: replaced, or written under numbered names.
    SaidasExistentes quandoExiste = SaidasExistentes::Substituir;
    // The PAdES level and the ICP-Brasil policy of the signatures.
    SigningLevel level = SigningLevel::BB;
    PolicyChoice policy = PolicyChoice::None;
    // The RFC 3161 time-stamp server (http:// or https://), needed from B-T up.
    QString timestampServer;
    // The time limit of each network step.
    std::chrono::milliseconds networkTimeLimit{15000};
    // Asked when the time-stamp server wants a login; called on the host's thread, it must
    // outlive the job. Null: a server that wants one fails the run.
    TimestampLoginPrompt* loginPrompt = nullptr;
    // B-LT and B-LTA: the roots the chains of the signer and of the time-stamp authority must
    // reach before their validation data goes into the file.
    TrustAnchors anchors;

    // The outputs that exist already (what the run would replace).
    QStringList saidasExistentes() const;

    // The start checks, in order: at least one file listed ("Aviso"); with the stamp shown, a
    // page chosen ("Aviso"); the level and policy ("Aviso": a level above B-B without a valid
    // time-stamp server address, a policy whose level is above the one chosen, a policy with
    // no version in force today, a level this program cannot make when signing); then
    // `beforeFileChecks` runs (the sign tab's token-model warning)
    // and each listed file is tested in order, stopping at the first locked, damaged or
    // missing one ("ALERTA"); then the first file certified without permission for changes (a
    // certification with /P 1), which a new signature would break ("ALERTA"). Nothing when
    // the run may start.
    std::optional<SignRefusal> validate(const std::function<void()>& beforeFileChecks = {}) const;
};

// ---- Pure pieces of the work ----

// The output path of `input`: beside it ("<path without its .pdf extension>-Assinado.pdf")
// when `caminhoarquivos` is blank after trimming, else in that folder.
QString nomeArquivoAssinado(const QString& input, const QString& caminhoarquivos);

// The messages of the run's failures.
namespace MensagensAssinar {
QString certificado(const QString& path); // certified with /P 1: a signature would break it
QString lerPdf();                         // the input cannot be loaded
QString lerJpg();                         // the stamp image cannot be read
QString incorporarJpg();                  // the stamp image cannot be used
QString token();                          // no token (or no usable certificate on it)
QString vencido();                        // only expired certificates on the token
QString senha();                          // the PIN step failed (wrong, blocked)
QString configurar();                     // the certificate cannot sign (no key)
QString assinar();                        // the signing itself failed
// "Assinatura cancelada: o PIN do Token não foi informado." (the PIN prompt was cancelled)
QString cancelada();
QString carimboTempo();   // the time-stamp server failed
QString dadosValidacao(); // the validation data (B-LT, B-LTA) could not be added
QString revogado();       // the signer's certificate is revoked, or its status unknown
} // namespace MensagensAssinar

// The start check of the level and policy alone (see SignRequest::validate); nothing when
// they may be used.
std::optional<QString> recusaNivel(SigningLevel level, PolicyChoice policy,
                                   const QString& timestampServer);

// The message of a failed signing: the job's `mensagem`, then "Arquivo: " + `arquivo`, then
// "Motivo: " + `motivo` (left out when empty), one line each.
QString mensagemFalhaAssinar(const QString& mensagem, const QString& arquivo,
                             const QString& motivo);

// ---- The job ----

class TAssinar : public Job
{
    Q_OBJECT
public:
    // `request` was validated by the front end before the job is made.
    TAssinar(JobHost& host, SignRequest request, QObject* hostContext = nullptr);

    // The work method: signs the request's files one after another; the first failure shows
    // its message and ends the run (files signed before it stay written, later ones are not
    // tried, and no completion message follows). A cancel is seen between files: the file
    // being signed is finished, the rest are reported as not processed.
    JobReport AssinarPdfs(JobUi& ui);

protected:
    JobReport work(JobUi& ui) override;

private:
    SignRequest request_;
};
