/*
 * Asks for the passwords of locked PDFs one file at a time and checks each at once, so a wrong
 * password stops before the next question.
 */
#include "cli/CliPasswords.h"

#include "cli/CliCommon.h"
#include "cli/CliHost.h"
#include "core/jobs/LockedInputs.h"
#include "core/pdf/PdfInspection.h"

void lerSenha(const QString& prompt, QString& senha)
{
    QByteArray bytes;
    readSecret(prompt, bytes);
    senha = QString::fromUtf8(bytes);
    wipeMemory(bytes.data(), size_t(bytes.size()));
}

int lerSenhasDasEntradas(const QStringList& files, InputPasswords& senhas, bool escolhido)
{
    for (const auto& f : files) {
        // Files that already have a password in senhas are skipped, so a file listed twice is
        // asked only once.
        if (inspectPdf(f).state != PdfState::Locked || senhas.find(f))
            continue;
        QString senha;
        lerSenha(pedidoDeSenha(f), senha);
        if (senha.isEmpty())
            return refused(escolhido ? validarArquivoEscolhido(f)->text : lockedListMessage(f));
        senhas.set(f, SecretBytes::fromText(senha));
        wipeString(senha);
        if (auto r = checkListedPdfs({f}, senhas))
            return refused(*r);
    }
    return kExitOk;
}
