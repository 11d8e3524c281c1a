#pragma once
// The main window: the header with the maker's link, the seven operation tabs (one widget
// each, in src/ui/tabs), the file information panel and the settings, about and exit buttons.
// It starts the jobs (progress window) and is what they report to, and it is the target the
// settings are applied to. Creation and jobs live in untPrincipal.cpp, the panel in
// InfoPanel.cpp, the keyboard in MainWindowKeys.cpp, drag and drop in MainWindowDrops.cpp.

#include "core/files/FileListRules.h"
#include "core/jobs/JobHost.h"
#include "core/settings/SettingsStore.h"
#include "ui/common/FileDialogs.h"
#include "ui/tabs/TabHost.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QMimeData;
class QPainter;
class QScrollArea;
class QPushButton;
class QTabWidget;
class ClickableLabel;
class FileListPanel;
class SignTab;
class SourceFilePage;
class TabPage;
class TfrmAviso;
class TfrmConfigurar;
class TfrmSobre;

class TfrmPrincipal : public QWidget, public JobHost, public SettingsStore::Target, public TabHost
{
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // Loads "config.ini" into the settings record and applies it (creation step). A value that
    // does not convert is reported in a message box and the remaining steps are skipped.
    void carregarConfiguracao();

    // The tab-change handling: panel placeholders, current list or edit, open-dialog options,
    // the token-model warning on the sign tab, the save dialog's folder and the focus.
    void pgcntrlPrincipalChange() override;
    // Draws one tab: grey when active, the caption without its "&" in bold black.
    void pgcntrlPrincipalDrawTab(QPainter& painter, int index, const QRect& rect, bool active);
    // Activation: empties the work folder (skipped while a job keeps files there).
    void FormActivate();

    void btbtnConfigurarClick();
    void btbtnSobreClick();
    // Opens the site the header shows (nothing while the header shows the program's name).
    void stctxtLNKClick();
    // The header: the link to `site`, or the program's name and tagline when `site` is still a
    // placeholder (not clickable then). Creation passes the configured site.
    void mostrarSite(const QString& site);

    // Files handed to the program at start (command line, "Abrir com" of the file manager): they
    // join the current tab's list, or the merge list when the current tab has none, as if chosen
    // with "Incluir"; files the list does not take are left out.
    void receberArquivos(const QStringList& paths);

    // The tab widgets, in page order, and the list panel of a list tab.
    TabPage* aba(int index) const;
    FileListPanel* painelDaLista(ListTab tab) const;

    // ---- Information panel (InfoPanel.cpp) ----------------------------------------------
    void PropriedadesArquivoPDF(const QString& path) override;
    // Puts the placeholders back.
    void limparPainel();
    // The focus left the panel: back to the current file edit (tabs 1, 2) or list.
    void grpbxInformacoesExit();
    void focarInformacoes() override;

    // ---- Keyboard (MainWindowKeys.cpp) --------------------------------------------------
    // Window-level key preview: Ctrl+V pastes into the active tab's list or file edit. Never
    // consumes the key.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // Alt + letter or digit: tab selection or the first enabled control with that
    // accelerator. Returns whether something was pressed.
    bool acelerador(int key);

    // ---- Drag and drop (MainWindowDrops.cpp) --------------------------------------------
    // Files dropped anywhere on the window: the current tab pastes `conteudo` as it pastes the
    // clipboard's files.
    void soltarArquivos(const QMimeData* conteudo);

    // ---- TabHost ------------------------------------------------------------------------
    // The start sequence: locks the job-sensitive controls, shows the progress window and the
    // hourglass and starts `job` (one job at a time); `presenter` says the end. Returns false
    // (nothing shown, job deleted) when another job runs.
    bool iniciarJob(Job* job, JobPresenter presenter = {}) override;
    JobHost& jobHost() override { return *this; }
    // The parent of a dialog a job raises: the progress window while it is shown (so the
    // dialog opens above it), else the main window.
    QWidget* parentForJobDialogs() override;
    TOpenDialog& dialogoAbrir() override { return opndlgEscolherarquivos; }
    TSaveDialog& dialogoSalvar() override { return opndlgSalvarArquivo; }
    QListWidget* listaAtual() const override { return lstbxAtual; }
    void setListaAtual(QListWidget* list) override { lstbxAtual = list; }
    QLineEdit* edicaoAtual() const override { return edtAtual; }
    void setEdicaoAtual(QLineEdit* edit) override { edtAtual = edit; }
    // Opens a file with the desktop's default program (failures are not reported).
    void abrirArquivo(const QString& path) override;

    // Locks and unlocks the job-sensitive controls around a job.
    void desabilitacontrols();
    void habilitacontrols();
    // Closes the progress window (and restores the default cursor); the main window is active
    // again.
    void closeProgress();

    // ---- JobHost ------------------------------------------------------------------------
    void setProgressText(const QString& text) override;
    void setProgressMax(int max) override;
    void setProgressPos(int pos) override;
    void repaintProgress() override;
    // Closes the progress window, unlocks the controls and presents the report with the
    // presenter the job was started with.
    void jobEnded(const JobReport& report) override;

    // ---- SettingsStore::Target ------------------------------------------------------------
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
    void setSigningChoice(const QString& level, const QString& policy) override;
    void applyStyle(const QString& name) override;

    // The controls that a job locks, in their table order.
    std::vector<QWidget*> controlesDoJob() const;

    // Window-wide state: the shared dialogs, the current list and file edit, the windows
    // opened from here.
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
    bool event(QEvent* event) override;

private:
    // The end of the running job.
    JobPresenter presenter_;
    void ajustarTamanhoMinimo();
    // The size the window opens with: the whole arrangement, as far as the screen allows.
    QSize tamanhoInicial() const;
    void criarBarraSuperior();
    void criarPainel();
    void criarAbas();
    QPushButton* botao(const QString& caption, const QString& objectName);
    SignTab* abaAssinar() const;
    SourceFilePage* abaArquivo(int index) const;

    bool eventoDoFiltroDeTeclas(QObject* watched, QEvent* event);
    void focoMudou(QWidget* old, QWidget* now);
    void instalarTeclado();
    void instalarArrastar();

    QWidget* conteudo_ = nullptr;    // everything of the window, inside rolagem_
    QScrollArea* rolagem_ = nullptr; // lets the window be smaller than its arrangement
    QWidget* Image1 = nullptr;
    ClickableLabel* stctxtLNK = nullptr;
    QString site_; // the site the header links to; empty while it shows the program's name
    QPushButton* btbtnConfigurar = nullptr;
    QPushButton* btbtnSobre = nullptr;
    QPushButton* btbtnSair = nullptr;
    QTabWidget* pgcntrlPrincipal = nullptr;
    std::vector<TabPage*> abas_;

    // Information panel
    QGroupBox* grpbxInformacoes = nullptr;
    QLabel* stctxtDiretorioArquivo = nullptr;
    QLabel* stctxtTamanhoKBs = nullptr;
    QLabel* stctxtDataCriacao = nullptr;
    QLabel* stctxtDataAlteracao = nullptr;
    QLabel* stctxtDataUltimoAcesso = nullptr;
    QLabel* stctxtTotalPaginas = nullptr;

    std::vector<QAbstractButton*> aceleradores_; // the window's own, in creation order
    QObject* keyPreview_ = nullptr; // the application-wide key filter (child of the window)
    QObject* dropFilter_ = nullptr; // the application-wide drop filter (child of the window)
    const QEvent* ultimoEvento_ = nullptr;
    QPointer<QWidget> ultimoReceptor_;
    bool selecionandoSemEvento_ = false;
};
