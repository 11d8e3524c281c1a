// The token-model warning window: its texts and picture, when it is shown, and that it is a
// real modal window that frees itself and puts the cursor back.

#include "ScriptedDialogs.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/settings/AvisoToken.h"
#include "ui/settings/Styles.h"
#include "ui/settings/untAvisoToken.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AvisoTokenTest : public ::testing::Test
{
protected:
    // Each test starts from an empty settings record, so a value of avisotipotoken left by one
    // test cannot decide whether another test's window is shown.
    void SetUp() override { dadosConfiguracao() = TDadosConfiguracao{}; }
    void TearDown() override
    {
        // The presenter hook is removed before the record is cleared, so a callback that captured
        // a local variable of a finished test cannot be called again by a later test.
        setAvisoTokenPresenter(nullptr);
        dadosConfiguracao() = TDadosConfiguracao{};
    }
};

} // namespace

TEST_F(AvisoTokenTest, ShowsTheWarningTextsAndTheTokenPicture)
{
    ScriptedDialogs dialogs;
    // The style is applied before the window is built because the colour checks at the end read
    // the label palettes the window takes from the style that is active when it is created.
    ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10")));
    TfrmAvisoToken w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zolvane - Aviso - Modelo Token"));
    EXPECT_EQ(w.stctxtAtencao->text(), QStringLiteral("ATENÇÃO!"));
    EXPECT_TRUE(w.stctxtAtencao->font().bold());
    EXPECT_GT(w.stctxtAtencao->font().pointSize(), w.stctxtModelos->font().pointSize());
    EXPECT_EQ(w.stctxtModeloSuportado->text(),
              QStringLiteral("Modelo de TOKEN suportado para esta versão"));
    EXPECT_TRUE(w.stctxtModeloSuportado->font().bold());
    EXPECT_EQ(w.stctxtModelos->text(), QStringLiteral("Modelo 5100 e 5110"));
    EXPECT_FALSE(w.stctxtModelos->font().bold());
    EXPECT_EQ(w.btbtnFechar->text(), QStringLiteral("&Fechar"));
    EXPECT_EQ(w.btbtnFechar->toolTip(), QStringLiteral("Fechar"));
    // QSvgRenderer::isValid() is true only when SVG data was loaded and parsed, so a missing or
    // unreadable picture resource fails here.
    EXPECT_TRUE(w.imgToken->renderer()->isValid());
    EXPECT_TRUE(w.isModal());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    // On a light style the design's own colours: black and red.
    EXPECT_EQ(w.stctxtAtencao->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(w.stctxtModeloSuportado->palette().color(QPalette::WindowText), QColor("#c00000"));
    EXPECT_EQ(w.stctxtModelos->palette().color(QPalette::WindowText), QColor("#c00000"));
}

TEST_F(AvisoTokenTest, TextsStayReadableInEveryStyle)
{
    ScriptedDialogs dialogs;
    // A new window is built for each style that Styles offers, and each label's text colour is
    // checked against that window's background. The ratio must be at least 4.5, and a failure
    // names the style and the label's text.
    for (const QString& name : Styles::styleNames()) {
        ASSERT_TRUE(Styles::apply(name));
        TfrmAvisoToken w;
        const QColor background = w.palette().color(QPalette::Window);
        for (QLabel* label : {w.stctxtAtencao, w.stctxtModeloSuportado, w.stctxtModelos})
            EXPECT_GE(
                Styles::contrastRatio(label->palette().color(QPalette::WindowText), background),
                4.5)
                << name.toStdString() << ": " << label->text().toStdString();
    }
    // The fixture resets only the settings record, so the loop's last style would otherwise stay
    // active for the next test.
    ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10")));
}

TEST_F(AvisoTokenTest, ShownOnlyWhenTheSettingIsExactlyZero)
{
    const struct
    {
        const char* avisotipotoken;
        bool shown;
    } cases[] = {{"0", true},   {"", false},   {"-1", false},   {"1", false},
                 {" 0", false}, {"00", false}, {"false", false}};
    int presented = 0;
    // With the hook in place, mostrarAvisoToken calls the hook instead of running a modal loop, so
    // each real showing adds exactly one to the counter.
    setAvisoTokenPresenter([&presented](TfrmAvisoToken&) { ++presented; });
    for (const auto& c : cases) {
        dadosConfiguracao().avisotipotoken = QString::fromUtf8(c.avisotipotoken);
        // The counter is read before the two calls. It must then grow by one only in the shown
        // cases, which also checks that avisoTokenAtivo itself presents nothing.
        const int before = presented;
        EXPECT_EQ(avisoTokenAtivo(), c.shown) << c.avisotipotoken;
        EXPECT_EQ(mostrarAvisoToken(nullptr), c.shown) << c.avisotipotoken;
        EXPECT_EQ(presented - before, c.shown ? 1 : 0) << c.avisotipotoken;
    }
}

TEST_F(AvisoTokenTest, EachShowingIsANewWindowFreedAfterwards)
{
    dadosConfiguracao().avisotipotoken = QStringLiteral("0");
    // A QPointer becomes null once its object is destroyed. Both entries being null after the
    // calls return means each showing built a window that was freed before mostrarAvisoToken
    // returned.
    std::vector<QPointer<TfrmAvisoToken>> windows;
    setAvisoTokenPresenter([&windows](TfrmAvisoToken& w) { windows.emplace_back(&w); });
    ASSERT_TRUE(mostrarAvisoToken(nullptr));
    ASSERT_TRUE(mostrarAvisoToken(nullptr));
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(windows[0].isNull());
    EXPECT_TRUE(windows[1].isNull());
}

TEST_F(AvisoTokenTest, RunsModallyAndClosingPutsTheCursorBack)
{
    // No hook is installed here, so mostrarAvisoToken runs the real modal window and the timers
    // below are what end it.
    dadosConfiguracao().avisotipotoken = QStringLiteral("0");
    QWidget parent;
    parent.show();
    // One wait-cursor override is pushed before the window is shown. The check at the end expects
    // overrideCursor() to be null, so the showing must remove this override.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool wasModal = false;
    QString title;
    // This timer fires inside the modal loop: it records whether the active modal widget is the
    // warning window and what its title is, then clicks Fechar to end the loop.
    QTimer::singleShot(50, [&] {
        auto* w = qobject_cast<TfrmAvisoToken*>(QApplication::activeModalWidget());
        wasModal = w != nullptr;
        if (w) {
            title = w->windowTitle();
            w->btbtnFechar->click();
        }
    });
    // A safety net: never leave the test blocked in the modal loop.
    QTimer::singleShot(5000, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    // A true return means the window was actually shown, because the setting is "0".
    EXPECT_TRUE(mostrarAvisoToken(&parent));
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(title, QStringLiteral("Zolvane - Aviso - Modelo Token"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
