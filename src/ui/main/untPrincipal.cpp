#include "untPrincipal.h"

#include "Dialogs.h"
#include "jobs/JobRunner.h"
#include "jobs/untAviso.h"
#include "jobs/untUnir.h"
#include "platform/DesktopShell.h"
#include "settings/TDadosConfiguracao.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Zolvane - Manipulador de arquivos PDF"));
    setFixedSize(1075, 584);
    auto* layout = new QVBoxLayout(this);
    btbtnIncluirPDF = new QPushButton(QStringLiteral("&Escolher Arquivos PDFs"), this);
    lstbxArquivos = new QListWidget(this);
    stctxtlblTotal = new QLabel(QStringLiteral("Nenhum arquivo selecionado"), this);
    chckbxUnircomPDFA = new QCheckBox(QStringLiteral("Unir gerando em PDF/A"), this);
    chckbxUnircomPDFA->setChecked(true);
    btbtnSalvarPDF = new QPushButton(QStringLiteral("&Unir Arquivos PDFs em..."), this);
    btbtnSalvarPDF->setEnabled(false);
    edtArquivofinal = new QLineEdit(this);
    edtArquivofinal->setReadOnly(true);
    layout->addWidget(btbtnIncluirPDF);
    layout->addWidget(lstbxArquivos);
    layout->addWidget(stctxtlblTotal);
    layout->addWidget(chckbxUnircomPDFA);
    layout->addWidget(btbtnSalvarPDF);
    layout->addWidget(edtArquivofinal);
    connect(btbtnIncluirPDF, &QPushButton::clicked, this, &TfrmPrincipal::btbtnIncluirPDFClick);
    connect(btbtnSalvarPDF, &QPushButton::clicked, this, &TfrmPrincipal::btbtnSalvarPDFClick);
}

void TfrmPrincipal::btbtnIncluirPDFClick()
{
    const QStringList files = Dialogs::instance().openFiles(
        this, QStringLiteral("Escolher arquivos"), QStringLiteral("Arquivos PDF (*.pdf *.PDF)"),
        dadosConfiguracao().caminhoarquivos, true);
    lstbxArquivos->addItems(files);
    const int n = lstbxArquivos->count();
    stctxtlblTotal->setText(QString::number(n) + QStringLiteral(" arquivos a serem unidos"));
    btbtnSalvarPDF->setEnabled(n > 0);
}

void TfrmPrincipal::btbtnSalvarPDFClick()
{
    if (auto r = validarQuantidadeUnir(lstbxArquivos->count())) {
        Dialogs::instance().message(this, r->title, r->text);
        btbtnIncluirPDF->setFocus();
        return;
    }
    const QString chosen = Dialogs::instance().saveFile(
        this, QStringLiteral("Salvar como"), QStringLiteral("Arquivo PDF (*.pdf)"),
        dadosConfiguracao().caminhoarquivos, QStringLiteral("pdf"));
    if (chosen.isEmpty()) {
        Dialogs::instance().message(this, QStringLiteral("Aviso"),
                                    QStringLiteral("Informe o arquivo final PDF !"));
        return;
    }
    edtArquivofinal->setText(chosen.toLower().endsWith(QLatin1String(".pdf")) ? chosen : QString());
    unir();
}

void TfrmPrincipal::unir()
{
    QStringList files;
    for (int i = 0; i < lstbxArquivos->count(); ++i)
        files << lstbxArquivos->item(i)->text();
    if (auto r = validarUnir(edtArquivofinal->text(), files)) {
        Dialogs::instance().message(this, r->title, r->text);
        return;
    }
    iniciarJob(new TUnir(
        *this, ParametrosUnir{edtArquivofinal->text(), files, chckbxUnircomPDFA->isChecked()}));
}

bool TfrmPrincipal::iniciarJob(Job* job)
{
    if (JobRunner::isBusy()) {
        delete job;
        return false;
    }
    frmAviso = new TfrmAviso();
    frmAviso->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!JobRunner::start(job)) {
        frmAviso->close();
        return false;
    }
    return true;
}

void TfrmPrincipal::desabilitacontrols()
{
    for (QWidget* w :
         {static_cast<QWidget*>(btbtnIncluirPDF), static_cast<QWidget*>(lstbxArquivos),
          static_cast<QWidget*>(chckbxUnircomPDFA), static_cast<QWidget*>(btbtnSalvarPDF)})
        w->setEnabled(false);
}

void TfrmPrincipal::habilitacontrols()
{
    for (QWidget* w :
         {static_cast<QWidget*>(btbtnIncluirPDF), static_cast<QWidget*>(lstbxArquivos),
          static_cast<QWidget*>(chckbxUnircomPDFA), static_cast<QWidget*>(btbtnSalvarPDF)})
        w->setEnabled(true);
}

void TfrmPrincipal::setProgressText(const QString& text)
{
    if (frmAviso)
        frmAviso->lblDescricao->setText(text);
}

void TfrmPrincipal::setProgressMax(int max)
{
    if (frmAviso)
        frmAviso->gaugProgress->setMaximum(max);
}

void TfrmPrincipal::setProgressPos(int pos)
{
    if (frmAviso)
        frmAviso->gaugProgress->setValue(pos);
}

void TfrmPrincipal::repaintProgress()
{
    if (frmAviso)
        frmAviso->gaugProgress->repaint();
}

void TfrmPrincipal::closeProgress()
{
    if (frmAviso)
        frmAviso->close();
}

void TfrmPrincipal::showMessage(const QString& title, const QString& text)
{
    Dialogs::instance().message(this, title, text);
}

void TfrmPrincipal::openFolder(const QString& folder)
{
    DesktopShell::instance().openFolder(folder);
}
