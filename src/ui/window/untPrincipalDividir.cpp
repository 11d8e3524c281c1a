// The split and export tabs: file and folder choice, the split modes and page rules, the file
// edits and the starts of the split and export jobs.

#include "ui/common/Dialogs.h"
#include "ui/window/untPrincipal.h"

#include "core/files/FileListRules.h"
#include "core/jobs/untDividir.h"
#include "core/jobs/untExportar.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/AppPaths.h"
#include "core/platform/RunFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Title of the warnings on both tabs whenever a choice is cancelled or missing.
const QString kAviso = QStringLiteral("Aviso");

// The file chooser of the split and export tabs: one file (any name), its test as a PDF, then
// the edit.
void escolherArquivoPdf(TfrmPrincipal& w, QLineEdit* edit)
{
    // The open dialog is shared by every tab, so its filter is set again on each choice; "*" still
    // lets a PDF saved without the extension be picked.
    w.opndlgEscolherarquivos.filter =
        dialogFilter({{QStringLiteral("Arquivos PDF"), QStringLiteral("*.pdf")},
                      {QStringLiteral("Todos os arquivos"), QStringLiteral("*")}});
    // An empty list means the dialog was cancelled; the warning is shown and the edit keeps its
    // current text.
    const QStringList chosen = w.opndlgEscolherarquivos.executar(&w);
    if (chosen.isEmpty()) {
        Dialogs::instance().message(&w, kAviso, QStringLiteral("Informe o arquivo PDF !"));
        return;
    }
    // The dialog may still allow several files (start on this tab): the first one counts.
    const QString file = chosen.first();
    // Cleared before the test so a rejected file leaves the edit empty; on the split and export
    // edits this fires their text-change handlers, which refresh the information panel with the
    // blank text.
    edit->clear();
    // Judged by its content: a PDF saved without its extension is still a PDF.
    if (const auto r = validarArquivoEscolhido(file)) {
        Dialogs::instance().message(&w, r->title, r->text);
        return;
    }
    // Setting the text fires the edit's change handler, which fills the information panel with the
    // chosen file's properties.
    edit->setText(file);
    edit->setFocus(Qt::OtherFocusReason);
}

// The folder chooser of the split and export tabs.
void escolherPasta(TfrmPrincipal& w, QLineEdit* edit, const QString& cancelMessage)
{
    QString folder;
    // On success the edit gets the folder with a trailing separator; on cancel the edit keeps its
    // text and only the tab's message is shown. Focus returns to the edit either way.
    if (TfrmPrincipal::BrowseForFolder(folder, QStringLiteral("Informe o diretório (pasta)"), &w))
        edit->setText(AppPaths::withTrailingSeparator(folder));
    else
        Dialogs::instance().message(&w, kAviso, cancelMessage);
    edit->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Wires the split and export tabs; the edits' handlers keep the information panel, the current
// file edit and the tooltips in step with the text.
void TfrmPrincipal::conectarDividir()
{
    connect(btbtnArquivoDividir, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnArquivoDividirClick);
    connect(btbtnDiretorioDividir, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnDiretorioDividirClick);
    connect(btbrnAlternarTipoDividir, &QPushButton::clicked, this,
            &TfrmPrincipal::btbrnAlternarTipoDividirClick);
    // activated, not currentIndexChanged, so the page list is rebuilt only when the user picks a
    // rule, not when code sets the index.
    connect(cmbxDivirPorPagina, &QComboBox::activated, this,
            &TfrmPrincipal::cmbxDivirPorPaginaClick);
    connect(btbtnDividir, &QPushButton::clicked, this, &TfrmPrincipal::btbtnDividirClick);
    connect(edtArquivoDividir, &QLineEdit::textChanged, this,
            &TfrmPrincipal::edtArquivoDividirChange);
    aoEntrar(edtArquivoDividir, [this] { edtArquivoDividirEnter(); });
    aoTeclar(edtArquivoDividir, [this](int key) { edtArquivoDividirKeyDown(key); });
    aoMoverMouse(edtArquivoDividir, [this] { edtArquivoDividirMouseMove(); });
    aoMoverMouse(edtDiretorioDividir, [this] { edtDiretorioDividirMouseMove(); });

    connect(btbtnArquivoExportar, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnArquivoExportarClick);
    connect(btbtnDiretorioExportar, &QPushButton::clicked, this,
            &TfrmPrincipal::btbtnDiretorioExportarClick);
    connect(rdbtnPDF, &QRadioButton::clicked, this, &TfrmPrincipal::rdbtnPDFClick);
    // The four non-PDF kinds share one handler, since each turns PDF/A off.
    for (QRadioButton* r : {rdbtnJPG, rdbtnPNG, rdbtnTXT, rdbtnTiff})
        connect(r, &QRadioButton::clicked, this, &TfrmPrincipal::rdbtnJPGClick);
    connect(btbtnExportar, &QPushButton::clicked, this, &TfrmPrincipal::btbtnExportarClick);
    connect(edtArquivoExportar, &QLineEdit::textChanged, this,
            &TfrmPrincipal::edtArquivoExportarChange);
    aoEntrar(edtArquivoExportar, [this] { edtArquivoExportarEnter(); });
    aoTeclar(edtArquivoExportar, [this](int key) { edtArquivoExportarKeyDown(key); });
    aoMoverMouse(edtArquivoExportar, [this] { edtArquivoExportarMouseMove(); });
    aoMoverMouse(edtDiretorioExportar, [this] { edtDiretorioExportarMouseMove(); });
}

// ---- Split tab ----------------------------------------------------------------------------

void TfrmPrincipal::btbtnArquivoDividirClick()
{
    escolherArquivoPdf(*this, edtArquivoDividir);
}

void TfrmPrincipal::btbtnDiretorioDividirClick()
{
    escolherPasta(*this, edtDiretorioDividir,
                  QStringLiteral("Informe o diretório (pasta) para os arquivos PDFs a serem "
                                 "gerados !"));
}

// The size group's own flag, read relative to the tab page, ignores a parent that a running job
// disabled; true here means size mode is on and the toggle switches to pages.
void TfrmPrincipal::btbrnAlternarTipoDividirClick()
{
    // Size mode is told by the size group's own state, whatever a job does to its parents.
    const bool paraPaginas = grpbxDividirTamanhoMaximo->isEnabledTo(tbshtDividir);
    grpbxDividirTamanhoMaximo->setEnabled(!paraPaginas);
    grpbxDividirQuantidadePaginas->setEnabled(paraPaginas);
    spndtTamanho->setEnabled(!paraPaginas);
    stctxtMegaBytes->setEnabled(!paraPaginas);
    stctxtInformeComoDividir->setEnabled(paraPaginas);
    stxPaginasPorArquivo->setEnabled(paraPaginas);
    cmbxDivirPorPagina->setEnabled(paraPaginas);
    // The pages-per-file list goes back to its first entry, or to no selection when it has no
    // items.
    cmbxPaginas->setCurrentIndex(cmbxPaginas->count() > 0 ? 0 : -1);
}

// The page list and its label are hidden first and shown again only for the every-N-pages rule, so
// any other rule, or a missing file, leaves them hidden.
void TfrmPrincipal::cmbxDivirPorPaginaClick()
{
    cmbxPaginas->hide();
    stxPaginasPorArquivo->hide();
    if (edtArquivoDividir->text().trimmed().isEmpty()) {
        Dialogs::instance().message(this, kAviso, QStringLiteral("Informe o arquivo PDF !"));
        edtArquivoDividir->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cmbxDivirPorPagina->currentIndex() == kCadaNPaginas) {
        cmbxPaginas->show();
        stxPaginasPorArquivo->show();
    }
    cmbxPaginas->clear();
    // One entry per page: a 12-page file gives "1" to "12" with "1" selected; a total of 0 or less
    // leaves the list empty and the index at -1.
    const int total = TotalPaginasPDF(edtArquivoDividir->text());
    QStringList items;
    for (int i = 1; i <= total; ++i)
        items << QString::number(i);
    cmbxPaginas->addItems(items);
    cmbxPaginas->setCurrentIndex(cmbxPaginas->count() > 0 ? 0 : -1);
}

void TfrmPrincipal::btbtnDividirClick()
{
    SplitRequest request;
    request.inputFile = edtArquivoDividir->text();
    request.outDrct = edtDiretorioDividir->text();
    // The mode is read the same way as in the toggle, so a job that disabled the tab does not flip
    // it.
    request.modo = grpbxDividirTamanhoMaximo->isEnabledTo(tbshtDividir)
                       ? SplitRequest::Modo::Tamanho
                       : SplitRequest::Modo::Paginas;
    // The spin box's text can be blank (no size) or, typed over, no number (size 0).
    if (const QString tamanho = spndtTamanho->cleanText().trimmed(); !tamanho.isEmpty())
        request.tamanho = tamanho.toInt();
    request.modopaginas = cmbxDivirPorPagina->currentIndex();
    // With no entry chosen, paginasporarquivo keeps the request's default.
    if (cmbxPaginas->currentIndex() >= 0)
        request.paginasporarquivo = cmbxPaginas->currentText().trimmed().toInt();
    request.pdfa = chckbxDividircomPDFA->isChecked();
    CampoDividir foco = CampoDividir::Arquivo;
    if (const auto r = request.validate(&foco)) {
        Dialogs::instance().message(this, r->title, r->text);
        // Indexed by the field validate reports, so this order must follow CampoDividir's: file,
        // folder, size, page rule.
        QWidget* const alvo[] = {btbtnArquivoDividir, btbtnDiretorioDividir, spndtTamanho,
                                 cmbxDivirPorPagina};
        alvo[int(foco)]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The job's files go to the private run folder, created here if absent; activation skips
    // emptying it while a job keeps files there.
    request.diretorio = RunFolder::privateFolder();
    QDir().mkpath(request.diretorio);
    // Built from outDrct before the request is moved into the job, since the moved-from request
    // must not be read afterwards.
    const JobPresenter presenter = JobPresenter::pastaGerada(request.outDrct);
    iniciarJob(new TDividir(*this, std::move(request)), presenter);
}

void TfrmPrincipal::edtArquivoDividirChange()
{
    PropriedadesArquivoPDF(edtArquivoDividir->text());
}

void TfrmPrincipal::edtArquivoDividirEnter()
{
    // Marks this edit as current, which Ctrl+V pasting and the panel's focus return both use.
    edtAtual = edtArquivoDividir;
    PropriedadesArquivoPDF(edtArquivoDividir->text());
}

void TfrmPrincipal::edtArquivoDividirKeyDown(int key)
{
    // Return and Enter open the preview, and F1 moves the focus to the information panel.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        spdbtnVisualizarDividirClick();
    if (key == Qt::Key_F1)
        grpbxInformacoes->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::edtArquivoDividirMouseMove()
{
    // The tooltip shows the whole path, which may be wider than the edit.
    edtArquivoDividir->setToolTip(edtArquivoDividir->text());
}

void TfrmPrincipal::edtDiretorioDividirMouseMove()
{
    edtDiretorioDividir->setToolTip(edtDiretorioDividir->text());
}

// ---- Export tab ---------------------------------------------------------------------------

void TfrmPrincipal::btbtnArquivoExportarClick()
{
    escolherArquivoPdf(*this, edtArquivoExportar);
}

void TfrmPrincipal::btbtnDiretorioExportarClick()
{
    escolherPasta(*this, edtDiretorioExportar,
                  QStringLiteral("Informe o diretório (pasta) para os arquivos a serem "
                                 "exportados !"));
}

// Choosing PDF turns PDF/A back on and checks it; the other kinds turn it off.
void TfrmPrincipal::rdbtnPDFClick()
{
    chckbxExportarcomPDFA->setEnabled(true);
    chckbxExportarcomPDFA->setChecked(true);
}

void TfrmPrincipal::rdbtnJPGClick()
{
    chckbxExportarcomPDFA->setEnabled(false);
    chckbxExportarcomPDFA->setChecked(false);
}

void TfrmPrincipal::btbtnExportarClick()
{
    ExportRequest request;
    request.inputFile = edtArquivoExportar->text();
    request.outDrct = edtDiretorioExportar->text();
    request.pdfa = chckbxExportarcomPDFA->isChecked();
    CampoExportar foco = CampoExportar::Arquivo;
    // A file problem puts the focus on the file button, and any other problem on the folder
    // button.
    if (const auto r = request.validate(&foco)) {
        Dialogs::instance().message(this, r->title, r->text);
        (foco == CampoExportar::Arquivo ? btbtnArquivoExportar : btbtnDiretorioExportar)
            ->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The kind of the first selected button, in this order.
    const std::pair<QRadioButton*, const char*> tipos[] = {{rdbtnPDF, "PDF"},
                                                           {rdbtnJPG, "JPG"},
                                                           {rdbtnPNG, "PNG"},
                                                           {rdbtnTXT, "TXT"},
                                                           {rdbtnTiff, "TIFF"}};
    // Only the first checked button in the list sets the kind; if none is checked, exportarpara
    // stays empty.
    for (const auto& [botao, tipo] : tipos)
        if (request.exportarpara.isEmpty() && botao->isChecked())
            request.exportarpara = QString::fromLatin1(tipo);
    // Taken before the move, as on the split tab, so the finished job can point to the output
    // folder.
    const JobPresenter presenter = JobPresenter::pastaGerada(request.outDrct);
    iniciarJob(new TExportar(*this, std::move(request)), presenter);
}

void TfrmPrincipal::edtArquivoExportarChange()
{
    PropriedadesArquivoPDF(edtArquivoExportar->text());
}

void TfrmPrincipal::edtArquivoExportarEnter()
{
    // Marks this edit as current and refreshes the panel, as the split edit does on entry.
    edtAtual = edtArquivoExportar;
    PropriedadesArquivoPDF(edtArquivoExportar->text());
}

void TfrmPrincipal::edtArquivoExportarKeyDown(int key)
{
    // Same keys as the split edit: Return and Enter preview this tab's file, F1 jumps to the
    // information panel.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        spdbtnVisualizarExportarClick();
    if (key == Qt::Key_F1)
        grpbxInformacoes->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::edtArquivoExportarMouseMove()
{
    edtArquivoExportar->setToolTip(edtArquivoExportar->text());
}

void TfrmPrincipal::edtDiretorioExportarMouseMove()
{
    edtDiretorioExportar->setToolTip(edtDiretorioExportar->text());
}
