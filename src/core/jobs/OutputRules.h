#pragma once
// The rules every job follows for its outputs, whatever the front end: an output never
// replaces one of the run's inputs, and an output is written under a temporary name, checked,
// and only then moved into place, so a failed run replaces nothing.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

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
