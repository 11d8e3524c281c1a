// The main window: creation of the controls, the tabs and their drawing, activation, the
// control states while a job runs, the settings applied at creation and saved at exit, and the
// front end of the jobs.

#include "ui/window/untPrincipal.h"

#include "core/jobs/Job.h"
#include "core/jobs/JobRunner.h"
#include "core/platform/AppPaths.h"
#include "core/platform/DesktopShell.h"
#include "core/platform/FileOps.h"
#include "core/platform/RunFolder.h"
#include "core/product/MakerAddresses.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/about/untSobre.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/common/untAviso.h"
#include "ui/settings/AvisoToken.h"
#include "ui/settings/Styles.h"
#include "ui/settings/untConfigurar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QSvgWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The page control's tab strip: every tab is drawn by the window (button-style tabs).
class TabBarDesenhada : public QTabBar
{
public:
    using Desenho = std::function<void(QPainter&, int, const QRect&, bool)>;
    TabBarDesenhada(Desenho desenho, QWidget* parent)
        : QTabBar(parent), desenho_(std::move(desenho))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < count(); ++i)
            desenho_(painter, i, tabRect(i), i == currentIndex());
    }

    // The caption as drawn (without its "&") with a small margin.
    QSize tabSizeHint(int index) const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(tabText(index).mid(1)) + 12, fm.height() + 10};
    }

private:
    Desenho desenho_;
};

class PaginasPrincipal : public QTabWidget
{
public:
    PaginasPrincipal(TabBarDesenhada::Desenho desenho, QWidget* parent) : QTabWidget(parent)
    {
        setTabBar(new TabBarDesenhada(std::move(desenho), this));
    }
};

QFont negrito(const QFont& base, int pointSize = 0)
{
    QFont f = base;
    f.setBold(true);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    return f;
}

// The largest size, from `pointSize` down, at which `texts` side by side (plus `margin` each)
// fit in `width` pixels: the system's sans-serif may be wider than the one the layout was
// drawn for.
QFont caber(QFont font, const QStringList& texts, int margin, int width, int pointSize)
{
    for (int size = pointSize * 2; size >= 12; --size) {
        font.setPointSizeF(size / 2.0);
        const QFontMetrics fm(font);
        int total = 0;
        for (const QString& t : texts)
            total += fm.horizontalAdvance(t) + margin;
        if (total <= width)
            break;
    }
    return font;
}

QIcon icone(QWidget* w, QStyle::StandardPixmap pixmap)
{
    return w->style()->standardIcon(pixmap);
}

// The geometry of the page area of every tab: page control 1074 x 456 from y = 54.
constexpr int kListaX = 8;
constexpr int kListaLargura = 974;
constexpr int kListaAltura = 300;
constexpr int kBotaoLargura = 193;
constexpr int kBotaoAltura = 30;
constexpr int kDireitaBotoes = kListaX + kListaLargura - kBotaoLargura; // right-aligned buttons

} // namespace

// Per-widget handlers added by the tabs (focus, keys, mouse).
struct TfrmPrincipal::Hooks
{
    QWidget* widget = nullptr;
    std::vector<std::function<void()>> entrar;
    std::vector<std::function<void()>> sair;
    std::vector<std::function<void(int)>> teclar;
    std::vector<std::function<void()>> mouse;
};

QStringList TOpenDialog::executar(QWidget* parent) const
{
    return Dialogs::instance().openFiles(parent, QStringLiteral("Abrir"), filter, pastaInicial,
                                         multiplos);
}

QString TSaveDialog::executar(QWidget* parent) const
{
    QString inicio = pastaInicial;
    if (!nomeArquivo.isEmpty())
        inicio = AppPaths::withTrailingSeparator(pastaInicial) + nomeArquivo;
    return Dialogs::instance().saveFile(
        parent, QStringLiteral("Salvar como"),
        dialogFilter({{QStringLiteral("Arquivo PDF"), QStringLiteral("*.pdf")}}), inicio,
        QStringLiteral("pdf"));
}

TfrmPrincipal::TfrmPrincipal(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Zolvane - Manipulador de arquivos PDF"));
    setFixedSize(1075, 584);
    setCursor(Qt::PointingHandCursor);
    QFont base = font();
    base.setPointSize(8);
    setFont(base);

    // Creation order is the keyboard order: link, top buttons, panel, "&Sair", pages.
    criarBarraSuperior();
    criarPainel();
    btbtnSair = botao(this, QStringLiteral("&Sair"), QRect(944, 518, 130, 45));
    btbtnSair->setIcon(icone(this, QStyle::SP_DialogCloseButton));

    pgcntrlPrincipal =
        new PaginasPrincipal([this](QPainter& p, int i, const QRect& r,
                                    bool active) { pgcntrlPrincipalDrawTab(p, i, r, active); },
                             this);
    pgcntrlPrincipal->setObjectName(QStringLiteral("pgcntrlPrincipal"));
    pgcntrlPrincipal->setGeometry(0, 54, 1074, 456);
    pgcntrlPrincipal->setFont(negrito(base));
    pgcntrlPrincipal->tabBar()->setExpanding(false);
    pgcntrlPrincipal->tabBar()->setDrawBase(false);

    criarAbaUnir();
    criarAbaDividir();
    criarAbaExportar();
    criarAbaOtimizar();
    criarAbaProteger();
    criarAbaAssinar();
    criarAbaUnirJPG();
    QStringList legendas;
    for (int i = 0; i < pgcntrlPrincipal->count(); ++i)
        legendas << pgcntrlPrincipal->tabText(i).mid(1);
    pgcntrlPrincipal->tabBar()->setFont(
        caber(negrito(base), legendas, 12, pgcntrlPrincipal->width() - 4, 8));

    abasLista_ = {
        {ListTab::Unir,
         lstbxArquivos,
         btbtnIncluirPDF,
         btbtnLimpar,
         spdbtnDeletar,
         spdbtnVisualizarUnir,
         spdbtnSubir,
         spdbtnDescer,
         stctxtlblTotal,
         {btbtnSalvarPDF}},
        {ListTab::Otimizar,
         lstbxArquivosOtimizar,
         btbtnIncluirPDFOtimizar,
         btbtnLimparOtimizar,
         spdbtnDeletarOtimizar,
         spdbtnVisualizarConverter,
         nullptr,
         nullptr,
         stctxtTotalOtimizado,
         {btbtnOtimizar}},
        {ListTab::Proteger,
         lstbxArquivosProteger,
         btbtnIncluirPDFProteger,
         btbtnLimparProteger,
         spdbtnDeletarProteger,
         spdbtnVisualizarProteger,
         nullptr,
         nullptr,
         stctxtTotalProteger,
         {btbtnProteger}},
        {ListTab::Assinar,
         lstbxArquivosAssinar,
         btbtnIncluirPDFAssinar,
         btbtnLimparAssinar,
         spdbtnDeletarAssinar,
         spdbtnVisualizarAssinar,
         nullptr,
         nullptr,
         stctxtTotalAssinar,
         {btbtnAssinar, btbtnVerificarAssinados}},
        {ListTab::UnirJPG,
         lstbxArquivosJPG,
         btbtnIncluirJPG,
         btbtnLimparJPG,
         spdbtnDeletarJPG,
         spdbtnVisualizarJPG,
         spdbtnSubirJPG,
         spdbtnDescerJPG,
         stctxtTotalJPG,
         {btbtnSalvarPDFJPG}},
    };

    connect(btbtnConfigurar, &QPushButton::clicked, this, &TfrmPrincipal::btbtnConfigurarClick);
    connect(btbtnSobre, &QPushButton::clicked, this, &TfrmPrincipal::btbtnSobreClick);
    connect(btbtnSair, &QPushButton::clicked, this, &QWidget::close);
    connect(stctxtLNK, &ClickableLabel::clicked, this, &TfrmPrincipal::stctxtLNKClick);
    connect(pgcntrlPrincipal, &QTabWidget::currentChanged, this, [this] {
        if (!selecionandoSemEvento_)
            pgcntrlPrincipalChange();
    });
    connect(qApp, &QApplication::focusChanged, this, &TfrmPrincipal::focoMudou);

    conectarListas();
    conectarUnir();
    conectarDividir();
    conectarOtimizar();
    conectarAssinar();
    conectarVerificar();

    instalarTeclado();

    limparPainel();
    carregarConfiguracao();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmPrincipal::~TfrmPrincipal()
{
    if (keyPreview_)
        qApp->removeEventFilter(keyPreview_);
    if (frmSobre)
        delete frmSobre.data();
    if (frmConfigurar)
        delete frmConfigurar.data();
}

// ---- Creation -----------------------------------------------------------------------------

QPushButton* TfrmPrincipal::botao(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(geometry);
    ordemAceleradores_.push_back(b);
    return b;
}

QToolButton* TfrmPrincipal::botaoLateral(QWidget* parent, const QString& caption,
                                         const QString& hint, int y)
{
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setGeometry(2, y, 60, 60);
    b->setIconSize(QSize(24, 24));
    b->setFont(caber(font(), {caption.mid(1)}, 8, 60, 8));
    ordemAceleradores_.push_back(b);
    return b;
}

QLabel* TfrmPrincipal::descricao(QWidget* page, const QString& text)
{
    auto* l = new QLabel(text, page);
    l->setFont(negrito(font(), 10));
    Styles::setTextColor(l, Qt::black);
    l->setFocusPolicy(Qt::StrongFocus);
    l->setGeometry(kListaX, 2, 1056, 20);
    return l;
}

void TfrmPrincipal::criarBarraSuperior()
{
    auto* logo = new QSvgWidget(QStringLiteral(":/ui/logo.svg"), this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setGeometry(4, 2, 88, 49);
    Image1 = logo;

    const QString site = MakerAddresses::site();
    stctxtLNK = new ClickableLabel(site, this);
    stctxtLNK->setObjectName(QStringLiteral("stctxtLNK"));
    stctxtLNK->setFont(caber(negrito(font()), {site}, 0, 496, 30));
    stctxtLNK->setCursor(Qt::PointingHandCursor);
    stctxtLNK->setToolTip(QStringLiteral("Acessar site : ") + site);
    stctxtLNK->setFocusPolicy(Qt::TabFocus);
    stctxtLNK->setGeometry(100, 2, 496, 50);

    btbtnConfigurar = botao(this, QStringLiteral("&Configurações"), QRect(806, 5, 130, 45));
    btbtnConfigurar->setIcon(icone(this, QStyle::SP_FileDialogDetailedView));
    btbtnSobre = botao(this, QStringLiteral("&Info"), QRect(940, 5, 130, 45));
    btbtnSobre->setIcon(icone(this, QStyle::SP_MessageBoxInformation));
}

void TfrmPrincipal::criarPainel()
{
    grpbxInformacoes = new QGroupBox(this);
    grpbxInformacoes->setObjectName(QStringLiteral("grpbxInformacoes"));
    grpbxInformacoes->setFont(negrito(font()));
    grpbxInformacoes->setGeometry(2, 512, 944, 70);
    grpbxInformacoes->setFocusPolicy(Qt::StrongFocus);

    auto texto = [this](const QString& caption, int x, int y, int w) {
        auto* l = new QLabel(caption, grpbxInformacoes);
        QFont f = font();
        f.setBold(false);
        l->setFont(f);
        l->setFocusPolicy(Qt::StrongFocus);
        l->setGeometry(x, y, w, 15);
        return l;
    };
    stctxtRotuloDiretorioArquivo = texto(QStringLiteral("Pasta do arquivo:"), 8, 17, 104);
    stctxtDiretorioArquivo = texto(QString(), 114, 17, 822);
    const int yRotulo = 34, yValor = 50, largura = 150;
    int x = 8;
    stctxtRotuloTamanho = texto(QStringLiteral("Tamanho em KBs"), x, yRotulo, largura);
    stctxtTamanhoKBs = texto(QString(), x, yValor, largura);
    x += 156;
    stctxtRotuloDataCriacao = texto(QStringLiteral("Data de criação:"), x, yRotulo, largura);
    stctxtDataCriacao = texto(QString(), x, yValor, largura);
    x += 156;
    stctxtRotuloDataAlteracao = texto(QStringLiteral("Data de alteração:"), x, yRotulo, largura);
    stctxtDataAlteracao = texto(QString(), x, yValor, largura);
    x += 156;
    stctxtRotuloDataUltimoAcesso =
        texto(QStringLiteral("Data último acesso:"), x, yRotulo, largura);
    stctxtDataUltimoAcesso = texto(QString(), x, yValor, largura);
    x += 156;
    StaticText3 = texto(QStringLiteral("Total de Páginas"), x, yRotulo, largura);
    stctxtTotalPaginas = texto(QString(), x, yValor, largura);
    for (QLabel* value : {stctxtDiretorioArquivo, stctxtTamanhoKBs, stctxtDataCriacao,
                          stctxtDataAlteracao, stctxtDataUltimoAcesso, stctxtTotalPaginas})
        value->setFont(negrito(font()));

    // Keyboard order inside the panel: size, the three dates, pages (value before label),
    // then the folder line.
    QWidget* ordem[] = {grpbxInformacoes,
                        stctxtRotuloTamanho,
                        stctxtTamanhoKBs,
                        stctxtRotuloDataCriacao,
                        stctxtDataCriacao,
                        stctxtRotuloDataAlteracao,
                        stctxtDataAlteracao,
                        stctxtRotuloDataUltimoAcesso,
                        stctxtDataUltimoAcesso,
                        stctxtTotalPaginas,
                        StaticText3,
                        stctxtRotuloDiretorioArquivo,
                        stctxtDiretorioArquivo};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

// The parts every list tab shares: description, add and clear buttons, the list, the side
// group of buttons and the count label.
struct PartesLista
{
    QWidget* page;
    QLabel* descricao;
    QPushButton* add;
    QPushButton* clear;
    QListWidget* list;
    QGroupBox* group;
    QLabel* count;
};

void TfrmPrincipal::criarAbaUnir()
{
    tbshtUnir = new QWidget;
    tbshtUnir->setObjectName(QStringLiteral("tbshtUnir"));
    pgcntrlPrincipal->addTab(tbshtUnir, QStringLiteral("&1) Unir arquivos PDF "));
    stctxtDescricaoUNIR = descricao(
        tbshtUnir, QStringLiteral("Utilize para unir em um arquivo PDF dois ou mais arquivos PDFs. "
                                  "(Enter : Abre arquivo, Del : Deleta da lista , F1: "
                                  "Informações)"));
    btbtnIncluirPDF = botao(tbshtUnir, QStringLiteral("&Escolher Arquivos PDFs"),
                            QRect(kListaX, 26, kBotaoLargura, kBotaoAltura));
    btbtnLimpar = botao(tbshtUnir, QStringLiteral("&Limpar Lista"),
                        QRect(kDireitaBotoes, 26, kBotaoLargura, kBotaoAltura));
    lstbxArquivos = new QListWidget(tbshtUnir);
    lstbxArquivos->setGeometry(kListaX, 60, kListaLargura, kListaAltura);
    grpbxUnirBotoesPDFs = new QGroupBox(QStringLiteral("PDFs"), tbshtUnir);
    grpbxUnirBotoesPDFs->setGeometry(kListaX + kListaLargura + 6, 56, 64, 304);
    spdbtnSubir = botaoLateral(grpbxUnirBotoesPDFs, QStringLiteral("&Subir"),
                               QStringLiteral("Subir PDF na lista"), 18);
    spdbtnDescer = botaoLateral(grpbxUnirBotoesPDFs, QStringLiteral("&Descer"),
                                QStringLiteral("Descer PDF na lista"), 80);
    spdbtnDeletar = botaoLateral(grpbxUnirBotoesPDFs, QStringLiteral("&Remover"),
                                 QStringLiteral("Remover item selecionado"), 142);
    spdbtnVisualizarUnir = botaoLateral(grpbxUnirBotoesPDFs, QStringLiteral("&Visualizar"),
                                        QStringLiteral("Visualizar arquivo PDF"), 204);
    stctxtlblTotal = new QLabel(tbshtUnir);
    chckbxUnircomPDFA = new QCheckBox(QStringLiteral("Unir gerando em PDF/A"), tbshtUnir);
    chckbxUnircomPDFA->setChecked(true);
    chckbxUnircomPDFA->setGeometry(kListaX, 392, 190, 22);
    edtArquivofinal = new QLineEdit(tbshtUnir);
    edtArquivofinal->setReadOnly(true);
    edtArquivofinal->setFrame(false);
    edtArquivofinal->setGeometry(210, 392, 570, 22);
    edtArquivofinal->setMouseTracking(true);
    btbtnSalvarPDF = botao(tbshtUnir, QStringLiteral("&Unir Arquivos PDFs em..."),
                           QRect(kDireitaBotoes, 388, kBotaoLargura, kBotaoAltura));
    btbtnSalvarPDF->setIcon(icone(this, QStyle::SP_DialogSaveButton));
}

void TfrmPrincipal::criarGruposArquivoEPasta(QWidget* page, QGroupBox*& grupoArquivo,
                                             QPushButton*& botaoArquivo, QLineEdit*& arquivo,
                                             QGroupBox*& grupoPasta, QPushButton*& botaoPasta,
                                             QLineEdit*& pasta)
{
    auto grupo = [this, page](const QString& title, const QString& caption, int y,
                              QGroupBox*& group, QPushButton*& button, QLineEdit*& edit) {
        group = new QGroupBox(title, page);
        group->setGeometry(kListaX, y, 812, 81);
        button = botao(group, caption, QRect(10, 30, kBotaoLargura, kBotaoAltura));
        edit = new QLineEdit(group);
        edit->setReadOnly(true);
        edit->setGeometry(212, 33, 590, 24);
        edit->setMouseTracking(true);
    };
    grupo(QStringLiteral("Informe o arquivo a ser dividido"),
          QStringLiteral("&Escolha o Arquivo PDF"), 28, grupoArquivo, botaoArquivo, arquivo);
    arquivo->setStyleSheet(QStringLiteral("background: #d4d4d4; color: black;"));
    grupo(QStringLiteral("Informe o diretório para salvar os arquivos a serem gerados "),
          QStringLiteral("Escolha o &Diretório (pasta)"), 116, grupoPasta, botaoPasta, pasta);
}

void TfrmPrincipal::criarAbaDividir()
{
    tbshtDividir = new QWidget;
    tbshtDividir->setObjectName(QStringLiteral("tbshtDividir"));
    pgcntrlPrincipal->addTab(tbshtDividir, QStringLiteral("&2) Dividir arquivo PDF "));
    stctxtDescricaoDIVIDIR = descricao(
        tbshtDividir, QStringLiteral("Utilize para a partir de um arquivo PDF  maior dividí-lo e "
                                     "gerar arquivos PDFs menores  (Enter : Abre arquivo,  F1: "
                                     "Informações)"));

    criarGruposArquivoEPasta(tbshtDividir, grpbxDividirEscolherArquivo, btbtnArquivoDividir,
                             edtArquivoDividir, grpbxDividirEscolherDiretorio,
                             btbtnDiretorioDividir, edtDiretorioDividir);

    spdbtnVisualizarDividir = botaoLateral(tbshtDividir, QStringLiteral("&Visualizar"),
                                           QStringLiteral("Visualizar arquivo PDF"), 0);
    spdbtnVisualizarDividir->setGeometry(kListaX + 812 + 8, 38, 60, 60);

    grpbxDividirTamanhoMaximo = new QGroupBox(
        QStringLiteral("Informe o tamanho máximo para cada arquivo gerado"), tbshtDividir);
    grpbxDividirTamanhoMaximo->setGeometry(kListaX, 204, 370, 70);
    spndtTamanho = new QSpinBox(grpbxDividirTamanhoMaximo);
    spndtTamanho->setRange(1, 10);
    spndtTamanho->setValue(10);
    spndtTamanho->setToolTip(QStringLiteral("Infome o tamanho para cada arquivo gerado"));
    spndtTamanho->setGeometry(12, 30, 70, 26);
    spndtTamanho->findChild<QLineEdit*>()->setReadOnly(true); // arrows only
    stctxtMegaBytes = new QLabel(QStringLiteral("MB (Mega Bytes)"), grpbxDividirTamanhoMaximo);
    stctxtMegaBytes->setGeometry(90, 34, 150, 20);

    stctDividir = new QLabel(QStringLiteral("OU"), tbshtDividir);
    stctDividir->setFont(negrito(font(), 12));
    stctDividir->setAlignment(Qt::AlignCenter);
    stctDividir->setGeometry(384, 222, 40, 24);
    btbrnAlternarTipoDividir =
        botao(tbshtDividir, QStringLiteral("&Dividir"), QRect(384, 250, 40 + 60, kBotaoAltura));
    btbrnAlternarTipoDividir->setGeometry(380, 248, 100, kBotaoAltura);

    grpbxDividirQuantidadePaginas = new QGroupBox(
        QStringLiteral("Informe a quantidade de páginas para cada arquivo gerado "), tbshtDividir);
    grpbxDividirQuantidadePaginas->setGeometry(488, 204, 572, 70);
    grpbxDividirQuantidadePaginas->setEnabled(false);
    stctxtInformeComoDividir =
        new QLabel(QStringLiteral("Informe como dividir"), grpbxDividirQuantidadePaginas);
    stctxtInformeComoDividir->setGeometry(12, 22, 200, 16);
    stctxtInformeComoDividir->setEnabled(false);
    cmbxDivirPorPagina = new QComboBox(grpbxDividirQuantidadePaginas);
    cmbxDivirPorPagina->addItems({QStringLiteral("a cada página"),
                                  QStringLiteral("a cada 'n'  páginas"),
                                  QStringLiteral("separar páginas pares/impares")});
    cmbxDivirPorPagina->setCurrentIndex(0);
    cmbxDivirPorPagina->setGeometry(12, 38, 240, 24);
    stxPaginasPorArquivo =
        new QLabel(QStringLiteral("Páginas por arquivo"), grpbxDividirQuantidadePaginas);
    stxPaginasPorArquivo->setGeometry(270, 22, 160, 16);
    stxPaginasPorArquivo->setEnabled(false);
    stxPaginasPorArquivo->hide();
    cmbxPaginas = new QComboBox(grpbxDividirQuantidadePaginas);
    cmbxPaginas->addItem(QStringLiteral("1"));
    cmbxPaginas->setCurrentIndex(0);
    cmbxPaginas->setGeometry(270, 38, 90, 24);
    cmbxPaginas->hide();

    chckbxDividircomPDFA = new QCheckBox(QStringLiteral("Dividir gerando em PDF/A"), tbshtDividir);
    chckbxDividircomPDFA->setChecked(true);
    chckbxDividircomPDFA->setGeometry(kListaX, 392, 220, 22);
    btbtnDividir = botao(tbshtDividir, QStringLiteral("&Dividir Arquivo PDF"),
                         QRect(kDireitaBotoes, 388, kBotaoLargura, kBotaoAltura));
    btbtnDividir->setIcon(icone(this, QStyle::SP_DialogSaveButton));
}

void TfrmPrincipal::criarAbaExportar()
{
    tbshtExportar = new QWidget;
    tbshtExportar->setObjectName(QStringLiteral("tbshtExportar"));
    pgcntrlPrincipal->addTab(tbshtExportar, QStringLiteral("&3) Exportar arquivo PDF "));
    stctxtDescricaoEXPORTAR = descricao(
        tbshtExportar,
        QStringLiteral("Utilize para extrair as páginas de um PDF em vários PDFs ou arquivos "
                       "JPEG/PNG/TIFF/TXT  (Enter : Abre arquivo,  F1: Informações)"));

    criarGruposArquivoEPasta(tbshtExportar, grpbxExportarEscolherArquivo, btbtnArquivoExportar,
                             edtArquivoExportar, grpbxExportarEscolherDiretorio,
                             btbtnDiretorioExportar, edtDiretorioExportar);

    spdbtnVisualizarExportar = botaoLateral(tbshtExportar, QStringLiteral("&Visualizar"),
                                            QStringLiteral("Visualizar arquivo PDF"), 0);
    spdbtnVisualizarExportar->setGeometry(kListaX + 812 + 8, 38, 60, 60);

    grpbxExportarEscolherTipoArquivo = new QGroupBox(
        QStringLiteral("Informe o tipo final de arquivo a ser gerado"), tbshtExportar);
    grpbxExportarEscolherTipoArquivo->setGeometry(kListaX, 204, 812, 60);
    const QString legendas[] = {
        QStringLiteral("Exportar para PDF"), QStringLiteral("Exportar para JPEG"),
        QStringLiteral("Exportar para PNG"), QStringLiteral("Exportar para TIFF"),
        QStringLiteral("Exportar para TXT")};
    QRadioButton** radios[] = {&rdbtnPDF, &rdbtnJPG, &rdbtnPNG, &rdbtnTiff, &rdbtnTXT};
    for (int i = 0; i < 5; ++i) {
        *radios[i] = new QRadioButton(legendas[i], grpbxExportarEscolherTipoArquivo);
        (*radios[i])->setGeometry(12 + i * 160, 28, 155, 22);
    }
    rdbtnPDF->setChecked(true);

    chckbxExportarcomPDFA =
        new QCheckBox(QStringLiteral("Exportar gerando em PDF/A"), tbshtExportar);
    chckbxExportarcomPDFA->setChecked(true);
    chckbxExportarcomPDFA->setGeometry(kListaX, 392, 220, 22);
    btbtnExportar = botao(tbshtExportar, QStringLiteral("Exportar &Arquivo PDF"),
                          QRect(kDireitaBotoes, 388, kBotaoLargura, kBotaoAltura));
    btbtnExportar->setIcon(icone(this, QStyle::SP_DialogSaveButton));
}

namespace {

QComboBox* listaNiveis(QWidget* parent, const QRect& geometry)
{
    auto* c = new QComboBox(parent);
    c->addItems({QStringLiteral("Alto"), QStringLiteral("Médio"), QStringLiteral("Baixo")});
    c->setCurrentIndex(0);
    c->setEnabled(false);
    c->setGeometry(geometry);
    return c;
}

} // namespace

void TfrmPrincipal::criarAbaOtimizar()
{
    tbshtOtimizar = new QWidget;
    tbshtOtimizar->setObjectName(QStringLiteral("tbshtOtimizar"));
    pgcntrlPrincipal->addTab(tbshtOtimizar, QStringLiteral("&4) Otimizar arquivos PDF"));
    stctxtDescricaoCONVERTER = descricao(
        tbshtOtimizar, QStringLiteral("Utilize para otimizar um  ou mais arquivos PDFs (Enter : "
                                      "Abre arquivo, Del : Deleta da lista , F1: Informações)"));
    btbtnIncluirPDFOtimizar = botao(tbshtOtimizar, QStringLiteral("&Escolher Arquivos PDFs"),
                                    QRect(kListaX, 26, kBotaoLargura, kBotaoAltura));
    btbtnLimparOtimizar = botao(tbshtOtimizar, QStringLiteral("&Limpar Lista"),
                                QRect(kDireitaBotoes, 26, kBotaoLargura, kBotaoAltura));
    lstbxArquivosOtimizar = new QListWidget(tbshtOtimizar);
    lstbxArquivosOtimizar->setGeometry(kListaX, 60, kListaLargura, kListaAltura);
    grpbxConverterBotoesPDFs = new QGroupBox(QStringLiteral("PDFs"), tbshtOtimizar);
    grpbxConverterBotoesPDFs->setGeometry(kListaX + kListaLargura + 6, 56, 64, 304);
    spdbtnDeletarOtimizar = botaoLateral(grpbxConverterBotoesPDFs, QStringLiteral("&Remover"),
                                         QStringLiteral("Remover item selecionado"), 18);
    spdbtnVisualizarConverter =
        botaoLateral(grpbxConverterBotoesPDFs, QStringLiteral("&Visualizar"),
                     QStringLiteral("Visualizar arquivo PDF"), 80);
    stctxtTotalOtimizado = new QLabel(tbshtOtimizar);
    chckbxCompactarcomPDFA =
        new QCheckBox(QStringLiteral("Compactar gerando em PDF/A"), tbshtOtimizar);
    chckbxCompactarcomPDFA->setChecked(true);
    chckbxCompactarcomPDFA->setGeometry(kListaX, 392, 200, 22);
    chckbxQualidadePDFA = new QCheckBox(QStringLiteral("Forçar redução no tamanho do arquivo "
                                                       "(possível perda de qualidade) - Nível :"),
                                        tbshtOtimizar);
    chckbxQualidadePDFA->setGeometry(214, 392, 470, 22);
    cmbxNivelReducaoCompactar = listaNiveis(tbshtOtimizar, QRect(688, 390, 90, 24));
    btbtnOtimizar = botao(tbshtOtimizar, QStringLiteral("&Converter Arquivos PDFs"),
                          QRect(kDireitaBotoes, 388, kBotaoLargura, kBotaoAltura));
    btbtnOtimizar->setIcon(icone(this, QStyle::SP_DialogSaveButton));
}

void TfrmPrincipal::criarAbaProteger()
{
    tbshtProteger = new QWidget;
    tbshtProteger->setObjectName(QStringLiteral("tbshtProteger"));
    pgcntrlPrincipal->addTab(tbshtProteger, QStringLiteral("&5) Proteger arquivos PDF"));
    stctxtDescricaoPROTEGER = descricao(
        tbshtProteger,
        QStringLiteral("Utilize para proteger com senha de abertura um ou mais arquivos PDFs  "
                       "(Enter : Abre arquivo, Del : Deleta da lista , F1: Informações)"));
    btbtnIncluirPDFProteger = botao(tbshtProteger, QStringLiteral("&Escolher Arquivos PDFs"),
                                    QRect(kListaX, 26, kBotaoLargura, kBotaoAltura));
    btbtnLimparProteger = botao(tbshtProteger, QStringLiteral("&Limpar Lista"),
                                QRect(kDireitaBotoes, 26, kBotaoLargura, kBotaoAltura));
    lstbxArquivosProteger = new QListWidget(tbshtProteger);
    lstbxArquivosProteger->setGeometry(kListaX, 60, kListaLargura, kListaAltura);
    grpbxProtegerBotoesPDFs = new QGroupBox(QStringLiteral("PDFs"), tbshtProteger);
    grpbxProtegerBotoesPDFs->setGeometry(kListaX + kListaLargura + 6, 56, 64, 304);
    spdbtnDeletarProteger = botaoLateral(grpbxProtegerBotoesPDFs, QStringLiteral("&Remover"),
                                         QStringLiteral("Remover item selecionado"), 18);
    spdbtnVisualizarProteger = botaoLateral(grpbxProtegerBotoesPDFs, QStringLiteral("&Visualizar"),
                                            QStringLiteral("Visualizar arquivo PDF"), 80);
    stctxtTotalProteger = new QLabel(tbshtProteger);

    grpbxProtegerSenha = new QGroupBox(
        QStringLiteral("Informe a SENHA (palavras acentuadas não são suportadas)"), tbshtProteger);
    grpbxProtegerSenha->setGeometry(kListaX, 378, 330, 46);
    mskdtSenha = new QLineEdit(grpbxProtegerSenha);
    mskdtSenha->setMaxLength(15);
    mskdtSenha->setEchoMode(QLineEdit::Password);
    mskdtSenha->setGeometry(8, 18, 180, 22);
    chckbxExibirSenha = new QCheckBox(QStringLiteral("Exibir a senha"), grpbxProtegerSenha);
    chckbxExibirSenha->setGeometry(200, 18, 120, 22);

    chckbxQualidadeProtegerPDFA =
        new QCheckBox(QStringLiteral("Forçar redução no tamanho do arquivo (possível perda de "
                                     "qualidade) - Nível :"),
                      tbshtProteger);
    chckbxQualidadeProtegerPDFA->setGeometry(344, 398, 356, 22);
    cmbxNivelReducaoProteger = listaNiveis(tbshtProteger, QRect(702, 396, 80, 24));
    btbtnProteger = botao(tbshtProteger, QStringLiteral("&Proteger Arquivos PDFs"),
                          QRect(kDireitaBotoes, 388, kBotaoLargura, kBotaoAltura));
    btbtnProteger->setIcon(icone(this, QStyle::SP_DialogSaveButton));
}

void TfrmPrincipal::criarAbaAssinar()
{
    tbshtAssinar = new QWidget;
    tbshtAssinar->setObjectName(QStringLiteral("tbshtAssinar"));
    pgcntrlPrincipal->addTab(tbshtAssinar, QStringLiteral("&6) Assinar arquivos PDF"));
    stctxtDescricaoASSINAR = descricao(
        tbshtAssinar,
        QStringLiteral("Utilize para assinar digitalmente um ou mais arquivos PDFs  (Enter : Abre "
                       "arquivo, Del : Deleta da lista , F1: Informações)"));
    btbtnIncluirPDFAssinar = botao(tbshtAssinar, QStringLiteral("&Escolher Arquivos PDFs"),
                                   QRect(kListaX, 26, kBotaoLargura, kBotaoAltura));
    btbtnLimparAssinar = botao(tbshtAssinar, QStringLiteral("&Limpar Lista"),
                               QRect(kDireitaBotoes, 26, kBotaoLargura, kBotaoAltura));
    // This tab carries two start buttons and the stamp options under its list, so its list is
    // a little shorter than the others.
    lstbxArquivosAssinar = new QListWidget(tbshtAssinar);
    lstbxArquivosAssinar->setGeometry(kListaX, 60, kListaLargura, kListaAltura - 36);
    grpbxAssinarBotoesPDFs = new QGroupBox(QStringLiteral("PDFs"), tbshtAssinar);
    grpbxAssinarBotoesPDFs->setGeometry(kListaX + kListaLargura + 6, 56, 64, 268);
    spdbtnDeletarAssinar = botaoLateral(grpbxAssinarBotoesPDFs, QStringLiteral("&Remover"),
                                        QStringLiteral("Remover item selecionado"), 18);
    spdbtnVisualizarAssinar = botaoLateral(grpbxAssinarBotoesPDFs, QStringLiteral("&Visualizar"),
                                           QStringLiteral("Visualizar arquivo PDF"), 80);
    stctxtTotalAssinar = new QLabel(tbshtAssinar);

    chckbxExibirCarimboAssinatura =
        new QCheckBox(QStringLiteral("Exibir carimbo assinatura"), tbshtAssinar);
    chckbxExibirCarimboAssinatura->setChecked(true);
    chckbxExibirCarimboAssinatura->setGeometry(kListaX, 352, 180, 22);

    grpbxPosicionamentoAssinatura =
        new QGroupBox(QStringLiteral("Posicionamento da assinatura"), tbshtAssinar);
    grpbxPosicionamentoAssinatura->setGeometry(190, 342, 660, 84);
    QWidget* g = grpbxPosicionamentoAssinatura;
    auto rotulo = [g](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, g);
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
        l->setGeometry(x, y + 2, w, 20);
        return l;
    };
    auto lista = [g](const QStringList& items, int current, int x, int y, int w) {
        auto* c = new QComboBox(g);
        c->addItems(items);
        c->setCurrentIndex(current);
        c->setGeometry(x, y, w, 24);
        return c;
    };
    const int linha1 = 20, linha2 = 52;
    QFont normal = g->font();
    normal.setBold(false);
    rotulo(QStringLiteral("Página:"), 10, linha1, 45);
    rdbtnPrimeiraPagina = new QRadioButton(QStringLiteral("Na Primeira Página"), g);
    rdbtnPrimeiraPagina->setGeometry(58, linha1 + 1, 130, 22);
    rdbtnUltimaPagina = new QRadioButton(QStringLiteral("Na Última Página"), g);
    rdbtnUltimaPagina->setGeometry(190, linha1 + 1, 120, 22);
    rdbtnUltimaPagina->setChecked(true);
    rdbtnPrimeiraPagina->setFont(normal);
    rdbtnUltimaPagina->setFont(normal);
    rotulo(QStringLiteral("Vertical:"), 318, linha1, 48);
    cmbxPosicaoVertical =
        lista({QStringLiteral("Topo"), QStringLiteral("Rodapé")}, 1, 368, linha1, 80);
    rotulo(QStringLiteral("Horizontal:"), 458, linha1, 62);
    cmbxPosicaoHorizontal =
        lista({QStringLiteral("Esquerda"), QStringLiteral("Meio"), QStringLiteral("Direita")}, 2,
              522, linha1, 90);
    rotulo(QStringLiteral("Carimbo à:"), 10, linha2, 60);
    cmbxPosicaoCarimbo =
        lista({QStringLiteral("Esquerda"), QStringLiteral("Direita")}, 0, 72, linha2, 90);
    rotulo(QStringLiteral("Opacidade"), 178, linha2, 60);
    nmbrOpacidade = new QSpinBox(g);
    nmbrOpacidade->setRange(0, 100);
    nmbrOpacidade->setValue(85);
    nmbrOpacidade->setButtonSymbols(QAbstractSpinBox::NoButtons);
    nmbrOpacidade->setGeometry(240, linha2, 50, 24);
    rotulo(QStringLiteral("%"), 292, linha2, 14);
    rotulo(QStringLiteral("Fonte"), 318, linha2, 40);
    cmbxFonte =
        lista({QStringLiteral("Pequena"), QStringLiteral("Média"), QStringLiteral("Grande")}, 1,
              368, linha2, 90);

    const int xIniciar = kListaX + kListaLargura + 72 - kBotaoLargura;
    btbtnAssinar = botao(tbshtAssinar, QStringLiteral("&Assinar Arquivos PDFs"),
                         QRect(xIniciar, 352, kBotaoLargura, kBotaoAltura));
    btbtnAssinar->setIcon(icone(this, QStyle::SP_DialogSaveButton));
    btbtnVerificarAssinados = botao(tbshtAssinar, QStringLiteral("&Provar Assinaturas "),
                                    QRect(xIniciar, 390, kBotaoLargura, kBotaoAltura));
    btbtnVerificarAssinados->setIcon(icone(this, QStyle::SP_DialogApplyButton));
}

void TfrmPrincipal::criarAbaUnirJPG()
{
    tbshtUnirJPG = new QWidget;
    tbshtUnirJPG->setObjectName(QStringLiteral("tbshtUnirJPG"));
    tbshtUnirJPG->setFocusPolicy(Qt::StrongFocus);
    pgcntrlPrincipal->addTab(tbshtUnirJPG, QStringLiteral("&7) Converter JPGs em PDF"));
    stctxtDescricaoUNIRJPG = descricao(
        tbshtUnirJPG,
        QStringLiteral("Utilize para converter em um arquivo PDF um ou mais arquivos JPG/JPEG. "
                       "(Enter : Abre arquivo, Del : Deleta da lista , F1: Informações)"));
    btbtnIncluirJPG = botao(tbshtUnirJPG, QStringLiteral("&Escolher Arquivos JPGs"),
                            QRect(kListaX, 26, kBotaoLargura, kBotaoAltura));
    btbtnLimparJPG = botao(tbshtUnirJPG, QStringLiteral("&Limpar Lista"),
                           QRect(kDireitaBotoes, 26, kBotaoLargura, kBotaoAltura));
    lstbxArquivosJPG = new QListWidget(tbshtUnirJPG);
    lstbxArquivosJPG->setGeometry(kListaX, 60, kListaLargura, kListaAltura);
    grpbxUnirBotoesJPGs = new QGroupBox(QStringLiteral("PDFs"), tbshtUnirJPG);
    grpbxUnirBotoesJPGs->setGeometry(kListaX + kListaLargura + 6, 56, 64, 304);
    spdbtnSubirJPG = botaoLateral(grpbxUnirBotoesJPGs, QStringLiteral("&Subir"),
                                  QStringLiteral("Subir PDF na lista"), 18);
    spdbtnDescerJPG = botaoLateral(grpbxUnirBotoesJPGs, QStringLiteral("&Descer"),
                                   QStringLiteral("Descer PDF na lista"), 80);
    spdbtnDeletarJPG = botaoLateral(grpbxUnirBotoesJPGs, QStringLiteral("&Remover"),
                                    QStringLiteral("Remover item selecionado"), 142);
    spdbtnVisualizarJPG = botaoLateral(grpbxUnirBotoesJPGs, QStringLiteral("&Visualizar"),
                                       QStringLiteral("Visualizar arquivo PDF"), 204);
    stctxtTotalJPG = new QLabel(tbshtUnirJPG);
    chckbxPaginasSeparadas =
        new QCheckBox(QStringLiteral("Cada imagem em páginas separadas"), tbshtUnirJPG);
    chckbxPaginasSeparadas->setChecked(true);
    chckbxPaginasSeparadas->setGeometry(kListaX, 392, 240, 22);
    chckbxPaginasSeparadas->hide();
    edtArquivofinalJPG = new QLineEdit(tbshtUnirJPG);
    edtArquivofinalJPG->setReadOnly(true);
    edtArquivofinalJPG->setFrame(false);
    edtArquivofinalJPG->setGeometry(kListaX, 392, 770, 22);
    btbtnSalvarPDFJPG = botao(tbshtUnirJPG, QStringLiteral("&Converter JPG em PDF"),
                              QRect(kDireitaBotoes, 388, kBotaoLargura, kBotaoAltura));
    btbtnSalvarPDFJPG->setIcon(icone(this, QStyle::SP_DialogSaveButton));
}

// ---- Window-wide operations ---------------------------------------------------------------

void TfrmPrincipal::carregarConfiguracao()
{
    TDadosConfiguracao& dados = dadosConfiguracao();
    SettingsStore::load(dados, AppPaths::configFile());
    if (const auto erro = SettingsStore::apply(dados, *this))
        Dialogs::instance().message(this, QStringLiteral("Erro"), *erro, Dialogs::Icon::Critical);
}

bool TfrmPrincipal::iniciarJob(Job* job, JobPresenter presenter)
{
    if (JobRunner::isBusy()) {
        delete job;
        return false;
    }
    presenter_ = std::move(presenter);
    desabilitacontrols();
    frmAviso = new TfrmAviso(this);
    frmAviso->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!JobRunner::start(job)) {
        closeProgress();
        habilitacontrols();
        return false;
    }
    return true;
}

void TfrmPrincipal::pgcntrlPrincipalChange()
{
    limparPainel();
    const int index = pgcntrlPrincipal->currentIndex();
    if (const auto tab = listTabAt(index)) {
        opndlgEscolherarquivos.multiplos = true;
        lstbxAtual = listaDaAba(*tab);
        if (*tab == ListTab::Assinar)
            mostrarAvisoToken(this);
    } else {
        opndlgEscolherarquivos.multiplos = false;
        edtAtual = index == 1 ? edtArquivoDividir : edtArquivoExportar;
    }
    const QString pasta = dadosConfiguracao().caminhoarquivos;
    if (!pasta.trimmed().isEmpty())
        opndlgSalvarArquivo.pastaInicial = pasta;

    switch (index) {
    case 0:
        tbshtUnirEnter();
        break;
    case 1:
        tbshtDividirEnter();
        break;
    case 2:
        tbshtExportarEnter();
        break;
    case 3:
        tbshtOtimizarEnter();
        break;
    case 4:
        tbshtProtegerEnter();
        break;
    case 5:
        tbshtAssinarEnter();
        break;
    default:
        tbshtUnirJPG->setFocus(Qt::OtherFocusReason);
        break;
    }
}

void TfrmPrincipal::pgcntrlPrincipalDrawTab(QPainter& painter, int index, const QRect& rect,
                                            bool active)
{
    const QColor fill = active ? QColor(128, 128, 128) : palette().color(QPalette::Button);
    painter.fillRect(rect, fill);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    const QString caption = pgcntrlPrincipal->tabText(index).mid(1);
    painter.setFont(negrito(pgcntrlPrincipal->tabBar()->font()));
    // Black captions, moved only as far as a dark style's button colour needs.
    painter.setPen(Styles::readableOn(Qt::black, fill));
    painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, caption);
}

void TfrmPrincipal::FormActivate()
{
    // Only what dead runs left goes: this session's folder and those of other live runs (a
    // command-line split working at the same time) stay.
    RunFolder::removeAbandoned(AppPaths::workFolder());
}

void TfrmPrincipal::tbshtUnirEnter()
{
    stctxtDescricaoUNIR->setFocus(Qt::OtherFocusReason);
}
void TfrmPrincipal::tbshtDividirEnter()
{
    stctxtDescricaoDIVIDIR->setFocus(Qt::OtherFocusReason);
}
void TfrmPrincipal::tbshtExportarEnter()
{
    stctxtDescricaoEXPORTAR->setFocus(Qt::OtherFocusReason);
}
void TfrmPrincipal::tbshtOtimizarEnter()
{
    stctxtDescricaoCONVERTER->setFocus(Qt::OtherFocusReason);
}
void TfrmPrincipal::tbshtProtegerEnter()
{
    stctxtDescricaoPROTEGER->setFocus(Qt::OtherFocusReason);
}
void TfrmPrincipal::tbshtAssinarEnter()
{
    stctxtDescricaoASSINAR->setFocus(Qt::OtherFocusReason);
}

void TfrmPrincipal::btbtnConfigurarClick()
{
    TfrmConfigurar::abrir(frmConfigurar, *this, this);
}

void TfrmPrincipal::btbtnSobreClick()
{
    if (frmSobre)
        return;
    frmSobre = new TfrmSobre();
}

void TfrmPrincipal::stctxtLNKClick()
{
    DesktopShell::instance().openUrl(MakerAddresses::site());
}

void TfrmPrincipal::abrirArquivo(const QString& path)
{
    DesktopShell::instance().openFile(path);
}

bool TfrmPrincipal::BrowseForFolder(QString& Foldr, const QString& Title, QWidget* parent)
{
    const QString chosen = Dialogs::instance().folder(parent, Title);
    if (chosen.isEmpty())
        return false;
    Foldr = AppPaths::withTrailingSeparator(chosen);
    return true;
}

// ---- Control states -----------------------------------------------------------------------

std::vector<QWidget*> TfrmPrincipal::controlesDoJob() const
{
    return {
        // tab 0, merge
        btbtnIncluirPDF, btbtnLimpar, lstbxArquivos, spdbtnSubir, spdbtnDescer, spdbtnDeletar,
        spdbtnVisualizarUnir, chckbxUnircomPDFA, btbtnSalvarPDF,
        // tab 1, split
        btbtnArquivoDividir, btbtnDiretorioDividir, spndtTamanho, btbrnAlternarTipoDividir,
        chckbxDividircomPDFA, btbtnDividir, spdbtnVisualizarDividir,
        // tab 2, export
        btbtnArquivoExportar, btbtnDiretorioExportar, rdbtnPDF, rdbtnJPG, rdbtnPNG, rdbtnTXT,
        rdbtnTiff, chckbxExportarcomPDFA, btbtnExportar, spdbtnVisualizarExportar,
        // tab 3, optimise
        btbtnIncluirPDFOtimizar, btbtnLimparOtimizar, lstbxArquivosOtimizar, spdbtnDeletarOtimizar,
        spdbtnVisualizarConverter, chckbxCompactarcomPDFA, chckbxQualidadePDFA, btbtnOtimizar,
        // tab 4, protect
        btbtnIncluirPDFProteger, btbtnLimparProteger, lstbxArquivosProteger, spdbtnDeletarProteger,
        spdbtnVisualizarProteger, chckbxQualidadeProtegerPDFA, btbtnProteger,
        // tab 5, sign
        btbtnIncluirPDFAssinar, btbtnLimparAssinar, lstbxArquivosAssinar, spdbtnDeletarAssinar,
        spdbtnVisualizarAssinar, chckbxExibirCarimboAssinatura, grpbxPosicionamentoAssinatura,
        btbtnAssinar, btbtnVerificarAssinados};
}

void TfrmPrincipal::desabilitacontrols()
{
    for (QWidget* w : controlesDoJob())
        w->setEnabled(false);
    // The images tab stays usable, but its start waits for the running job.
    jobEmAndamento_ = true;
    btbtnSalvarPDFJPG->setEnabled(false);
}

void TfrmPrincipal::habilitacontrols()
{
    for (QWidget* w : controlesDoJob())
        w->setEnabled(true);
    chckbxExportarcomPDFA->setEnabled(rdbtnPDF->isChecked());
    grpbxPosicionamentoAssinatura->setEnabled(chckbxExibirCarimboAssinatura->isChecked());
    jobEmAndamento_ = false;
    btbtnSalvarPDFJPG->setEnabled(iniciarJPGDesejado_);
}

// ---- JobHost ------------------------------------------------------------------------------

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
    if (frmAviso && frmAviso->isVisible()) {
        frmAviso->close();
        // The main window is active again, as the progress window leaves it.
        activateWindow();
    }
}

QWidget* TfrmPrincipal::parentForJobDialogs()
{
    if (frmAviso && frmAviso->isVisible())
        return frmAviso;
    return this;
}

void TfrmPrincipal::jobEnded(const JobReport& report)
{
    if (presenter_.comesOverProgress(report))
        presenter_.present(report, parentForJobDialogs());
    closeProgress();
    habilitacontrols();
    if (!presenter_.comesOverProgress(report))
        presenter_.present(report, parentForJobDialogs());
}

// ---- Settings -----------------------------------------------------------------------------

void TfrmPrincipal::setDefaultFolder(const QString& caminhoarquivos)
{
    opndlgSalvarArquivo.pastaInicial = caminhoarquivos;
    edtDiretorioExportar->setText(caminhoarquivos);
    edtDiretorioDividir->setText(caminhoarquivos);
}

void TfrmPrincipal::selectTab(int index)
{
    selecionandoSemEvento_ = true;
    pgcntrlPrincipal->setCurrentIndex(index);
    selecionandoSemEvento_ = false;
}

void TfrmPrincipal::setStampShown(bool shown)
{
    chckbxExibirCarimboAssinatura->setChecked(shown);
    chckbxExibirCarimboAssinaturaClick();
}

void TfrmPrincipal::setStampLastPage(bool lastPage)
{
    // Radio buttons of one group: setting one clears the other.
    (lastPage ? rdbtnUltimaPagina : rdbtnPrimeiraPagina)->setChecked(true);
}

namespace {
// An item index outside the list leaves it with no selection.
void selecionarItem(QComboBox* c, int index)
{
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}
} // namespace

void TfrmPrincipal::setVerticalIndex(int index)
{
    selecionarItem(cmbxPosicaoVertical, index);
}
void TfrmPrincipal::setHorizontalIndex(int index)
{
    selecionarItem(cmbxPosicaoHorizontal, index);
}
void TfrmPrincipal::setOpacity(int value)
{
    nmbrOpacidade->setValue(value);
}
void TfrmPrincipal::setSizeIndex(int index)
{
    selecionarItem(cmbxFonte, index);
}
void TfrmPrincipal::setImageSideIndex(int index)
{
    selecionarItem(cmbxPosicaoCarimbo, index);
}

void TfrmPrincipal::applyStyle(const QString& name)
{
    Styles::apply(name, this);
}

// ---- Close and activation -----------------------------------------------------------------

void TfrmPrincipal::closeEvent(QCloseEvent* event)
{
    // The running job reports to this window; leaving now would cut it off half-way and
    // leave its output unfinished.
    if (JobRunner::isBusy()) {
        Dialogs::instance().message(
            this, QStringLiteral("Aviso"),
            QStringLiteral("Aguarde o término do processamento antes de sair da aplicação."));
        event->ignore();
        return;
    }
    if (!Dialogs::instance().question(this, QStringLiteral("Confirmação"),
                                      QStringLiteral(" Deseja sair da aplicação ? "))) {
        event->ignore();
        return;
    }
    TDadosConfiguracao& dados = dadosConfiguracao();
    dados.abapadrao = QString::number(pgcntrlPrincipal->currentIndex());
    SettingsStore::save(dados, AppPaths::configFile());
    if (frmSobre)
        frmSobre->close();
    if (frmConfigurar)
        frmConfigurar->close();
    event->accept();
    Q_EMIT encerrar();
}

void TfrmPrincipal::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// ---- Per-widget handlers ------------------------------------------------------------------

TfrmPrincipal::Hooks& TfrmPrincipal::hooks(QWidget* w)
{
    for (auto& h : hooks_)
        if (h->widget == w)
            return *h;
    hooks_.push_back(std::make_unique<Hooks>());
    hooks_.back()->widget = w;
    w->installEventFilter(this);
    return *hooks_.back();
}

void TfrmPrincipal::aoEntrar(QWidget* w, std::function<void()> fn)
{
    hooks(w).entrar.push_back(std::move(fn));
}
void TfrmPrincipal::aoSair(QWidget* w, std::function<void()> fn)
{
    hooks(w).sair.push_back(std::move(fn));
}
void TfrmPrincipal::aoTeclar(QWidget* w, std::function<void(int)> fn)
{
    hooks(w).teclar.push_back(std::move(fn));
}
void TfrmPrincipal::aoMoverMouse(QWidget* w, std::function<void()> fn)
{
    w->setMouseTracking(true);
    hooks(w).mouse.push_back(std::move(fn));
}

bool TfrmPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    // Lists first: their enter, exit, key and double-click handling.
    for (const AbaLista& aba : abasLista_) {
        if (watched == aba.list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            // Let the list select the clicked item first.
            QTimer::singleShot(0, this, [this, list = aba.list] { lstbxArquivosDblClick(list); });
            return false;
        }
        if (watched != aba.list)
            continue;
        switch (event->type()) {
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                lstbxArquivosEnter(aba.list);
            break;
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                lstbxArquivosExit(aba.list);
            break;
        case QEvent::KeyPress:
            lstbxArquivosKeyDown(aba.list, static_cast<QKeyEvent*>(event)->key());
            break;
        case QEvent::KeyRelease:
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                lstbxArquivosKeyUp(aba.list);
            break;
        default:
            break;
        }
        return false;
    }

    for (const auto& h : hooks_) {
        if (h->widget != watched)
            continue;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            // Copies: a handler may add handlers.
            const auto fns = event->type() == QEvent::FocusIn ? h->entrar : h->sair;
            for (const auto& fn : fns)
                fn();
            break;
        }
        case QEvent::KeyPress: {
            const auto fns = h->teclar;
            for (const auto& fn : fns)
                fn(static_cast<QKeyEvent*>(event)->key());
            break;
        }
        case QEvent::MouseMove:
        case QEvent::Enter: {
            const auto fns = h->mouse;
            for (const auto& fn : fns)
                fn();
            break;
        }
        default:
            break;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
