// The progress window's "Cancelar": the button or Esc asks the real running job to stop, the
// window shows that the cancel is under way, nothing half written is left, and the end message
// says what was done and what was not.

#include "ImageFixtures.h"
#include "MainWindowFixture.h"
#include "TestToken.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/common/untAviso.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

class Cancelar : public MainWindowTest
{
protected:
    // Once the job sets the gauge to `at` (it waits for the window meanwhile), `press` runs on
    // the progress window; records whether the window then showed the cancel under way.
    void cancelAt(int at, const std::function<void(TfrmAviso&)>& press)
    {
        ASSERT_TRUE(w->frmAviso);
        TfrmAviso* aviso = w->frmAviso;
        QObject::connect(aviso->gaugProgress, &QProgressBar::valueChanged, aviso, [=, this](int v) {
            if (v != at || aviso->btbtnCancelar->text() != "&Cancelar")
                return;
            press(*aviso);
            underWay = !aviso->btbtnCancelar->isEnabled() &&
                       aviso->btbtnCancelar->text() == "Cancelando...";
        });
    }
    void waitForTheEnd()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    bool underWay = false;
};

TEST_F(Cancelar, ButtonOrEscStopsTheImagesJobAndNothingIsWritten)
{
    const struct
    {
        const char* how;
        std::function<void(TfrmAviso&)> press;
    } cases[] = {
        {"button", [](TfrmAviso& a) { a.btbtnCancelar->click(); }},
        {"Esc", [](TfrmAviso& a) { QTest::keyClick(a.btbtnCancelar, Qt::Key_Escape); }},
    };
    criar();
    mostrar();
    QStringList images;
    for (const char* name : {"um.jpg", "dois.jpg", "três.jpg"}) {
        fixtures::makeJpeg(arquivo(name), 60, 40);
        images << arquivo(name);
    }
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(int(ListTab::UnirJPG));
    dialogs.openAnswers.push_back(images);
    w->painelDaLista(ListTab::UnirJPG)->incluirArquivos();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        dialogs.shown.clear();
        underWay = false;
        const QString out = arquivo(QString("álbum-%1.pdf").arg(c.how));
        dialogs.saveAnswers.push_back(out);
        ctl<QPushButton>("btbtnSalvarPDFJPG")->click();
        // Cancelled once the opening stages are shown, before the first image.
        cancelAt(30, c.press);
        waitForTheEnd();
        EXPECT_TRUE(underWay);
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"Processamento cancelado.\nNenhum arquivo foi gerado.\nArquivos "
                              "não processados:\n" +
                              images.join('\n')});
        EXPECT_TRUE(shell.folders.isEmpty());
        EXPECT_FALSE(w->frmAviso);
        EXPECT_TRUE(ctl<QPushButton>("btbtnSalvarPDFJPG")->isEnabled());
    }
}

TEST_F(Cancelar, TheSignTabSaysWhichFilesWereSignedAndWhichWereNot)
{
    if (!QFileInfo::exists("/usr/share/p11-kit/modules/softhsm2.module"))
        GTEST_SKIP() << "SoftHSM2 is not registered with p11-kit here";
    fixtures::TestToken token;
    ASSERT_TRUE(token.ok()) << token.error().toStdString();
    token.addCertificate();
    configurar("caminhoarquivos=\navisotipotoken=-1\nexibircarimbo=0\naparencia=Windows10\n");
    criar();
    mostrar();
    const QStringList inputs{pdf("a.pdf"), pdf("b.pdf"), pdf("c.pdf"), pdf("d.pdf")};
    ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(int(ListTab::Assinar));
    dialogs.openAnswers.push_back(inputs);
    w->painelDaLista(ListTab::Assinar)->incluirArquivos();
    dialogs.shown.clear();
    dialogs.secretAnswers.push_back(QString::fromLatin1(fixtures::TestToken::pin()));
    ctl<QPushButton>("btbtnAssinar")->click();
    // Cancelled while the gauge shows the second file: that one is still signed whole.
    cancelAt(1, [](TfrmAviso& a) { a.btbtnCancelar->click(); });
    waitForTheEnd();
    EXPECT_TRUE(underWay);
    const QString a = arquivo("a-Assinado.pdf"), b = arquivo("b-Assinado.pdf");
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Processamento cancelado.\nArquivos gerados antes do cancelamento:\n" +
                          a + "\n" + b + "\nArquivos não processados:\n" + inputs[2] + "\n" +
                          inputs[3] +
                          "\nSempre verifique os arquivos gerados antes de utilizá-los!\nO(s) "
                          "Arquivo(s) assinado(s) foram gerados no diretório (pasta) original "
                          "dos arquivos com sufixo -Assinado."});
    for (const QString& out : {a, b})
        EXPECT_EQ(fixtures::pdfsigVerdicts(out), QStringList{"Signature is Valid."});
    EXPECT_EQ(
        QDir(files.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList{"a-Assinado.pdf", "a.pdf", "b-Assinado.pdf", "b.pdf", "c.pdf", "d.pdf"}));
}

} // namespace
