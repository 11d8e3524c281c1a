#include "ui/common/PasswordAsk.h"

#include "core/jobs/LockedInputs.h"
#include "core/pdf/PdfInspection.h"
#include "core/pdf/PdfUnlock.h"
#include "ui/common/Dialogs.h"

void pedirSenhasDasEntradas(QWidget* parent, const QStringList& files, InputPasswords& senhas)
{
    for (const auto& f : files) {
        if (senhas.find(f) || senhas.declined(f) || inspectPdf(f).state != PdfState::Locked)
            continue;
        QString pergunta = pedidoDeSenha(f);
        for (;;) {
            std::optional<QString> texto =
                Dialogs::instance().secret(parent, QStringLiteral("Zolvane - Senha"), pergunta);
            if (!texto) {
                senhas.decline(f);
                break;
            }
            SecretBytes senha = SecretBytes::fromText(*texto);
            wipeString(*texto);
            if (inspectPdfWithPassword(f, senha).state != PdfState::Locked) {
                senhas.set(f, std::move(senha));
                break;
            }
            pergunta = QStringLiteral("Senha incorreta.\n") + pedidoDeSenha(f);
        }
    }
}

std::optional<Refusal> abrirArquivoEscolhido(QWidget* parent, const QString& file,
                                             InputPasswords& senhas)
{
    senhas = InputPasswords();
    pedirSenhasDasEntradas(parent, {file}, senhas);
    return senhas.find(file) ? std::nullopt : validarArquivoEscolhido(file);
}
