#pragma once
// Sign: every listed PDF file signed with the certificate on the token, optionally with a
// visible stamp on its first or last page, into "<name>-Assinado.pdf".

#include "core/token/Pkcs11Session.h"
#include "core/signing/SigningOptions.h"
#include "core/token/TokenPinPrompt.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"

#include <QStringList>
#include <optional>

// ---- Start checks (in the order the sign button runs them) ----

// 1. At least one file listed.
std::optional<Refusal> validarListaAssinar(int count);

// 2. With the stamp box checked, one of the two page buttons selected.
std::optional<Refusal> validarPaginaCarimbo(bool exibirCarimbo, bool primeiraPagina,
                                            bool ultimaPagina);

// 3 is the token-model warning (a window). 4. The lock test of each listed file, stopping at
// the first locked, damaged or missing one; then the first file certified without
// permission for changes (a certification with /P 1), which a new signature would break.
std::optional<Refusal> validarArquivosAssinar(const QStringList& files);

// ---- The stamp options (the tab's controls turned into the job's parameters) ----

struct OpcoesCarimbo
{
    QString strCarimbo;                  // "Primeira", "Última" or empty (no stamp)
    QString strPosicaoCarimboVertical;   // "top", "bottom" or empty
    QString strPosicaoCarimboHorizontal; // "left", "middle", "right" or empty
    QString strPosicaoImagemCarimbo;     // "left", "right" or empty
    QString strOpacidade;                // decimal text or empty
    int intTamanhoFonte = 1;             // 1, 2 or 3
};

// The mapping of the stamp controls: with the box unchecked, empty texts and size 1; checked:
// "Primeira" when the first-page button is selected else "Última"; vertical index 0 "top",
// else "bottom"; horizontal 0 "left", 1 "middle", else "right"; image side 0 "left", else
// "right"; the opacity as decimal text; the size index plus one.
OpcoesCarimbo mapearCarimbo(bool exibirCarimbo, bool primeiraPagina, int indiceVertical,
                            int indiceHorizontal, int indiceLadoImagem, int opacidade,
                            int indiceFonte);

// The items of the stamp lists, in index order.
QStringList itensPosicaoVertical();   // "Topo", "Rodapé"
QStringList itensPosicaoHorizontal(); // "Esquerda", "Meio", "Direita"
QStringList itensLadoImagem();        // "Esquerda", "Direita"
QStringList itensTamanhoFonte();      // "Pequena", "Média", "Grande"

// ---- Pure pieces of the work ----

// The output path of `input`: beside it ("<path without its .pdf extension>-Assinado.pdf")
// when `caminhoarquivos` is blank after trimming, else in that folder.
QString nomeArquivoAssinado(const QString& input, const QString& caminhoarquivos);

// The location line of the completion message for `caminhoarquivos`.
QString linhaLocalAssinar(const QString& caminhoarquivos);

// The signing options object for one file of `paginas` pages: contentType, messageDigest,
// signingCertificateV2 (integers 1) and ltvOcsp (true); with a stamp, page, appearance.y, .x,
// .margin_y "0", .width 216 x size, .height 72, the four text lines, .image
// ("green-check-green-circle" when `caminhocarimboassinatura` is blank, else "custom-jpg"),
// .imagePlacement and .imageOpacity; then lockAfterSigning "false", docMDP.add "false" and
// docMDP.accessPermissions "1" (strings).
SigningOptions opcoesAssinatura(const OpcoesCarimbo& carimbo, int paginas,
                                const QString& caminhocarimboassinatura);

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
} // namespace MensagensAssinar

// The Portuguese reason for a token step that did not succeed ("" for Ok).
QString motivoToken(TokenStatus status);

// The message of a failed signing: the job's `mensagem`, then "Arquivo: " + `arquivo`, then
// "Motivo: " + `motivo` (left out when empty), one line each.
QString mensagemFalhaAssinar(const QString& mensagem, const QString& arquivo,
                             const QString& motivo);

// ---- The job ----

struct ParametrosAssinar
{
    QStringList files;                // arrArquivos
    OpcoesCarimbo carimbo;            // from the tab's controls, when the job is started
    QString caminhoarquivos;          // the default folder
    QString caminhocarimboassinatura; // the stamp image
    QString moduloPkcs11;             // a PKCS#11 module named explicitly ("" = discovery)
};

class TAssinar : public Job
{
    Q_OBJECT
public:
    // `pinPrompt` is the front end's PIN prompt; it is called on the host's thread and must
    // outlive the job.
    TAssinar(JobHost& host, ParametrosAssinar params, TokenPinPrompt* pinPrompt,
             QObject* hostContext = nullptr);

    // The work method: signs `files` one after another; the first failure shows its message
    // and ends the run (files signed before it stay written, later ones are not tried, and no
    // completion message follows).
    JobReport AssinarPdfs(JobUi& ui, const QStringList& files, const QString& strCarimbo,
                          const QString& strPosicaoCarimboVertical,
                          const QString& strPosicaoCarimboHorizontal,
                          const QString& strPosicaoImagemCarimbo, const QString& strOpacidade,
                          int intTamanhoFonte);

protected:
    JobReport work(JobUi& ui) override;

private:
    ParametrosAssinar params_;
    TokenPinPrompt* pinPrompt_;
};
