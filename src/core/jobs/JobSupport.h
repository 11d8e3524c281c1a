#pragma once
// What the jobs share, whatever the front end: the start checks of listed PDFs, the output
// rules (an output never replaces one of the run's inputs, and an output is written under a
// temporary name, checked, and only then moved into place, so a failed run replaces nothing),
// output naming and the per-file loop.

#include "core/jobs/Job.h"
#include "core/jobs/OutputNames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A refused start: the message box's title and text.
struct Refusal
{
    QString title;
    QString text;
};

// Tests each listed PDF in order: when the first that cannot be used is locked, the "ALERTA"
// password message; when it is damaged or missing, one "ALERTA" message naming every damaged
// or missing file of the list.
std::optional<Refusal> checkListedPdfs(const QStringList& files);

// The file chooser's test of a chosen file (split, export): a locked one gets the "ALERTA"
// password message, a damaged or missing one the "ALERTA" damaged-file message.
std::optional<Refusal> validarArquivoEscolhido(const QString& arquivo);

// "Atenção!\nO arquivo:<path> está bloqueado por senha. Desbloqueie o arquivo ou remova-o da
// lista antes de prosseguir."
QString lockedListMessage(const QString& path);
// "O arquivo:<path> está danificado ou não foi encontrado. Corrija o arquivo ou remova-o da
// lista antes de prosseguir."
QString damagedListMessage(const QString& path);
// The same for several files at once (one file: the line above): "Os arquivos:\n<path>\n...
// \nestão danificados ou não foram encontrados. Corrija os arquivos ou remova-os da lista antes
// de prosseguir."
QString damagedListMessage(const QStringList& paths);

// A start refused before any work because no file can be created in the output folder `pasta`
// (no permission, a read-only disk): "Sem permissão para gravar em <pasta>. Escolha outra pasta
// antes de prosseguir." ("Aviso"). Nothing for a blank `pasta`, a folder that takes files, or
// one that does not exist (the run reports that on its own).
std::optional<Refusal> recusaPastaSemPermissao(const QString& pasta);
// The first refusal among `pastas` (each folder tried once).
std::optional<Refusal> recusaPastasSemPermissao(const QStringList& pastas);
// The folders a per-file job writes into: `pastaPadrao` when it is not blank after trimming,
// else the folder of each input.
QStringList pastasDeSaidaPorArquivo(const QStringList& files, const QString& pastaPadrao);

// The input among `inputs` that writing `output` would replace (sameFile: links resolved,
// hard links and case-insensitive names included), or "" when there is none.
QString entradaSubstituida(const QString& output, const QStringList& inputs);

// The reason for an output that is one of the inputs: "o arquivo de destino <output> é um dos
// arquivos de entrada e não será substituído".
QString motivoSaidaIgualEntrada(const QString& output);

// "não há espaço livre no disco"
QString motivoSemEspaco();

// "não foi possível gravar o arquivo de destino"
QString motivoNaoGravou();

// The reason for an output whose file name is longer than a folder entry may be (nameTooLong).
QString motivoNomeLongo();

// The reason for a write of `temp` (beside its final place) that failed: no room when `err`
// is ENOSPC, EFBIG or EDQUOT, or when the folder turns out to have no room left (a library
// that wrote the file does not tell why it stopped), else motivoNaoGravou().
QString motivoFalhaGravacao(const QString& temp, int err = 0);

// Moves a written temporary file into its final place: the file is forced to the disk, given
// to `check` (which returns "" when the file is good, else the reason) and renamed over
// `finalPath`. On any failure `temp` is removed, `finalPath` is left as it was and the reason
// is returned; "" on success.
QString concluirSaida(const QString& temp, const QString& finalPath,
                      const std::function<QString(const QString& temp)>& check = {});

// Writes `bytes` as `finalPath` by the same rule (temporary name beside it, forced to disk,
// `check`ed, renamed). Returns "" or the reason.
QString gravarSaida(const QString& finalPath, const QByteArray& bytes,
                    const std::function<QString(const QString& temp)>& check = {});

// Copies the bytes of `source` as `finalPath` by the same rule. Returns "" or the reason.
QString copiarParaSaida(const QString& source, const QString& finalPath);

// The output path of `input` with `sufixo` ("-Otimizado.pdf", "-Protegido.pdf", ...): beside
// the input (its path without a ".pdf" extension in any letter case, then the suffix) when
// `pastaPadrao` is blank after trimming, else in that folder (one separator between folder and
// name).
QString nomeArquivoSaida(const QString& input, const QString& pastaPadrao, const QString& sufixo);

// What one file of a per-file job came to.
enum class ResultadoArquivo
{
    Escrito,   // the output was written
    Falhou,    // it failed (the reason is in the report)
    Cancelado, // its run was cancelled: nothing was written
};

// Runs `perFile(input, output, report)` for each input of a per-file job (optimise, protect)
// with the count-scale progress: description `descricao`, maximum the number of files, the
// position the number of files done (at most the last file's index). Files go side by side
// (runSideBySide); `perFile` may run on several threads at once, fills the `report` piece it is
// given and makes no JobUi calls. An output that is one of the run's inputs, or that another
// input of the same run already wrote, is refused instead of being replaced (inputs that share
// an output go one after another, in list order). Once the job is cancelled no further file
// starts. Returns the report in list order whatever order the files ended in: the outputs
// written, the failures, the notes and, after a cancel, the stop with the inputs not finished;
// its output folder is `pastaPadrao` trimmed. With `quandoExiste` Numerar an output whose
// name is taken goes to nomeLivre() of it instead.
JobReport processarPorArquivo(
    JobUi& ui, const QString& descricao, const QStringList& files, const QString& pastaPadrao,
    const QString& sufixo,
    const std::function<ResultadoArquivo(const QString& input, const QString& output,
                                         JobReport& report)>& perFile,
    SaidasExistentes quandoExiste = SaidasExistentes::Substituir);

// The outputs of a per-file job (nomeArquivoSaida of each input) that exist already, leaving
// out those that are one of the inputs (never replaced).
QStringList saidasPorArquivoExistentes(const QStringList& files, const QString& pastaPadrao,
                                       const QString& sufixo);
