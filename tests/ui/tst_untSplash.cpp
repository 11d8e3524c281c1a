// The splash window's dependency check: one message per missing dependency, the last status
// line and the progress bar at 95 at the end.

#include "QtPrinters.h"
#include "ui/app/untSplash.h"
#include "ui/common/Dialogs.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

static void initUiResources()
{
    Q_INIT_RESOURCE(ui);
}

namespace {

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
    QStringList messages;
};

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
        SCOPED_TRACE(c.missing.join(",").toStdString());
        RecordingDialogs dialogs;
        Dialogs::install(&dialogs);
        TfrmSplash splash([&](const QString& key) {
            return c.missing.contains(key) ? QString() : QString("/achado/" + key);
        });
        EXPECT_EQ(splash.lblMensagem->text(), QString("Verificando dependências...."));
        EXPECT_EQ(splash.FormActivate(), c.missing.isEmpty());
        EXPECT_EQ(dialogs.messages, c.expectedMessages);
        EXPECT_EQ(splash.prgsbrProgresso->value(), 95);
        EXPECT_EQ(splash.lblMensagem->text(), QString("Verficando existência \"libqpdf\".."));
        // The check runs once.
        splash.FormActivate();
        EXPECT_EQ(dialogs.messages.size(), c.expectedMessages.size());
        Dialogs::install(nullptr);
    }
    EXPECT_EQ(TfrmSplash().size(), QSize(580, 244));
}

} // namespace
