#pragma once
// The common part of the split and export tabs: one PDF file and an output folder, each in its
// group with a button and an edit (the file's read-only, the folder's open to a typed path),
// and the preview button beside them. The file edit
// is the tab's current edit: F1 goes to the information panel, Enter previews, Ctrl+V pastes
// the first PDF of the clipboard.

#include "core/jobs/LockedInputs.h"
#include "ui/tabs/TabPage.h"

class QGridLayout;
class QGroupBox;
class QLineEdit;

class SourceFilePage : public TabPage
{
public:
    // `prefix` names the controls: grpbx<prefix>EscolherArquivo, btbtnArquivo<prefix>, ...;
    // `fileGroupTitle` is the caption of the file's group.
    SourceFilePage(TabHost& host, const QString& objectName, const QString& descriptionName,
                   const QString& description, const QString& prefix, const QString& fileGroupTitle,
                   const QString& folderCancelMessage);

    QLineEdit* edicaoArquivo() const { return edtArquivo_; }
    QLineEdit* edicaoPasta() const { return edtPasta_; }
    // The folder as typed or chosen, trimmed, with its trailing separator ("" when blank).
    QString pastaDeSaida() const;
    // True when that folder exists; otherwise says why ("Aviso"), focuses the folder's edit and
    // returns false. For a folder that is not blank.
    bool pastaDeSaidaExiste();
    // The password of the chosen or pasted file, when it is locked and was given.
    const InputPasswords& senhasDoArquivo() const { return senhas_; }
    void colar(const QMimeData* conteudo) override;

    void escolherArquivo();
    void escolherPasta();
    void visualizar();
    // Paste of the first PDF on the clipboard into the file edit; whether it held files.
    bool copiaAreaTransferencia();
    // The same with the files of `conteudo`.
    bool copiaArquivos(const QMimeData* conteudo);

protected:
    // The page's grid: rows 0 and 1 hold the groups, column 1 the preview; rows from 2 on and
    // the bottom row are the tab's.
    QGridLayout* grade() const { return grade_; }
    QGroupBox* grupoArquivo_ = nullptr;
    QGroupBox* grupoPasta_ = nullptr;
    QPushButton* botaoArquivo_ = nullptr;
    QPushButton* botaoPasta_ = nullptr;
    QToolButton* visualizar_ = nullptr;

private:
    QLineEdit* edtArquivo_ = nullptr;
    QLineEdit* edtPasta_ = nullptr;
    QGridLayout* grade_ = nullptr;
    QString cancelPasta_;
    InputPasswords senhas_;
};
