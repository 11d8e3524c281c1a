// The main window: creation, tabs, control states around a job, activation and closing.

#include "MainWindowFixture.h"
#include "WaitingJob.h"
#include "core/files/FileInformation.h"
#include "core/jobs/Job.h"
#include "core/platform/AppPaths.h"
#include "core/platform/RunFolder.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/untAviso.h"
#include "ui/settings/untConfigurar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <atomic>
#include <set>

namespace {

using Principal = MainWindowTest;

// A job that asks a question of its user while the progress window is shown (as the sign
// job asks for the PIN), then stops on its own with nothing more to say.
class JobComAviso : public Job
{
public:
    // Keeps only a reference to the window, so the window must outlive the job; it is handed to
    // the Job base both as a reference and as a pointer.
    explicit JobComAviso(TfrmPrincipal& janela) : Job(janela, &janela), janela_(janela) {}

protected:
    // Sets a description, shows one message through the host thread, then stops with a report that
    // carries only a stop kind. The progress-window test below expects exactly this one message,
    // so this stop must not add a dialog of its own.
    JobReport work(JobUi& ui) override
    {
        ui.setDescricao(QStringLiteral("Trabalhando."));
        // The parent is read inside the lambda, when the message is actually shown, so it is the
        // progress window while that window is open rather than whatever the parent was when
        // work() began.
        ui.onHostThread([this] {
            Dialogs::instance().message(janela_.parentForJobDialogs(), QStringLiteral("Aviso"),
                                        QStringLiteral("no meio do trabalho"));
        });
        JobReport r;
        // Only the kind is set; the rest of the report keeps its defaults, which is the "nothing
        // more to say" the class stands for.
        r.stop.kind = JobStop::Kind::SigningFailed;
        return r;
    }

private:
    // Not owned: the test creates the job with *w, and the window is kept alive by the fixture for
    // the whole test.
    TfrmPrincipal& janela_;
};

// Gives the caption a user sees. QAbstractButton covers push, tool, check and radio buttons alike;
// any other widget type yields an empty string, so a case naming such a widget could only match an
// empty caption.
QString texto(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    return {};
}

TEST_F(Principal, WindowTabsAndDescriptions)
{
    criar();
    EXPECT_EQ(w->windowTitle(), QString("Zolvane - Manipulador de arquivos PDF"));
    // Size and minimum size are both 1075x584, so the window opens at its smallest allowed size.
    EXPECT_EQ(w->size(), QSize(1075, 584));
    // Never smaller than the drawn arrangement, free to grow with the lists and the panel.
    EXPECT_EQ(w->minimumSize(), QSize(1075, 584));
    // A maximum width above 1075 shows the size is not fixed, which together with the maximize
    // hint lets the user enlarge it.
    EXPECT_GT(w->maximumSize().width(), 1075);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Compared verbatim: the leading "&" marks the mnemonic key and the trailing spaces on the
    // first three captions are part of the expected text.
    const QString captions[] = {"&1) Unir arquivos PDF ",    "&2) Dividir arquivo PDF ",
                                "&3) Exportar arquivo PDF ", "&4) Otimizar arquivos PDF",
                                "&5) Proteger arquivos PDF", "&6) Assinar arquivos PDF",
                                "&7) Converter JPGs em PDF"};
    QWidget* sheets[] = {ctl<QWidget>("tbshtUnir"),     ctl<QWidget>("tbshtDividir"),
                         ctl<QWidget>("tbshtExportar"), ctl<QWidget>("tbshtOtimizar"),
                         ctl<QWidget>("tbshtProteger"), ctl<QWidget>("tbshtAssinar"),
                         ctl<QWidget>("tbshtUnirJPG")};
    // ASSERT rather than EXPECT, so the loop below never indexes past the tab count.
    ASSERT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->tabText(i), captions[i]);
        // Checks that each caption sits on its own page widget, not only that the captions appear
        // in this order.
        EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->widget(i), sheets[i]);
    }
    // Texts are compared exactly, doubled spaces and spaces before commas included.
    const std::pair<QLabel*, QString> descricoes[] = {
        {ctl<QLabel>("stctxtDescricaoUNIR"),
         "Utilize para unir em um arquivo PDF dois ou mais arquivos PDFs. (Enter : Abre arquivo, "
         "Del : Deleta da lista , F1: Informações)"},
        {ctl<QLabel>("stctxtDescricaoDIVIDIR"),
         "Utilize para a partir de um arquivo PDF  maior dividí-lo e gerar arquivos PDFs "
         "menores  (Enter : Abre arquivo,  F1: Informações)"},
        {ctl<QLabel>("stctxtDescricaoEXPORTAR"),
         "Utilize para extrair as páginas de um PDF em vários PDFs ou arquivos JPEG/PNG/TIFF/TXT "
         " (Enter : Abre arquivo,  F1: Informações)"},
        {ctl<QLabel>("stctxtDescricaoCONVERTER"),
         "Utilize para otimizar um  ou mais arquivos PDFs (Enter : Abre arquivo, Del : Deleta da "
         "lista , F1: Informações)"},
        {ctl<QLabel>("stctxtDescricaoPROTEGER"),
         "Utilize para proteger com senha de abertura um ou mais arquivos PDFs  (Enter : Abre "
         "arquivo, Del : Deleta da lista , F1: Informações)"},
        {ctl<QLabel>("stctxtDescricaoASSINAR"),
         "Utilize para assinar digitalmente um ou mais arquivos PDFs  (Enter : Abre arquivo, Del "
         ": Deleta da lista , F1: Informações)"},
        {ctl<QLabel>("stctxtDescricaoUNIRJPG"),
         "Utilize para converter em um arquivo PDF um ou mais arquivos JPG/JPEG. (Enter : Abre "
         "arquivo, Del : Deleta da lista , F1: Informações)"},
    };
    for (const auto& [label, text] : descricoes) {
        EXPECT_EQ(label->text(), text);
        EXPECT_TRUE(label->font().bold());
        // The labels must be able to take focus, because a tab change hands focus to the tab's
        // description label (see the tab-change test).
        EXPECT_NE(label->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(Principal, ControlsCaptionsHintsAndInitialStates)
{
    criar();
    // One row per control: its caption, and whether it starts enabled and explicitly hidden.
    struct Caso
    {
        QWidget* control;
        QString caption;
        bool enabled;
        // Uses isHidden, which reports an explicit hide() whether or not the window has been
        // shown, unlike isVisible, which would be false for every control of a window not yet
        // shown.
        bool hidden;
    } casos[] = {
        {ctl<QPushButton>("btbtnConfigurar"), "&Configurações", true, false},
        {ctl<QPushButton>("btbtnSobre"), "&Info", true, false},
        {ctl<QPushButton>("btbtnSair"), "&Sair", true, false},
        {ctl<QPushButton>("btbtnIncluirPDF"), "&Escolher Arquivos PDFs", true, false},
        {ctl<QPushButton>("btbtnLimpar"), "&Limpar Lista", true, false},
        {ctl<QGroupBox>("grpbxUnirBotoesPDFs"), "PDFs", true, false},
        {ctl<QToolButton>("spdbtnSubir"), "Su&bir", true, false},
        {ctl<QToolButton>("spdbtnDescer"), "&Descer", true, false},
        {ctl<QToolButton>("spdbtnDeletar"), "&Remover", true, false},
        {ctl<QToolButton>("spdbtnVisualizarUnir"), "&Visualizar", true, false},
        {ctl<QLabel>("stctxtlblTotal"), "Nenhum arquivo selecionado", true, false},
        {ctl<QCheckBox>("chckbxUnircomPDFA"), "Unir gerando em PD&F/A", true, false},
        {ctl<QPushButton>("btbtnSalvarPDF"), "&Unir Arquivos PDFs em...", false, false},
        {ctl<QGroupBox>("grpbxDividirEscolherArquivo"), "Informe o arquivo a ser dividido", true,
         false},
        {ctl<QPushButton>("btbtnArquivoDividir"), "&Escolha o Arquivo PDF", true, false},
        {ctl<QGroupBox>("grpbxDividirEscolherDiretorio"),
         "Informe o diretório para salvar os arquivos a serem gerados ", true, false},
        {ctl<QPushButton>("btbtnDiretorioDividir"), "Escolha o &Diretório (pasta)", true, false},
        {ctl<QLabel>("stctxtMegaBytes"), "MB (Mega Bytes)", true, false},
        {ctl<QLabel>("stctDividir"), "OU", true, false},
        {ctl<QPushButton>("btbtnAlternarTipoDividir"), "Dividi&r", true, false},
        {ctl<QGroupBox>("grpbxDividirQuantidadePaginas"),
         "Informe a quantidade de páginas para cada arquivo gerado ", false, false},
        {ctl<QLabel>("stctxtInformeComoDividir"), "Informe como dividir", false, false},
        {ctl<QLabel>("stxPaginasPorArquivo"), "Páginas por arquivo", false, true},
        {ctl<QCheckBox>("chckbxDividircomPDFA"), "Dividir gerando em PD&F/A", true, false},
        {ctl<QPushButton>("btbtnDividir"), "Dividir &Arquivo PDF", true, false},
        {ctl<QToolButton>("spdbtnVisualizarDividir"), "&Visualizar", true, false},
        {ctl<QGroupBox>("grpbxExportarEscolherArquivo"), "Informe o arquivo a ser exportado", true,
         false},
        {ctl<QPushButton>("btbtnArquivoExportar"), "&Escolha o Arquivo PDF", true, false},
        {ctl<QPushButton>("btbtnDiretorioExportar"), "Escolha o &Diretório (pasta)", true, false},
        {ctl<QGroupBox>("grpbxExportarEscolherTipoArquivo"),
         "Informe o tipo final de arquivo a ser gerado", true, false},
        {ctl<QRadioButton>("rdbtnPDF"), "Exportar para PDF", true, false},
        {ctl<QRadioButton>("rdbtnJPG"), "Exportar para JPEG", true, false},
        {ctl<QRadioButton>("rdbtnPNG"), "Exportar para PNG", true, false},
        {ctl<QRadioButton>("rdbtnTiff"), "Exportar para TIFF", true, false},
        {ctl<QRadioButton>("rdbtnTXT"), "Exportar para TXT", true, false},
        {ctl<QCheckBox>("chckbxExportarcomPDFA"), "Exportar gerando em PD&F/A", true, false},
        {ctl<QPushButton>("btbtnExportar"), "Exportar &Arquivo PDF", true, false},
        {ctl<QPushButton>("btbtnIncluirPDFOtimizar"), "&Escolher Arquivos PDFs", true, false},
        {ctl<QGroupBox>("grpbxConverterBotoesPDFs"), "PDFs", true, false},
        {ctl<QToolButton>("spdbtnDeletarOtimizar"), "&Remover", true, false},
        {ctl<QToolButton>("spdbtnVisualizarConverter"), "&Visualizar", true, false},
        {ctl<QCheckBox>("chckbxCompactarcomPDFA"), "Compactar gerando em PD&F/A", true, false},
        {ctl<QCheckBox>("chckbxQualidadePDFA"),
         "Forçar redução no tamanho do arquivo (possível perda de qualidade) - Nível :", true,
         false},
        {ctl<QPushButton>("btbtnOtimizar"), "C&onverter Arquivos PDFs", false, false},
        {ctl<QGroupBox>("grpbxProtegerSenha"), "Informe a SENHA", true, false},
        {ctl<QCheckBox>("chckbxExibirSenha"), "Exibir a senha", true, false},
        {ctl<QPushButton>("btbtnProteger"), "&Proteger Arquivos PDFs", false, false},
        {ctl<QCheckBox>("chckbxExibirCarimboAssinatura"), "Exibir carimbo assinatura", true, false},
        {ctl<QPushButton>("btbtnAssinar"), "&Assinar Arquivos PDFs", false, false},
        {ctl<QPushButton>("btbtnVerificarAssinados"), "&Provar Assinaturas ", false, false},
        {ctl<QPushButton>("btbtnIncluirJPG"), "&Escolher Arquivos JPGs", true, false},
        {ctl<QPushButton>("btbtnLimparJPG"), "&Limpar Lista", true, false},
        {ctl<QGroupBox>("grpbxUnirBotoesJPGs"), "JPGs", true, false},
        {ctl<QToolButton>("spdbtnSubirJPG"), "Su&bir", true, false},
        {ctl<QCheckBox>("chckbxPaginasSeparadas"), "Cada imagem em páginas separadas", true, true},
        {ctl<QPushButton>("btbtnSalvarPDFJPG"), "C&onverter JPG em PDF", false, false},
        {ctl<QLabel>("StaticText3"), "Total de Páginas", true, false},
    };
    // Each control is checked separately, and the trace puts the caption into any failure message,
    // so a failing row can be told apart.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(texto(c.control), c.caption);
        EXPECT_EQ(c.control->isEnabled(), c.enabled);
        EXPECT_EQ(c.control->isHidden(), c.hidden);
    }
    EXPECT_EQ(ctl<QToolButton>("spdbtnSubir")->toolTip(), QString("Subir PDF na lista"));
    EXPECT_EQ(ctl<QToolButton>("spdbtnDescerJPG")->toolTip(), QString("Descer PDF na lista"));
    EXPECT_EQ(ctl<QToolButton>("spdbtnDeletar")->toolTip(), QString("Remover item selecionado"));
    EXPECT_EQ(ctl<QToolButton>("spdbtnVisualizarJPG")->toolTip(),
              QString("Visualizar arquivo PDF"));
    // The spin box starts at its maximum: range 1 to 10, value 10.
    EXPECT_EQ(ctl<QSpinBox>("spndtTamanho")->value(), 10);
    EXPECT_EQ(ctl<QSpinBox>("spndtTamanho")->minimum(), 1);
    EXPECT_EQ(ctl<QSpinBox>("spndtTamanho")->maximum(), 10);
    // Items are read one by one so that the comparison checks both their order and their count;
    // the second text has two spaces after 'n'.
    QStringList modos;
    for (int i = 0; i < ctl<QComboBox>("cmbxDividirPorPagina")->count(); ++i)
        modos << ctl<QComboBox>("cmbxDividirPorPagina")->itemText(i);
    EXPECT_EQ(modos, QStringList({"a cada página", "a cada 'n'  páginas",
                                  "separar páginas pares/ímpares"}));
    EXPECT_TRUE(ctl<QComboBox>("cmbxPaginas")->isHidden());
    EXPECT_TRUE(ctl<QCheckBox>("chckbxUnircomPDFA")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>("rdbtnPDF")->isChecked());
    EXPECT_FALSE(ctl<QComboBox>("cmbxNivelReducaoCompactar")->isEnabled());
    EXPECT_FALSE(ctl<QComboBox>("cmbxNivelReducaoProteger")->isEnabled());
    EXPECT_EQ(ctl<QLineEdit>("mskdtSenha")->maxLength(), 15);
    EXPECT_EQ(ctl<QLineEdit>("mskdtSenha")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivofinal")->isReadOnly());
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivofinalJPG")->isReadOnly());
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivoDividir")->isReadOnly());
    EXPECT_TRUE(ctl<QLineEdit>("edtArquivoExportar")->isReadOnly());

    // Placeholders, unset current list and edit, multiple selection in the open dialog.
    EXPECT_EQ(ctl<QGroupBox>("grpbxInformacoes")->title(),
              QString("Informações do arquivo selecionado:"));
    // The placeholder is exactly 50 underscores.
    EXPECT_EQ(ctl<QLabel>("stctxtDiretorioArquivo")->text(), QString(50, '_'));
    EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("______ Páginas"));
    // Nothing is current yet: the current list and edit are set only by the tab-change handling,
    // which has not run.
    EXPECT_EQ(w->lstbxAtual, nullptr);
    EXPECT_EQ(w->edtAtual, nullptr);
    EXPECT_TRUE(w->opndlgEscolherarquivos.multiplos);
}

// Runs with no config.ini, so every value comes from the built-in settings, and no dialog may
// appear.
TEST_F(Principal, FirstStartAppliesBuiltInSettings)
{
    criar();
    EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->currentIndex(), 0);
    EXPECT_FALSE(ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->isChecked());
    EXPECT_FALSE(ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isEnabled());
    // The stamp's place and look are zolvane-cli's: last page, bottom right, image visible.
    EXPECT_TRUE(ctl<QRadioButton>("rdbtnUltimaPagina")->isChecked());
    EXPECT_EQ(ctl<QComboBox>("cmbxPosicaoVertical")->currentText(), QString("Rodapé"));
    EXPECT_EQ(ctl<QComboBox>("cmbxPosicaoHorizontal")->currentText(), QString("Direita"));
    EXPECT_EQ(ctl<QSpinBox>("nmbrOpacidade")->value(), 85);
    EXPECT_EQ(ctl<QComboBox>("cmbxFonte")->currentText(), QString("Média"));
    EXPECT_EQ(ctl<QComboBox>("cmbxPosicaoCarimbo")->currentText(), QString("Esquerda"));
    EXPECT_TRUE(dialogs.shown.empty());
}

// The stored abapadrao=1 opens the window on tab 1, but the tab-change handling does not run for
// that selection, as the following checks show.
TEST_F(Principal, StoredTabSelectedWithoutTabChangeHandling)
{
    configurar("caminhoarquivos=/saida/padrao/\nabapadrao=1\nexibircarimbo=-1\n"
               "paginaassinatura=7\nposicaovertical=1\nposicaohorizontal=5\nopacidade=40\n"
               "fonte=2\nposicaocarimbo=1\naparencia=Windows10\navisotipotoken=0\n");
    // The stored numbers select items by position: posicaovertical=1 gives "Rodapé", fonte=2 gives
    // "Grande", posicaocarimbo=1 gives "Direita", and posicaohorizontal=5 selects nothing.
    criar();
    EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->currentIndex(), 1);
    // The change handling did not run: multiple selection and no current edit yet.
    EXPECT_TRUE(w->opndlgEscolherarquivos.multiplos);
    EXPECT_EQ(w->edtAtual, nullptr);
    EXPECT_EQ(ctl<QLineEdit>("edtDiretorioDividir")->text(), QString("/saida/padrao/"));
    EXPECT_EQ(ctl<QLineEdit>("edtDiretorioExportar")->text(), QString("/saida/padrao/"));
    // The stored folder reaches both folder edits and the save dialog's starting folder.
    EXPECT_EQ(w->opndlgSalvarArquivo.pastaInicial, QString("/saida/padrao/"));
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->isChecked());
    EXPECT_TRUE(ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isEnabled());
    EXPECT_TRUE(ctl<QRadioButton>("rdbtnUltimaPagina")->isChecked());
    EXPECT_EQ(ctl<QComboBox>("cmbxPosicaoVertical")->currentText(), QString("Rodapé"));
    EXPECT_EQ(ctl<QComboBox>("cmbxPosicaoHorizontal")->currentIndex(),
              -1); // outside the list: none
    EXPECT_EQ(ctl<QSpinBox>("nmbrOpacidade")->value(), 40);
    EXPECT_EQ(ctl<QComboBox>("cmbxFonte")->currentText(), QString("Grande"));
    EXPECT_EQ(ctl<QComboBox>("cmbxPosicaoCarimbo")->currentText(), QString("Direita"));

    // A real switch does run the handling: the export tab takes a single file, so multiple
    // selection is turned off and its file edit becomes current.
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(2);
    EXPECT_FALSE(w->opndlgEscolherarquivos.multiplos);
    EXPECT_EQ(w->edtAtual, ctl<QLineEdit>("edtArquivoExportar"));
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(1);
    EXPECT_EQ(w->edtAtual, ctl<QLineEdit>("edtArquivoDividir"));
    // avisotipotoken=0 would warn on the sign tab, but tab 5 is never selected here, so the count
    // stays at zero.
    EXPECT_EQ(tokenWarnings, 0);
}

// Loading stops at the missing abapadrao and reports it in one message. The folder, read before
// that point, is applied; the stamp values that come later are not.
TEST_F(Principal, UnconvertibleSettingIsReportedAndLaterStepsSkipped)
{
    configurar("caminhoarquivos=/x/\nexibircarimbo=1\nopacidade=30\n"); // abapadrao missing
    criar();
    ASSERT_EQ(dialogs.count("message"), 1);
    EXPECT_EQ(ctl<QLineEdit>("edtDiretorioDividir")->text(), QString("/x/"));
    // The stamp controls keep the values the form shows before loading.
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>("rdbtnUltimaPagina")->isChecked());
    EXPECT_EQ(ctl<QSpinBox>("nmbrOpacidade")->value(), 85);
    EXPECT_EQ(ctl<QComboBox>("cmbxFonte")->currentText(), QString("Média"));
}

TEST_F(Principal, TabChangeResetsPanelSetsCurrentListAndFocus)
{
    configurar("abapadrao=0\ncaminhoarquivos=/padrao/\nexibircarimbo=0\npaginaassinatura=0\n"
               "posicaovertical=0\nposicaohorizontal=0\nopacidade=0\nfonte=0\nposicaocarimbo=0\n"
               "aparencia=Windows10\n");
    criar();
    // The window is shown so that it can hold focus; focusWidget is checked for each tab.
    mostrar();
    // A real two-page PDF, so filling the panel gives the "2" checked before each switch.
    const QString f = pdf("painel.pdf", 2);
    // The rows start at tab 3 and no two neighbours share a tab, because the window opens on tab 0
    // (abapadrao=0) and selecting the current tab again would not count as a change.
    struct Caso
    {
        int tab;
        QListWidget* list;
        QLineEdit* edit;
        QWidget* focus;
    } casos[] = {
        {3, ctl<QListWidget>("lstbxArquivosOtimizar"), nullptr,
         ctl<QLabel>("stctxtDescricaoCONVERTER")},
        {1, nullptr, ctl<QLineEdit>("edtArquivoDividir"), ctl<QLabel>("stctxtDescricaoDIVIDIR")},
        {4, ctl<QListWidget>("lstbxArquivosProteger"), nullptr,
         ctl<QLabel>("stctxtDescricaoPROTEGER")},
        {2, nullptr, ctl<QLineEdit>("edtArquivoExportar"), ctl<QLabel>("stctxtDescricaoEXPORTAR")},
        {5, ctl<QListWidget>("lstbxArquivosAssinar"), nullptr,
         ctl<QLabel>("stctxtDescricaoASSINAR")},
        {6, ctl<QListWidget>("lstbxArquivosJPG"), nullptr, ctl<QWidget>("tbshtUnirJPG")},
        {0, ctl<QListWidget>("lstbxArquivos"), nullptr, ctl<QLabel>("stctxtDescricaoUNIR")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tab);
        // Fills the information panel before every switch, so each switch is seen resetting it to
        // its placeholders.
        w->PropriedadesArquivoPDF(f);
        ASSERT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("2"));
        // Cleared before the switch, so finding "/padrao/" afterwards proves the switch sets it
        // again from the settings.
        w->opndlgSalvarArquivo.pastaInicial.clear();
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(c.tab);
        EXPECT_EQ(ctl<QLabel>("stctxtTotalPaginas")->text(), QString("______ Páginas"));
        EXPECT_EQ(ctl<QLabel>("stctxtTamanhoKBs")->text(), QString("______ KBs"));
        EXPECT_EQ(ctl<QLabel>("stctxtDataCriacao")->text(), QString("__/__/____"));
        EXPECT_EQ(ctl<QGroupBox>("grpbxInformacoes")->title(),
                  QString("Informações do arquivo selecionado:"));
        if (c.list) {
            EXPECT_EQ(w->lstbxAtual, c.list);
            EXPECT_TRUE(w->opndlgEscolherarquivos.multiplos);
        } else {
            EXPECT_EQ(w->edtAtual, c.edit);
            EXPECT_FALSE(w->opndlgEscolherarquivos.multiplos);
        }
        EXPECT_EQ(w->opndlgSalvarArquivo.pastaInicial, QString("/padrao/"));
        // Focus goes to the tab's description label; only the images tab, which has no such label
        // among the checks, focuses its page instead.
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
    }
}

TEST_F(Principal, TokenWarningOnSignTabOnlyWhenSettingIsZero)
{
    // Only "0" warns: an empty value, "-1" and "1" all leave the count at zero.
    for (const char* valor : {"", "-1", "1", "0"}) {
        SCOPED_TRACE(valor);
        configurar(QByteArray("abapadrao=0\nexibircarimbo=0\npaginaassinatura=0\n"
                              "posicaovertical=0\nposicaohorizontal=0\nopacidade=0\nfonte=0\n"
                              "posicaocarimbo=0\naparencia=Windows10\navisotipotoken=") +
                   valor + "\n");
        // A new window is created for each value, and the counter is reset after creation, so only
        // switches and clicks made in this pass are counted.
        criar();
        tokenWarnings = 0;
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(5);
        const bool zero = QByteArray(valor) == "0";
        EXPECT_EQ(tokenWarnings, zero ? 1 : 0);
        // Clearing the sign list runs the tab change again, and so the warning.
        ctl<QPushButton>("btbtnLimparAssinar")->click();
        EXPECT_EQ(tokenWarnings, zero ? 2 : 0);
        // Removing the last file does too.
        ctl<QListWidget>("lstbxArquivosAssinar")->addItem(arquivo("a.pdf"));
        // Selects the only item, so the remove button has something to delete and empties the
        // list.
        FileListPanel::setItemIndex(ctl<QListWidget>("lstbxArquivosAssinar"), 0);
        ctl<QToolButton>("spdbtnDeletarAssinar")->click();
        EXPECT_EQ(tokenWarnings, zero ? 3 : 0);
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(4);
        EXPECT_EQ(tokenWarnings, zero ? 3 : 0);
    }
}

TEST_F(Principal, ActiveTabIsDrawnGreyWithCaptionWithoutAmpersand)
{
    criar();
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(2);
    // Shown before grabbing so the tab bar is laid out and drawn with tab 2 active.
    w->show();
    QTabBar* bar = ctl<QTabWidget>("pgcntrlPrincipal")->tabBar();
    const QImage image = bar->grab().toImage();
    const QRect active = bar->tabRect(2);
    const QRect other = bar->tabRect(3);
    // A point at the bottom right of each tab, clear of the caption.
    const QPoint inside(-4, -3);
    // Active tab: exactly mid-grey (128, 128, 128) at that point; the inactive neighbour must
    // differ there.
    EXPECT_EQ(image.pixelColor(active.bottomRight() + inside), QColor(128, 128, 128));
    EXPECT_NE(image.pixelColor(other.bottomRight() + inside), QColor(128, 128, 128));
    // The caption is drawn without its first character ("&").
    const QFontMetrics fm(bar->font());
    // Only bounds the width of the caption without its first character by the tab's width.
    EXPECT_LE(fm.horizontalAdvance(ctl<QTabWidget>("pgcntrlPrincipal")->tabText(2).mid(1)),
              active.width());
}

// ---- Control states around a job ------------------------------------------------------------

TEST_F(Principal, ProgressWindowBlocksOnlyTheMainWindowAndJobDialogsComeAboveIt)
{
    criar();
    mostrar();
    // JobEspera keeps running until liberar becomes true, which holds the progress window open for
    // the checks below.
    ASSERT_TRUE(w->iniciarJob(new JobEspera(*w, liberar, false)));
    ASSERT_TRUE(w->frmAviso);
    // Modal to the main window, a window of its own above it, never above other programs.
    EXPECT_EQ(w->frmAviso->parentWidget(), w.get());
    EXPECT_TRUE(w->frmAviso->isWindow());
    EXPECT_EQ(w->frmAviso->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(w->frmAviso->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // While the job runs, job dialogs are parented to the progress window; once it has finished
    // they go back to the main window.
    EXPECT_EQ(w->parentForJobDialogs(), w->frmAviso.data());
    liberar = true;
    // Waits up to 10 s for the runner to go idle; the short wait that follows lets queued events
    // run before the parent is checked again.
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(w->parentForJobDialogs(), w.get());

    // A message the job shows while it runs opens over the progress window.
    dialogs.shown.clear();
    ASSERT_TRUE(w->iniciarJob(new JobComAviso(*w)));
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 10000));
    ASSERT_EQ(dialogs.messages(), QStringList{"no meio do trabalho"});
    // The message's parent carries the progress window's title, so it opened over that window and
    // not over the main window.
    EXPECT_EQ(dialogs.shown.back().parentTitle, "Zolvane - Aviso");
}

TEST_F(Principal, FiftyTwoControlsLockedDuringAJobAndImagesStartHeldBack)
{
    criar();
    mostrar();
    // The job's control set: 52 entries, all distinct, since the std::set of the same pointers
    // also has 52.
    const auto set = w->controlesDoJob();
    EXPECT_EQ(set.size(), 52u);
    EXPECT_EQ(std::set<QWidget*>(set.begin(), set.end()).size(), 52u);

    // The images tab has a file: its start is enabled before the job.
    ctl<QListWidget>("lstbxArquivosJPG")->addItem(outro("foto.jpg"));
    w->painelDaLista(ListTab::UnirJPG)->atualizarContagem(ListAction::Add);
    ASSERT_TRUE(ctl<QPushButton>("btbtnSalvarPDFJPG")->isEnabled());
    ctl<QRadioButton>("rdbtnJPG")->click();
    ASSERT_FALSE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isEnabled());
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(false);
    aba<SignTab>()->chckbxExibirCarimboAssinaturaClick();

    ASSERT_TRUE(w->iniciarJob(new JobEspera(*w, liberar, false)));
    EXPECT_TRUE(w->frmAviso);
    // The controls are disabled some time after iniciarJob returns, so the test waits up to 10 s
    // for one of them before checking the whole set.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !ctl<QPushButton>("btbtnIncluirPDF")->isEnabled(); }, 10000));
    for (QWidget* c : set)
        EXPECT_FALSE(c->isEnabled()) << c->metaObject()->className();
    // Outside the set: the images tab (but its start), the tab strip, top buttons, exit,
    // panel, password, reduction lists' boxes, split-mode controls and the edits of tabs 1, 2.
    QWidget* livres[] = {ctl<QPushButton>("btbtnIncluirJPG"),  ctl<QPushButton>("btbtnLimparJPG"),
                         ctl<QListWidget>("lstbxArquivosJPG"), ctl<QToolButton>("spdbtnSubirJPG"),
                         ctl<QToolButton>("spdbtnDeletarJPG"), ctl<QTabWidget>("pgcntrlPrincipal"),
                         ctl<QPushButton>("btbtnConfigurar"),  ctl<QPushButton>("btbtnSobre"),
                         ctl<QPushButton>("btbtnSair"),        ctl<QGroupBox>("grpbxInformacoes"),
                         ctl<QLineEdit>("mskdtSenha"),         ctl<QCheckBox>("chckbxExibirSenha"),
                         ctl<QLineEdit>("edtArquivoDividir"),  ctl<QLineEdit>("edtArquivoExportar"),
                         ctl<QLineEdit>("edtDiretorioDividir")};
    for (QWidget* c : livres)
        EXPECT_TRUE(c->isEnabled()) << c->metaObject()->className();
    // The images start button lies outside the set, yet it is held back during the job.
    EXPECT_FALSE(ctl<QPushButton>("btbtnSalvarPDFJPG")->isEnabled());
    // A second start is refused while the first runs.
    std::atomic<bool> outra{true};
    // The first job is still held by liberar, so the runner refuses this one.
    EXPECT_FALSE(w->iniciarJob(new JobEspera(*w, outra, false)));
    // Changing the images list during the job keeps its start held back.
    ctl<QListWidget>("lstbxArquivosJPG")->addItem(outro("foto2.jpg"));
    w->painelDaLista(ListTab::UnirJPG)->atualizarContagem(ListAction::Add);
    EXPECT_FALSE(ctl<QPushButton>("btbtnSalvarPDFJPG")->isEnabled());
    // Leaving is refused while the job runs.
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.count("question"), 0);

    liberar = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 10000));
    QTest::qWait(20);
    // Every start button of the set is enabled, whatever its list holds; the two conditional
    // controls follow their conditions; the images start follows its list again.
    for (QWidget* c : set) {
        if (c != ctl<QCheckBox>("chckbxExportarcomPDFA") &&
            c != ctl<QGroupBox>("grpbxPosicionamentoAssinatura")) {
            EXPECT_TRUE(c->isEnabled()) << c->metaObject()->className();
        }
    }
    EXPECT_FALSE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isEnabled());
    EXPECT_FALSE(ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isEnabled());
    EXPECT_TRUE(ctl<QPushButton>("btbtnSalvarPDF")->isEnabled());
    EXPECT_TRUE(ctl<QPushButton>("btbtnVerificarAssinados")->isEnabled());
    EXPECT_TRUE(ctl<QPushButton>("btbtnSalvarPDFJPG")->isEnabled());
    EXPECT_FALSE(w->frmAviso);

    // With the other choices the two conditional controls come back enabled.
    ctl<QRadioButton>("rdbtnPDF")->click();
    ctl<QCheckBox>("chckbxExibirCarimboAssinatura")->setChecked(true);
    w->desabilitacontrols();
    w->habilitacontrols();
    EXPECT_TRUE(ctl<QCheckBox>("chckbxExportarcomPDFA")->isEnabled());
    EXPECT_TRUE(ctl<QGroupBox>("grpbxPosicionamentoAssinatura")->isEnabled());
    // An empty images list keeps its start disabled after a job.
    ctl<QPushButton>("btbtnLimparJPG")->click();
    w->desabilitacontrols();
    w->habilitacontrols();
    EXPECT_FALSE(ctl<QPushButton>("btbtnSalvarPDFJPG")->isEnabled());
}

// Activation removes only what dead runs left: another live run's folder (a command-line split
// working at the same time) and this window's own files stay.
TEST_F(Principal, ActivationRemovesOnlyWhatDeadRunsLeft)
{
    criar();
    // The work folder lies under the fixture's temporary home, so the files made below are this
    // test's own.
    const QString temp = AppPaths::workFolder();
    ASSERT_TRUE(temp.startsWith(home.path()));
    const QString proprio = RunFolder::privateFolder() + "Temp1234500001.pdf";
    fixtures::writeFile(proprio, "x");
    // Stays in scope until the test ends, so this run is still live when the window becomes
    // active.
    const RunFolder outra(temp); // a live run of another process, as far as the lock tells
    ASSERT_TRUE(outra.ok());
    fixtures::writeFile(outra.jobFolder() + "Temp5432100001.pdf", "x");
    // A run folder with an .owner file and no live run behind it: it is removed whole, with the
    // file under w/.
    fixtures::writeFile(temp + "/run-99999-morto/.owner", "");
    fixtures::writeFile(temp + "/run-99999-morto/w/Temp9999900001.pdf", "x");
    // Loose files at the top of the work folder, hidden ones included, are removed; a plain
    // subfolder with its file stays.
    fixtures::writeFile(temp + "/pagina1.pdf", "x");
    fixtures::writeFile(temp + "/.oculto", "x");
    fixtures::writeFile(temp + "/sub/fica.pdf", "x");

    // Becoming the active window is what starts the cleanup; the checks follow straight after.
    mostrar(); // becoming the active window
    EXPECT_FALSE(QFile::exists(temp + "/run-99999-morto"));
    EXPECT_FALSE(QFile::exists(temp + "/pagina1.pdf"));
    EXPECT_FALSE(QFile::exists(temp + "/.oculto"));
    EXPECT_TRUE(QFile::exists(temp + "/sub/fica.pdf"));
    EXPECT_TRUE(QFile::exists(outra.jobFolder() + "Temp5432100001.pdf"));
    EXPECT_TRUE(QFile::exists(proprio));
}

// ---- Closing ----------------------------------------------------------------------------------

TEST_F(Principal, ExitAsksAndOnlyYesWritesTheActiveTab)
{
    criar();
    mostrar();
    // The path is built from the fixture's home, which checks that the settings file is written
    // there.
    const QString ini = QDir(home.path()).filePath("config.ini");
    // Counts emissions of encerrar, the window's signal that it is shutting down.
    QSignalSpy encerrar(w.get(), &TfrmPrincipal::encerrar);
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(3);

    // "Não": the window stays, nothing is written and encerrar is not emitted; the one question
    // asked is titled "Confirmação".
    dialogs.answers = {false};
    ctl<QPushButton>("btbtnSair")->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_EQ(encerrar.count(), 0);
    ASSERT_EQ(dialogs.count("question"), 1);
    EXPECT_EQ(dialogs.shown.back().title, QString("Confirmação"));

    // "Sim" through close() hides the window, emits encerrar once and writes the current tab, 3,
    // as abapadrao.
    dialogs.answers = {true};
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(encerrar.count(), 1);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("abapadrao=3")) << text.toStdString();

    // The next start shows that tab.
    w.reset();
    criar();
    EXPECT_EQ(ctl<QTabWidget>("pgcntrlPrincipal")->currentIndex(), 3);
}

} // namespace
