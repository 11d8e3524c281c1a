/*
 * Draws the report's pictures with QPainter as vector shapes, each fitted into the largest square
 * that fits inside the given box. square() finds that area, rosette() builds the scalloped
 * outline, and letterPath() turns one letter into a path scaled to a given height. drawLogo and
 * drawSeal then set the pen and brush before each shape, so the order of the calls decides what is
 * stroked and what is filled. Both turn on antialiasing and leave the caller's painter with their
 * last pen and brush.
 */
#include "core/report/ReportPictures.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {

// The largest square centred in `box`.
QRectF square(const QRectF& box)
{
    // For a 40 x 20 box at the origin, the side is 20 and the square is (10, 0, 20, 20).
    const qreal side = std::min(box.width(), box.height());
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

// A rosette: a circle with `points` scallops around `c`.
QPolygonF rosette(const QPointF& c, qreal outer, qreal inner, int points)
{
    QPolygonF poly;
    // Even steps use `outer` and odd steps use `inner`, so there are 2 × points vertices, pi /
    // points apart. Starting at -pi/2 puts the first outer tip straight above `c`. With 16 points
    // there are 32 vertices, 11.25° apart.
    for (int i = 0; i < points * 2; ++i) {
        const qreal angle = std::numbers::pi * i / points - std::numbers::pi / 2;
        const qreal r = i % 2 ? inner : outer;
        poly << QPointF(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
    }
    return poly;
}

// A capital letter as a path, `height` tall and centred on `c` (a path scales with the picture
// and needs no font in the exported file).
QPainterPath letterPath(QChar letter, const QPointF& c, qreal height)
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, QString(letter));
    const QRectF b = path.boundingRect();
    // A letter with no outline, such as a blank, has an empty bounding box. It is returned
    // unscaled at the origin rather than divided by zero.
    if (b.isEmpty())
        return path;
    // The letter is drawn at a fixed 100 px and then scaled. The transforms apply to points in
    // reverse order: move the box centre to the origin, scale by s, then move to c. If the
    // letter's bounds are 70 tall and `height` is 31, then s ≈ 0.44.
    const qreal s = height / b.height();
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(path);
}

} // namespace

void drawLogo(QPainter& p, const QRectF& box)
{
    const QRectF sq = square(box);
    // For a 60 mm square, u is 0.5, so the grid point (84, 86) lies 42 mm right and 43 mm down.
    const qreal u = sq.width() / 120; // the drawing is made on a 120 x 120 grid
    const auto at = [&](qreal x, qreal y) { return QPointF(sq.left() + x * u, sq.top() + y * u); };
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1d, 0x3c, 0x78), light(0x9f, 0xb3, 0xd9), red(0xd6, 0x2d, 0x20);
    p.setPen(QPen(blue, 4 * u));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(at(22, 8), at(92, 100)), 6 * u, 6 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPolygon(QPolygonF{at(72, 8), at(92, 28), at(72, 28)});
    p.setBrush(light);
    p.drawRect(QRectF(at(32, 40), at(82, 46)));
    p.drawRect(QRectF(at(32, 52), at(82, 58)));
    p.drawRect(QRectF(at(32, 64), at(68, 70)));
    p.setBrush(red);
    p.drawEllipse(at(84, 86), 26 * u, 26 * u);
    QPen zPen(Qt::white, 6 * u);
    // Miter joins keep the corners of the "Z" sharp where the strokes turn.
    zPen.setJoinStyle(Qt::MiterJoin);
    p.setPen(zPen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{at(73, 74), at(95, 74), at(73, 98), at(95, 98)});
}

void drawSeal(QPainter& p, const QRectF& box, const QColor& outer, const QColor& inner,
              const QColor& mark, QChar letter, bool ribbons)
{
    const QRectF sq = square(box);
    const qreal r = sq.width() / 2;
    // With ribbons the centre moves up to 42% of the height, and the badge shrinks to 0.8 r, to
    // leave room for the ribbons below.
    const QPointF c(sq.center().x(), sq.top() + (ribbons ? 0.42 : 0.5) * sq.height());
    const qreal badge = ribbons ? r * 0.8 : r * 0.98;
    p.setRenderHint(QPainter::Antialiasing);
    // The ribbons are painted before the rosette, so the badge covers their upper ends near the
    // centre.
    if (ribbons) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x3c, 0x78));
        for (int side : {-1, 1}) {
            QPolygonF ribbon;
            ribbon << QPointF(c.x() + side * badge * 0.15, c.y())
                   << QPointF(c.x() + side * badge * 0.75, c.y() + r * 1.15)
                   << QPointF(c.x() + side * badge * 0.45, c.y() + r * 1.0)
                   << QPointF(c.x() + side * badge * 0.25, c.y() + r * 1.2)
                   << QPointF(c.x() - side * badge * 0.2, c.y());
            p.drawPolygon(ribbon);
        }
    }
    // Pen widths are fractions of the badge radius, so the seal looks the same at any size.
    p.setPen(QPen(outer.darker(130), badge * 0.05));
    p.setBrush(outer);
    p.drawPolygon(rosette(c, badge, badge * 0.86, 16));
    p.setPen(QPen(outer.lighter(140), badge * 0.06));
    p.setBrush(inner);
    p.drawEllipse(c, badge * 0.66, badge * 0.66);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawPath(letterPath(letter, c, badge * 0.62));
}
