// The main window: creation, tabs, control states around a job, activation, keyboard,
// closing, and a merge started from the window.

#include "MainWindowFixture.h"
#include "core/jobs/Job.h"
#include "ui/common/untAviso.h"
#include "ui/common/ClickableLabel.h"
#include "core/files/FileInformation.h"
#include "core/platform/AppPaths.h"
#include "core/platform/RunFolder.h"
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

// A job that holds the runner until the test releases it.
class JobEspera : public Job
{
public:
    JobEspera(JobHost& host, std::atomic<bool>& liberar)
        : Job(host), liberar_(liberar)
    {
    }

protected:
    JobReport work(JobUi&) override
    {
        while (!liberar_)
            QThread::msleep(5);
        return {};
    }

private:
    std::atomic<bool>& liberar_;
};

// A job that asks a question of its user while the progress window is shown (as the sign
// job asks for the PIN), then stops on its own with nothing more to say.
class JobComAviso : public Job
{
public:
    explicit JobComAviso(TfrmPrincipal& janela) : Job(janela, &janela), janela_(janela) {}

protected:
    JobReport work(JobUi& ui) override
    {
        ui.setDescricao(QStringLiteral("Trabalhando."));
        ui.onHostThread([this] {
            Dialogs::instance().message(janela_.parentForJobDialogs(), QStringLiteral("Aviso"),
                                        QStringLiteral("no meio do trabalho"));
        });
        JobReport r;
        r.stop.kind = JobStop::Kind::SigningFailed;
        return r;
    }

private:
    TfrmPrincipal& janela_;
};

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
    EXPECT_EQ(w->size(), QSize(1075, 584));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);

    const QString captions[] = {"&1) Unir arquivos PDF ",    "&2) Dividir arquivo PDF ",
                                "&3) Exportar arquivo PDF ", "&4) Otimizar arquivos PDF",
                                "&5) Proteger arquivos PDF", "&6) Assinar arquivos PDF",
                                "&7) Converter JPGs em PDF"};
    QWidget* sheets[] = {w->tbshtUnir,     w->tbshtDividir, w->tbshtExportar, w->tbshtOtimizar,
                         w->tbshtProteger, w->tbshtAssinar, w->tbshtUnirJPG};
    ASSERT_EQ(w->pgcntrlPrincipal->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w->pgcntrlPrincipal->tabText(i), captions[i]);
        EXPECT_EQ(w->pgcntrlPrincipal->widget(i), sheets[i]);
    }
    const std::pair<QLabel*, QString> descricoes[] = {
        {w->stctxtDescricaoUNIR,
         "Utilize para unir em um arquivo PDF dois ou mais arquivos PDFs. (Enter : Abre arquivo, "
         "Del : Deleta da lista , F1: Informações)"},
        {w->stctxtDescricaoDIVIDIR,
         "Utilize para a partir de um arquivo PDF  maior dividí-lo e gerar arquivos PDFs "
         "menores  (Enter : Abre arquivo,  F1: Informações)"},
        {w->stctxtDescricaoEXPORTAR,
         "Utilize para extrair as páginas de um PDF em vários PDFs ou arquivos JPEG/PNG/TIFF/TXT "
         " (Enter : Abre arquivo,  F1: Informações)"},
        {w->stctxtDescricaoCONVERTER,
         "Utilize para otimizar um  ou mais arquivos PDFs (Enter : Abre arquivo, Del : Deleta da "
         "lista , F1: Informações)"},
        {w->stctxtDescricaoPROTEGER,
         "Utilize para proteger com senha de abertura um ou mais arquivos PDFs  (Enter : Abre "
         "arquivo, Del : Deleta da lista , F1: Informações)"},
        {w->stctxtDescricaoASSINAR,
         "Utilize para assinar digitalmente um ou mais arquivos PDFs  (Enter : Abre arquivo, Del "
         ": Deleta da lista , F1: Informações)"},
        {w->stctxtDescricaoUNIRJPG,
         "Utilize para converter em um arquivo PDF um ou mais arquivos JPG/JPEG. (Enter : Abre "
         "arquivo, Del : Deleta da lista , F1: Informações)"},
    };
    for (const auto& [label, text] : descricoes) {
        EXPECT_EQ(label->text(), text);
        EXPECT_TRUE(label->font().bold());
        EXPECT_NE(label->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(w->stctxtLNK->toolTip(), "Acessar site : " + w->stctxtLNK->text());
}

TEST_F(Principal, ControlsCaptionsHintsAndInitialStates)
{
    criar();
    struct Caso
    {
        QWidget* control;
        QString caption;
        bool enabled;
        bool hidden;
    } casos[] = {
        {w->btbtnConfigurar, "&Configurações", true, false},
        {w->btbtnSobre, "&Info", true, false},
        {w->btbtnSair, "&Sair", true, false},
        {w->btbtnIncluirPDF, "&Escolher Arquivos PDFs", true, false},
        {w->btbtnLimpar, "&Limpar Lista", true, false},
        {w->grpbxUnirBotoesPDFs, "PDFs", true, false},
        {w->spdbtnSubir, "&Subir", true, false},
        {w->spdbtnDescer, "&Descer", true, false},
        {w->spdbtnDeletar, "&Remover", true, false},
        {w->spdbtnVisualizarUnir, "&Visualizar", true, false},
        {w->stctxtlblTotal, "Nenhum arquivo selecionado", true, false},
        {w->chckbxUnircomPDFA, "Unir gerando em PDF/A", true, false},
        {w->btbtnSalvarPDF, "&Unir Arquivos PDFs em...", false, false},
        {w->grpbxDividirEscolherArquivo, "Informe o arquivo a ser dividido", true, false},
        {w->btbtnArquivoDividir, "&Escolha o Arquivo PDF", true, false},
        {w->grpbxDividirEscolherDiretorio,
         "Informe o diretório para salvar os arquivos a serem gerados ", true, false},
        {w->btbtnDiretorioDividir, "Escolha o &Diretório (pasta)", true, false},
        {w->stctxtMegaBytes, "MB (Mega Bytes)", true, false},
        {w->stctDividir, "OU", true, false},
        {w->btbrnAlternarTipoDividir, "&Dividir", true, false},
        {w->grpbxDividirQuantidadePaginas,
         "Informe a quantidade de páginas para cada arquivo gerado ", false, false},
        {w->stctxtInformeComoDividir, "Informe como dividir", false, false},
        {w->stxPaginasPorArquivo, "Páginas por arquivo", false, true},
        {w->chckbxDividircomPDFA, "Dividir gerando em PDF/A", true, false},
        {w->btbtnDividir, "&Dividir Arquivo PDF", true, false},
        {w->spdbtnVisualizarDividir, "&Visualizar", true, false},
        {w->grpbxExportarEscolherArquivo, "Informe o arquivo a ser dividido", true, false},
        {w->btbtnArquivoExportar, "&Escolha o Arquivo PDF", true, false},
        {w->btbtnDiretorioExportar, "Escolha o &Diretório (pasta)", true, false},
        {w->grpbxExportarEscolherTipoArquivo, "Informe o tipo final de arquivo a ser gerado", true,
         false},
        {w->rdbtnPDF, "Exportar para PDF", true, false},
        {w->rdbtnJPG, "Exportar para JPEG", true, false},
        {w->rdbtnPNG, "Exportar para PNG", true, false},
        {w->rdbtnTiff, "Exportar para TIFF", true, false},
        {w->rdbtnTXT, "Exportar para TXT", true, false},
        {w->chckbxExportarcomPDFA, "Exportar gerando em PDF/A", true, false},
        {w->btbtnExportar, "Exportar &Arquivo PDF", true, false},
        {w->btbtnIncluirPDFOtimizar, "&Escolher Arquivos PDFs", true, false},
        {w->grpbxConverterBotoesPDFs, "PDFs", true, false},
        {w->spdbtnDeletarOtimizar, "&Remover", true, false},
        {w->spdbtnVisualizarConverter, "&Visualizar", true, false},
        {w->chckbxCompactarcomPDFA, "Compactar gerando em PDF/A", true, false},
        {w->chckbxQualidadePDFA,
         "Forçar redução no tamanho do arquivo (possível perda de qualidade) - Nível :", true,
         false},
        {w->btbtnOtimizar, "&Converter Arquivos PDFs", false, false},
        {w->grpbxProtegerSenha, "Informe a SENHA (palavras acentuadas não são suportadas)", true,
         false},
        {w->chckbxExibirSenha, "Exibir a senha", true, false},
        {w->btbtnProteger, "&Proteger Arquivos PDFs", false, false},
        {w->chckbxExibirCarimboAssinatura, "Exibir carimbo assinatura", true, false},
        {w->btbtnAssinar, "&Assinar Arquivos PDFs", false, false},
        {w->btbtnVerificarAssinados, "&Provar Assinaturas ", false, false},
        {w->btbtnIncluirJPG, "&Escolher Arquivos JPGs", true, false},
        {w->btbtnLimparJPG, "&Limpar Lista", true, false},
        {w->grpbxUnirBotoesJPGs, "PDFs", true, false},
        {w->spdbtnSubirJPG, "&Subir", true, false},
        {w->chckbxPaginasSeparadas, "Cada imagem em páginas separadas", true, true},
        {w->btbtnSalvarPDFJPG, "&Converter JPG em PDF", false, false},
        {w->StaticText3, "Total de Páginas", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(texto(c.control), c.caption);
        EXPECT_EQ(c.control->isEnabled(), c.enabled);
        EXPECT_EQ(c.control->isHidden(), c.hidden);
    }
    EXPECT_EQ(w->spdbtnSubir->toolTip(), QString("Subir PDF na lista"));
    EXPECT_EQ(w->spdbtnDescerJPG->toolTip(), QString("Descer PDF na lista"));
    EXPECT_EQ(w->spdbtnDeletar->toolTip(), QString("Remover item selecionado"));
    EXPECT_EQ(w->spdbtnVisualizarJPG->toolTip(), QString("Visualizar arquivo PDF"));
    EXPECT_EQ(w->spndtTamanho->value(), 10);
    EXPECT_EQ(w->spndtTamanho->minimum(), 1);
    EXPECT_EQ(w->spndtTamanho->maximum(), 10);
    EXPECT_TRUE(w->cmbxPaginas->isHidden());
    EXPECT_TRUE(w->chckbxUnircomPDFA->isChecked());
    EXPECT_TRUE(w->rdbtnPDF->isChecked());
    EXPECT_FALSE(w->cmbxNivelReducaoCompactar->isEnabled());
    EXPECT_FALSE(w->cmbxNivelReducaoProteger->isEnabled());
    EXPECT_EQ(w->mskdtSenha->maxLength(), 15);
    EXPECT_EQ(w->mskdtSenha->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->edtArquivofinal->isReadOnly());
    EXPECT_TRUE(w->edtArquivofinalJPG->isReadOnly());
    EXPECT_TRUE(w->edtArquivoDividir->isReadOnly());
    EXPECT_TRUE(w->edtArquivoExportar->isReadOnly());

    // Placeholders, unset current list and edit, multiple selection in the open dialog.
    EXPECT_EQ(w->grpbxInformacoes->title(), QString("Informações do arquivo selecionado:"));
    EXPECT_EQ(w->stctxtDiretorioArquivo->text(), QString(50, '_'));
    EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("______ Páginas"));
    EXPECT_EQ(w->lstbxAtual, nullptr);
    EXPECT_EQ(w->edtAtual, nullptr);
    EXPECT_TRUE(w->opndlgEscolherarquivos.multiplos);
}

TEST_F(Principal, FirstStartAppliesBuiltInSettings)
{
    criar();
    EXPECT_EQ(w->pgcntrlPrincipal->currentIndex(), 0);
    EXPECT_FALSE(w->chckbxExibirCarimboAssinatura->isChecked());
    EXPECT_FALSE(w->grpbxPosicionamentoAssinatura->isEnabled());
    EXPECT_TRUE(w->rdbtnPrimeiraPagina->isChecked());
    EXPECT_EQ(w->cmbxPosicaoVertical->currentText(), QString("Topo"));
    EXPECT_EQ(w->cmbxPosicaoHorizontal->currentText(), QString("Esquerda"));
    EXPECT_EQ(w->nmbrOpacidade->value(), 0);
    EXPECT_EQ(w->cmbxFonte->currentText(), QString("Pequena"));
    EXPECT_EQ(w->cmbxPosicaoCarimbo->currentText(), QString("Esquerda"));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Principal, StoredTabSelectedWithoutTabChangeHandling)
{
    configurar("caminhoarquivos=/saida/padrao/\nabapadrao=1\nexibircarimbo=-1\n"
               "paginaassinatura=7\nposicaovertical=1\nposicaohorizontal=5\nopacidade=40\n"
               "fonte=2\nposicaocarimbo=1\naparencia=Windows10\navisotipotoken=0\n");
    criar();
    EXPECT_EQ(w->pgcntrlPrincipal->currentIndex(), 1);
    // The change handling did not run: multiple selection and no current edit yet.
    EXPECT_TRUE(w->opndlgEscolherarquivos.multiplos);
    EXPECT_EQ(w->edtAtual, nullptr);
    EXPECT_EQ(w->edtDiretorioDividir->text(), QString("/saida/padrao/"));
    EXPECT_EQ(w->edtDiretorioExportar->text(), QString("/saida/padrao/"));
    EXPECT_EQ(w->opndlgSalvarArquivo.pastaInicial, QString("/saida/padrao/"));
    EXPECT_TRUE(w->chckbxExibirCarimboAssinatura->isChecked());
    EXPECT_TRUE(w->grpbxPosicionamentoAssinatura->isEnabled());
    EXPECT_TRUE(w->rdbtnUltimaPagina->isChecked());
    EXPECT_EQ(w->cmbxPosicaoVertical->currentText(), QString("Rodapé"));
    EXPECT_EQ(w->cmbxPosicaoHorizontal->currentIndex(), -1); // outside the list: none
    EXPECT_EQ(w->nmbrOpacidade->value(), 40);
    EXPECT_EQ(w->cmbxFonte->currentText(), QString("Grande"));
    EXPECT_EQ(w->cmbxPosicaoCarimbo->currentText(), QString("Direita"));

    w->pgcntrlPrincipal->setCurrentIndex(2);
    EXPECT_FALSE(w->opndlgEscolherarquivos.multiplos);
    EXPECT_EQ(w->edtAtual, w->edtArquivoExportar);
    w->pgcntrlPrincipal->setCurrentIndex(1);
    EXPECT_EQ(w->edtAtual, w->edtArquivoDividir);
    EXPECT_EQ(tokenWarnings, 0);
}

TEST_F(Principal, UnconvertibleSettingIsReportedAndLaterStepsSkipped)
{
    configurar("caminhoarquivos=/x/\nexibircarimbo=1\nopacidade=30\n"); // abapadrao missing
    criar();
    ASSERT_EQ(dialogs.count("message"), 1);
    EXPECT_EQ(w->edtDiretorioDividir->text(), QString("/x/"));
    // The stamp controls keep the values the form shows before loading.
    EXPECT_TRUE(w->chckbxExibirCarimboAssinatura->isChecked());
    EXPECT_TRUE(w->rdbtnUltimaPagina->isChecked());
    EXPECT_EQ(w->nmbrOpacidade->value(), 85);
    EXPECT_EQ(w->cmbxFonte->currentText(), QString("Média"));
}

TEST_F(Principal, TabChangeResetsPanelSetsCurrentListAndFocus)
{
    configurar("abapadrao=0\ncaminhoarquivos=/padrao/\nexibircarimbo=0\npaginaassinatura=0\n"
               "posicaovertical=0\nposicaohorizontal=0\nopacidade=0\nfonte=0\nposicaocarimbo=0\n"
               "aparencia=Windows10\n");
    criar();
    mostrar();
    const QString f = pdf("painel.pdf", 2);
    struct Caso
    {
        int tab;
        QListWidget* list;
        QLineEdit* edit;
        QWidget* focus;
    } casos[] = {
        {3, w->lstbxArquivosOtimizar, nullptr, w->stctxtDescricaoCONVERTER},
        {1, nullptr, w->edtArquivoDividir, w->stctxtDescricaoDIVIDIR},
        {4, w->lstbxArquivosProteger, nullptr, w->stctxtDescricaoPROTEGER},
        {2, nullptr, w->edtArquivoExportar, w->stctxtDescricaoEXPORTAR},
        {5, w->lstbxArquivosAssinar, nullptr, w->stctxtDescricaoASSINAR},
        {6, w->lstbxArquivosJPG, nullptr, w->tbshtUnirJPG},
        {0, w->lstbxArquivos, nullptr, w->stctxtDescricaoUNIR},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tab);
        w->PropriedadesArquivoPDF(f);
        ASSERT_EQ(w->stctxtTotalPaginas->text(), QString("2"));
        w->opndlgSalvarArquivo.pastaInicial.clear();
        w->pgcntrlPrincipal->setCurrentIndex(c.tab);
        EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("______ Páginas"));
        EXPECT_EQ(w->stctxtTamanhoKBs->text(), QString("______ KBs"));
        EXPECT_EQ(w->stctxtDataCriacao->text(), QString("__/__/____"));
        EXPECT_EQ(w->grpbxInformacoes->title(), QString("Informações do arquivo selecionado:"));
        if (c.list) {
            EXPECT_EQ(w->lstbxAtual, c.list);
            EXPECT_TRUE(w->opndlgEscolherarquivos.multiplos);
        } else {
            EXPECT_EQ(w->edtAtual, c.edit);
            EXPECT_FALSE(w->opndlgEscolherarquivos.multiplos);
        }
        EXPECT_EQ(w->opndlgSalvarArquivo.pastaInicial, QString("/padrao/"));
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
    }
}

TEST_F(Principal, TokenWarningOnSignTabOnlyWhenSettingIsZero)
{
    for (const char* valor : {"", "-1", "1", "0"}) {
        SCOPED_TRACE(valor);
        configurar(QByteArray("abapadrao=0\nexibircarimbo=0\npaginaassinatura=0\n"
                              "posicaovertical=0\nposicaohorizontal=0\nopacidade=0\nfonte=0\n"
                              "posicaocarimbo=0\naparencia=Windows10\navisotipotoken=") +
                   valor + "\n");
        criar();
        tokenWarnings = 0;
        w->pgcntrlPrincipal->setCurrentIndex(5);
        const bool zero = QByteArray(valor) == "0";
        EXPECT_EQ(tokenWarnings, zero ? 1 : 0);
        // Clearing the sign list runs the tab change again, and so the warning.
        w->btbtnLimparAssinar->click();
        EXPECT_EQ(tokenWarnings, zero ? 2 : 0);
        // Removing the last file does too.
        w->lstbxArquivosAssinar->addItem(arquivo("a.pdf"));
        TfrmPrincipal::setItemIndex(w->lstbxArquivosAssinar, 0);
        w->spdbtnDeletarAssinar->click();
        EXPECT_EQ(tokenWarnings, zero ? 3 : 0);
        w->pgcntrlPrincipal->setCurrentIndex(4);
        EXPECT_EQ(tokenWarnings, zero ? 3 : 0);
    }
}

TEST_F(Principal, ActiveTabIsDrawnGreyWithCaptionWithoutAmpersand)
{
    criar();
    w->pgcntrlPrincipal->setCurrentIndex(2);
    w->show();
    QTabBar* bar = w->pgcntrlPrincipal->tabBar();
    const QImage image = bar->grab().toImage();
    const QRect active = bar->tabRect(2);
    const QRect other = bar->tabRect(3);
    // A point at the bottom right of each tab, clear of the caption.
    const QPoint inside(-4, -3);
    EXPECT_EQ(image.pixelColor(active.bottomRight() + inside), QColor(128, 128, 128));
    EXPECT_NE(image.pixelColor(other.bottomRight() + inside), QColor(128, 128, 128));
    // The caption is drawn without its first character ("&").
    const QFontMetrics fm(bar->font());
    EXPECT_LE(fm.horizontalAdvance(w->pgcntrlPrincipal->tabText(2).mid(1)), active.width());
}

// ---- Control states around a job ------------------------------------------------------------

TEST_F(Principal, ProgressWindowBlocksOnlyTheMainWindowAndJobDialogsComeAboveIt)
{
    criar();
    mostrar();
    ASSERT_TRUE(w->iniciarJob(new JobEspera(*w, liberar)));
    ASSERT_TRUE(w->frmAviso);
    // Modal to the main window, a window of its own above it, never above other programs.
    EXPECT_EQ(w->frmAviso->parentWidget(), w.get());
    EXPECT_TRUE(w->frmAviso->isWindow());
    EXPECT_EQ(w->frmAviso->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(w->frmAviso->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w->parentForJobDialogs(), w->frmAviso.data());
    liberar = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(w->parentForJobDialogs(), w.get());

    // A message the job shows while it runs opens over the progress window.
    dialogs.shown.clear();
    ASSERT_TRUE(w->iniciarJob(new JobComAviso(*w)));
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 10000));
    ASSERT_EQ(dialogs.messages(), QStringList{"no meio do trabalho"});
    EXPECT_EQ(dialogs.shown.back().parentTitle, "Zolvane - Aviso");
}

TEST_F(Principal, FiftyControlsLockedDuringAJobAndImagesStartHeldBack)
{
    criar();
    mostrar();
    const auto set = w->controlesDoJob();
    EXPECT_EQ(set.size(), 50u);
    EXPECT_EQ(std::set<QWidget*>(set.begin(), set.end()).size(), 50u);

    // The images tab has a file: its start is enabled before the job.
    w->lstbxArquivosJPG->addItem(outro("foto.jpg"));
    w->atualizarContagem(ListTab::UnirJPG, ListAction::Add);
    ASSERT_TRUE(w->btbtnSalvarPDFJPG->isEnabled());
    w->rdbtnJPG->click();
    ASSERT_FALSE(w->chckbxExportarcomPDFA->isEnabled());
    w->chckbxExibirCarimboAssinatura->setChecked(false);
    w->chckbxExibirCarimboAssinaturaClick();

    ASSERT_TRUE(w->iniciarJob(new JobEspera(*w, liberar)));
    EXPECT_TRUE(w->frmAviso);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->btbtnIncluirPDF->isEnabled(); }, 10000));
    for (QWidget* c : set)
        EXPECT_FALSE(c->isEnabled()) << c->metaObject()->className();
    // Outside the set: the images tab (but its start), the tab strip, top buttons, exit,
    // panel, password, reduction lists' boxes, split-mode controls and the edits of tabs 1, 2.
    QWidget* livres[] = {w->btbtnIncluirJPG,   w->btbtnLimparJPG,     w->lstbxArquivosJPG,
                         w->spdbtnSubirJPG,    w->spdbtnDeletarJPG,   w->pgcntrlPrincipal,
                         w->btbtnConfigurar,   w->btbtnSobre,         w->btbtnSair,
                         w->grpbxInformacoes,  w->mskdtSenha,         w->chckbxExibirSenha,
                         w->edtArquivoDividir, w->edtArquivoExportar, w->edtDiretorioDividir};
    for (QWidget* c : livres)
        EXPECT_TRUE(c->isEnabled()) << c->metaObject()->className();
    EXPECT_FALSE(w->btbtnSalvarPDFJPG->isEnabled());
    // A second start is refused while the first runs.
    std::atomic<bool> outra{true};
    EXPECT_FALSE(w->iniciarJob(new JobEspera(*w, outra)));
    // Changing the images list during the job keeps its start held back.
    w->lstbxArquivosJPG->addItem(outro("foto2.jpg"));
    w->atualizarContagem(ListTab::UnirJPG, ListAction::Add);
    EXPECT_FALSE(w->btbtnSalvarPDFJPG->isEnabled());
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
        if (c != w->chckbxExportarcomPDFA && c != w->grpbxPosicionamentoAssinatura) {
            EXPECT_TRUE(c->isEnabled()) << c->metaObject()->className();
        }
    }
    EXPECT_FALSE(w->chckbxExportarcomPDFA->isEnabled());
    EXPECT_FALSE(w->grpbxPosicionamentoAssinatura->isEnabled());
    EXPECT_TRUE(w->btbtnSalvarPDF->isEnabled());
    EXPECT_TRUE(w->btbtnVerificarAssinados->isEnabled());
    EXPECT_TRUE(w->btbtnSalvarPDFJPG->isEnabled());
    EXPECT_FALSE(w->frmAviso);

    // With the other choices the two conditional controls come back enabled.
    w->rdbtnPDF->click();
    w->chckbxExibirCarimboAssinatura->setChecked(true);
    w->desabilitacontrols();
    w->habilitacontrols();
    EXPECT_TRUE(w->chckbxExportarcomPDFA->isEnabled());
    EXPECT_TRUE(w->grpbxPosicionamentoAssinatura->isEnabled());
    // An empty images list keeps its start disabled after a job.
    w->btbtnLimparJPG->click();
    w->desabilitacontrols();
    w->habilitacontrols();
    EXPECT_FALSE(w->btbtnSalvarPDFJPG->isEnabled());
}

// Activation removes only what dead runs left: another live run's folder (a command-line split
// working at the same time) and this window's own files stay.
TEST_F(Principal, ActivationRemovesOnlyWhatDeadRunsLeft)
{
    criar();
    const QString temp = AppPaths::workFolder();
    ASSERT_TRUE(temp.startsWith(home.path()));
    const QString proprio = RunFolder::privateFolder() + "Temp1234500001.pdf";
    fixtures::writeFile(proprio, "x");
    const RunFolder outra(temp); // a live run of another process, as far as the lock tells
    ASSERT_TRUE(outra.ok());
    fixtures::writeFile(outra.jobFolder() + "Temp5432100001.pdf", "x");
    fixtures::writeFile(temp + "/run-99999-morto/.owner", "");
    fixtures::writeFile(temp + "/run-99999-morto/w/Temp9999900001.pdf", "x");
    fixtures::writeFile(temp + "/pagina1.pdf", "x");
    fixtures::writeFile(temp + "/.oculto", "x");
    fixtures::writeFile(temp + "/sub/fica.pdf", "x");

    mostrar(); // becoming the active window
    EXPECT_FALSE(QFile::exists(temp + "/run-99999-morto"));
    EXPECT_FALSE(QFile::exists(temp + "/pagina1.pdf"));
    EXPECT_FALSE(QFile::exists(temp + "/.oculto"));
    EXPECT_TRUE(QFile::exists(temp + "/sub/fica.pdf"));
    EXPECT_TRUE(QFile::exists(outra.jobFolder() + "Temp5432100001.pdf"));
    EXPECT_TRUE(QFile::exists(proprio));
}

// ---- Keyboard ---------------------------------------------------------------------------------

TEST_F(Principal, CtrlVOnlyWithControlAlone)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("b.pdf");
    const struct
    {
        Qt::KeyboardModifiers mods;
        bool pastes;
    } casos[] = {{Qt::ControlModifier, true},
                 {Qt::ControlModifier | Qt::ShiftModifier, false},
                 {Qt::ControlModifier | Qt::AltModifier, false},
                 {Qt::NoModifier, false}};
    for (const auto& c : casos) {
        w->lstbxArquivos->clear();
        copiar({a, b});
        QTest::keyClick(w->stctxtDescricaoUNIR, Qt::Key_V, c.mods);
        EXPECT_EQ(w->lstbxArquivos->count(), c.pastes ? 2 : 0) << int(c.mods);
    }
    EXPECT_EQ(w->stctxtlblTotal->text(), QString("2 arquivos a serem unidos"));
}

TEST_F(Principal, CtrlVDispatchedByTab)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), foto = outro("foto.jpeg");
    const struct
    {
        int tab;
        QListWidget* list;
        QStringList expected;
        QString label;
        std::vector<QPushButton*> starts;
    } casos[] = {
        {0, w->lstbxArquivos, {a}, "1 arquivo selecionado", {w->btbtnSalvarPDF}},
        {3, w->lstbxArquivosOtimizar, {a}, "1 arquivo a ser otimizado", {w->btbtnOtimizar}},
        {4, w->lstbxArquivosProteger, {a}, "1 arquivo a ser protegido", {w->btbtnProteger}},
        {5,
         w->lstbxArquivosAssinar,
         {a},
         "1 arquivo a ser assinado/verificado",
         {w->btbtnAssinar, w->btbtnVerificarAssinados}},
        {6, w->lstbxArquivosJPG, {foto}, "1 arquivo a ser unido", {w->btbtnSalvarPDFJPG}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tab);
        w->pgcntrlPrincipal->setCurrentIndex(c.tab);
        copiar({foto, a});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(itens(c.list), c.expected);
        EXPECT_EQ(TfrmPrincipal::itemIndex(c.list), -1);
        const bool mergeNeedsTwo = c.tab == 0;
        for (QPushButton* s : c.starts)
            EXPECT_EQ(s->isEnabled(), !mergeNeedsTwo);
    }
    // Tabs 1 and 2: the first PDF goes into the file edit.
    w->pgcntrlPrincipal->setCurrentIndex(1);
    copiar({foto, a});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->edtArquivoDividir->text(), a);
    EXPECT_TRUE(w->edtArquivoDividir->isReadOnly());
    w->pgcntrlPrincipal->setCurrentIndex(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->edtArquivoExportar->text(), a);
}

TEST_F(Principal, CtrlVInPasswordFieldPastesFilesAndLetsTheFieldPasteText)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf");
    w->pgcntrlPrincipal->setCurrentIndex(4);
    w->mskdtSenha->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->mskdtSenha->hasFocus(); }, 2000));
    copiar({a}, "segredo");
    QTest::keyClick(w->mskdtSenha, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(itens(w->lstbxArquivosProteger), QStringList{a});
    EXPECT_EQ(w->mskdtSenha->text(), QString("segredo"));
    EXPECT_EQ(w->stctxtTotalProteger->text(), QString("1 arquivo a ser protegido"));
}

TEST_F(Principal, CtrlVLeavesLockedListsAloneWhileAJobRuns)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf");
    w->lstbxArquivos->addItem(a);
    ASSERT_TRUE(w->iniciarJob(new JobEspera(*w, liberar)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->lstbxArquivos->isEnabled(); }, 10000));
    copiar({pdf("b.pdf"), pdf("c.pdf")});
    QTest::keyClick(w->pgcntrlPrincipal, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(itens(w->lstbxArquivos), QStringList{a});
    EXPECT_FALSE(w->btbtnSalvarPDF->isEnabled());
    liberar = true;
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 10000));
}

TEST_F(Principal, AltDigitsSelectTabsAndRunTheChange)
{
    criar();
    mostrar();
    const QString f = pdf("p.pdf");
    for (int digit = 7; digit >= 1; --digit) {
        w->PropriedadesArquivoPDF(f);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + digit), Qt::AltModifier);
        EXPECT_EQ(w->pgcntrlPrincipal->currentIndex(), digit - 1);
        EXPECT_EQ(w->stctxtTotalPaginas->text(), QString("______ Páginas"));
    }
    // Ctrl+Tab and Ctrl+Shift+Tab inside the page control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w->pgcntrlPrincipal->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->pgcntrlPrincipal->currentIndex(), 0);
}

TEST_F(Principal, AltLetterPressesFirstEnabledControlInCreationOrder)
{
    criar();
    mostrar();
    // Tab 0: Alt+S asks to leave instead of moving the selected file up.
    w->lstbxArquivos->addItems({arquivo("a.pdf"), arquivo("b.pdf")});
    TfrmPrincipal::setItemIndex(w->lstbxArquivos, 1);
    dialogs.answers = {false};
    QTest::keyClick(w->lstbxArquivos, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(dialogs.count("question"), 1);
    EXPECT_EQ(dialogs.shown.back().text, QString(" Deseja sair da aplicação ? "));
    EXPECT_EQ(itens(w->lstbxArquivos).first(), arquivo("a.pdf"));
    EXPECT_TRUE(w->isVisible());

    // Tab 0: Alt+D moves the selected file down (the only D there).
    TfrmPrincipal::setItemIndex(w->lstbxArquivos, 0);
    QTest::keyClick(w->lstbxArquivos, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(itens(w->lstbxArquivos).first(), arquivo("b.pdf"));

    // Tab 1: the folder button comes before "&Dividir Arquivo PDF" and the mode toggle.
    w->pgcntrlPrincipal->setCurrentIndex(1);
    QSignalSpy pasta(w->btbtnDiretorioDividir, &QPushButton::clicked);
    QSignalSpy dividir(w->btbtnDividir, &QPushButton::clicked);
    QSignalSpy alternar(w->btbrnAlternarTipoDividir, &QPushButton::clicked);
    dialogs.folderAnswers = {QString()};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(pasta.count(), 1);
    EXPECT_EQ(dividir.count() + alternar.count(), 0);
    // A disabled control is passed over: the next one with the letter is pressed.
    w->btbtnDiretorioDividir->setEnabled(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(alternar.count(), 1);
    EXPECT_EQ(dividir.count(), 0);
    w->btbtnDiretorioDividir->setEnabled(true);

    // Tab 5: A signs, P verifies (both start disabled: nothing pressed).
    w->pgcntrlPrincipal->setCurrentIndex(5);
    QSignalSpy provar(w->btbtnVerificarAssinados, &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(provar.count(), 0);
    w->btbtnVerificarAssinados->setEnabled(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(provar.count(), 1);

    // Tab 3: Alt+C opens the settings, not "&Converter Arquivos PDFs".
    w->pgcntrlPrincipal->setCurrentIndex(3);
    w->btbtnOtimizar->setEnabled(true);
    QSignalSpy converter(w->btbtnOtimizar, &QPushButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(converter.count(), 0);
    EXPECT_TRUE(w->frmConfigurar);
    // A second "&Configurações" keeps the one settings window.
    TfrmConfigurar* first = w->frmConfigurar;
    w->btbtnConfigurar->click();
    EXPECT_EQ(w->frmConfigurar, first);
}

// ---- Closing ----------------------------------------------------------------------------------

TEST_F(Principal, ExitAsksAndOnlyYesWritesTheActiveTab)
{
    criar();
    mostrar();
    const QString ini = QDir(home.path()).filePath("config.ini");
    QSignalSpy encerrar(w.get(), &TfrmPrincipal::encerrar);
    w->pgcntrlPrincipal->setCurrentIndex(3);

    dialogs.answers = {false};
    w->btbtnSair->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_EQ(encerrar.count(), 0);
    ASSERT_EQ(dialogs.count("question"), 1);
    EXPECT_EQ(dialogs.shown.back().title, QString("Confirmação"));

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
    EXPECT_EQ(w->pgcntrlPrincipal->currentIndex(), 3);
}

// ---- Merge from the window --------------------------------------------------------------------

TEST_F(Principal, MergeRefusalsStopBeforeAnyJob)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("b.pdf");

    // One file: the "dois ou mais" message, no save dialog, focus to the add button.
    w->lstbxArquivos->addItem(a);
    w->btbtnSalvarPDF->setEnabled(true);
    w->btbtnSalvarPDF->click();
    EXPECT_EQ(dialogs.messages().last(),
              QString("Informe dois ou mais arquivos PDFs para serem unidos !"));
    EXPECT_EQ(dialogs.count("save"), 0);
    EXPECT_EQ(QApplication::focusWidget(), w->btbtnIncluirPDF);

    w->lstbxArquivos->addItem(b);
    // Save dialog cancelled: the output box keeps its text.
    w->edtArquivofinal->setText("/antes/saida.pdf");
    dialogs.saveAnswers = {QString()};
    w->btbtnSalvarPDF->click();
    EXPECT_EQ(dialogs.messages().last(), QString("Informe o arquivo final PDF !"));
    EXPECT_EQ(w->edtArquivofinal->text(), QString("/antes/saida.pdf"));

    // A name without ".pdf": the box is cleared and nothing starts.
    dialogs.saveAnswers = {arquivo("saida.txt")};
    w->btbtnSalvarPDF->click();
    EXPECT_EQ(w->edtArquivofinal->text(), QString());
    EXPECT_EQ(dialogs.messages().last(), QString("Informe o nome do arquivo PDF destino !"));

    // A locked file: the ALERTA message names it; no job, no progress window.
    fixtures::makeLockedPdf(b, arquivo("trancado.pdf"));
    w->lstbxArquivos->addItem(arquivo("trancado.pdf"));
    dialogs.saveAnswers = {arquivo("Saida.PDF")};
    w->btbtnSalvarPDF->click();
    EXPECT_EQ(w->edtArquivofinal->text(), arquivo("Saida.PDF"));
    EXPECT_EQ(dialogs.shown.back().title, QString("ALERTA"));
    EXPECT_TRUE(dialogs.messages().last().contains(arquivo("trancado.pdf") + " está bloqueado"));
    EXPECT_FALSE(JobRunner::isBusy());
    EXPECT_FALSE(w->frmAviso);
    EXPECT_FALSE(QFile::exists(arquivo("Saida.PDF")));
}

TEST_F(Principal, MergeOfThreeFilesFromTheWindow)
{
    criar();
    mostrar();
    const QString a = pdf("alfa.pdf", 2), b = pdf("beta.pdf", 1), c = pdf("gama.pdf", 3);
    dialogs.openAnswers = {{a, b, c}};
    w->btbtnIncluirPDF->click();
    EXPECT_EQ(w->stctxtlblTotal->text(), QString("3 arquivos a serem unidos"));
    ASSERT_TRUE(w->btbtnSalvarPDF->isEnabled());
    // Order: gama first.
    TfrmPrincipal::setItemIndex(w->lstbxArquivos, 2);
    w->spdbtnSubir->click();
    w->spdbtnSubir->click();
    ASSERT_EQ(itens(w->lstbxArquivos), QStringList({c, a, b}));

    w->chckbxUnircomPDFA->setChecked(false);
    const QString out = arquivo("saída unida.pdf");
    dialogs.saveAnswers = {out};
    w->btbtnSalvarPDF->click();
    EXPECT_EQ(w->edtArquivofinal->text(), out);
    ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
    QTest::qWait(20);

    EXPECT_EQ(dialogs.messages().last(),
              QString("Processamento concluído.\nSempre verifique os arquivos gerados antes de "
                      "utilizá-los!\nO Arquivo final foi salvo como :\n") +
                  out);
    EXPECT_EQ(shell.folders, QStringList{QDir(files.path()).absolutePath() + "/"});
    EXPECT_EQ(fixtures::pdfinfoPages(out), 6);
    const QString text = fixtures::pdfText(out);
    EXPECT_LT(text.indexOf("gama pagina 3"), text.indexOf("alfa pagina 1"));
    EXPECT_LT(text.indexOf("alfa pagina 2"), text.indexOf("beta pagina 1"));
    EXPECT_TRUE(fixtures::qpdfCheck(out));
    EXPECT_TRUE(w->btbtnIncluirPDF->isEnabled());
    EXPECT_FALSE(w->frmAviso);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
