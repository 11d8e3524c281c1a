/*
 * Draws the stamp preview widget. The setters store the page size in points and the stamp's
 * placement and size, then schedule a repaint. paintEvent scales the page to the widget and
 * outlines three things: the page, the area inside the margin, and the box that stampRect gets
 * from placeStamp.
 */
#include "ui/tabs/StampPreview.h"

#include "core/signing/StampAppearance.h"

#include <QPainter>
#include <QPalette>

StampPreview::StampPreview(QWidget* parent) : QWidget(parent)
{
    // The minimum equals the 96 x 112 hint, and with the fixed policy the widget keeps exactly
    // that size.
    setMinimumSize(sizeHint());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Onde o carimbo ficará na página escolhida"));
}

void StampPreview::setPageSize(const QSizeF& size)
{
    // An empty size (zero or negative width or height) is dropped, which also keeps paintEvent
    // from dividing by a zero page dimension.
    if (size.isEmpty())
        return;
    page_ = size;
    update();
}

void StampPreview::setStamp(StampVertical vertical, StampHorizontal horizontal, StampSize size)
{
    vertical_ = vertical;
    horizontal_ = horizontal;
    size_ = size;
    update();
}

QRectF StampPreview::stampRect() const
{
    StampOptions o;
    o.size = size_;
    // Places the box on a page rectangle starting at the origin, in points. Only the width depends
    // on the chosen size; the height and both margins are StampOptions constants.
    return placeStamp(QRectF(QPointF(0, 0), page_), QRectF(), 0, o.width(), StampOptions::kHeight,
                      vertical_, horizontal_, StampOptions::kMarginPoints,
                      StampOptions::kMarginPoints)
        .rect;
}

void StampPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool on = isEnabled();

    // The page, scaled to fit with a pixel to spare, centred.
    const double scale = std::min((width() - 3) / page_.width(), (height() - 3) / page_.height());
    const QSizeF drawn = page_ * scale;
    const QPointF origin((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
    // Points (y up) to pixels (y down).
    const auto toWidget = [&](const QRectF& r) {
        // In y-up points r.bottom() is the box's upper edge, so page height minus it is the
        // distance from the page's top, which becomes the pixel y.
        return QRectF(origin.x() + r.left() * scale,
                      origin.y() + (page_.height() - r.bottom()) * scale, r.width() * scale,
                      r.height() * scale);
    };

    p.setPen(QPen(pal.color(on ? QPalette::Active : QPalette::Disabled, QPalette::Text), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(origin, drawn));

    // The area the stamp keeps to.
    const double m = StampOptions::kMarginPoints;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    p.drawRect(toWidget(QRectF(m, m, page_.width() - 2 * m, page_.height() - 2 * m)));

    // The stamp.
    const QColor stamp = on ? QColor(0, 110, 40) : QColor(150, 150, 150);
    p.setPen(QPen(stamp, 1));
    QColor fill = stamp;
    fill.setAlpha(110);
    p.setBrush(fill);
    p.drawRect(toWidget(stampRect()));
}
