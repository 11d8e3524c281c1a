#pragma once
// The main window: seven operation tabs, the file lists, the file information panel and the
// keyboard handling. Each operation tab's own handlers live in their own source file
// (untPrincipalUnir.cpp, untPrincipalDividir.cpp, untPrincipalOtimizar.cpp,
// untPrincipalAssinar.cpp, untPrincipalVerificar.cpp); the rest of the window is built in
// untPrincipal.cpp (creation, tabs, control states), untPrincipalListas.cpp (file lists and
// paste), untPrincipalPainel.cpp (information panel) and untPrincipalTeclado.cpp (keys).

#include "core/files/FileListRules.h"
#include "core/jobs/JobHost.h"
#include "core/jobs/untVerificarAssinaturas.h"
#include "core/settings/SettingsStore.h"
#include "ui/common/JobPresenter.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class ClickableLabel;
class Job;
class TfrmAviso;
class TfrmConfigurar;
class TfrmSobre;

// The shared file-open dialog of the window: its file types are set by each caller, its
// selection mode by the tab change.
struct TOpenDialog
{
    QString filter;        // Qt filter text: "Arquivos PDF (*.pdf)" or several joined by ";;"
    bool multiplos = true; // several files may be chosen
    QString pastaInicial;

    // Shows the dialog; the chosen files in the dialog's order, empty when cancelled.
    QStringList executar(QWidget* parent) const;
};

// The shared file-save dialog (merge and images): one file type "Arquivo PDF" / "*.pdf",
// default extension "pdf", no question before an existing file is replaced.
struct TSaveDialog
{
    QString pastaInicial;
    QString nomeArquivo;

    // Shows the dialog; the chosen name, empty when cancelled.
    QString executar(QWidget* parent) const;
};

class TfrmPrincipal : public QWidget, public JobHost, public SettingsStore::Target
{
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // ---- Window-wide operations -------------------------------------------------------

    // Loads "config.ini" into the settings record and applies it (creation step). A value that
    // does not convert is reported in a message box and the remaining steps are skipped.
    void carregarConfiguracao();

    // The start sequence: locks the job-sensitive controls, shows the progress window and the
    // hourglass and starts `job` (one job at a time); `presenter` says the end. Returns false
    // (nothing shown, job deleted) when another job runs.
    bool iniciarJob(Job* job, JobPresenter presenter = {});

    // The tab-change handling: panel placeholders, current list or edit, open-dialog options,
    // the token-model warning on the sign tab, the save dialog's folder and the focus.
    void pgcntrlPrincipalChange();
    // Draws one tab: grey when active, the caption without its "&" in bold black.
    void pgcntrlPrincipalDrawTab(QPainter& painter, int index, const QRect& rect, bool active);
    // Activation: empties the work folder (skipped while a job keeps files there).
    void FormActivate();

    // The tab sheets' enter handling: the focus goes to the tab's description text.
    void tbshtUnirEnter();
    void tbshtDividirEnter();
    void tbshtExportarEnter();
    void tbshtOtimizarEnter();
    void tbshtProtegerEnter();
    void tbshtAssinarEnter();

    void btbtnConfigurarClick();
    void btbtnSobreClick();
    void stctxtLNKClick();

    // Opens a file with the desktop's default program (failures are not reported).
    void abrirArquivo(const QString& path);
    // Files handed to the program at start (command line, "Abrir com" of the file manager): they
    // join the current tab's list, or the merge list when the current tab has none, as if chosen
    // with "Incluir"; files the list does not take are left out.
    void receberArquivos(const QStringList& paths);

    // Folder picker titled `Title`: true and `Foldr` set (with a trailing separator) when a
    // folder was chosen; false and `Foldr` untouched when cancelled.
    static bool BrowseForFolder(QString& Foldr, const QString& Title, QWidget* parent = nullptr);

    // ---- File lists -------------------------------------------------------------------

    // The selected row of a list, -1 when nothing is selected.
    static int itemIndex(const QListWidget* list);
    // Selects row `index` (-1 clears the selection).
    static void setItemIndex(QListWidget* list, int index);

    // The list tab a list belongs to.
    ListTab abaDaLista(const QListWidget* list) const;
    QListWidget* listaDaAba(ListTab tab) const;

    // Count label and start buttons after `action` on `tab`, from the list's current count.
    void atualizarContagem(ListTab tab, ListAction action);
    // Enables or disables the tab's start button(s) (the images start waits for a running job).
    void habilitarIniciar(ListTab tab, bool enabled);

    // Add from the open dialog, clear, remove, move and preview, per list tab.
    void incluirArquivos(ListTab tab);
    void limparLista(ListTab tab);
    void removerSelecionado(ListTab tab);
    void moverSelecionado(ListTab tab, int delta);
    void visualizarSelecionado(ListTab tab, bool focusBack = true);

    void btbtnIncluirPDFClick();
    void btbtnLimparClick();
    void spdbtnDeletarClick();
    void spdbtnSubirClick();
    void spdbtnDescerClick();
    void spdbtnVisualizarUnirClick();
    void spdbtnSubirJPGClick();
    void spdbtnDescerJPGClick();

    // List events (the tabs share one handler each, told apart by the list).
    void lstbxArquivosEnter(QListWidget* list);
    void lstbxArquivosExit(QListWidget* list);
    void lstbxArquivosClick(QListWidget* list);
    void lstbxArquivosDblClick(QListWidget* list);
    void lstbxArquivosKeyDown(QListWidget* list, int key);
    void lstbxArquivosKeyUp(QListWidget* list);

    // Paste of files copied in the file manager into a list (replacing its items) or into the
    // file edit of tab 1 or 2 (the first PDF). A clipboard without files changes nothing;
    // returns whether the clipboard held files.
    bool copiaAreaTransferencia(QListWidget* list);
    bool copiaAreaTransferencia(QLineEdit* edit);

    // Preview of the file of tab 1 or 2.
    void spdbtnVisualizarDividirClick();
    void spdbtnVisualizarExportarClick();
    void edtArquivofinalMouseMove();

    // ---- Information panel ------------------------------------------------------------

    // Fills the panel from `path`; a file that does not exist leaves it unchanged.
    void PropriedadesArquivoPDF(const QString& path);
    // Puts the placeholders back.
    void limparPainel();
    // The focus left the panel: back to the current file edit (tabs 1, 2) or list.
    void grpbxInformacoesExit();

    // ---- Keyboard ---------------------------------------------------------------------

    // Window-level key preview: Ctrl+V pastes into the active tab's list or file edit. Never
    // consumes the key.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // Alt + letter or digit: tab selection or the first enabled control with that
    // accelerator. Returns whether something was pressed.
    bool acelerador(int key);

    // Runs `fn` when `w` receives or loses the focus, or gets a key press or release (after the
    // window's own key preview). For the tabs' own handlers.
    void aoEntrar(QWidget* w, std::function<void()> fn);
    void aoSair(QWidget* w, std::function<void()> fn);
    void aoTeclar(QWidget* w, std::function<void(int key)> fn);
    void aoMoverMouse(QWidget* w, std::function<void()> fn);

    // ---- Merge tab --------------------------------------------------------------------
    // The output choice of the merge and images starts: the save dialog (its default folder
    // as set before), then the chosen name into `saida` when it ends in ".pdf" (any case),
    // else `saida` emptied. Cancelled: "Informe o arquivo final PDF !" and false.
    bool escolherArquivoPDFFinal(QLineEdit* saida);
    void btbtnSalvarPDFClick();
    void unir();

    // ---- Split and export tabs (untPrincipalDividir.cpp) --------------------------------
    void btbtnArquivoDividirClick();
    void btbtnDiretorioDividirClick();
    void btbrnAlternarTipoDividirClick();
    void cmbxDivirPorPaginaClick();
    void btbtnDividirClick();
    void edtArquivoDividirChange();
    void edtArquivoDividirEnter();
    void edtArquivoDividirKeyDown(int key);
    void edtArquivoDividirMouseMove();
    void edtDiretorioDividirMouseMove();
    void btbtnArquivoExportarClick();
    void btbtnDiretorioExportarClick();
    void rdbtnPDFClick();
    void rdbtnJPGClick();
    void btbtnExportarClick();
    void edtArquivoExportarChange();
    void edtArquivoExportarEnter();
    void edtArquivoExportarKeyDown(int key);
    void edtArquivoExportarMouseMove();
    void edtDiretorioExportarMouseMove();

    // ---- Optimise, protect and images tabs (untPrincipalOtimizar.cpp) -------------------
    void chckbxQualidadePDFAClick();
    void btbtnOtimizarClick();
    void chckbxExibirSenhaClick();
    void chckbxQualidadeProtegerPDFAClick();
    void btbtnProtegerClick();
    void btbtnSalvarPDFJPGClick();
    void converterJPG();

    // ---- Sign tab (untPrincipalAssinar.cpp, untPrincipalVerificar.cpp) ------------------
    void chckbxExibirCarimboAssinaturaClick();
    void btbtnAssinarClick();
    void btbtnVerificarAssinadosClick();
    // The verification's end handler: runs on this thread once the job's thread has ended.
    void FinalizarThread();
    // Delivers the report of the last pass as relatoriopreview says (on screen or as a PDF).
    void visualizarRelVerificacaoAssinaturas();
    // The verification's result tables (clntdtstArquivos, clntdtstArquivosAssinaturas).
    TabelasVerificacao tabelasVerificacao;

    // Locks and unlocks the job-sensitive controls around a job.
    void desabilitacontrols();
    void habilitacontrols();
    // Closes the progress window (and restores the default cursor).
    void closeProgress();

    // ---- JobHost ----------------------------------------------------------------------
    void setProgressText(const QString& text) override;
    void setProgressMax(int max) override;
    void setProgressPos(int pos) override;
    void repaintProgress() override;
    // Closes the progress window, unlocks the controls and presents the report with the
    // presenter the job was started with.
    void jobEnded(const JobReport& report) override;
    // The parent of a dialog a job raises: the progress window while it is shown (so the
    // dialog opens above it), else the main window.
    QWidget* parentForJobDialogs();

    // ---- SettingsStore::Target ----------------------------------------------------------
    // The save dialog's default folder and the folder edits of tabs 1 and 2.
    void setDefaultFolder(const QString& caminhoarquivos) override;
    // Selects a tab without the tab-change handling (start-up).
    void selectTab(int index) override;
    void setStampShown(bool shown) override;
    void setStampLastPage(bool lastPage) override;
    void setVerticalIndex(int index) override;
    void setHorizontalIndex(int index) override;
    void setOpacity(int value) override;
    void setSizeIndex(int index) override;
    void setImageSideIndex(int index) override;
    void applyStyle(const QString& name) override;

    // The 50 controls that a job locks, in their table order.
    std::vector<QWidget*> controlesDoJob() const;

    // ---- Controls ---------------------------------------------------------------------
    // Top bar and bottom strip
    QWidget* Image1 = nullptr;
    ClickableLabel* stctxtLNK = nullptr;
    QPushButton* btbtnConfigurar = nullptr;
    QPushButton* btbtnSobre = nullptr;
    QPushButton* btbtnSair = nullptr;
    QTabWidget* pgcntrlPrincipal = nullptr;

    // Information panel
    QGroupBox* grpbxInformacoes = nullptr;
    QLabel* stctxtRotuloDiretorioArquivo = nullptr;
    QLabel* stctxtDiretorioArquivo = nullptr;
    QLabel* stctxtRotuloTamanho = nullptr;
    QLabel* stctxtTamanhoKBs = nullptr;
    QLabel* stctxtRotuloDataCriacao = nullptr;
    QLabel* stctxtDataCriacao = nullptr;
    QLabel* stctxtRotuloDataAlteracao = nullptr;
    QLabel* stctxtDataAlteracao = nullptr;
    QLabel* stctxtRotuloDataUltimoAcesso = nullptr;
    QLabel* stctxtDataUltimoAcesso = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* stctxtTotalPaginas = nullptr;

    // Tab 0, merge
    QWidget* tbshtUnir = nullptr;
    QLabel* stctxtDescricaoUNIR = nullptr;
    QPushButton* btbtnIncluirPDF = nullptr;
    QPushButton* btbtnLimpar = nullptr;
    QListWidget* lstbxArquivos = nullptr;
    QGroupBox* grpbxUnirBotoesPDFs = nullptr;
    QToolButton* spdbtnSubir = nullptr;
    QToolButton* spdbtnDescer = nullptr;
    QToolButton* spdbtnDeletar = nullptr;
    QToolButton* spdbtnVisualizarUnir = nullptr;
    QLabel* stctxtlblTotal = nullptr;
    QCheckBox* chckbxUnircomPDFA = nullptr;
    QPushButton* btbtnSalvarPDF = nullptr;
    QLineEdit* edtArquivofinal = nullptr;

    // Tab 1, split
    QWidget* tbshtDividir = nullptr;
    QLabel* stctxtDescricaoDIVIDIR = nullptr;
    QGroupBox* grpbxDividirEscolherArquivo = nullptr;
    QPushButton* btbtnArquivoDividir = nullptr;
    QLineEdit* edtArquivoDividir = nullptr;
    QGroupBox* grpbxDividirEscolherDiretorio = nullptr;
    QPushButton* btbtnDiretorioDividir = nullptr;
    QLineEdit* edtDiretorioDividir = nullptr;
    QGroupBox* grpbxDividirTamanhoMaximo = nullptr;
    QSpinBox* spndtTamanho = nullptr;
    QLabel* stctxtMegaBytes = nullptr;
    QLabel* stctDividir = nullptr;
    QPushButton* btbrnAlternarTipoDividir = nullptr;
    QGroupBox* grpbxDividirQuantidadePaginas = nullptr;
    QLabel* stctxtInformeComoDividir = nullptr;
    QComboBox* cmbxDivirPorPagina = nullptr;
    QLabel* stxPaginasPorArquivo = nullptr;
    QComboBox* cmbxPaginas = nullptr;
    QCheckBox* chckbxDividircomPDFA = nullptr;
    QPushButton* btbtnDividir = nullptr;
    QToolButton* spdbtnVisualizarDividir = nullptr;

    // Tab 2, export
    QWidget* tbshtExportar = nullptr;
    QLabel* stctxtDescricaoEXPORTAR = nullptr;
    QGroupBox* grpbxExportarEscolherArquivo = nullptr;
    QPushButton* btbtnArquivoExportar = nullptr;
    QLineEdit* edtArquivoExportar = nullptr;
    QGroupBox* grpbxExportarEscolherDiretorio = nullptr;
    QPushButton* btbtnDiretorioExportar = nullptr;
    QLineEdit* edtDiretorioExportar = nullptr;
    QGroupBox* grpbxExportarEscolherTipoArquivo = nullptr;
    QRadioButton* rdbtnPDF = nullptr;
    QRadioButton* rdbtnJPG = nullptr;
    QRadioButton* rdbtnPNG = nullptr;
    QRadioButton* rdbtnTiff = nullptr;
    QRadioButton* rdbtnTXT = nullptr;
    QCheckBox* chckbxExportarcomPDFA = nullptr;
    QPushButton* btbtnExportar = nullptr;
    QToolButton* spdbtnVisualizarExportar = nullptr;

    // Tab 3, optimise
    QWidget* tbshtOtimizar = nullptr;
    QLabel* stctxtDescricaoCONVERTER = nullptr;
    QPushButton* btbtnIncluirPDFOtimizar = nullptr;
    QPushButton* btbtnLimparOtimizar = nullptr;
    QListWidget* lstbxArquivosOtimizar = nullptr;
    QGroupBox* grpbxConverterBotoesPDFs = nullptr;
    QToolButton* spdbtnDeletarOtimizar = nullptr;
    QToolButton* spdbtnVisualizarConverter = nullptr;
    QLabel* stctxtTotalOtimizado = nullptr;
    QCheckBox* chckbxCompactarcomPDFA = nullptr;
    QCheckBox* chckbxQualidadePDFA = nullptr;
    QComboBox* cmbxNivelReducaoCompactar = nullptr;
    QPushButton* btbtnOtimizar = nullptr;

    // Tab 4, protect
    QWidget* tbshtProteger = nullptr;
    QLabel* stctxtDescricaoPROTEGER = nullptr;
    QPushButton* btbtnIncluirPDFProteger = nullptr;
    QPushButton* btbtnLimparProteger = nullptr;
    QListWidget* lstbxArquivosProteger = nullptr;
    QGroupBox* grpbxProtegerBotoesPDFs = nullptr;
    QToolButton* spdbtnDeletarProteger = nullptr;
    QToolButton* spdbtnVisualizarProteger = nullptr;
    QLabel* stctxtTotalProteger = nullptr;
    QGroupBox* grpbxProtegerSenha = nullptr;
    QLineEdit* mskdtSenha = nullptr;
    QCheckBox* chckbxExibirSenha = nullptr;
    QCheckBox* chckbxQualidadeProtegerPDFA = nullptr;
    QComboBox* cmbxNivelReducaoProteger = nullptr;
    QPushButton* btbtnProteger = nullptr;

    // Tab 5, sign
    QWidget* tbshtAssinar = nullptr;
    QLabel* stctxtDescricaoASSINAR = nullptr;
    QPushButton* btbtnIncluirPDFAssinar = nullptr;
    QPushButton* btbtnLimparAssinar = nullptr;
    QListWidget* lstbxArquivosAssinar = nullptr;
    QGroupBox* grpbxAssinarBotoesPDFs = nullptr;
    QToolButton* spdbtnDeletarAssinar = nullptr;
    QToolButton* spdbtnVisualizarAssinar = nullptr;
    QLabel* stctxtTotalAssinar = nullptr;
    QCheckBox* chckbxExibirCarimboAssinatura = nullptr;
    QGroupBox* grpbxPosicionamentoAssinatura = nullptr;
    QRadioButton* rdbtnPrimeiraPagina = nullptr;
    QRadioButton* rdbtnUltimaPagina = nullptr;
    QComboBox* cmbxPosicaoVertical = nullptr;
    QComboBox* cmbxPosicaoHorizontal = nullptr;
    QComboBox* cmbxPosicaoCarimbo = nullptr;
    QSpinBox* nmbrOpacidade = nullptr;
    QComboBox* cmbxFonte = nullptr;
    QPushButton* btbtnAssinar = nullptr;
    QPushButton* btbtnVerificarAssinados = nullptr;

    // Tab 6, images
    QWidget* tbshtUnirJPG = nullptr;
    QLabel* stctxtDescricaoUNIRJPG = nullptr;
    QPushButton* btbtnIncluirJPG = nullptr;
    QPushButton* btbtnLimparJPG = nullptr;
    QListWidget* lstbxArquivosJPG = nullptr;
    QGroupBox* grpbxUnirBotoesJPGs = nullptr;
    QToolButton* spdbtnSubirJPG = nullptr;
    QToolButton* spdbtnDescerJPG = nullptr;
    QToolButton* spdbtnDeletarJPG = nullptr;
    QToolButton* spdbtnVisualizarJPG = nullptr;
    QLabel* stctxtTotalJPG = nullptr;
    QCheckBox* chckbxPaginasSeparadas = nullptr;
    QPushButton* btbtnSalvarPDFJPG = nullptr;
    QLineEdit* edtArquivofinalJPG = nullptr;

    // Non-visual parts and window-wide state
    TOpenDialog opndlgEscolherarquivos;
    TSaveDialog opndlgSalvarArquivo;
    QListWidget* lstbxAtual = nullptr; // the current file list (unset until a list tab)
    QLineEdit* edtAtual = nullptr;     // the current file edit of tab 1 or 2 (unset at start)
    QPointer<TfrmAviso> frmAviso;
    QPointer<TfrmSobre> frmSobre;
    QPointer<TfrmConfigurar> frmConfigurar;

Q_SIGNALS:
    // The user confirmed leaving the program (the settings are saved by then).
    void encerrar();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criarBarraSuperior();
    void criarPainel();
    void criarAbaUnir();
    void criarAbaDividir();
    void criarAbaExportar();
    void criarAbaOtimizar();
    void criarAbaProteger();
    void criarAbaAssinar();
    void criarAbaUnirJPG();
    void conectarListas();
    // Each operation tab wires its own handlers (in its own source file).
    void conectarUnir();
    void conectarDividir();
    void conectarOtimizar();
    void conectarAssinar();
    void conectarVerificar();

    // Creation helpers: the accelerator order is the creation order.
    QPushButton* botao(QWidget* parent, const QString& caption, const QRect& geometry);
    QToolButton* botaoLateral(QWidget* parent, const QString& caption, const QString& hint, int y);
    QLabel* descricao(QWidget* page, const QString& text);
    // The file and folder groups of the split and export tabs (same captions on both).
    void criarGruposArquivoEPasta(QWidget* page, QGroupBox*& grupoArquivo,
                                  QPushButton*& botaoArquivo, QLineEdit*& arquivo,
                                  QGroupBox*& grupoPasta, QPushButton*& botaoPasta,
                                  QLineEdit*& pasta);
    // Preview of the file in `edit` (tab 1 or 2).
    void visualizarArquivoDaAba(QLineEdit* edit);

    struct Hooks;
    Hooks& hooks(QWidget* w);
    bool eventoDoFiltroDeTeclas(QObject* watched, QEvent* event);
    void focoMudou(QWidget* old, QWidget* now);

    struct AbaLista
    {
        ListTab tab;
        QListWidget* list;
        QPushButton* add;
        QPushButton* clear;
        QToolButton* remove;
        QToolButton* preview;
        QToolButton* up;
        QToolButton* down;
        QLabel* count;
        std::vector<QPushButton*> start;
    };
    const AbaLista& abaLista(ListTab tab) const;
    std::vector<AbaLista> abasLista_;

    std::vector<QAbstractButton*> ordemAceleradores_;
    std::vector<std::unique_ptr<Hooks>> hooks_;
    void instalarTeclado();
    QObject* keyPreview_ = nullptr; // the application-wide key filter (child of the window)
    const QEvent* ultimoEvento_ = nullptr;
    QPointer<QWidget> ultimoReceptor_;
    bool selecionandoSemEvento_ = false;
    bool jobEmAndamento_ = false;
    // The end of the running job.
    JobPresenter presenter_;
    bool iniciarJPGDesejado_ = false;
};
