/*
 * Builds the page shared by the split and export tabs: a file group, a folder group and a preview
 * button on one grid, with their buttons, key hooks and mouse hooks wired to the host. A file
 * reaches the read-only file edit through the host's open dialog or through pasted MIME data; both
 * routes pass it to abrirArquivoEscolhido with senhas_, so passwords given there stay with the
 * page. Every change of the file edit's text asks the host to show that file's properties. The
 * folder is typed or browsed; pastaDeSaida normalises it, and pastaDeSaidaExiste checks it before
 * a job. Derived tabs add their own rows through grade().
 */
#include "ui/tabs/SourceFilePage.h"

#include "core/files/FileListRules.h"
#include "core/jobs/untDividir.h"
#include "core/platform/AppPaths.h"
#include "ui/common/ClipboardFiles.h"
#include "ui/common/Dialogs.h"
#include "ui/common/FileDialogs.h"
#include "ui/common/PasswordAsk.h"
#include "ui/common/WidgetHooks.h"
#include "ui/tabs/TabHost.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

const QString kAviso = QStringLiteral("Aviso");

// A group with its button and read-only edit side by side.
QGroupBox* grupo(TabPage& page, const QString& title, const QString& groupName,
                 const QString& caption, const QString& buttonName, const QString& editName,
                 QPushButton*& button, QLineEdit*& edit)
{
    // The button is created by the page, and adding it to the group's layout moves it into the
    // group. The stretch of 1 on the edit gives it all spare width, so the button keeps its
    // natural size.
    auto* g = named(new QGroupBox(title, &page), groupName);
    button = page.botao(caption, buttonName);
    edit = named(new QLineEdit(g), editName);
    edit->setReadOnly(true);
    // Without mouse tracking, move events arrive only while a button is held, and the tooltip hook
    // registered in the constructor would rarely run.
    edit->setMouseTracking(true);
    auto* l = new QHBoxLayout(g);
    l->setContentsMargins(10, 6, 10, 8);
    l->setSpacing(10);
    l->addWidget(button);
    l->addWidget(edit, 1);
    return g;
}

} // namespace

SourceFilePage::SourceFilePage(TabHost& host, const QString& objectName,
                               const QString& descriptionName, const QString& description,
                               const QString& prefix, const QString& fileGroupTitle,
                               const QString& folderCancelMessage)
    : TabPage(host, objectName, descriptionName, description), cancelPasta_(folderCancelMessage)
{
    grupoArquivo_ = grupo(*this, fileGroupTitle, "grpbx" + prefix + "EscolherArquivo",
                          QStringLiteral("&Escolha o Arquivo PDF"), "btbtnArquivo" + prefix,
                          "edtArquivo" + prefix, botaoArquivo_, edtArquivo_);
    edtArquivo_->setStyleSheet(QStringLiteral("background: #d4d4d4; color: black;"));
    grupoPasta_ = grupo(
        *this, QStringLiteral("Informe o diretório para salvar os arquivos a serem gerados "),
        "grpbx" + prefix + "EscolherDiretorio", QStringLiteral("Escolha o &Diretório (pasta)"),
        "btbtnDiretorio" + prefix, "edtDiretorio" + prefix, botaoPasta_, edtPasta_);
    // The folder may also be typed (or pasted as text); it is checked when the job starts.
    edtPasta_->setReadOnly(false);
    edtPasta_->setClearButtonEnabled(true);
    edtPasta_->setPlaceholderText(QStringLiteral("digite o caminho ou use o botão ao lado"));
    visualizar_ =
        botaoLateral(QStringLiteral("&Visualizar"), QStringLiteral("Visualizar arquivo PDF"),
                     "spdbtnVisualizar" + prefix);
    visualizar_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    // Row 0 holds the description across both columns, row 1 the file group with the preview
    // button at its top right, row 2 the folder group; only column 0 stretches.
    grade_ = new QGridLayout(this);
    grade_->setContentsMargins(8, 2, 8, 6);
    grade_->setHorizontalSpacing(8);
    grade_->setVerticalSpacing(6);
    grade_->addWidget(descricao_, 0, 0, 1, 2);
    grade_->addWidget(grupoArquivo_, 1, 0);
    grade_->addWidget(visualizar_, 1, 1, Qt::AlignTop);
    grade_->addWidget(grupoPasta_, 2, 0);
    grade_->setColumnStretch(0, 1);

    connect(botaoArquivo_, &QPushButton::clicked, this, &SourceFilePage::escolherArquivo);
    connect(botaoPasta_, &QPushButton::clicked, this, &SourceFilePage::escolherPasta);
    connect(visualizar_, &QToolButton::clicked, this, &SourceFilePage::visualizar);
    // This fires on every change, including the clear() calls before a new file is set, so the
    // host is asked once with empty text and again with the new path.
    connect(edtArquivo_, &QLineEdit::textChanged, this,
            [this] { host_.PropriedadesArquivoPDF(edtArquivo_->text()); });
    // Entering the edit makes it the host's current edit, which visualizar later reads, and
    // refreshes the properties shown for its file.
    hooks_->aoEntrar(edtArquivo_, [this] {
        host_.setEdicaoAtual(edtArquivo_);
        host_.PropriedadesArquivoPDF(edtArquivo_->text());
    });
    hooks_->aoTeclar(edtArquivo_, [this](int key) {
        // Both keys are tested on their own, so Enter and F1 each do their one action.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            visualizar();
        if (key == Qt::Key_F1)
            host_.focarInformacoes();
    });
    // The tooltip is rebuilt from the text on each mouse move, so it always shows the full path
    // even when the edit is too narrow for it.
    for (QLineEdit* e : {edtArquivo_, edtPasta_})
        hooks_->aoMoverMouse(e, [e] { e->setToolTip(e->text()); });
}

void SourceFilePage::escolherArquivo()
{
    // The filter is set on every call, so no filter the dialog held before carries over to this
    // page.
    TOpenDialog& dialogo = host_.dialogoAbrir();
    dialogo.filter = dialogFilter({{QStringLiteral("Arquivos PDF"), QStringLiteral("*.pdf")},
                                   {QStringLiteral("Todos os arquivos"), QStringLiteral("*")}});
    const QStringList chosen = dialogo.executar(window());
    // An empty list means the dialog was cancelled; the edit then keeps its previous file.
    if (chosen.isEmpty()) {
        Dialogs::instance().message(window(), kAviso, QStringLiteral("Informe o arquivo PDF !"));
        return;
    }
    // The dialog may still allow several files (start on this tab): the first one counts.
    const QString file = chosen.first();
    // Cleared before the check, so a refused file leaves the edit empty rather than still showing
    // the previous file.
    edtArquivo_->clear();
    // Judged by its content: a PDF saved without its extension is still a PDF.
    if (const auto r = abrirArquivoEscolhido(window(), file, senhas_)) {
        Dialogs::instance().message(window(), r->title, r->text);
        return;
    }
    edtArquivo_->setText(file);
    edtArquivo_->setFocus(Qt::OtherFocusReason);
}

void SourceFilePage::escolherPasta()
{
    QString folder;
    // On cancel the folder edit keeps its old text and only the page's own message is shown; focus
    // moves to the edit either way.
    if (BrowseForFolder(folder, QStringLiteral("Informe o diretório (pasta)"), window()))
        edtPasta_->setText(AppPaths::withTrailingSeparator(folder));
    else
        Dialogs::instance().message(window(), kAviso, cancelPasta_);
    edtPasta_->setFocus(Qt::OtherFocusReason);
}

QString SourceFilePage::pastaDeSaida() const
{
    // A blank edit stays "" so callers can tell that no folder was given; any other text gets the
    // trailing separator.
    const QString pasta = edtPasta_->text().trimmed();
    return pasta.isEmpty() ? pasta : AppPaths::withTrailingSeparator(pasta);
}

bool SourceFilePage::pastaDeSaidaExiste()
{
    const QString pasta = pastaDeSaida();
    const QFileInfo info(pasta);
    QString texto;
    // The absolute test comes first, so a relative name is refused even when it happens to exist
    // under the working directory.
    if (!info.isAbsolute())
        texto = QStringLiteral("Informe o caminho completo do diretório (pasta) de destino, "
                               "começando por \"/\": ") +
                pasta;
    else if (!info.isDir())
        texto = QStringLiteral("O diretório (pasta) informado não existe: ") + pasta;
    if (texto.isEmpty())
        return true;
    // Focus and full selection let the user type over the rejected path at once.
    Dialogs::instance().message(window(), kAviso, texto);
    edtPasta_->setFocus(Qt::OtherFocusReason);
    edtPasta_->selectAll();
    return false;
}

void SourceFilePage::visualizar()
{
    if (edtArquivo_->text().trimmed().isEmpty())
        return;
    // The current edit's properties are shown before the file opens, and focus goes back to that
    // edit afterwards, so previewing doesn't move the user's place.
    QLineEdit* atual = host_.edicaoAtual();
    if (atual)
        host_.PropriedadesArquivoPDF(atual->text());
    host_.abrirArquivo(edtArquivo_->text());
    if (atual)
        atual->setFocus(Qt::OtherFocusReason);
}

void SourceFilePage::colar(const QMimeData* conteudo)
{
    copiaArquivos(conteudo);
}

bool SourceFilePage::copiaAreaTransferencia()
{
    return copiaArquivos(QApplication::clipboard()->mimeData());
}

bool SourceFilePage::copiaArquivos(const QMimeData* conteudo)
{
    // With no files in the content, nothing on the page changes and false is returned.
    const auto files = arquivosDe(conteudo);
    if (!files)
        return false;
    edtArquivo_->setReadOnly(false);
    edtArquivo_->clear();
    edtArquivo_->setFocus(Qt::OtherFocusReason);
    // Content that holds files but no PDF still returns true, with the file edit left empty.
    const QString pdf = firstPdf(*files);
    if (!pdf.isEmpty()) {
        abrirArquivoEscolhido(window(), pdf, senhas_); // a pasted file is taken as it is
        edtArquivo_->setText(pdf);
    }
    edtArquivo_->setReadOnly(true);
    return true;
}
