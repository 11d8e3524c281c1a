#include "ui/app/untSplash.h"

#include "core/product/PlatformNote.h"
#include "core/product/Version.h"
#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSvgWidget>
#include <QTimer>

TfrmSplash::TfrmSplash(DependencyLookup lookup, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lookup_(std::move(lookup))
{
    setFixedSize(580, 244);
    setAutoFillBackground(true);
    setBackground(QColor(0x87, 0xce, 0xeb)); // sky blue until the check starts

    auto* logo = new QSvgWidget(QStringLiteral(":/ui/logo.svg"), this);
    logo->setGeometry(20, 20, 120, 120);

    Label1 = new QLabel(QStringLiteral("Zolvane"), this);
    QFont title(QStringLiteral("sans-serif"), 36, QFont::Bold);
    Label1->setFont(title);
    Label1->setGeometry(160, 20, 400, 60);

    Label2 = new QLabel(QStringLiteral(" Manipulador de arquivos PDF"), this);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(12);
    Label2->setFont(bold);
    Label2->setGeometry(160, 80, 400, 24);

    stctxtVersao =
        new QLabel(QStringLiteral("Versão ") + QLatin1String(ZolvaneVersion::kText), this);
    stctxtVersao->setFont(bold);
    stctxtVersao->setStyleSheet(QStringLiteral("color: navy;"));
    stctxtVersao->setGeometry(160, 110, 200, 20);

    stctxSO = new QLabel(platformNote(), this);
    stctxSO->setStyleSheet(QStringLiteral("color: navy;"));
    stctxSO->setGeometry(160, 132, 300, 20);

    lblMensagem = new QLabel(QStringLiteral("Verificando dependências...."), this);
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setFont(bold);
    lblMensagem->setStyleSheet(QStringLiteral("color: maroon;"));
    lblMensagem->setGeometry(10, 170, 560, 24);

    prgsbrProgresso = new QProgressBar(this);
    prgsbrProgresso->setRange(0, 100);
    prgsbrProgresso->setTextVisible(false);
    prgsbrProgresso->setStyleSheet(
        QStringLiteral("QProgressBar { background: white; border: 1px solid gray; } "
                       "QProgressBar::chunk { background: blue; }"));
    prgsbrProgresso->setGeometry(20, 205, 540, 18);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSplash::setBackground(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

bool TfrmSplash::FormActivate()
{
    if (checked_)
        return allFound_;
    checked_ = true;
    const QColor cream(0xff, 0xfb, 0xf0);
    const QList<DependencyRow> rows = dependencyRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (i < 2)
            setBackground(cream);
        DependencyRow row = rows[i];
        lblMensagem->setText(row.statusText());
        prgsbrProgresso->setValue(row.progress);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        row.foundAt = lookup_(row.key);
        if (!row.found()) {
            allFound_ = false;
            Dialogs::instance().message(this, QStringLiteral("Zolvane"), row.missingMessage());
        }
    }
    prgsbrProgresso->setValue(95);
    return allFound_;
}

void TfrmSplash::pausar(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
