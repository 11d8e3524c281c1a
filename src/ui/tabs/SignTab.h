#pragma once
// Tab 6: PDFs signed with the token's certificate (with or without a visible stamp), and the
// verification of signed PDFs with its report.

#include "core/jobs/untVerificarAssinaturas.h"
#include "core/signing/StampOptions.h"
#include "ui/tabs/ListTabPage.h"

#include <QDateTime>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class StampPreview;

class SignTab : public ListTabPage
{
public:
    explicit SignTab(TabHost& host);
    ~SignTab() override;

    std::vector<QWidget*> controlesDoJob() const override;
    void aposJob() override;

    // The stamp options as the settings give them.
    void setStampShown(bool shown);
    void setStampLastPage(bool lastPage);
    void setVerticalIndex(int index);
    void setHorizontalIndex(int index);
    void setOpacity(int value);
    void setSizeIndex(int index);
    void setImageSideIndex(int index);
    // The level and policy as config.ini names them ("B-T", "AD-RT"); unknown words are left.
    void setSigningChoice(const QString& level, const QString& policy);

    void chckbxExibirCarimboAssinaturaClick();
    void btbtnAssinarClick();

    // Verification (SignTabVerify.cpp).
    void btbtnVerificarAssinadosClick();
    // The verification's end handler: runs on this thread once the job's thread has ended.
    void FinalizarThread();
    // Delivers the report of the last pass as relatoriopreview says (on screen or as a PDF).
    void visualizarRelVerificacaoAssinaturas();
    // The verification's result tables (clntdtstArquivos, clntdtstArquivosAssinaturas).
    TabelasVerificacao tabelasVerificacao;

private:
    void criarPosicionamento();
    void conectarOpcoes();
    // Redraws the stamp preview from the options and the chosen page of the listed file.
    void atualizarPrevia();

    QCheckBox* chckbxExibirCarimboAssinatura = nullptr;
    QGroupBox* grpbxPosicionamentoAssinatura = nullptr;
    QRadioButton* rdbtnPrimeiraPagina = nullptr;
    QRadioButton* rdbtnUltimaPagina = nullptr;
    QComboBox* cmbxPosicaoVertical = nullptr;
    QComboBox* cmbxPosicaoHorizontal = nullptr;
    QComboBox* cmbxPosicaoCarimbo = nullptr;
    QSpinBox* nmbrOpacidade = nullptr;
    QComboBox* cmbxFonte = nullptr;
    QComboBox* cmbxNivelAssinatura = nullptr;
    QComboBox* cmbxPoliticaAssinatura = nullptr;
    StampPreview* previaCarimbo = nullptr;
    // The page the preview last read, so that a change of option reads no file again.
    QString previaArquivo_;
    StampPage previaPagina_ = StampPage::Unchosen;
    QDateTime previaAlterado_;
    QPushButton* btbtnAssinar = nullptr;
    QPushButton* btbtnVerificarAssinados = nullptr;
};
