// The file information panel of the main window.

#include "ui/window/untPrincipal.h"

#include "core/files/FileInformation.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

namespace {

void mostrar(TfrmPrincipal& w, const FileInformation& info)
{
    // Every field of info is copied onto the panel's title and labels.
    w.grpbxInformacoes->setTitle(info.caption);
    w.stctxtDiretorioArquivo->setText(info.folder);
    w.stctxtTamanhoKBs->setText(info.size);
    w.stctxtDataCriacao->setText(info.created);
    w.stctxtDataAlteracao->setText(info.modified);
    w.stctxtDataUltimoAcesso->setText(info.accessed);
    w.stctxtTotalPaginas->setText(info.pages);
}

bool dentroDoPainel(const TfrmPrincipal& w, const QWidget* widget)
{
    // Null is outside the panel. The group box itself and any of its descendants are inside.
    return widget && (widget == w.grpbxInformacoes || w.grpbxInformacoes->isAncestorOf(widget));
}

} // namespace

void TfrmPrincipal::PropriedadesArquivoPDF(const QString& path)
{
    // When fileInformation gives nothing, the panel keeps its previous contents.
    if (const auto info = fileInformation(path))
        mostrar(*this, *info);
}

void TfrmPrincipal::limparPainel()
{
    mostrar(*this, FileInformation::placeholders());
}

void TfrmPrincipal::grpbxInformacoesExit()
{
    const int tab = pgcntrlPrincipal->currentIndex();
    // Pages 1 and 2 hold line edits, the others hold lists. For example, page 1 gives focus back
    // to edtAtual.
    QWidget* target = (tab == 1 || tab == 2) ? static_cast<QWidget*>(edtAtual)
                                             : static_cast<QWidget*>(lstbxAtual);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::focoMudou(QWidget* old, QWidget* now)
{
    // Focus moving nowhere or into another window is ignored.
    if (!now || now->window() != this)
        return;
    // Only a move from inside the panel to outside it hands focus back.
    if (dentroDoPainel(*this, old) && !dentroDoPainel(*this, now))
        grpbxInformacoesExit();
}
