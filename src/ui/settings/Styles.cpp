#include "ui/settings/Styles.h"

#include "ui/common/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <optional>

static void initUiResources()
{
    // Resources of a static library are registered by hand, once.
    static const bool done = [] {
        Q_INIT_RESOURCE(ui);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Styles {

namespace {

QString active;

// What the program looked like before its first style change: the platform's own style.
struct SystemLook
{
    QString key;
    QPalette palette;
};

// Fusion as the stored styles use it, with the outlines that carry a control's shape made
// readable on a dark palette: Fusion draws the ring of a radio button, the box of a check box
// and the frame of a text field in the window colour made darker, which on a dark window is
// nearly the window itself (an empty field or an unchecked button all but disappears). On a
// dark palette they get a ring of 3.5:1 against the window (3:1 once smoothed).
class ReadableFusion : public QProxyStyle
{
public:
    ReadableFusion() : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox &&
            element != PE_FrameLineEdit)
            return;
        const QColor window = option->palette.color(QPalette::Window);
        if (window.lightness() >= 128)
            return;
        const bool enabled = option->state & State_Enabled;
        // A small circle is all smoothed edge: its ring starts darker to come out at 3:1.
        const bool radio = element == PE_IndicatorRadioButton;
        const QColor ring = readableOn(window, window, !enabled ? 1.8 : radio ? 4.5 : 3.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ring, 1));
        painter->setBrush(Qt::NoBrush);
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (radio)
            painter->drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        else
            painter->drawRoundedRect(r, 2, 2);
        painter->restore();
    }
};

bool isOurFusion(const QStyle* style)
{
    return dynamic_cast<const ReadableFusion*>(style) != nullptr;
}

const SystemLook& systemLook()
{
    static const SystemLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

std::optional<QColor> colorFrom(const QJsonValue& value)
{
    const QString text = value.toString();
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    return QColor(text);
}

// Fills `palette` (group `groups`) from one "colors"/"disabled" object; returns the fault.
QString readRoles(const QJsonObject& roles, const QList<QPalette::ColorRole>& required,
                  const QList<QPalette::ColorGroup>& groups, QPalette& palette)
{
    const QMetaEnum meta = QMetaEnum::fromType<QPalette::ColorRole>();
    for (auto it = roles.begin(); it != roles.end(); ++it) {
        bool ok = false;
        const int role = meta.keyToValue(it.key().toLatin1().constData(), &ok);
        if (!ok)
            return QStringLiteral("papel de cor desconhecido \"%1\"").arg(it.key());
        const auto color = colorFrom(it.value());
        if (!color)
            return QStringLiteral("cor inválida em \"%1\"").arg(it.key());
        for (const auto group : groups)
            palette.setColor(group, static_cast<QPalette::ColorRole>(role), *color);
    }
    for (const auto role : required)
        if (!roles.contains(QString::fromLatin1(meta.valueToKey(role))))
            return QStringLiteral("falta a cor \"%1\"")
                .arg(QString::fromLatin1(meta.valueToKey(role)));
    return {};
}

constexpr const char* kTextColorProperty = "zolvaneTextColor";
constexpr const char* kIconProperty = "zolvaneStandardIcon";

// The design colour given to setTextColor, moved as far as the widget's background needs.
void refreshTextColor(QWidget* widget)
{
    const QColor wanted = widget->property(kTextColorProperty).value<QColor>();
    const QColor background = widget->palette().color(widget->backgroundRole());
    // A design colour that does not work on this background (black on a dark style) is moved
    // well towards the style's own text: moved only to the floor it would come out as grey as
    // the style's disabled text, and an instruction would look switched off.
    double minimum = kDrawnTextContrast;
    if (contrastRatio(wanted, background) < minimum) {
        const QColor styleText = QApplication::palette().color(widget->foregroundRole());
        minimum = std::max(minimum, kMovedTextShare * contrastRatio(styleText, background));
    }
    const QColor readable = readableOn(wanted, background, minimum);
    if (widget->palette().color(widget->foregroundRole()) == readable)
        return;
    QPalette p = widget->palette();
    p.setColor(widget->foregroundRole(), readable);
    widget->setPalette(p);
}

// The standard icon given to setStandardIcon, in the button's text colour when its own
// colours do not stand out from the button's face.
void refreshIcon(QAbstractButton* button)
{
    const auto which = static_cast<QStyle::StandardPixmap>(button->property(kIconProperty).toInt());
    const QIcon standard = button->style()->standardIcon(which, nullptr, button);
    const QColor face = button->palette().color(QPalette::Button);
    QImage image = standard.pixmap(button->iconSize())
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alphaF() > 0.9)
                best = std::max(best, contrastRatio(c, face));
        }
    if (best >= 3.0) {
        button->setIcon(standard);
        return;
    }
    // The icon's shape in the text colour, which every style keeps readable on buttons.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), button->palette().color(QPalette::ButtonText));
    painter.end();
    button->setIcon(QIcon(QPixmap::fromImage(image)));
}

// Keeps the design colours and icons of the widgets given to setTextColor and setStandardIcon
// right whenever a new style reaches them (as a palette or style change, after the widget's
// palette is resolved).
class StyleKeeper : public QObject
{
public:
    static void watch(QWidget* widget)
    {
        static StyleKeeper* keeper = new StyleKeeper(qApp);
        widget->installEventFilter(keeper);
        refresh(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                refresh(widget);
        }
        return false;
    }

private:
    using QObject::QObject;

    static void refresh(QWidget* widget)
    {
        if (widget->property(kTextColorProperty).isValid())
            refreshTextColor(widget);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && button->property(kIconProperty).isValid())
            refreshIcon(button);
    }
};

} // namespace

void setStandardIcon(QAbstractButton* button, QStyle::StandardPixmap icon)
{
    button->setProperty(kIconProperty, int(icon));
    StyleKeeper::watch(button);
}

void setTextColor(QWidget* widget, const QColor& wanted)
{
    widget->setProperty(kTextColorProperty, wanted);
    StyleKeeper::watch(widget);
}

QList<QPalette::ColorRole> requiredRoles()
{
    using R = QPalette;
    return {R::Window,      R::WindowText,      R::Base,      R::AlternateBase,   R::Text,
            R::Button,      R::ButtonText,      R::Highlight, R::HighlightedText, R::ToolTipBase,
            R::ToolTipText, R::PlaceholderText, R::Link,      R::LinkVisited,     R::BrightText};
}

QList<QPalette::ColorRole> requiredDisabledRoles()
{
    using R = QPalette;
    return {R::WindowText, R::Text, R::ButtonText, R::Highlight, R::HighlightedText};
}

StyleTable parseStyleTable(const QByteArray& json)
{
    StyleTable table;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    const auto fail = [&table](const QString& why) {
        table.styles.clear();
        table.error = QStringLiteral("Tabela de estilos inválida: ") + why;
        return table;
    };
    if (doc.isNull())
        return fail(parseError.errorString());
    const QJsonValue list = doc.object().value(QStringLiteral("styles"));
    if (!list.isArray())
        return fail(QStringLiteral("falta a lista \"styles\""));
    for (const QJsonValue& entry : list.toArray()) {
        const QJsonObject object = entry.toObject();
        const QString name = object.value(QStringLiteral("name")).toString();
        if (name.trimmed().isEmpty())
            return fail(QStringLiteral("estilo sem nome"));
        for (const auto& known : table.styles)
            if (known.name.compare(name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("estilo \"%1\" repetido").arg(name));
        const QJsonObject colors = object.value(QStringLiteral("colors")).toObject();
        const auto window = colorFrom(colors.value(QStringLiteral("Window")));
        const auto button = colorFrom(colors.value(QStringLiteral("Button")));
        if (!window || !button)
            return fail(
                QStringLiteral("estilo \"%1\": falta a cor \"Window\" ou \"Button\"").arg(name));
        // The shades the style draws frames and bevels with (Light, Dark, Mid, Shadow) follow
        // the button and window colours.
        QPalette palette(*button, *window);
        QString fault =
            readRoles(colors, requiredRoles(),
                      {QPalette::Active, QPalette::Inactive, QPalette::Disabled}, palette);
        if (fault.isEmpty())
            fault = readRoles(object.value(QStringLiteral("disabled")).toObject(),
                              requiredDisabledRoles(), {QPalette::Disabled}, palette);
        if (!fault.isEmpty())
            return fail(QStringLiteral("estilo \"%1\": %2").arg(name, fault));
        table.styles.push_back(Style{name, palette});
    }
    if (table.styles.empty())
        return fail(QStringLiteral("nenhum estilo"));
    return table;
}

const StyleTable& storedStyles()
{
    static const StyleTable table = [] {
        initUiResources();
        QFile file(QStringLiteral(":/ui/styles.json"));
        if (!file.open(QIODevice::ReadOnly))
            return StyleTable{{}, QStringLiteral("Tabela de estilos não encontrada.")};
        return parseStyleTable(file.readAll());
    }();
    return table;
}

QString systemStyleName()
{
    return QStringLiteral("Windows");
}

QStringList styleNames()
{
    QStringList names{systemStyleName()};
    for (const auto& style : storedStyles().styles)
        names << style.name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

const QPalette* storedPalette(const QString& name)
{
    for (const auto& style : storedStyles().styles)
        if (style.name.compare(name, Qt::CaseInsensitive) == 0)
            return &style.palette;
    return nullptr;
}

QString canonicalName(const QString& name)
{
    if (name.compare(systemStyleName(), Qt::CaseInsensitive) == 0)
        return systemStyleName();
    for (const auto& style : storedStyles().styles)
        if (style.name.compare(name, Qt::CaseInsensitive) == 0)
            return style.name;
    return {};
}

double relativeLuminance(const QColor& color)
{
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, double minimum)
{
    if (contrastRatio(wanted, background) >= minimum)
        return wanted;
    const QColor towards =
        contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
            ? QColor(Qt::black)
            : QColor(Qt::white);
    const QColor from = wanted.toRgb();
    QColor best = towards;
    for (int step = 1; step <= 100; ++step) {
        const double t = step / 100.0;
        const QColor mixed =
            QColor::fromRgbF(float(from.redF() + (towards.redF() - from.redF()) * t),
                             float(from.greenF() + (towards.greenF() - from.greenF()) * t),
                             float(from.blueF() + (towards.blueF() - from.blueF()) * t));
        if (contrastRatio(mixed, background) >= minimum) {
            best = mixed;
            break;
        }
    }
    return best;
}

QString unknownStyleMessage(const QString& name)
{
    return QStringLiteral("O estilo \"%1\" não está disponível. A aparência atual foi mantida.")
        .arg(name);
}

bool apply(const QString& name, QWidget* messageParent)
{
    const SystemLook& system = systemLook();
    const QString canonical = canonicalName(name);
    if (canonical.isEmpty()) {
        Dialogs::instance().message(messageParent, QStringLiteral("Aviso"),
                                    unknownStyleMessage(name), Dialogs::Icon::Warning);
        return false;
    }
    const bool own = canonical == systemStyleName();
    const QString key = own ? system.key : QStringLiteral("fusion");
    if (own) {
        if (isOurFusion(QApplication::style()) ||
            QApplication::style()->name().compare(key, Qt::CaseInsensitive) != 0)
            QApplication::setStyle(key);
    } else if (!isOurFusion(QApplication::style())) {
        QApplication::setStyle(new ReadableFusion);
    }
    const QPalette palette = own ? system.palette : *storedPalette(canonical);
    QApplication::setPalette(palette);
    QToolTip::setPalette(palette);
    active = canonical;
    return true;
}

QString activeStyle()
{
    return active;
}

} // namespace Styles
