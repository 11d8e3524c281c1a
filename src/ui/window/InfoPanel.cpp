// The file information panel of the main window.

#include "ui/window/untPrincipal.h"

#include "core/files/FileInformation.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

// Builds the information group box on a grid. Row 0 holds the folder label and its value spanning
// five columns. Rows 1 and 2 hold five label columns with their values below. A tab order is then
// chained through all of them, starting at the group box.
void TfrmPrincipal::criarPainel()
{
    grpbxInformacoes = new QGroupBox(this);
    grpbxInformacoes->setObjectName(QStringLiteral("grpbxInformacoes"));
    QFont negrito = font();
    negrito.setBold(true);
    grpbxInformacoes->setFont(negrito);
    grpbxInformacoes->setFocusPolicy(Qt::StrongFocus);
    auto* grade = new QGridLayout(grpbxInformacoes);
    grade->setContentsMargins(8, 0, 8, 2);
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(0);

    // Labels share the group box's bold font, but only value labels stay bold; every label takes
    // focus so the keyboard can reach it.
    auto texto = [this, negrito](const QString& name, const QString& caption, bool valor) {
        auto* l = new QLabel(caption, grpbxInformacoes);
        l->setObjectName(name);
        QFont f = negrito;
        f.setBold(valor);
        l->setFont(f);
        l->setFocusPolicy(Qt::StrongFocus);
        return l;
    };
    QLabel* rotuloPasta = texto(QStringLiteral("stctxtRotuloDiretorioArquivo"),
                                QStringLiteral("Pasta do arquivo:"), false);
    stctxtDiretorioArquivo = texto(QStringLiteral("stctxtDiretorioArquivo"), QString(), true);
    grade->addWidget(rotuloPasta, 0, 0);
    grade->addWidget(stctxtDiretorioArquivo, 0, 1, 1, 5);
    const struct
    {
        const char* rotuloNome;
        const char* rotulo;
        const char* valorNome;
        // Pointer to the member that receives the created value label, so one loop fills all five
        // fields.
        QLabel* TfrmPrincipal::*valor;
    } colunas[] = {
        {"stctxtRotuloTamanho", "Tamanho em KBs", "stctxtTamanhoKBs",
         &TfrmPrincipal::stctxtTamanhoKBs},
        {"stctxtRotuloDataCriacao", "Data de criação:", "stctxtDataCriacao",
         &TfrmPrincipal::stctxtDataCriacao},
        {"stctxtRotuloDataAlteracao", "Data de alteração:", "stctxtDataAlteracao",
         &TfrmPrincipal::stctxtDataAlteracao},
        {"stctxtRotuloDataUltimoAcesso", "Data último acesso:", "stctxtDataUltimoAcesso",
         &TfrmPrincipal::stctxtDataUltimoAcesso},
        {"StaticText3", "Total de Páginas", "stctxtTotalPaginas",
         &TfrmPrincipal::stctxtTotalPaginas},
    };
    // The group box comes first, so the chain leads from it into its labels.
    std::vector<QWidget*> ordem{grpbxInformacoes};
    int coluna = 0;
    for (const auto& c : colunas) {
        QLabel* rotulo = texto(QLatin1String(c.rotuloNome), QString::fromUtf8(c.rotulo), false);
        QLabel* valor = texto(QLatin1String(c.valorNome), QString(), true);
        // The window's member now points at the new value label; PropriedadesArquivoPDF and
        // limparPainel write through it.
        this->*c.valor = valor;
        rotulo->setMinimumWidth(150);
        grade->addWidget(rotulo, 1, coluna);
        grade->addWidget(valor, 2, coluna);
        // Keyboard order: value before label for the page count only.
        if (c.valor == &TfrmPrincipal::stctxtTotalPaginas)
            ordem.insert(ordem.end(), {valor, rotulo});
        else
            ordem.insert(ordem.end(), {rotulo, valor});
        ++coluna;
    }
    // After the loop coluna is 5: the empty column right of the last value takes the spare width,
    // keeping the five columns packed to the left.
    grade->setColumnStretch(coluna, 1);
    // The folder row is built first but comes last in the keyboard order.
    ordem.insert(ordem.end(), {rotuloPasta, stctxtDiretorioArquivo});
    // Each call links the previous widget to the next, so n widgets take n - 1 calls.
    for (size_t i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

namespace {

// True for the panel itself or any widget inside it; a null widget counts as outside.
bool dentroDoPainel(const QGroupBox* painel, const QWidget* widget)
{
    return widget && (widget == painel || painel->isAncestorOf(widget));
}

} // namespace

void TfrmPrincipal::PropriedadesArquivoPDF(const QString& path)
{
    const auto info = fileInformation(path);
    // When fileInformation returns nothing, the title and every text stay as they were.
    if (!info)
        return;
    grpbxInformacoes->setTitle(info->caption);
    stctxtDiretorioArquivo->setText(info->folder);
    stctxtTamanhoKBs->setText(info->size);
    stctxtDataCriacao->setText(info->created);
    stctxtDataAlteracao->setText(info->modified);
    stctxtDataUltimoAcesso->setText(info->accessed);
    stctxtTotalPaginas->setText(info->pages);
}

void TfrmPrincipal::limparPainel()
{
    // The same seven fields as PropriedadesArquivoPDF, filled from the placeholder set instead of
    // a file.
    const FileInformation info = FileInformation::placeholders();
    grpbxInformacoes->setTitle(info.caption);
    stctxtDiretorioArquivo->setText(info.folder);
    stctxtTamanhoKBs->setText(info.size);
    stctxtDataCriacao->setText(info.created);
    stctxtDataAlteracao->setText(info.modified);
    stctxtDataUltimoAcesso->setText(info.accessed);
    stctxtTotalPaginas->setText(info.pages);
}

void TfrmPrincipal::focarInformacoes()
{
    grpbxInformacoes->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::grpbxInformacoesExit()
{
    const int tab = pgcntrlPrincipal->currentIndex();
    // Pages 1 and 2 are the split and export tabs, which hold a file edit; every other page holds
    // a file list. A null target leaves the focus where it went.
    QWidget* target = (tab == 1 || tab == 2) ? static_cast<QWidget*>(edtAtual)
                                             : static_cast<QWidget*>(lstbxAtual);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::focoMudou(QWidget* old, QWidget* now)
{
    // Only focus changes that land inside this window count, so switching to another window does
    // not pull the focus back.
    if (!now || now->window() != this)
        return;
    // Acts on the step from inside the panel to outside it, and then overrides where the focus
    // went with the current tab's list or edit.
    if (dentroDoPainel(grpbxInformacoes, old) && !dentroDoPainel(grpbxInformacoes, now))
        grpbxInformacoesExit();
}
