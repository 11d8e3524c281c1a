// The main window: creation of the header, the tabs and the bottom strip, the tab change and
// drawing, activation, the control states while a job runs, the settings applied at creation
// and saved at exit, and the front end of the jobs.

#include "ui/window/untPrincipal.h"

#include "core/jobs/Job.h"
#include "core/jobs/JobRunner.h"
#include "core/platform/AppPaths.h"
#include "core/platform/DesktopShell.h"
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
#include "ui/tabs/ExportTab.h"
#include "ui/tabs/ImagesTab.h"
#include "ui/tabs/MergeTab.h"
#include "ui/tabs/OptimizeTab.h"
#include "ui/tabs/ProtectTab.h"
#include "ui/tabs/SignTab.h"
#include "ui/tabs/SplitTab.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSvgWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The page control's tab strip: every tab is drawn by the window (button-style tabs).
class TabBarDesenhada : public QTabBar
{
public:
    using Desenho = std::function<void(QPainter&, int, const QRect&, bool)>;
    // Keeps the window's drawing callback; the bar paints nothing except what this callback draws.
    TabBarDesenhada(Desenho desenho, QWidget* parent)
        : QTabBar(parent), desenho_(std::move(desenho))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Each tab gets its rectangle and whether it is the current one; the callback draws the
        // background, border and caption.
        for (int i = 0; i < count(); ++i)
            desenho_(painter, i, tabRect(i), i == currentIndex());
    }

    // The caption as drawn (without its "&") with a small margin.
    QSize tabSizeHint(int index) const override
    {
        const QFontMetrics fm(font());
        // mid(1) drops only the first character, the leading '&' of every caption from criarAbas.
        // For "&1) Unir arquivos PDF " the width is that of "1) Unir arquivos PDF " plus 12, and
        // the height is the font's plus 10.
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
        // The drawn bar is installed in the constructor, before any tab is added.
        setTabBar(new TabBarDesenhada(std::move(desenho), this));
    }
};

// Returns a bold copy of `base`; a pointSize of zero or less keeps the base size.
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
    // Steps down in half points from `pointSize` to 6 points. Example: pointSize 8 tries 8, 7.5, 7
    // and so on, stopping at the first size where the widths plus one margin per text add up to at
    // most `width`.
    for (int size = pointSize * 2; size >= 12; --size) {
        font.setPointSizeF(size / 2.0);
        const QFontMetrics fm(font);
        int total = 0;
        for (const QString& t : texts)
            total += fm.horizontalAdvance(t) + margin;
        if (total <= width)
            break;
    }
    // If nothing fits, the font is left at 6 points, the last size tried.
    return font;
}

} // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Zolvane - Manipulador de arquivos PDF"));
    // The pointing-hand cursor is set on the whole window, so children without a cursor of their
    // own show it too.
    setCursor(Qt::PointingHandCursor);
    QFont base = font();
    // Point size 8 is the base font the children inherit; negrito and caber derive their bold and
    // fitted fonts from it.
    base.setPointSize(8);
    setFont(base);

    // Creation order is the keyboard order: link, top buttons, panel, "&Sair", pages.
    criarBarraSuperior();
    criarPainel();
    btbtnSair = botao(QStringLiteral("&Sair"), QStringLiteral("btbtnSair"));
    Styles::setStandardIcon(btbtnSair, QStyle::SP_DialogCloseButton);
    criarAbas();

    auto* topo = new QHBoxLayout;
    topo->setSpacing(4);
    topo->addWidget(Image1);
    topo->addWidget(stctxtLNK);
    topo->addStretch(1);
    topo->addWidget(btbtnConfigurar);
    topo->addWidget(btbtnSobre);
    auto* baixo = new QHBoxLayout;
    baixo->setSpacing(2);
    baixo->addWidget(grpbxInformacoes, 1);
    baixo->addWidget(btbtnSair, 0, Qt::AlignVCenter);
    // The whole arrangement sits in a scroll area: with large text (125 % scaling) it may
    // need more room than a laptop's screen has, and the window can still be made smaller
    // than it, every control reachable by scrolling.
    conteudo_ = new QWidget;
    conteudo_->setObjectName(QStringLiteral("conteudoPrincipal"));
    auto* layout = new QVBoxLayout(conteudo_);
    layout->setContentsMargins(2, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(topo);
    layout->addWidget(pgcntrlPrincipal, 1);
    layout->addLayout(baixo);
    // With setWidgetResizable, the content follows the viewport while there is room and keeps its
    // minimum size hint otherwise, which is when scroll bars appear.
    rolagem_ = new QScrollArea(this);
    rolagem_->setObjectName(QStringLiteral("rolagemPrincipal"));
    rolagem_->setFrameShape(QFrame::NoFrame);
    rolagem_->setWidgetResizable(true);
    rolagem_->setWidget(conteudo_);
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    externo->addWidget(rolagem_);
    // Set before resize, because tamanhoInicial expands to minimumSize.
    ajustarTamanhoMinimo();
    resize(tamanhoInicial());

    connect(btbtnConfigurar, &QPushButton::clicked, this, &TfrmPrincipal::btbtnConfigurarClick);
    connect(btbtnSobre, &QPushButton::clicked, this, &TfrmPrincipal::btbtnSobreClick);
    connect(btbtnSair, &QPushButton::clicked, this, &QWidget::close);
    connect(stctxtLNK, &ClickableLabel::clicked, this, &TfrmPrincipal::stctxtLNKClick);
    // selectTab sets selecionandoSemEvento_ around its own index change, so that change skips
    // pgcntrlPrincipalChange.
    connect(pgcntrlPrincipal, &QTabWidget::currentChanged, this, [this] {
        if (!selecionandoSemEvento_)
            pgcntrlPrincipalChange();
    });
    // Every focus change in the application reaches focoMudou, which ignores those outside this
    // window.
    connect(qApp, &QApplication::focusChanged, this, &TfrmPrincipal::focoMudou);

    instalarTeclado();
    instalarArrastar();

    // The panel shows placeholder texts before the stored settings are loaded and applied.
    limparPainel();
    carregarConfiguracao();

    // Centres on the primary screen's available area; without a screen the window stays where it
    // is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmPrincipal::~TfrmPrincipal()
{
    // Both filters were installed on the application object, so they are taken off it before they
    // are destroyed along with this window, their parent.
    if (keyPreview_)
        qApp->removeEventFilter(keyPreview_);
    if (dropFilter_)
        qApp->removeEventFilter(dropFilter_);
    // The about form is created without a parent, so it is deleted here rather than with the
    // window; each form is deleted only while its pointer is set.
    if (frmSobre)
        delete frmSobre.data();
    if (frmConfigurar)
        delete frmConfigurar.data();
}

bool TfrmPrincipal::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The base handling runs first; a layout request then reapplies the fixed minimum, so it stays
    // 1075 x 584 whatever the layout computes.
    if (event->type() == QEvent::LayoutRequest)
        ajustarTamanhoMinimo();
    return handled;
}

void TfrmPrincipal::ajustarTamanhoMinimo()
{
    // The arrangement is drawn for 1075 x 584: the window is never smaller. When the text
    // needs more (a larger font, a scaled desktop) the arrangement grows inside the scroll
    // area, and the window only as far as the screen allows (tamanhoInicial).
    setMinimumSize(QSize(1075, 584));
}

QSize TfrmPrincipal::tamanhoInicial() const
{
    // Example: content needing 1200 x 700 on a 1366 x 728 available area is bounded to 1350 x 680,
    // giving 1200 x 680, which is already at least 1075 x 584.
    QSize size = conteudo_->minimumSizeHint().expandedTo(minimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Room for the window's frame and title bar, which the window manager adds.
        const QSize livre = screen->availableGeometry().size() - QSize(16, 48);
        size = size.boundedTo(livre).expandedTo(minimumSize());
    }
    return size;
}

// ---- Creation -----------------------------------------------------------------------------

QPushButton* TfrmPrincipal::botao(const QString& caption, const QString& objectName)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    // Window buttons are at least 130 x 45. They go into the window's own accelerator list, which
    // acelerador searches before any tab's.
    b->setMinimumSize(130, 45);
    aceleradores_.push_back(b);
    return b;
}

void TfrmPrincipal::criarBarraSuperior()
{
    auto* logo = new QSvgWidget(QStringLiteral(":/ui/logo.svg"), this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setFixedSize(88, 49);
    Image1 = logo;

    stctxtLNK = new ClickableLabel(QString(), this);
    stctxtLNK->setObjectName(QStringLiteral("stctxtLNK"));
    stctxtLNK->setMinimumHeight(50);
    // stctxtLNK must exist first, since mostrarSite sets its text, font, cursor, tooltip and
    // focus.
    mostrarSite(MakerAddresses::site());

    btbtnConfigurar = botao(QStringLiteral("&Configurações"), QStringLiteral("btbtnConfigurar"));
    btbtnConfigurar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btbtnSobre = botao(QStringLiteral("&Info"), QStringLiteral("btbtnSobre"));
    btbtnSobre->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
}

void TfrmPrincipal::criarAbas()
{
    // The tab widget's bar forwards each tab's painting to pgcntrlPrincipalDrawTab.
    pgcntrlPrincipal =
        new PaginasPrincipal([this](QPainter& p, int i, const QRect& r,
                                    bool active) { pgcntrlPrincipalDrawTab(p, i, r, active); },
                             this);
    pgcntrlPrincipal->setObjectName(QStringLiteral("pgcntrlPrincipal"));
    pgcntrlPrincipal->setFont(negrito(font()));
    pgcntrlPrincipal->tabBar()->setExpanding(false);
    pgcntrlPrincipal->tabBar()->setDrawBase(false);

    // The order of abas_ is the page order. abaArquivo, setDefaultFolder and grpbxInformacoesExit
    // take 1 and 2 as the split and export pages, and painelDaLista and abaAssinar index this
    // vector by ListTab value.
    abas_ = {new MergeTab(*this),    new SplitTab(*this),   new ExportTab(*this),
             new OptimizeTab(*this), new ProtectTab(*this), new SignTab(*this),
             new ImagesTab(*this)};
    const QString legendas[] = {
        QStringLiteral("&1) Unir arquivos PDF "),    QStringLiteral("&2) Dividir arquivo PDF "),
        QStringLiteral("&3) Exportar arquivo PDF "), QStringLiteral("&4) Otimizar arquivos PDF"),
        QStringLiteral("&5) Proteger arquivos PDF"), QStringLiteral("&6) Assinar arquivos PDF"),
        QStringLiteral("&7) Converter JPGs em PDF")};
    QStringList semAmpersand;
    for (size_t i = 0; i < abas_.size(); ++i) {
        pgcntrlPrincipal->addTab(abas_[i], legendas[i]);
        // The fit is measured on the captions without their '&', as the bar draws them.
        semAmpersand << legendas[i].mid(1);
    }
    // All seven captions, plus 12 pixels each, must fit in 1070 pixels, starting from 8 points in
    // bold.
    pgcntrlPrincipal->tabBar()->setFont(caber(negrito(font()), semAmpersand, 12, 1070, 8));
}

TabPage* TfrmPrincipal::aba(int index) const
{
    // An index out of range, such as -1 with no current page, gives null.
    return index >= 0 && index < int(abas_.size()) ? abas_[size_t(index)] : nullptr;
}

FileListPanel* TfrmPrincipal::painelDaLista(ListTab tab) const
{
    // Unchecked cast: `tab` must name a page that is a ListTabPage.
    return static_cast<ListTabPage*>(abas_[size_t(tab)])->painel();
}

SignTab* TfrmPrincipal::abaAssinar() const
{
    return static_cast<SignTab*>(abas_[size_t(ListTab::Assinar)]);
}

SourceFilePage* TfrmPrincipal::abaArquivo(int index) const
{
    // Unchecked cast: `index` must name a page that is a SourceFilePage.
    return static_cast<SourceFilePage*>(abas_[size_t(index)]);
}

// ---- Window-wide operations ---------------------------------------------------------------

void TfrmPrincipal::carregarConfiguracao()
{
    TDadosConfiguracao& dados = dadosConfiguracao();
    SettingsStore::load(dados, AppPaths::configFile());
    // When apply returns an error text, it is shown in a critical message and creation goes on.
    if (const auto erro = SettingsStore::apply(dados, *this))
        Dialogs::instance().message(this, QStringLiteral("Erro"), *erro, Dialogs::Icon::Critical);
}

bool TfrmPrincipal::iniciarJob(Job* job, JobPresenter presenter)
{
    // While another job runs, this job is deleted here and nothing else changes.
    if (JobRunner::isBusy()) {
        delete job;
        return false;
    }
    // The presenter is kept until jobEnded, which uses it to show the result.
    presenter_ = std::move(presenter);
    desabilitacontrols();
    frmAviso = new TfrmAviso(this);
    // Cancelling in the progress window reaches the job through its cancelar slot.
    connect(frmAviso, &TfrmAviso::cancelamentoPedido, job, &Job::cancelar);
    frmAviso->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // If the runner does not start the job, the progress window closes and the controls are
    // enabled again.
    if (!JobRunner::start(job)) {
        closeProgress();
        habilitacontrols();
        return false;
    }
    return true;
}

void TfrmPrincipal::pgcntrlPrincipalChange()
{
    // Each tab change first resets the panel, then points the current list or edit at the new
    // page.
    limparPainel();
    const int index = pgcntrlPrincipal->currentIndex();
    if (const auto tab = listTabAt(index)) {
        // List tabs let the open dialog pick several files; file tabs pick one.
        opndlgEscolherarquivos.multiplos = true;
        lstbxAtual = painelDaLista(*tab)->lista();
        if (*tab == ListTab::Assinar)
            mostrarAvisoToken(this);
    } else {
        opndlgEscolherarquivos.multiplos = false;
        // Only one of lstbxAtual and edtAtual changes per switch; the other keeps the value of the
        // last page of its kind.
        edtAtual = abaArquivo(index)->edicaoArquivo();
    }
    const QString pasta = dadosConfiguracao().caminhoarquivos;
    // A blank configured folder leaves the save dialog's start folder as it was.
    if (!pasta.trimmed().isEmpty())
        opndlgSalvarArquivo.pastaInicial = pasta;
    aba(index)->entrar();
}

void TfrmPrincipal::pgcntrlPrincipalDrawTab(QPainter& painter, int index, const QRect& rect,
                                            bool active)
{
    // The active tab is filled mid grey and the others with the style's button colour; each gets a
    // light grey border.
    const QColor fill = active ? QColor(128, 128, 128) : palette().color(QPalette::Button);
    painter.fillRect(rect, fill);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    const QString caption = pgcntrlPrincipal->tabText(index).mid(1);
    painter.setFont(negrito(pgcntrlPrincipal->tabBar()->font()));
    // Black captions, moved only as far as a dark style's button colour needs.
    painter.setPen(Styles::readableOn(Qt::black, fill, Styles::kDrawnTextContrast));
    // The caption, without its leading '&', is drawn 2 pixels in from the top left of the tab.
    painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, caption);
}

// Called from changeEvent each time the window becomes active.
void TfrmPrincipal::FormActivate()
{
    // Only what dead runs left goes: this session's folder and those of other live runs (a
    // command-line split working at the same time) stay.
    RunFolder::removeAbandoned(AppPaths::workFolder());
}

void TfrmPrincipal::btbtnConfigurarClick()
{
    TfrmConfigurar::abrir(frmConfigurar, *this, this);
}

void TfrmPrincipal::btbtnSobreClick()
{
    // While the about form exists, a second click does nothing.
    if (frmSobre)
        return;
    frmSobre = new TfrmSobre();
}

void TfrmPrincipal::mostrarSite(const QString& site)
{
    // A placeholder address shows the product name as plain text: no link target, no hand cursor,
    // no tooltip and no focus.
    const bool link = !MakerAddresses::isPlaceholder(site);
    site_ = link ? site : QString();
    const QString text = link ? site : QStringLiteral("Zolvane - Manipulador de arquivos PDF");
    stctxtLNK->setText(text);
    // Fitted from 30 points down so the text fits in 496 pixels, with no margin.
    stctxtLNK->setFont(caber(negrito(font()), {text}, 0, 496, 30));
    if (link)
        stctxtLNK->setCursor(Qt::PointingHandCursor);
    else
        stctxtLNK->unsetCursor();
    stctxtLNK->setToolTip(link ? QStringLiteral("Acessar site : ") + site : QString());
    // TabFocus makes the link reachable with Tab but not focused by clicking.
    stctxtLNK->setFocusPolicy(link ? Qt::TabFocus : Qt::NoFocus);
}

void TfrmPrincipal::stctxtLNKClick()
{
    // site_ is empty exactly when mostrarSite got a placeholder, so a click then does nothing.
    if (!site_.isEmpty())
        DesktopShell::instance().openUrl(site_);
}

void TfrmPrincipal::abrirArquivo(const QString& path)
{
    DesktopShell::instance().openFile(path);
}

void TfrmPrincipal::receberArquivos(const QStringList& paths)
{
    // An empty list does nothing, not even the tab switch.
    if (paths.isEmpty())
        return;
    // The list tabs' values are their page indices.
    const ListTab tab = listTabAt(pgcntrlPrincipal->currentIndex()).value_or(ListTab::Unir);
    // On a file tab, where listTabAt gives nothing, the files go to the merge tab, which is
    // selected first; the selection runs the usual tab-change handling.
    pgcntrlPrincipal->setCurrentIndex(int(tab));
    painelDaLista(tab)->receberArquivos(paths);
}

// ---- Control states -----------------------------------------------------------------------

std::vector<QWidget*> TfrmPrincipal::controlesDoJob() const
{
    // Concatenates each tab's locked controls in page order.
    std::vector<QWidget*> out;
    for (const TabPage* t : abas_) {
        const std::vector<QWidget*> c = t->controlesDoJob();
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

void TfrmPrincipal::desabilitacontrols()
{
    for (TabPage* t : abas_)
        t->antesDoJob();
}

void TfrmPrincipal::habilitacontrols()
{
    for (TabPage* t : abas_)
        t->aposJob();
}

// ---- JobHost ------------------------------------------------------------------------------

void TfrmPrincipal::setProgressText(const QString& text)
{
    // Progress calls are ignored while frmAviso is null.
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
    // The main window is activated again only when a shown progress window is actually closed
    // here.
    if (frmAviso && frmAviso->isVisible()) {
        frmAviso->close();
        activateWindow();
    }
}

QWidget* TfrmPrincipal::parentForJobDialogs()
{
    // Dialogs raised during a job sit above the visible progress window; otherwise they sit above
    // the main window.
    if (frmAviso && frmAviso->isVisible())
        return frmAviso;
    return this;
}

void TfrmPrincipal::jobEnded(const JobReport& report)
{
    // A failed signing's own message comes over the progress window; every other end after it.
    if (presenter_.comesOverProgress(report))
        presenter_.present(report, parentForJobDialogs());
    // Between the two present calls the progress window closes and the controls unlock, so later
    // messages appear over the main window with its controls usable.
    closeProgress();
    habilitacontrols();
    if (!presenter_.comesOverProgress(report))
        presenter_.present(report, parentForJobDialogs());
}

// ---- Settings -----------------------------------------------------------------------------

void TfrmPrincipal::setDefaultFolder(const QString& caminhoarquivos)
{
    // Sets the save dialog's start folder and the folder edits of the export (2) and split (1)
    // pages.
    opndlgSalvarArquivo.pastaInicial = caminhoarquivos;
    abaArquivo(2)->edicaoPasta()->setText(caminhoarquivos);
    abaArquivo(1)->edicaoPasta()->setText(caminhoarquivos);
}

void TfrmPrincipal::selectTab(int index)
{
    // setCurrentIndex emits currentChanged within this call, so the flag suppresses only this one
    // change.
    selecionandoSemEvento_ = true;
    pgcntrlPrincipal->setCurrentIndex(index);
    selecionandoSemEvento_ = false;
}

void TfrmPrincipal::setStampShown(bool shown)
{
    // This setter and the ones below only forward a setting to the sign tab.
    abaAssinar()->setStampShown(shown);
}
void TfrmPrincipal::setStampLastPage(bool lastPage)
{
    abaAssinar()->setStampLastPage(lastPage);
}
void TfrmPrincipal::setVerticalIndex(int index)
{
    abaAssinar()->setVerticalIndex(index);
}
void TfrmPrincipal::setHorizontalIndex(int index)
{
    abaAssinar()->setHorizontalIndex(index);
}
void TfrmPrincipal::setOpacity(int value)
{
    abaAssinar()->setOpacity(value);
}
void TfrmPrincipal::setSizeIndex(int index)
{
    abaAssinar()->setSizeIndex(index);
}
void TfrmPrincipal::setImageSideIndex(int index)
{
    abaAssinar()->setImageSideIndex(index);
}

void TfrmPrincipal::setSigningChoice(const QString& level, const QString& policy)
{
    abaAssinar()->setSigningChoice(level, policy);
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
    // Reached only when no job runs; declining the question keeps the window open and saves
    // nothing.
    if (!Dialogs::instance().question(this, QStringLiteral("Confirmação"),
                                      QStringLiteral(" Deseja sair da aplicação ? "))) {
        event->ignore();
        return;
    }
    TDadosConfiguracao& dados = dadosConfiguracao();
    // The current page index is stored as text in abapadrao and saved with the other settings.
    dados.abapadrao = QString::number(pgcntrlPrincipal->currentIndex());
    SettingsStore::save(dados, AppPaths::configFile());
    if (frmSobre)
        frmSobre->close();
    if (frmConfigurar)
        frmConfigurar->close();
    event->accept();
    // encerrar is emitted only after the close is accepted and the settings saved.
    Q_EMIT encerrar();
}

void TfrmPrincipal::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only a change to the active state counts, so losing activation runs no cleanup.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}
