/*
 * Builds the split tab on the shared file-and-folder page: a size group with a 1 to 10 MB spin
 * box, a pages group, an "OU" toggle between them, a PDF/A check box and the split button. The
 * active mode is carried only by the size group's enabled state: the toggle flips it and the split
 * reads it. Choosing how to split fills the page-count combo from the file's page total. The split
 * gathers a SplitRequest, validates it, checks the folder, asks for passwords and about existing
 * outputs, then hands a TDividir job to the host with a presenter for the output folder.
 */
#include "ui/tabs/SplitTab.h"

#include "core/jobs/untDividir.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/RunFolder.h"
#include "ui/common/Dialogs.h"
#include "ui/common/PasswordAsk.h"
#include "ui/common/ReplaceQuestion.h"
#include "ui/tabs/ListTabPage.h"
#include "ui/tabs/TabHost.h"

#include <QAbstractButton>
#include <QToolButton>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

SplitTab::SplitTab(TabHost& host)
    : SourceFilePage(host, QStringLiteral("tbshtDividir"), QStringLiteral("stctxtDescricaoDIVIDIR"),
                     QStringLiteral("Utilize para a partir de um arquivo PDF  maior dividí-lo e "
                                    "gerar arquivos PDFs menores  (Enter : Abre arquivo,  F1: "
                                    "Informações)"),
                     QStringLiteral("Dividir"), QStringLiteral("Informe o arquivo a ser dividido"),
                     QStringLiteral("Informe o diretório (pasta) para os arquivos PDFs a serem "
                                    "gerados !"))
{
    grpbxDividirTamanhoMaximo = named(
        new QGroupBox(QStringLiteral("Informe o tamanho máximo para cada arquivo gerado"), this),
        QStringLiteral("grpbxDividirTamanhoMaximo"));
    spndtTamanho = named(new QSpinBox(grpbxDividirTamanhoMaximo), QStringLiteral("spndtTamanho"));
    // Sizes run from 1 to 10 MB and start at the maximum.
    spndtTamanho->setRange(1, 10);
    spndtTamanho->setValue(10);
    spndtTamanho->setToolTip(QStringLiteral("Infome o tamanho para cada arquivo gerado"));
    spndtTamanho->setMinimumWidth(70);
    spndtTamanho->findChild<QLineEdit*>()->setReadOnly(true); // arrows only
    stctxtMegaBytes =
        named(new QLabel(QStringLiteral("MB (Mega Bytes)"), grpbxDividirTamanhoMaximo),
              QStringLiteral("stctxtMegaBytes"));
    auto* tamanho = new QHBoxLayout(grpbxDividirTamanhoMaximo);
    tamanho->setContentsMargins(12, 6, 12, 8);
    tamanho->addWidget(spndtTamanho);
    tamanho->addWidget(stctxtMegaBytes);
    tamanho->addStretch();

    stctDividir = named(new QLabel(QStringLiteral("OU"), this), QStringLiteral("stctDividir"));
    QFont ou = stctDividir->font();
    ou.setBold(true);
    ou.setPointSize(12);
    stctDividir->setFont(ou);
    stctDividir->setAlignment(Qt::AlignCenter);
    // D is the folder button's; I and V are taken by the about and preview buttons.
    btbtnAlternarTipoDividir =
        botao(QStringLiteral("Dividi&r"), QStringLiteral("btbtnAlternarTipoDividir"));
    btbtnAlternarTipoDividir->setMinimumWidth(100);

    grpbxDividirQuantidadePaginas = named(
        new QGroupBox(QStringLiteral("Informe a quantidade de páginas para cada arquivo gerado "),
                      this),
        QStringLiteral("grpbxDividirQuantidadePaginas"));
    // The pages group starts disabled, so the tab opens in size mode.
    grpbxDividirQuantidadePaginas->setEnabled(false);
    QWidget* g = grpbxDividirQuantidadePaginas;
    stctxtInformeComoDividir = named(new QLabel(QStringLiteral("Informe como dividir"), g),
                                     QStringLiteral("stctxtInformeComoDividir"));
    stctxtInformeComoDividir->setEnabled(false);
    cmbxDividirPorPagina = named(new QComboBox(g), QStringLiteral("cmbxDividirPorPagina"));
    // The chosen index is compared with kCadaNPaginas and sent as modopaginas, so the order of
    // these items matters.
    cmbxDividirPorPagina->addItems({QStringLiteral("a cada página"),
                                    QStringLiteral("a cada 'n'  páginas"),
                                    QStringLiteral("separar páginas pares/ímpares")});
    cmbxDividirPorPagina->setCurrentIndex(0);
    stxPaginasPorArquivo = named(new QLabel(QStringLiteral("Páginas por arquivo"), g),
                                 QStringLiteral("stxPaginasPorArquivo"));
    stxPaginasPorArquivo->setEnabled(false);
    // The per-file page label and combo stay hidden until the "every n pages" choice is made.
    stxPaginasPorArquivo->hide();
    cmbxPaginas = named(new QComboBox(g), QStringLiteral("cmbxPaginas"));
    // A lone "1" until the combo is filled from the file's page total.
    cmbxPaginas->addItem(QStringLiteral("1"));
    cmbxPaginas->setCurrentIndex(0);
    cmbxPaginas->setMinimumWidth(90);
    cmbxPaginas->hide();
    // Labels sit in row 0 and combos in row 1; the stretch in column 2 keeps them pushed to the
    // left.
    auto* paginas = new QGridLayout(g);
    paginas->setContentsMargins(12, 2, 12, 6);
    paginas->setVerticalSpacing(2);
    paginas->addWidget(stctxtInformeComoDividir, 0, 0);
    paginas->addWidget(cmbxDividirPorPagina, 1, 0);
    paginas->addWidget(stxPaginasPorArquivo, 0, 1);
    paginas->addWidget(cmbxPaginas, 1, 1, Qt::AlignLeft);
    paginas->setColumnStretch(2, 1);

    // Size group, then the "OU" label over the toggle, then the pages group, which takes the spare
    // width.
    auto* alternar = new QVBoxLayout;
    alternar->addWidget(stctDividir);
    alternar->addWidget(btbtnAlternarTipoDividir);
    auto* modos = new QHBoxLayout;
    modos->setSpacing(8);
    modos->addWidget(grpbxDividirTamanhoMaximo);
    modos->addLayout(alternar);
    modos->addWidget(grpbxDividirQuantidadePaginas, 1);

    chckbxDividircomPDFA = named(new QCheckBox(QStringLiteral("Dividir gerando em PD&F/A"), this),
                                 QStringLiteral("chckbxDividircomPDFA"));
    chckbxDividircomPDFA->setChecked(true);
    registrarAcelerador(chckbxDividircomPDFA); // Alt+F: far down the tab order
    // D is the folder button's, I the about button's, V the preview's, R the mode toggle's.
    btbtnDividir = botao(QStringLiteral("Dividir &Arquivo PDF"), QStringLiteral("btbtnDividir"));
    btbtnDividir->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    // The modes go in row 3 across both columns; the stretch on row 4 pushes the check box and
    // split button to the bottom row.
    grade()->addLayout(modos, 3, 0, 1, 2);
    grade()->setRowStretch(4, 1);
    grade()->addLayout(linha({chckbxDividircomPDFA, nullptr, btbtnDividir}), 5, 0, 1, 2);

    // activated is emitted only on a user's choice, so the setCurrentIndex calls in this class
    // don't refill the page combo.
    connect(btbtnAlternarTipoDividir, &QPushButton::clicked, this,
            &SplitTab::btbtnAlternarTipoDividirClick);
    connect(cmbxDividirPorPagina, &QComboBox::activated, this,
            &SplitTab::cmbxDividirPorPaginaClick);
    connect(btbtnDividir, &QPushButton::clicked, this, &SplitTab::btbtnDividirClick);
}

std::vector<QWidget*> SplitTab::controlesDoJob() const
{
    return {botaoArquivo_,        botaoPasta_,  spndtTamanho, btbtnAlternarTipoDividir,
            chckbxDividircomPDFA, btbtnDividir, visualizar_};
}

void SplitTab::btbtnAlternarTipoDividirClick()
{
    // Size mode is told by the size group's own state, whatever a job does to its parents.
    const bool paraPaginas = grpbxDividirTamanhoMaximo->isEnabledTo(this);
    // Example: with the size group enabled, paraPaginas is true, so the size controls are disabled
    // and the pages controls enabled; a second click reverses it.
    grpbxDividirTamanhoMaximo->setEnabled(!paraPaginas);
    grpbxDividirQuantidadePaginas->setEnabled(paraPaginas);
    spndtTamanho->setEnabled(!paraPaginas);
    stctxtMegaBytes->setEnabled(!paraPaginas);
    stctxtInformeComoDividir->setEnabled(paraPaginas);
    stxPaginasPorArquivo->setEnabled(paraPaginas);
    cmbxDividirPorPagina->setEnabled(paraPaginas);
    // Each toggle resets the page count to the first entry, or to no selection when the combo is
    // empty.
    cmbxPaginas->setCurrentIndex(cmbxPaginas->count() > 0 ? 0 : -1);
}

void SplitTab::cmbxDividirPorPaginaClick()
{
    // Hidden first so that every return below leaves them hidden unless "every n pages" is chosen.
    cmbxPaginas->hide();
    stxPaginasPorArquivo->hide();
    QLineEdit* arquivo = edicaoArquivo();
    if (arquivo->text().trimmed().isEmpty()) {
        Dialogs::instance().message(window(), QStringLiteral("Aviso"),
                                    QStringLiteral("Informe o arquivo PDF !"));
        arquivo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cmbxDividirPorPagina->currentIndex() == kCadaNPaginas) {
        cmbxPaginas->show();
        stxPaginasPorArquivo->show();
    }
    cmbxPaginas->clear();
    // The combo is refilled for every split choice, not only "every n pages". Example: a 3-page
    // file gives "1", "2", "3" with "1" selected; a total below 1 leaves it empty at index -1.
    const int total = totalPaginas(arquivo->text(), senhasDoArquivo());
    QStringList items;
    for (int i = 1; i <= total; ++i)
        items << QString::number(i);
    cmbxPaginas->addItems(items);
    cmbxPaginas->setCurrentIndex(cmbxPaginas->count() > 0 ? 0 : -1);
}

void SplitTab::btbtnDividirClick()
{
    SplitRequest request;
    request.inputFile = edicaoArquivo()->text();
    request.outDrct = pastaDeSaida();
    // The mode is read the same way the toggle reads it, so the two always agree.
    request.modo = grpbxDividirTamanhoMaximo->isEnabledTo(this) ? SplitRequest::Modo::Tamanho
                                                                : SplitRequest::Modo::Paginas;
    // The spin box's text can be blank (no size) or, typed over, no number (size 0).
    if (const QString tamanho = spndtTamanho->cleanText().trimmed(); !tamanho.isEmpty())
        request.tamanho = tamanho.toInt();
    request.modopaginas = cmbxDividirPorPagina->currentIndex();
    // With no selection, paginasporarquivo keeps the request's default.
    if (cmbxPaginas->currentIndex() >= 0)
        request.paginasporarquivo = cmbxPaginas->currentText().trimmed().toInt();
    request.pdfa = chckbxDividircomPDFA->isChecked();
    CampoDividir foco = CampoDividir::Arquivo;
    if (const auto r = request.validate(&foco)) {
        Dialogs::instance().message(window(), r->title, r->text);
        // The array is indexed by the CampoDividir value that validate wrote to foco, so its order
        // must follow that enum's order.
        QWidget* const alvo[] = {botaoArquivo_, botaoPasta_, spndtTamanho, cmbxDividirPorPagina};
        alvo[int(foco)]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The folder's existence is checked only once validate has passed, so its errors are reported
    // first.
    if (!pastaDeSaidaExiste())
        return;
    // The request starts from the passwords the page already holds, and only the input file's
    // missing ones are then asked for.
    request.senhas = senhasDoArquivo();
    pedirSenhasDasEntradas(window(), {request.inputFile}, request.senhas);
    const auto existentes = perguntarSubstituir(window(), request.saidasExistentes());
    // An empty answer means the user cancelled the replace question, and no job starts.
    if (!existentes)
        return;
    if (*existentes == SaidasExistentes::Numerar)
        request.numeroConjunto = numeroLivre([&](int n) { return request.partesExistentes(n); });
    // The job gets a private run folder, created here before it starts.
    request.diretorio = RunFolder::privateFolder();
    QDir().mkpath(request.diretorio);
    // The presenter reads outDrct before the request is moved into the job; after the move the
    // request must not be used.
    const JobPresenter presenter = JobPresenter::pastaGerada(request.outDrct);
    host_.iniciarJob(new TDividir(host_.jobHost(), std::move(request)), presenter);
}
