#pragma once
// The settings window: the style, the default folder, the stamp image, how the verification
// report is delivered and whether the token-model warning is shown. Each change goes into the
// settings record at once; closing asks whether to keep them when one of them changed: Yes
// writes "config.ini" at once, No puts back what was there when the window opened.
// It also keeps the user's trusted root certificates (files in the configuration folder, see
// TrustedRoots): adding or removing one, or importing a chain, takes effect at once and is not
// undone by No, since it is no setting of "config.ini". The shipped roots are listed by group
// ("ICP-Brasil", "gov.br"), each group turned on and off by a check box that is a setting of
// "config.ini" like the others.

#include "core/settings/SettingsStore.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class TfrmConfigurar : public QWidget
{
    Q_OBJECT
public:
    // Creates the window (snapshot of the five settings, then the creation steps), not shown.
    // The user's close ("&Fechar", the close box) runs the closing steps; a close() from the
    // program (the main window ending) frees the window quietly, the settings as they stand.
    // `principal` is told the default folder when the user keeps the settings; it must outlive
    // the window (the main window, which is also the usual `parent`). The window frees itself
    // when closed.
    TfrmConfigurar(SettingsStore::Target& principal, QWidget* parent = nullptr);

    // The "&Configurações" button: focuses the open window held in `atual`, or creates one,
    // keeps it in `atual` (cleared again when it is freed) and shows it. Returns the window.
    static TfrmConfigurar* abrir(QPointer<TfrmConfigurar>& atual, SettingsStore::Target& principal,
                                 QWidget* parent);

    // Reactions (the controls run them; tests may call them directly).
    void cmbxAparenciaChange();
    void chckbxPastaPadraoClick();
    void btbtnPastaPadraoClick();
    void edtDiretorioPadraoChange();
    void chckbxArquivoCarimboAssinaturaClick();
    void btbtnArquivoCarimboClick();
    void edtArquivoImagemCarimboChange();
    void chckbxGerarArquivoPDFClick();
    void chckbxTipoDoTokenClick();
    // "&Adicionar...": a certificate file (.crt, .cer, .pem; PEM or DER) is copied into the
    // roots folder; anything else is refused with a message ("Aviso").
    void btbtnAdicionarCertificadoClick();
    // "&Remover": asks ("Confirmação") and removes the selected root's file.
    void btbtnRemoverCertificadoClick();
    // Fills the list from the roots folder: subject name and validity, one row per file.
    void preencherCertificadosRaiz();
    // A group's check box: "-1" (trusted) or "0" into its setting, and its rows of the shipped
    // list shown enabled or not.
    void chckbxRaizesGrupoClick(const QString& grupo);
    // "Importar cadeia ICP-Brasil": a .zip of certificate files whose intermediate authorities
    // go to the user's intermediate certificates (TrustedRoots::importChain); the outcome, or
    // why nothing was imported, in a message ("Aviso").
    void btbtnImportarCadeiaClick();
    // Fills the list of shipped certificates: group, subject name and validity; a certificate
    // that cannot be used says so.
    void preencherCertificadosEmbarcados();
    // Closes the window through the closing steps (which may refuse or ask).
    void btbtnFecharClick();

    QLabel* stctxtSkins = nullptr;
    QLabel* stctxtTotalEstilos = nullptr;
    QComboBox* cmbxAparencia = nullptr;
    QCheckBox* chckbxPastaPadrao = nullptr;
    QLabel* stctxtPastaPadrao = nullptr;
    QPushButton* btbtnPastaPadrao = nullptr;
    QLineEdit* edtDiretorioPadrao = nullptr;
    QCheckBox* chckbxArquivoCarimboAssinatura = nullptr;
    QLabel* stctxtImagemCarimbo = nullptr;
    QPushButton* btbtnArquivoCarimbo = nullptr;
    QLineEdit* edtArquivoImagemCarimbo = nullptr;
    QCheckBox* chckbxGerarArquivoPDF = nullptr;
    QCheckBox* chckbxTipoDoToken = nullptr;
    QLabel* stctxtCertificadosRaiz = nullptr;
    QListWidget* lstbxCertificadosRaiz = nullptr;
    QPushButton* btbtnAdicionarCertificado = nullptr;
    QPushButton* btbtnRemoverCertificado = nullptr;
    QCheckBox* chckbxRaizesICPBrasil = nullptr;
    QCheckBox* chckbxRaizesGovBr = nullptr;
    QListWidget* lstbxCertificadosEmbarcados = nullptr;
    QPushButton* btbtnImportarCadeia = nullptr;
    QLabel* stctxtCarimboTempo = nullptr;
    QLineEdit* edtServidorCarimboTempo = nullptr;
    QLabel* stctxtTempoLimite = nullptr;
    QSpinBox* spndtTempoLimite = nullptr;
    QPushButton* btbtnFechar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The settings as they were when the window was created.
    struct Snapshot
    {
        QString caminhoarquivos;
        QString caminhocarimboassinatura;
        QString relatoriopreview;
        QString avisotipotoken;
        QString aparencia;
        QString raizesicpbrasil;
        QString raizesgovbr;
        QString servidorcarimbotempo;
        QString tempolimiterede;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot lerAjustes(const TDadosConfiguracao& dados);

    void FormCreate();
    void preencherEstilos();
    // The closing steps; false when the window must stay open.
    bool FormCloseQuery();
    // The check box of a shipped group.
    QCheckBox* grupoCheckBox(const QString& grupo) const;

    SettingsStore::Target& principal;
    Snapshot snapshot;
    Snapshot aberto;
    bool fechandoPeloUsuario = false;
};
