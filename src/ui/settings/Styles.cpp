#include "ui/settings/Styles.h"

#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QStyle>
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

// Re-applies the design colour of the widgets given to setTextColor when their palette changes.
class TextColorKeeper : public QObject
{
public:
    static TextColorKeeper& instance()
    {
        static TextColorKeeper* keeper = new TextColorKeeper(qApp);
        return *keeper;
    }

    static void refresh(QWidget* widget)
    {
        const QColor wanted = widget->property(kProperty).value<QColor>();
        const QColor background = widget->palette().color(widget->backgroundRole());
        const QColor readable = readableOn(wanted, background);
        if (widget->palette().color(widget->foregroundRole()) == readable)
            return;
        QPalette p = widget->palette();
        p.setColor(widget->foregroundRole(), readable);
        widget->setPalette(p);
    }

    static constexpr const char* kProperty = "zolvaneTextColor";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new style reaches the widget as a palette change (after its palette is resolved).
        if (event->type() == QEvent::PaletteChange) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                refresh(widget);
        }
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

void setTextColor(QWidget* widget, const QColor& wanted)
{
    widget->setProperty(TextColorKeeper::kProperty, wanted);
    widget->installEventFilter(&TextColorKeeper::instance());
    TextColorKeeper::refresh(widget);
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
    if (QApplication::style()->name().compare(key, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(key);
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
