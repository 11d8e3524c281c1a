#pragma once
// A small banded report on QPainter: bands of texts, memos, boxes and pictures placed one after
// another down A4 pages, with a page header, a repeated column header and a page footer on
// every page. Layout runs first (so the footer knows the number of the last page), then the
// pages are painted onto any paged device: a QPdfWriter, or the printer of a print preview.
// Coordinates are millimetres.

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;
class QPaintDevice;

struct ReportItem
{
    enum class Kind
    {
        Text,    // one line, clipped to its box
        Memo,    // wraps and grows: anywhere (a path) or at blanks (names and sentences; a word
                 // longer than the box still breaks)
        Picture, // drawn by `draw` into its box
    };
    Kind kind = Kind::Text;
    QRectF box; // relative to the band's top-left corner
    QString text;
    QFont font;
    QColor color = Qt::black;
    int align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrapAnywhere = true; // memos only
    std::function<void(QPainter&, const QRectF&)> draw;
};

struct ReportBand
{
    qreal height = 0;  // the band's design height; memos may make it taller
    QColor background; // drawn opaque when valid
    QList<ReportItem> items;
    bool keepWithNext = false; // never the last band of a page when the next one follows
    // Bands of one group (the rows that belong to one item above them) share a number other
    // than 0; when a page breaks inside a group, `continuation` is printed first on the new page
    // (the group's column header again).
    int group = 0;
    std::function<ReportBand()> continuation;
};

// Convenience makers for the items.
ReportItem reportText(const QRectF& box, const QString& text, const QFont& font,
                      const QColor& color = Qt::black,
                      int align = Qt::AlignLeft | Qt::AlignVCenter);
ReportItem reportMemo(const QRectF& box, const QString& text, const QFont& font,
                      const QColor& color = Qt::black, bool wrapAnywhere = true);
ReportItem reportPicture(const QRectF& box, std::function<void(QPainter&, const QRectF&)> draw);

class BandedReport
{
public:
    static constexpr qreal kPageWidth = 210; // A4 portrait, mm
    static constexpr qreal kPageHeight = 297;
    static constexpr qreal kMargin = 10;
    static constexpr qreal contentWidth() { return kPageWidth - 2 * kMargin; }

    // Top of every page.
    ReportBand pageHeader;
    // Below the page header of the first page only.
    ReportBand title;
    // Below the page header (and the title) of every page.
    ReportBand columnHeader;
    // The body: details, sub-details and the summary, in order.
    QList<ReportBand> bands;
    // Bottom of every page, made for page `page` of `pages` (from 1).
    std::function<ReportBand(int page, int pages)> pageFooter;

    // Sets the device up for the report (A4 portrait, no margins) and paints every page;
    // returns the number of pages, 0 when the painter could not start on the device.
    int print(QPagedPaintDevice* device);

    // The pages of the last print: for each page, the indexes of the body bands on it (-1 for
    // a continuation band).
    const QList<QList<int>>& pages() const { return pages_; }

private:
    qreal measure(const ReportBand& band, const QPaintDevice* device, qreal scale) const;
    void paintBand(QPainter& p, const ReportBand& band, qreal top, qreal height, qreal scale) const;

    QList<QList<int>> pages_;
};
