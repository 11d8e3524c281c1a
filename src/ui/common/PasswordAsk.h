#pragma once
// The window's question for the password of a locked input, asked when a job is started.

#include "core/jobs/JobSupport.h"

#include <QStringList>
#include <optional>

class InputPasswords;
class QWidget;

// Asks, once per file, for the password of each locked file among `files` (in their order; a
// file listed twice is asked for once), with "O arquivo <nome> está protegido por senha.
// Informe a senha para abri-lo:" in a masked field with OK and Cancelar. A password that does
// not open the file asks again, saying it was wrong. Cancelar leaves the file locked: it is
// noted as declined, so the job leaves it out and reports it as locked. The passwords go into
// `senhas` only; nothing is kept elsewhere.
void pedirSenhasDasEntradas(QWidget* parent, const QStringList& files, InputPasswords& senhas);

// The file chooser of the split and export tabs: `senhas` is emptied, then a locked `file` has
// its password asked for as above. Returns the chooser's refusal: a damaged or missing file, or
// a locked one whose question was cancelled.
std::optional<Refusal> abrirArquivoEscolhido(QWidget* parent, const QString& file,
                                             InputPasswords& senhas);
