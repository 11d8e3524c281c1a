// The style engine: the stored table, readability of every palette and of the main window's
// own colours as drawn, applying styles to the whole program and refusing unknown names.

#include "ControlLookup.h"
#include "ScriptedDialogs.h"
#include "core/platform/AppPaths.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/TDadosConfiguracao.h"
#include "ui/settings/Styles.h"
#include "ui/window/untPrincipal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Tests the Styles module: the stored style table parsed from JSON, the contrast arithmetic, the
// readability of every stored palette, parse errors, applying styles to the program and its open
// windows, and the main window's colours measured on grabbed pixels. contrasteVisto,
// contrasteDoIcone and areaDoTitulo turn what is drawn into contrast ratios. Tests that make the
// main window first point ZOLVANE_HOME at a temporary folder and reset the settings afterwards.
// ScriptedDialogs instances record shown messages so their number can be checked. kStoredNames
// holds the 35 stored names in table order.
const QStringList kStoredNames = {"Amakrits",
                                  "Amethyst Kamri",
                                  "Aqua Graphite",
                                  "Aqua Light Slate",
                                  "Auric",
                                  "Carbon",
                                  "Charcoal Dark Slate",
                                  "Cobalt XEMedia",
                                  "Cyan Dusk",
                                  "Cyan Night",
                                  "Emerald Light Slate",
                                  "Glossy",
                                  "Glow",
                                  "Golden Graphite",
                                  "Iceberg Classico",
                                  "Lavender Classico",
                                  "Light",
                                  "Luna",
                                  "Obsidian",
                                  "Onyx Blue",
                                  "Ruby Graphite",
                                  "Sapphire Kamri",
                                  "Silver",
                                  "Sky",
                                  "Slate Classico",
                                  "Smokey Quartz Kamri",
                                  "Tablet Dark",
                                  "Tablet Light",
                                  "Turquoise Gray",
                                  "Windows10",
                                  "Windows10 Blue",
                                  "Windows10 Dark",
                                  "Windows10 Green",
                                  "Windows10 Purple",
                                  "Windows10 SlateGray"};

// The contrast of what the window shows in `area` of `w` (w's coordinates): the area's most
// frequent colour is the background, the colour farthest from it the ink.
double contrasteVisto(QWidget* w, const QRect& area)
{
    // Grabs from the top-level window rather than from w, so whatever is painted over w counts;
    // mapTo converts the area's corner to window coordinates. RGB32 drops alpha, so equal visible
    // colours share one key.
    const QImage image = w->window()
                             ->grab(QRect(w->mapTo(w->window(), area.topLeft()), area.size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> vezes;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++vezes[image.pixel(x, y)];
    // RGB32 pixels carry 0xff in the alpha byte, so key 0 is never counted and vezes.value(0) is
    // 0. The first colour seen therefore always replaces it, and a tie keeps whichever colour the
    // hash visits first.
    QRgb fundo = 0;
    for (auto it = vezes.begin(); it != vezes.end(); ++it)
        if (it.value() > vezes.value(fundo))
            fundo = it.key();
    // Starts at 1, the ratio of any colour with itself, so a uniform area yields 1.
    double maior = 1;
    for (auto it = vezes.begin(); it != vezes.end(); ++it)
        maior = std::max(maior, Styles::contrastRatio(QColor(it.key()), QColor(fundo)));
    return maior;
}

// The contrast of a button's icon (its opaque pixels) on the button's face.
double contrasteDoIcone(QAbstractButton* b)
{
    // Compares against the palette's Button colour, not grabbed pixels. Only pixels with alpha
    // above 0.9 count, so semi-transparent edges are left out.
    const QColor face = b->palette().color(QPalette::Button);
    const QImage icon = b->icon().pixmap(b->iconSize()).toImage();
    double maior = 1;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            if (c.alphaF() > 0.9)
                maior = std::max(maior, Styles::contrastRatio(c, face));
        }
    return maior;
}

// Where a group box draws its caption.
QRect areaDoTitulo(QGroupBox* g)
{
    // Fills the option as the group box would for painting, then asks the current style for the
    // label rectangle, so the result follows whichever style was applied last.
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.lineWidth = 1;
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
}

QString roleName(QPalette::ColorRole role)
{
    // Gives the enum key, such as "WindowText", for failure messages.
    return QString::fromLatin1(QMetaEnum::fromType<QPalette::ColorRole>().valueToKey(role));
}

} // namespace

TEST(Styles, StoredTableHoldsExactlyTheThirtyFiveNames)
{
    const auto& table = Styles::storedStyles();
    ASSERT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    QStringList names;
    for (const auto& style : table.styles)
        names << style.name;
    // QStringList equality compares element by element in order, so the table must keep exactly
    // this order.
    EXPECT_EQ(names, kStoredNames);

    // Offered: the platform's own style and the stored ones, sorted.
    QStringList offered = kStoredNames;
    offered << Styles::systemStyleName();
    // A case-insensitive sort places the system style name among the stored ones: 35 stored names
    // plus 1 gives 36.
    std::sort(offered.begin(), offered.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(Styles::styleNames(), offered);
    EXPECT_EQ(Styles::styleNames().size(), 36);
}

// The ratio is (lighter luminance + 0.05) / (darker + 0.05), so argument order does not matter.
// Black on white gives 1.05 / 0.05 = 21 and equal colours give 1. Within the 0.01 tolerance,
// #777777 on white falls just under 4.5.
TEST(Styles, ContrastRatioFollowsTheStandardFormula)
{
    const struct
    {
        QColor a, b;
        double expected;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},         {Qt::white, Qt::black, 21.0},
        {QColor("#777777"), Qt::white, 4.48}, {QColor("#0078d7"), Qt::white, 4.50},
        {QColor("#c00000"), Qt::white, 6.48}, {QColor("#123456"), QColor("#123456"), 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Styles::contrastRatio(c.a, c.b), c.expected, 0.01)
            << c.a.name().toStdString() << " on " << c.b.name().toStdString();
}

TEST(Styles, ReadableOnMovesAColourOnlyAsFarAsNeeded)
{
    const struct
    {
        QColor wanted, background;
        bool unchanged;
    } cases[] = {
        {Qt::black, Qt::white, true},
        {QColor("#c00000"), QColor("#f0f0f0"), true},
        {Qt::black, QColor("#1e1e1e"), false},
        {QColor("#c00000"), QColor("#2b2b2b"), false},
        {QColor("#c00000"), QColor("#1b2a44"), false},
        {Qt::white, QColor("#fafafa"), false},
    };
    // Every result must reach 4.5 against its background. A colour that already reaches it comes
    // back unchanged. A moved colour must stay below 5.0, which shows it stopped near the
    // threshold instead of jumping to black or white; white on #fafafa, for example, is close to
    // 1:1 and must darken only that far.
    for (const auto& c : cases) {
        const QColor got = Styles::readableOn(c.wanted, c.background);
        EXPECT_GE(Styles::contrastRatio(got, c.background), 4.5) << got.name().toStdString();
        EXPECT_EQ(got == c.wanted, c.unchanged) << got.name().toStdString();
        if (!c.unchanged) { // the nearest readable colour, not black or white outright
            EXPECT_LT(Styles::contrastRatio(got, c.background), 5.0) << got.name().toStdString();
        }
    }
}

// Every text role against the background it is drawn on, in every stored palette: normal
// text reaches 4.5:1; disabled text stays readable (3:1) yet weaker than the enabled text.
TEST(Styles, EveryStoredPaletteKeepsEveryTextReadable)
{
    using R = QPalette;
    // Each pair is (background role, text role). Both the Active and the Inactive group are held
    // to 4.5, including links and placeholder text.
    const std::pair<R::ColorRole, R::ColorRole> textPairs[] = {
        {R::Window, R::WindowText},
        {R::Base, R::Text},
        {R::AlternateBase, R::Text},
        {R::Button, R::ButtonText},
        {R::Highlight, R::HighlightedText},
        {R::ToolTipBase, R::ToolTipText},
        {R::Base, R::Link},
        {R::Window, R::Link},
        {R::Base, R::LinkVisited},
        {R::Base, R::PlaceholderText},
    };
    const std::pair<R::ColorRole, R::ColorRole> disabledPairs[] = {
        {R::Window, R::WindowText},
        {R::Base, R::Text},
        {R::Button, R::ButtonText},
    };
    for (const auto& style : Styles::storedStyles().styles) {
        const QPalette& p = style.palette;
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            for (const auto& [bg, fg] : textPairs)
                EXPECT_GE(Styles::contrastRatio(p.color(group, bg), p.color(group, fg)), 4.5)
                    << style.name.toStdString() << ": " << roleName(fg).toStdString() << " on "
                    << roleName(bg).toStdString();
        // The disabled ratio must reach 3 and stay strictly below the same pair's Active ratio, so
        // disabled text can still be told apart from enabled text.
        for (const auto& [bg, fg] : disabledPairs) {
            const double disabled =
                Styles::contrastRatio(p.color(R::Disabled, bg), p.color(R::Disabled, fg));
            EXPECT_GE(disabled, 3.0)
                << style.name.toStdString() << ": disabled " << roleName(fg).toStdString();
            EXPECT_LT(disabled,
                      Styles::contrastRatio(p.color(R::Active, bg), p.color(R::Active, fg)))
                << style.name.toStdString() << ": disabled " << roleName(fg).toStdString()
                << " looks enabled";
        }
        // Disabled highlighted text only needs 3:1 and has no comparison with the Active group.
        EXPECT_GE(Styles::contrastRatio(p.color(R::Disabled, R::Highlight),
                                        p.color(R::Disabled, R::HighlightedText)),
                  3.0)
            << style.name.toStdString();
    }
}

TEST(Styles, DarkNamesAreDarkAndLightNamesLight)
{
    for (const auto& style : Styles::storedStyles().styles) {
        // Relative luminance runs from 0 for black to 1 for white. Names are matched by substring,
        // so "Charcoal Dark Slate" must be below 0.05 and every name containing "Light" must be
        // above 0.6.
        const double window = Styles::relativeLuminance(style.palette.color(QPalette::Window));
        const QString& n = style.name;
        if (n.contains("Dark") || n.contains("Night") || n == "Carbon" || n == "Obsidian") {
            EXPECT_LT(window, 0.05) << n.toStdString();
        }
        if (n.contains("Light") || n == "Windows10") {
            EXPECT_GT(window, 0.6) << n.toStdString();
        }
    }
}

TEST(Styles, ParseRefusesBrokenTablesAndNamesTheFault)
{
    // A minimal valid entry with fifteen colour roles and five disabled ones. It gives no Inactive
    // colours; the check below shows that Inactive Highlight takes the value from "colors".
    const QByteArray good =
        R"({"styles":[{"name":"A","colors":{"Window":"#ffffff","WindowText":"#000000",
        "Base":"#ffffff","AlternateBase":"#eeeeee","Text":"#000000","Button":"#dddddd",
        "ButtonText":"#000000","Highlight":"#0000aa","HighlightedText":"#ffffff",
        "ToolTipBase":"#ffffff","ToolTipText":"#000000","PlaceholderText":"#555555",
        "Link":"#0000cc","LinkVisited":"#660099","BrightText":"#000000"},
        "disabled":{"WindowText":"#777777","Text":"#777777","ButtonText":"#777777",
        "Highlight":"#8888cc","HighlightedText":"#ffffff"}}]})";
    const auto ok = Styles::parseStyleTable(good);
    ASSERT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    ASSERT_EQ(ok.styles.size(), 1u);
    EXPECT_EQ(ok.styles[0].palette.color(QPalette::Inactive, QPalette::Highlight),
              QColor("#0000aa"));
    EXPECT_EQ(ok.styles[0].palette.color(QPalette::Disabled, QPalette::Text), QColor("#777777"));

    // Each broken variant changes good by a single text replacement, and the whole table must then
    // be rejected with an error containing the fault text. Removing "ButtonText":"#777777", drops
    // only the disabled entry, because the active one is #000000. Appending a style named "a" next
    // to "A" shows that duplicates are found regardless of case. The empty fault for "{not json"
    // is contained in any error, so in that case only the empty style list is really checked.
    const struct
    {
        QByteArray json;
        const char* fault;
    } cases[] = {
        {"{not json", ""},
        {R"({"estilos":[]})", "styles"},
        {R"({"styles":[]})", "nenhum estilo"},
        {QByteArray(good).replace(R"("Link":"#0000cc",)", ""), "Link"},
        {QByteArray(good).replace(R"("ButtonText":"#777777",)", ""), "ButtonText"},
        {QByteArray(good).replace("#660099", "roxo"), "LinkVisited"},
        {QByteArray(good).replace("\"BrightText\"", "\"Brilho\""), "Brilho"},
        {QByteArray(good).replace(R"("name":"A")", R"("name":" ")"), "sem nome"},
        {QByteArray(good).replace("}}]}", "}},{\"name\":\"a\"}]}"), "repetido"},
    };
    for (const auto& c : cases) {
        const auto table = Styles::parseStyleTable(c.json);
        EXPECT_TRUE(table.styles.empty()) << c.json.toStdString();
        EXPECT_TRUE(table.error.contains(QString::fromUtf8(c.fault))) << table.error.toStdString();
    }
}

TEST(Styles, EveryOfferedStyleAppliesToTheWholeProgram)
{
    ScriptedDialogs dialogs;
    QLabel label(QStringLiteral("texto"));
    label.show();
    for (const QString& name : Styles::styleNames()) {
        // The system style has no stored palette, so for it only apply and activeStyle are
        // checked. Every other style must install a proxy over fusion and push each required role
        // into the application palette, into an already shown label and into the tooltip palette.
        ASSERT_TRUE(Styles::apply(name)) << name.toStdString();
        EXPECT_EQ(Styles::activeStyle(), name);
        QCoreApplication::processEvents(); // open windows take the palette from posted events
        if (name == Styles::systemStyleName())
            continue;
        const QPalette& stored = *Styles::storedPalette(name);
        auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        ASSERT_NE(proxy, nullptr) << name.toStdString();
        EXPECT_EQ(proxy->baseStyle()->name(), QStringLiteral("fusion"));
        for (const auto role : Styles::requiredRoles()) {
            EXPECT_EQ(QApplication::palette().color(role), stored.color(role))
                << name.toStdString() << " " << roleName(role).toStdString();
            EXPECT_EQ(label.palette().color(role), stored.color(role))
                << name.toStdString() << " " << roleName(role).toStdString();
        }
        EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase),
                  stored.color(QPalette::ToolTipBase));
    }
    // Applying every offered name shows no dialog.
    EXPECT_EQ(dialogs.shown.size(), 0u);
}

TEST(Styles, ThePlatformsOwnStyleComesBackUnchanged)
{
    ScriptedDialogs dialogs;
    // The first apply remembers the platform's look; bring it back after another style.
    ASSERT_TRUE(Styles::apply(QStringLiteral("Carbon")));
    ASSERT_TRUE(Styles::apply(Styles::systemStyleName()));
    const QColor systemWindow = QApplication::palette().color(QPalette::Window);
    ASSERT_TRUE(Styles::apply(QStringLiteral("Tablet Dark")));
    EXPECT_NE(QApplication::palette().color(QPalette::Window), systemWindow);
    // Applying "windows" restores the remembered Window colour and makes activeStyle report
    // systemStyleName.
    ASSERT_TRUE(Styles::apply(QStringLiteral("windows")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), systemWindow);
    EXPECT_EQ(Styles::activeStyle(), Styles::systemStyleName());
}

TEST(Styles, AnUnknownNameKeepsTheCurrentStyleAndSaysSo)
{
    ScriptedDialogs dialogs;
    ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10 Dark")));
    const QPalette before = QApplication::palette();
    // A stored name with a leading space fails, which shows that names are not trimmed. Each
    // failure leaves the style and palette as they were and shows one warning, three in all, and
    // the text of the first is checked.
    for (const QString& bad :
         {QStringLiteral("Inexistente"), QString(), QStringLiteral(" Carbon")}) {
        EXPECT_FALSE(Styles::apply(bad));
        EXPECT_EQ(Styles::activeStyle(), QStringLiteral("Windows10 Dark"));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
    }
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(dialogs.shown[0].text, Styles::unknownStyleMessage(QStringLiteral("Inexistente")));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("\"Inexistente\"")));
}

TEST(Styles, DesignTextColoursFollowTheStyleAndStayReadable)
{
    ScriptedDialogs dialogs;
    ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10")));
    QWidget window;
    auto* red = new QLabel(QStringLiteral("aviso"), &window);
    auto* black = new QLabel(QStringLiteral("título"), &window);
    // On each style the label colour must reach 4.5 against the window. After the default is
    // applied again, the exact design colours return, so setTextColor keeps the wanted colour
    // instead of replacing it with the adjusted one.
    Styles::setTextColor(red, QColor("#c00000"));
    Styles::setTextColor(black, Qt::black);
    window.show();
    // On the light default the design colours themselves.
    EXPECT_EQ(red->palette().color(QPalette::WindowText), QColor("#c00000"));
    EXPECT_EQ(black->palette().color(QPalette::WindowText), QColor(Qt::black));
    for (const QString& name : Styles::styleNames()) {
        ASSERT_TRUE(Styles::apply(name));
        QCoreApplication::processEvents();
        const QColor background = window.palette().color(QPalette::Window);
        for (QLabel* label : {red, black})
            EXPECT_GE(
                Styles::contrastRatio(label->palette().color(QPalette::WindowText), background),
                4.5)
                << name.toStdString() << ": " << label->text().toStdString();
    }
    ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10")));
    QCoreApplication::processEvents();
    EXPECT_EQ(red->palette().color(QPalette::WindowText), QColor("#c00000"));
    EXPECT_EQ(black->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST(Styles, NamesMatchWhateverTheirCase)
{
    ScriptedDialogs dialogs;
    EXPECT_TRUE(Styles::apply(QStringLiteral("aqua light slate")));
    EXPECT_EQ(Styles::activeStyle(), QStringLiteral("Aqua Light Slate"));
    EXPECT_EQ(Styles::canonicalName(QStringLiteral("WINDOWS10 slategray")),
              QStringLiteral("Windows10 SlateGray"));
    // canonicalName returns an empty string when the name matches no offered style, even one that
    // differs only in spacing.
    EXPECT_EQ(Styles::canonicalName(QStringLiteral("Windows 10")), QString());
}

// The program starts in "Aqua Light Slate"; making the main window then applies the style the
// settings name, and an unknown name leaves the start-up style with a message.
TEST(Styles, StartUpStyleThenTheStyleOfTheSettings)
{
    const struct
    {
        const char* aparencia; // nullptr: no config.ini
        const char* active;
        int messages;
    } cases[] = {
        {nullptr, "Windows10", 0},
        {"Carbon", "Carbon", 0},
        {"Estilo Antigo", "Aqua Light Slate", 1},
    };
    // The start-up style is applied by hand; making the window then applies the one from settings.
    // Without config.ini the first case's style is expected, and an unknown name keeps the
    // start-up style and shows one message.
    for (const auto& c : cases) {
        QTemporaryDir home;
        qputenv("ZOLVANE_HOME", home.path().toUtf8());
        if (c.aparencia) {
            TDadosConfiguracao dados;
            dados.aparencia = QString::fromUtf8(c.aparencia);
            ASSERT_TRUE(SettingsStore::save(dados, AppPaths::configFile()));
        }
        ScriptedDialogs dialogs;
        ASSERT_TRUE(Styles::apply(QStringLiteral("Aqua Light Slate")));
        {
            // The style is applied while the window is constructed. The block destroys the window
            // before the dialogs are counted.
            TfrmPrincipal principal;
            EXPECT_EQ(Styles::activeStyle(), QString::fromUtf8(c.active)) << c.active;
        }
        EXPECT_EQ(static_cast<int>(dialogs.shown.size()), c.messages) << c.active;
        qunsetenv("ZOLVANE_HOME");
        // Resets the settings so the next case starts from the defaults.
        dadosConfiguracao() = TDadosConfiguracao{};
    }
}

// The shapes that tell a control from the window: the ring of an unchecked radio button, the
// box of an unchecked check box and the frame of an empty text field stand out from the
// window by 3:1 in every dark style, as drawn.
TEST(Styles, EmptyControlsKeepTheirShapeOnDarkStyles)
{
    ScriptedDialogs dialogs;
    QWidget window;
    auto* radio = new QRadioButton(QStringLiteral("Na Primeira Página"), &window);
    auto* check = new QCheckBox(QStringLiteral("Exibir a senha"), &window);
    auto* field = new QLineEdit(&window);
    radio->move(10, 10);
    check->move(10, 40);
    field->setGeometry(10, 70, 160, 24);
    window.resize(220, 110);
    window.show();
    const auto indicador = [](QAbstractButton* b, QStyle::SubElement element) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        return b->style()->subElementRect(element, &opt, b);
    };
    int escuros = 0;
    for (const QString& name : Styles::styleNames()) {
        ASSERT_TRUE(Styles::apply(name));
        QCoreApplication::processEvents();
        const QColor fundo = window.palette().color(QPalette::Window);
        // A window colour with lightness below 128 counts as dark, and light styles are skipped.
        if (fundo.lightness() >= 128)
            continue;
        ++escuros;
        const std::string onde = name.toStdString();
        // Against the window itself: the shape's own pixels, the window's colour around it.
        const auto contraste = [&](QWidget* w, const QRect& area) {
            const QImage image = w->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
            double maior = 1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    maior = std::max(maior, Styles::contrastRatio(image.pixelColor(x, y), fundo));
            return maior;
        };
        EXPECT_GE(contraste(radio, indicador(radio, QStyle::SE_RadioButtonIndicator)), 3.0) << onde;
        EXPECT_GE(contraste(check, indicador(check, QStyle::SE_CheckBoxIndicator)), 3.0) << onde;
        // The field's frame is sampled in its leftmost 6 pixels over its full height.
        EXPECT_GE(contraste(field, QRect(0, 0, 6, field->height())), 3.0) << onde;
    }
    // Requires at least 5 dark styles, so the loop cannot pass without checking anything.
    EXPECT_GE(escuros, 5);
    ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10")));
}

// The main window's texts and icons in their own colours (the instruction line of each tab,
// the tab captions, the group captions, the exit button's icon), measured on the window as
// drawn, in every style: 4.5:1 for texts, 3:1 for the icon.
TEST(Styles, TheMainWindowsOwnColoursStayReadableAsDrawn)
{
    QTemporaryDir home;
    qputenv("ZOLVANE_HOME", home.path().toUtf8());
    ScriptedDialogs dialogs;
    {
        TfrmPrincipal w;
        w.show();
        auto* abas = controle<QTabWidget>(&w, "pgcntrlPrincipal");
        for (const QString& name : Styles::styleNames()) {
            ASSERT_TRUE(Styles::apply(name));
            for (int i = 0; i < abas->count(); ++i) {
                abas->setCurrentIndex(i);
                QCoreApplication::processEvents();
                const std::string onde = name.toStdString() + ", aba " + std::to_string(i + 1);
                QWidget* pagina = abas->currentWidget();
                // The instruction line reads as text: on a dark style clearly above the
                // style's disabled text, which it must not be taken for.
                const QPalette& cores = QApplication::palette();
                // desligado is the ratio of disabled text to the window. On dark styles the
                // instruction label must reach 1.5 times that ratio.
                const double desligado =
                    Styles::contrastRatio(cores.color(QPalette::Disabled, QPalette::WindowText),
                                          cores.color(QPalette::Window));
                const bool escuro = cores.color(QPalette::Window).lightness() < 128;
                for (QLabel* l : pagina->findChildren<QLabel*>()) {
                    if (l->objectName().startsWith("stctxtDescricao")) {
                        const double visto = contrasteVisto(l, l->contentsRect());
                        EXPECT_GE(visto, 4.5) << onde;
                        if (escuro) {
                            EXPECT_GE(visto, 1.5 * desligado) << onde;
                        }
                    }
                }
                for (QGroupBox* g : pagina->findChildren<QGroupBox*>()) {
                    // Only enabled, visible group boxes with a title are measured.
                    if (g->isEnabled() && g->isVisible() && !g->title().isEmpty()) {
                        EXPECT_GE(contrasteVisto(g, areaDoTitulo(g)), 4.5)
                            << onde << ": " << g->title().toStdString();
                    }
                }
                QTabBar* barra = abas->tabBar();
                for (int t = 0; t < barra->count(); ++t)
                    EXPECT_GE(contrasteVisto(barra, barra->tabRect(t).adjusted(2, 2, -2, -2)), 4.5)
                        << onde << ": " << barra->tabText(t).toStdString();
            }
            // The exit button and grpbxInformacoes are found on the whole window and checked once
            // per style rather than once per tab.
            EXPECT_GE(contrasteDoIcone(controle<QAbstractButton>(&w, "btbtnSair")), 3.0)
                << name.toStdString();
            auto* informacoes = controle<QGroupBox>(&w, "grpbxInformacoes");
            EXPECT_GE(contrasteVisto(informacoes, areaDoTitulo(informacoes)), 4.5)
                << name.toStdString();
        }
    }
    // Leaves the default style, environment and settings in place for later tests.
    ASSERT_TRUE(Styles::apply(QStringLiteral("Windows10")));
    qunsetenv("ZOLVANE_HOME");
    dadosConfiguracao() = TDadosConfiguracao{};
}
