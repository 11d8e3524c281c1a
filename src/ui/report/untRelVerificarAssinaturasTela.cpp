#include "ui/report/untRelVerificarAssinaturasTela.h"

#include "core/platform/AppPaths.h"
#include "core/platform/DesktopShell.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileDialogs.h"
#include "ui/common/ReplaceQuestion.h"

#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

class QtPreview final : public RelatorioPreview
{
public:
    void mostrar(QWidget* parent, TfrmRelVerificarAssinaturas& relatorio) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setDocName(TfrmRelVerificarAssinaturas::caption());
        printer.setCreator(QStringLiteral("Zolvane"));
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(TfrmRelVerificarAssinaturas::caption());
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&relatorio](QPrinter* p) { relatorio.imprimir(p); });
        dialog.exec();
    }
};

} // namespace

RelatorioPreview& RelatorioPreview::instance()
{
    return current<QtPreview>();
}

void entregarRelatorio(QWidget* parent, const TabelasVerificacao& tabelas,
                       const QString& relatoriopreview, const QString& caminhoarquivos,
                       TSaveDialog& dialogo)
{
    if (relatoriopreview != QLatin1String("-1")) {
        TfrmRelVerificarAssinaturas relatorio(tabelas);
        RelatorioPreview::instance().mostrar(parent, relatorio);
        return;
    }
    dialogo.pastaInicial = caminhoarquivos;
    dialogo.nomeArquivo.clear();
    QString nome = dialogo.executar(parent);
    if (nome.isEmpty()) {
        Dialogs::instance().message(
            parent, QStringLiteral("Aviso"),
            QStringLiteral("Informe o nome do arquivo PDF com o conteúdo do relatório !"));
        return;
    }
    if (QFileInfo(nome).suffix().toLower() != QLatin1String("pdf"))
        return;
    const auto resposta = perguntarSubstituir(parent, existentes({nome}));
    if (!resposta)
        return;
    if (*resposta == SaidasExistentes::Numerar)
        nome = nomeLivre(nome);
    TfrmRelVerificarAssinaturas relatorio(tabelas);
    QString erro;
    if (!relatorio.salvarPdf(nome, &erro)) {
        Dialogs::instance().message(parent, QStringLiteral("Aviso"),
                                    QStringLiteral("ATENÇÃO! Ocorreram erros no processamento.\n"
                                                   "O arquivo:") +
                                        nome + QStringLiteral(" não pôde ser processado: ") + erro);
        return;
    }
    DesktopShell::instance().openFolder(AppPaths::folderPart(nome));
}
