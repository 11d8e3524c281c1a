// Every caption of the main window fits its control, on each tab, at the system's sans-serif.
// Run a second time with ZOLVANE_TEXT_SCALE=1.25: every font of the window 1.25 times larger
// while nothing else changes, which is what 125 % text scaling does to a desktop program
// (8 pt at 120 dpi is 13.3 px, 10 pt at 96 dpi). Scaling the whole window instead
// (QT_SCALE_FACTOR) grows text and controls together and could never show a clipped caption.

#include "ControlLookup.h"
#include "MainWindowFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>

namespace {

using LabelFit = MainWindowTest;

double escalaDoTexto()
{
    bool ok = false;
    const double escala = qEnvironmentVariable("ZOLVANE_TEXT_SCALE").toDouble(&ok);
    return ok && escala > 0 ? escala : 1.0;
}

// Every font the window sets, `factor` times larger (fonts it does not set follow their
// parents).
void escalarFontes(QWidget* root, double factor)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w != root && !w->testAttribute(Qt::WA_SetFont))
            continue;
        QFont f = w->font();
        f.setPointSizeF(f.pointSizeF() * factor);
        w->setFont(f);
    }
}

QString semAcelerador(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// What of a control's width its caption may use: a check box or radio button loses its
// indicator and the gap after it.
int larguraParaTexto(const QWidget* w)
{
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const bool check = qobject_cast<const QCheckBox*>(w) != nullptr;
        const QStyle* s = w->style();
        const int indicador = s->pixelMetric(
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, w);
        const int espaco = s->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing
                                                : QStyle::PM_RadioButtonLabelSpacing,
                                          nullptr, w);
        return w->width() - indicador - espaco;
    }
    return w->width();
}

// The captions under `root` that do not fit: "objectName: text".
QStringList cortados(const QWidget* root)
{
    QStringList out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        const QFontMetrics fm(w->font());
        const QString nome = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->text().isEmpty())
                continue;
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    out << nome + ": " + l->text();
            } else if (fm.horizontalAdvance(semAcelerador(l->text())) > l->contentsRect().width()) {
                out << nome + ": " + l->text();
            }
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            const QString texto = semAcelerador(b->text());
            if (!texto.isEmpty() && fm.horizontalAdvance(texto) > larguraParaTexto(b))
                out << nome + ": " + b->text();
        } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (fm.horizontalAdvance(g->title()) > g->width())
                out << nome + ": " + g->title();
        }
    }
    return out;
}

TEST_F(LabelFit, EveryCaptionFitsOnEveryTab)
{
    criar();
    // The test machine's sans-serif, as fontconfig gives it (DejaVu Sans on Debian).
    SCOPED_TRACE(QFontInfo(w->font()).family().toStdString());
    const double escala = escalaDoTexto();
    if (escala != 1.0)
        escalarFontes(w.get(), escala);
    mostrar();
    QCoreApplication::processEvents();
    w->resize(w->minimumSize());
    auto* abas = ctl<QTabWidget>("pgcntrlPrincipal");
    for (int i = 0; i < abas->count(); ++i) {
        abas->setCurrentIndex(i);
        QCoreApplication::processEvents();
        SCOPED_TRACE(abas->tabText(i).toStdString());
        EXPECT_EQ(cortados(w.get()), QStringList());
    }
    // The text is larger, the controls grew with it: the window never shrinks below its
    // drawn size and grows only as far as its captions need.
    EXPECT_GE(w->width(), 1075);
    EXPECT_GE(w->height(), 584);
    if (escala == 1.0) {
        EXPECT_EQ(w->size(), QSize(1075, 584));
    }
}

// A laptop at 1366 x 768 with a 40-pixel desktop panel and a title bar: the window fits, and
// every control of every tab can be scrolled into view inside it. Run at 125 % text too, where
// the arrangement is larger than that screen.
TEST_F(LabelFit, EverythingReachableOnALaptopScreenWithAPanel)
{
    criar();
    const double escala = escalaDoTexto();
    if (escala != 1.0)
        escalarFontes(w.get(), escala);
    mostrar();
    QCoreApplication::processEvents();
    const QSize tela(1366, 768 - 40 - 30);
    EXPECT_LE(w->minimumWidth(), tela.width());
    EXPECT_LE(w->minimumHeight(), tela.height());
    w->resize(tela);
    QCoreApplication::processEvents();
    ASSERT_EQ(w->size(), tela);

    auto* rolagem = w->findChild<QScrollArea*>("rolagemPrincipal");
    ASSERT_NE(rolagem, nullptr);
    auto* abas = ctl<QTabWidget>("pgcntrlPrincipal");
    const QRect janela = w->rect();
    for (int i = 0; i < abas->count(); ++i) {
        abas->setCurrentIndex(i);
        QCoreApplication::processEvents();
        SCOPED_TRACE(abas->tabText(i).toStdString());
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(w.get()) || !rolagem->widget()->isAncestorOf(c) ||
                c->objectName().isEmpty() || c->width() > janela.width())
                continue;
            rolagem->ensureWidgetVisible(c, 0, 0);
            QCoreApplication::processEvents();
            const QRect onde(c->mapTo(w.get(), QPoint(0, 0)), c->size());
            EXPECT_TRUE(janela.contains(onde))
                << c->objectName().toStdString() << " at " << onde.x() << "," << onde.y() << " "
                << onde.width() << "x" << onde.height();
        }
    }
    if (escala != 1.0) {
        // The arrangement needs more than the screen: the scroll area is what makes it fit.
        const QSize arranjo = rolagem->widget()->minimumSizeHint();
        EXPECT_TRUE(arranjo.width() > tela.width() || arranjo.height() > tela.height() ||
                    arranjo.width() > 1075 || arranjo.height() > 584)
            << arranjo.width() << "x" << arranjo.height();
    }
}

// Checks the check itself: a caption squeezed into a narrow control is found.
TEST_F(LabelFit, ASqueezedCaptionIsFound)
{
    QWidget janela;
    auto* l = new QLabel(QStringLiteral("Uma legenda longa demais para caber"), &janela);
    auto* b = new QCheckBox(QStringLiteral("Outra legenda longa demais"), &janela);
    l->setGeometry(0, 0, 40, 20);
    b->setGeometry(0, 30, 60, 20);
    EXPECT_EQ(cortados(&janela).size(), 2);
    l->resize(l->sizeHint());
    b->resize(b->sizeHint());
    EXPECT_EQ(cortados(&janela), QStringList());
}

} // namespace
