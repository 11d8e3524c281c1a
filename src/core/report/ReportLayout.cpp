#include "core/report/ReportLayout.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

int memoFlags(const ReportItem& item)
{
    return Qt::TextWordWrap | (item.wrapAnywhere ? Qt::TextWrapAnywhere : 0) | item.align;
}
constexpr qreal kMemoPadding = 1.0; // mm below a grown memo

QRectF toDevice(const QRectF& mm, qreal scale)
{
    return {mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale};
}

} // namespace

ReportItem reportText(const QRectF& box, const QString& text, const QFont& font,
                      const QColor& color, int align)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Text;
    item.box = box;
    item.text = text;
    item.font = font;
    item.color = color;
    item.align = align;
    return item;
}

ReportItem reportMemo(const QRectF& box, const QString& text, const QFont& font,
                      const QColor& color, bool wrapAnywhere)
{
    ReportItem item = reportText(box, text, font, color, Qt::AlignLeft | Qt::AlignTop);
    item.kind = ReportItem::Kind::Memo;
    item.wrapAnywhere = wrapAnywhere;
    return item;
}

ReportItem reportPicture(const QRectF& box, std::function<void(QPainter&, const QRectF&)> draw)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Picture;
    item.box = box;
    item.draw = std::move(draw);
    return item;
}

qreal BandedReport::measure(const ReportBand& band, const QPaintDevice* device, qreal scale) const
{
    qreal height = band.height;
    for (const auto& item : band.items) {
        if (item.kind != ReportItem::Kind::Memo)
            continue;
        const QFontMetricsF fm(item.font, device);
        const QRectF need = fm.boundingRect(QRectF(0, 0, item.box.width() * scale, 1e9),
                                            memoFlags(item), item.text);
        const qreal bottomGap = std::max<qreal>(0, band.height - item.box.bottom());
        height = std::max(height, item.box.top() + need.height() / scale + kMemoPadding +
                                      std::min<qreal>(bottomGap, kMemoPadding));
    }
    return height;
}

void BandedReport::paintBand(QPainter& p, const ReportBand& band, qreal top, qreal height,
                             qreal scale) const
{
    const QPointF origin(kMargin, top);
    if (band.background.isValid())
        p.fillRect(toDevice(QRectF(origin, QSizeF(contentWidth(), height)), scale),
                   band.background);
    for (const auto& item : band.items) {
        QRectF box = item.box.translated(origin);
        if (item.kind == ReportItem::Kind::Memo)
            box.setHeight(height - item.box.top());
        const QRectF target = toDevice(box, scale);
        if (item.kind == ReportItem::Kind::Picture) {
            if (item.draw) {
                p.save();
                item.draw(p, target);
                p.restore();
            }
            continue;
        }
        p.setFont(item.font);
        p.setPen(item.color);
        if (item.kind == ReportItem::Kind::Memo)
            p.drawText(target, memoFlags(item), item.text);
        else
            p.drawText(target, Qt::TextSingleLine | item.align, item.text);
    }
}

int BandedReport::print(QPagedPaintDevice* device)
{
    pages_.clear();
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(device))
        return 0;
    const qreal scale = device->logicalDpiY() / 25.4;

    const qreal headerH = measure(pageHeader, device, scale);
    const qreal titleH = measure(title, device, scale);
    const qreal columnsH = measure(columnHeader, device, scale);
    const qreal footerH = pageFooter ? measure(pageFooter(1, 1), device, scale) : 0;
    QList<qreal> heights;
    for (const auto& band : bands)
        heights << measure(band, device, scale);

    // Pagination.
    const qreal bodyTop = kMargin + headerH + columnsH;
    const qreal bodyBottom = kPageHeight - kMargin - footerH;
    QList<QList<int>> pages{{}};
    qreal used = titleH;
    const auto startPage = [&] {
        pages.append(QList<int>{});
        used = 0;
    };
    for (int i = 0; i < bands.size(); ++i) {
        qreal need = heights[i];
        for (int j = i; j + 1 < bands.size() && bands[j].keepWithNext && j - i < 3; ++j)
            need += heights[j + 1];
        if (used > 0 && bodyTop + used + need > bodyBottom)
            startPage();
        const bool continues = i > 0 && bands[i].group != 0 &&
                               bands[i - 1].group == bands[i].group && pages.last().isEmpty();
        if (continues && bands[i].continuation) {
            pages.last() << -1;
            used += measure(bands[i].continuation(), device, scale);
        }
        pages.last() << i;
        used += heights[i];
    }
    pages_ = pages;

    // Painting.
    const int count = int(pages.size());
    for (int n = 0; n < count; ++n) {
        if (n > 0)
            device->newPage();
        qreal y = kMargin;
        paintBand(p, pageHeader, y, headerH, scale);
        y += headerH;
        if (n == 0) {
            paintBand(p, title, y, titleH, scale);
            y += titleH;
        }
        paintBand(p, columnHeader, y, columnsH, scale);
        y += columnsH;
        for (int index : pages[n]) {
            const ReportBand band =
                index >= 0 ? bands[index] : bands[pages[n].value(1, 0)].continuation();
            const qreal h = index >= 0 ? heights[index] : measure(band, device, scale);
            paintBand(p, band, y, h, scale);
            y += h;
        }
        if (pageFooter)
            paintBand(p, pageFooter(n + 1, count), kPageHeight - kMargin - footerH, footerH, scale);
    }
    p.end();
    return count;
}
