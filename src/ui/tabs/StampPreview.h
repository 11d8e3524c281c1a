#pragma once
// A small picture of where the visible stamp lands: the outline of the chosen page as the
// reader sees it, the printable area inside the stamp's margin, and the stamp's box, drawn with
// the same placement the signer uses.

#include "core/signing/StampOptions.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

class StampPreview : public QWidget
{
public:
    explicit StampPreview(QWidget* parent = nullptr);

    // The page in points, as the reader sees it (A4 portrait until told otherwise).
    void setPageSize(const QSizeF& size);
    // The stamp's place and size (its page choice is the caller's: it picks the page size).
    void setStamp(StampVertical vertical, StampHorizontal horizontal, StampSize size);

    QSizeF pageSize() const { return page_; }
    // The stamp's box on the page, in points from the page's lower left corner.
    QRectF stampRect() const;

    QSize sizeHint() const override { return {96, 112}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF page_{595, 842};
    StampVertical vertical_ = StampVertical::Bottom;
    StampHorizontal horizontal_ = StampHorizontal::Right;
    StampSize size_ = StampSize::Medium;
};
