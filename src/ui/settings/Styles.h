#pragma once
// The program's visual styles: one look (Qt's Fusion) with a palette per style name, read from
// the table stored in the resources (":/ui/styles.json"), plus the platform's own style.

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <vector>

class QAbstractButton;
class QWidget;

namespace Styles {

// One stored style.
struct Style
{
    QString name;
    QPalette palette;
};

// The stored styles, or what went wrong reading them (`error` empty when all is well).
struct StyleTable
{
    std::vector<Style> styles;
    QString error;
};

// Reads a style table: {"styles": [{"name": ..., "colors": {<role>: "#rrggbb", ...},
// "disabled": {<role>: "#rrggbb", ...}}, ...]}. Role names are those of QPalette::ColorRole.
// Every style must give every role of requiredRoles() in "colors" and every role of
// requiredDisabledRoles() in "disabled"; "colors" apply to the active and inactive groups,
// "disabled" to the disabled group. The first fault found is named in `error` (Portuguese) and
// no styles are returned.
StyleTable parseStyleTable(const QByteArray& json);
QList<QPalette::ColorRole> requiredRoles();
QList<QPalette::ColorRole> requiredDisabledRoles();

// The table stored with the program, read once.
const StyleTable& storedStyles();

// The name under which the platform's own style (its default look and palette) is offered.
QString systemStyleName();

// Every style name offered: the platform's own and the stored ones, sorted alphabetically
// (case ignored).
QStringList styleNames();

// The palette of the stored style `name` (case ignored); nullptr when no stored style has it.
const QPalette* storedPalette(const QString& name);

// The name, as offered, of the style `name` (case ignored); empty when it is unknown.
QString canonicalName(const QString& name);

// WCAG relative luminance of a colour (0 black .. 1 white).
double relativeLuminance(const QColor& color);
// WCAG contrast ratio of two colours (1 .. 21), the same whichever comes first.
double contrastRatio(const QColor& a, const QColor& b);
// `wanted`, or, when it does not reach `minimum` contrast on `background`, the nearest colour
// on the way from `wanted` to black (light background) or white (dark background) that does.
// Windows that show a text in a fixed colour (red warnings, black titles) pass it through this
// so that it stays readable in every style.
QColor readableOn(const QColor& wanted, const QColor& background, double minimum = 4.5);

// The contrast that texts drawn in a design colour are kept at: a little above the 4.5:1
// floor, since the anti-aliased edges of small glyphs come out fainter than the colour itself.
inline constexpr double kDrawnTextContrast = 5.0;

// A design colour that has to be moved is moved to at least this share of the contrast of the
// style's own text, so that it reads as text, not as the style's (greyer) disabled text.
inline constexpr double kMovedTextShare = 0.6;

// Gives `widget` the text colour `wanted` (a colour of the window's design: a red warning, a
// black title) through its palette, moved by readableOn() as far as the background of the
// current style needs (to kDrawnTextContrast, or kMovedTextShare of the style's own text's
// contrast when it has to move), and keeps it so whenever the style changes. Use it
// instead of a style sheet colour, which would stay fixed on a dark style's background.
void setTextColor(QWidget* widget, const QColor& wanted);

// Gives `button` the style's standard icon `icon`, redrawn in the button's text colour when its
// own colours do not reach 3:1 on the button's face (the dark icons of the light look on a dark
// style's buttons), and keeps it so whenever the style changes.
void setStandardIcon(QAbstractButton* button, QStyle::StandardPixmap icon);

// The message shown when a style name is not offered.
QString unknownStyleMessage(const QString& name);

// Makes `name` the style of the whole program (Fusion with its palette, or the platform's
// own style). An unknown name keeps the current style and is reported in a message box
// (through Dialogs, owned by `messageParent`); returns false then.
bool apply(const QString& name, QWidget* messageParent = nullptr);

// The name of the style applied last (empty before the first apply).
QString activeStyle();

} // namespace Styles
