// "Estender assinaturas…" in the sign tab: the dialog (level, time-stamp server), the save
// dialog and the job, against a PKI and a time-stamp server on loopback; a cancelled dialog
// asks nothing further and writes nothing.

#include "ControlLookup.h"
#include "Fixtures.h"
#include "PkiServer.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "TsaServer.h"
#include "VerifFixtures.h"
#include "core/jobs/JobRunner.h"
#include "core/settings/TDadosConfiguracao.h"
#include "core/settings/TrustedRoots.h"
#include "ui/tabs/ExtendSignatures.h"
#include "ui/window/untPrincipal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace fixtures;

namespace {

// Each test gets a fresh home folder holding a settings file, a loopback PKI whose root the user
// trusts, a time-stamp server built on that PKI, and an input signed by the PKI's signer. The main
// window is shown on the tab at index 5 with that input listed.
class EstenderAssinaturas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(pki.ok());
        ASSERT_TRUE(tsa.ok());
        qputenv("ZOLVANE_HOME", QFile::encodeName(home.path()));
        writeFile(home.filePath("config.ini"),
                  "[DADOS]\ncaminhoarquivos=\ncaminhocarimboassinatura=\navisotipotoken=\n"
                  "relatoriopreview=0\naparencia=Windows10\nabapadrao=5\nexibircarimbo=0\n"
                  "paginaassinatura=0\nposicaovertical=0\nposicaohorizontal=0\nopacidade=85\n"
                  "fonte=1\nposicaocarimbo=0\n");
        // The PKI's root among the user's trusted roots.
        ASSERT_TRUE(QDir().mkpath(TrustedRoots::folder()));
        // The file name is appended straight to the folder string returned by
        // TrustedRoots::folder().
        ASSERT_TRUE(QFile::copy(pki.root().pemPath, TrustedRoots::folder() + "raiz.pem"));
        makePdf(home.filePath("base.pdf"), 1);
        verif::CraftOptions o;
        o.cms.signer = &pki.signer();
        // The input carries one signature, made with the PKI's signer over a one-page PDF; the
        // test later requires the output to begin with exactly these bytes.
        ASSERT_TRUE(verif::craftSigned(home.filePath("base.pdf"), input, o));

        w = std::make_unique<TfrmPrincipal>();
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        controle<QTabWidget>(w.get(), "pgcntrlPrincipal")->setCurrentIndex(5);
        controle<QListWidget>(w.get(), "lstbxArquivosAssinar")->addItems({input});
    }
    void TearDown() override
    {
        // The window goes first; then the global settings return to their defaults and the home
        // variable is cleared, so no test sees another's state.
        w.reset();
        dadosConfiguracao() = TDadosConfiguracao{};
        qunsetenv("ZOLVANE_HOME");
    }

    // Clicks the button and answers the dialog: `accept` with `level` (0 B-LTA, 1 B-LT) and
    // `server`, or cancels it.
    void estender(bool accept, int level = 0, const QString& server = {})
    {
        bool seen = false;
        // This is queued before the click: the zero-delay timer fires inside the modal dialog's
        // own event loop, fills in the level and the server, and closes the dialog, so seen is
        // already true when click() returns.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            EXPECT_EQ(d->objectName(), "frmEstenderAssinaturas");
            seen = true;
            d->findChild<QComboBox*>("cmbxNivel")->setCurrentIndex(level);
            d->findChild<QLineEdit*>("edtServidorCarimbo")->setText(server);
            accept ? d->accept() : d->reject();
        });
        // Filled directly, the list has not enabled its start buttons.
        auto* button = controle<QPushButton>(w.get(), "btbtnEstenderAssinaturas");
        button->setEnabled(true);
        button->click();
        EXPECT_TRUE(seen);
        // Waits up to two minutes for the job runner to go idle, then handles pending events a few
        // times so work queued at the job's end is done before the checks.
        ASSERT_TRUE(QTest::qWaitFor([] { return !JobRunner::isBusy(); }, 120000));
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    // Member order matters: input is built from home and tsa from pki, so each must be declared
    // after what it uses.
    QTemporaryDir home;
    PkiServer pki;
    TsaServer tsa{pki};
    QString input = home.filePath("assinado.pdf");
    std::unique_ptr<TfrmPrincipal> w;
    ScriptedDialogs dialogs;
    RecordingShell shell;
};

TEST_F(EstenderAssinaturas, DialogThenSaveThenJob)
{
    // A cancelled dialog asks for no output file and sends no request to the PKI.
    estender(false);
    EXPECT_EQ(dialogs.count("save"), 0);
    EXPECT_EQ(pki.requests(), 0);

    const QString out = home.filePath("assinado-B-LTA.pdf");
    dialogs.saveAnswers = {out};
    estender(true, 0, tsa.url());
    EXPECT_EQ(dialogs.count("save"), 1);
    EXPECT_TRUE(QFile::exists(out)) << dialogs.messages().join('\n').toStdString();
    // The extended file begins with every byte of the signed input and adds a document time-stamp,
    // and qpdf finds it well formed.
    EXPECT_TRUE(verif::readAll(out).startsWith(verif::readAll(input)));
    EXPECT_TRUE(verif::readAll(out).contains("/DocTimeStamp"));
    EXPECT_TRUE(qpdfCheck(out));
}

} // namespace
