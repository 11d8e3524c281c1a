#pragma once
// The verification report on screen: its modal print preview, and the delivery after a pass
// (a PDF file through the save dialog, or the preview) as the setting relatoriopreview says.

#include "core/platform/Replaceable.h"
#include "core/verification/VerificationReport.h"

#include <QString>

class QWidget;
struct TSaveDialog;

// Shows reports. The windows use a modal QPrintPreviewDialog (caption "Relatório - Arquivos
// Assinaturas Verificadas", A4 portrait); window tests install a recorder instead.
class RelatorioPreview : public Replaceable<RelatorioPreview>
{
public:
    virtual ~RelatorioPreview() = default;
    // Shows `relatorio` and returns when the preview is closed.
    virtual void mostrar(QWidget* parent, TfrmRelVerificarAssinaturas& relatorio) = 0;

    // The preview in use (Qt's by default; install() replaces it, nullptr restores Qt's).
    static RelatorioPreview& instance();
};

// visualizarRelVerificacaoAssinaturas: with `relatoriopreview` exactly "-1", runs the save
// dialog `dialogo` in `caminhoarquivos`: cancelled gives the message "Informe o nome do arquivo
// PDF com o conteúdo do relatório !" ("Aviso"); a name whose extension is not ".pdf" (any
// letter case) does nothing; otherwise the report is saved as that PDF file (an existing file
// is replaced) and the file manager opens on its folder; a file that cannot be written is
// reported in the shared failure message. Any other value shows the preview.
void entregarRelatorio(QWidget* parent, const TabelasVerificacao& tabelas,
                       const QString& relatoriopreview, const QString& caminhoarquivos,
                       TSaveDialog& dialogo);
