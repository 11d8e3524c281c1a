#pragma once
// The file list the list tabs share: add and clear buttons above it, the side group of
// buttons (move, remove, preview) beside it, the count label under it; the list's keys,
// clicks and paste. Each tab configures it from data: its list kind and control names.

#include "core/files/FileListRules.h"

#include <QWidget>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QMimeData;
class QPushButton;
class QToolButton;
class TabHost;
class TabPage;

class FileListPanel : public QWidget
{
public:
    // The panel of list tab `tab`, its controls named as that tab names them. The buttons are
    // created through `page`, so they join its accelerator order.
    FileListPanel(TabHost& host, TabPage& page, ListTab tab);

    ListTab aba() const { return tab_; }
    QListWidget* lista() const { return list_; }
    QPushButton* botaoIncluir() const { return add_; }
    QStringList arquivos() const;

    // The tab's start buttons, enabled and disabled with the count; `habilitar` replaces the
    // plain enabling (the images start waits for a running job).
    void setIniciar(std::vector<QPushButton*> buttons);
    void setHabilitarIniciar(std::function<void(bool)> habilitar);
    // Runs after the list was emptied with its clear button.
    void setAposLimpar(std::function<void()> fn) { aposLimpar_ = std::move(fn); }

    // The controls a job locks, in table order: add, clear, list, up, down, remove, preview.
    std::vector<QWidget*> controlesDoJob() const;

    // Count label and start buttons after `action`, from the list's current count.
    void atualizarContagem(ListAction action);
    void habilitarIniciar(bool enabled);

    void incluirArquivos();
    void limparLista();
    void removerSelecionado();
    void moverSelecionado(int delta);
    void visualizarSelecionado(bool focusBack = true);
    // Files handed over at start: they join the list as if chosen with the add button.
    void receberArquivos(const QStringList& paths);
    // Ctrl+V with the clipboard's `conteudo`, or a drop with its own: the files replace the list
    // (a locked list stays as it is) and the count follows.
    void colar(const QMimeData* conteudo);
    // Paste of the clipboard's files into the list; returns whether it held files.
    bool copiaAreaTransferencia();
    // The same with the files of `conteudo`.
    bool copiaArquivos(const QMimeData* conteudo);

    // List events.
    void lstbxArquivosEnter();
    void lstbxArquivosExit();
    void lstbxArquivosClick();
    void lstbxArquivosDblClick();
    void lstbxArquivosKeyDown(int key);

    // The selected row of a list, -1 when nothing is selected.
    static int itemIndex(const QListWidget* list);
    // Selects row `index` (-1 clears the selection).
    static void setItemIndex(QListWidget* list, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TabHost& host_;
    ListTab tab_;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* clear_ = nullptr;
    QGroupBox* group_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QToolButton* remove_ = nullptr;
    QToolButton* preview_ = nullptr;
    QLabel* count_ = nullptr;
    std::vector<QPushButton*> start_;
    std::function<void(bool)> habilitar_;
    std::function<void()> aposLimpar_;
};
