// The splash window's dependency check: one message per missing dependency, the last status
// line and the progress bar at 95 at the end; the splash drawn during its pause.

#include "QtPrinters.h"
#include "ui/app/untSplash.h"
#include "ui/common/Dialogs.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the resource setup sits in this file-level
// function that each test calls first.
static void initUiResources()
{
    Q_INIT_RESOURCE(ui);
}

namespace {

// Stands in for the real dialogs: it records every message text and answers each other dialog with
// no, an empty result or nothing, so no test blocks on user input.
class RecordingDialogs : public Dialogs
{
public:
    void message(QWidget*, const QString&, const QString& text, Icon) override { messages << text; }
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    QStringList openFiles(QWidget*, const QString&, const QString&, const QString&, bool) override
    {
        return {};
    }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&,
                     const QString&) override
    {
        return {};
    }
    QString folder(QWidget*, const QString&) override { return {}; }
    std::optional<QString> secret(QWidget*, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    // Texts in the order message was called.
    QStringList messages;
};

// Keys the lookup reports as not found, and the messages expected for them, in order.
struct SplashCase
{
    QStringList missing;
    QStringList expectedMessages;
};

TEST(Splash, OneMessagePerMissingDependency)
{
    initUiResources();
    const SplashCase cases[] = {
        {{}, {}},
        {{"viewjpeg"},
         {"Dependência \"viewjpeg.ps\" não encontrada! O aplicativo será encerrado!"}},
        {{"ghostscript", "viewjpeg", "pdf"},
         {"Dependência \"libgs\" não encontrada! O aplicativo será encerrado!",
          "Dependência \"viewjpeg.ps\" não encontrada! O aplicativo será encerrado!",
          "Dependência \"libqpdf\" não encontrada! O aplicativo será encerrado!"}},
    };
    for (const auto& c : cases) {
        // Labels any failure with the missing keys, e.g. "ghostscript,viewjpeg,pdf".
        SCOPED_TRACE(c.missing.join(",").toStdString());
        RecordingDialogs dialogs;
        // Uninstalled before the loop body ends, so the recorder is never used after it goes out
        // of scope.
        Dialogs::install(&dialogs);
        // An empty path means not found; any other key resolves to a path under /achado/.
        TfrmSplash splash([&](const QString& key) {
            return c.missing.contains(key) ? QString() : QString("/achado/" + key);
        });
        EXPECT_EQ(splash.lblMensagem->text(), QString("Verificando dependências...."));
        // Returns true only when nothing is missing.
        EXPECT_EQ(splash.FormActivate(), c.missing.isEmpty());
        EXPECT_EQ(dialogs.messages, c.expectedMessages);
        // Even with dependencies missing, the bar reaches 95 and the status shows the last check,
        // so the check goes on past the first failure.
        EXPECT_EQ(splash.prgsbrProgresso->value(), 95);
        EXPECT_EQ(splash.lblMensagem->text(), QString("Verificando existência \"libqpdf\"..."));
        // The check runs once.
        splash.FormActivate();
        EXPECT_EQ(dialogs.messages.size(), c.expectedMessages.size());
        Dialogs::install(nullptr);
    }
    EXPECT_EQ(TfrmSplash().size(), QSize(580, 244));
    EXPECT_EQ(TfrmSplash().stctxSO->text(), QString("(para Linux)"));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets the paint still reach the widget.
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Compares colours exactly and returns on the first matching pixel.
bool shows(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

// The event loop runs through the pause: a repaint asked for during it is done during it, and
// the splash shows its background, its texts and the progress of the check.
TEST(Splash, IsDrawnDuringItsPause)
{
    initUiResources();
    RecordingDialogs dialogs;
    Dialogs::install(&dialogs);
    TfrmSplash splash([](const QString& key) { return QString("/achado/" + key); });
    splash.show();
    splash.FormActivate();
    // Created after FormActivate, so it counts only paints made during the pause.
    PaintCounter paints(&splash);
    int before = -1, after = -1;
    QImage seen;
    // Both timers fire only if pausar runs the event loop; otherwise before and after stay at -1
    // and the asserts below fail.
    QTimer::singleShot(10, &splash, [&] {
        before = paints.count;
        splash.update();
    });
    QTimer::singleShot(100, &splash, [&] {
        after = paints.count;
        seen = splash.grab().toImage();
    });
    splash.pausar(300);
    ASSERT_GE(before, 0) << "nothing ran during the pause";
    ASSERT_GE(after, 0) << "nothing ran during the pause";
    // A higher count shows the update asked for at 10 ms was painted before 100 ms, inside the 300
    // ms pause.
    EXPECT_GT(after, before);
    EXPECT_TRUE(shows(seen, QColor(0xff, 0xfb, 0xf0))); // the background
    EXPECT_TRUE(shows(seen, QColor(Qt::blue)));         // the progress bar
    EXPECT_TRUE(shows(seen, QColor(128, 0, 0)));        // the maroon status line
    Dialogs::install(nullptr);
}

} // namespace
