#pragma once
// Passwords read by zolvane-cli: from the terminal without echo, or one line of standard input
// each when it is not a terminal; never from the command line.

#include <QString>
#include <QStringList>

class InputPasswords;

// Reads one password as text (empty when nothing could be read); the raw bytes are wiped.
void lerSenha(const QString& prompt, QString& senha);

// Reads the password of each locked file among `files`, in their order, prompted with
// "O arquivo <nome> está protegido por senha. Informe a senha para abri-lo:", and checks it.
// Returns kExitOk, or kExitUsage after printing why: a password that does not open its file,
// or none given (the usual refusal of a locked file: the list's, or with `escolhido` the file
// chooser's of the single-input subcommands).
int lerSenhasDasEntradas(const QStringList& files, InputPasswords& senhas, bool escolhido = false);
