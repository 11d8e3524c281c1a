#pragma once
// The visible stamp of a signature as the sign tab and zolvane-cli choose it: whether it is
// drawn, on which page, where, with which image, how opaque and how large.

#include <QString>
#include <QStringList>

// On which page the stamp goes. `Unchosen` is a sign tab whose two page buttons are both off.
enum class StampPage
{
    Unchosen,
    First,
    Last,
};

// The enums below list their values in the order the sign tab lists its items.
enum class StampVertical
{
    Top,
    Bottom,
};

enum class StampHorizontal
{
    Left,
    Middle,
    Right,
};

// On which side of the text lines the image sits.
enum class StampImageSide
{
    Left,
    Right,
};

// The stamp's size: its width is 216 points times the factor (1, 2 or 3).
enum class StampSize
{
    Small = 1,
    Medium = 2,
    Large = 3,
};

// The four lines of the stamp, with the placeholders cert_cn, current_dt and cert_serial_hex
// that the signer fills in, the last one naming the program and its version.
QStringList defaultStampLines();

struct StampOptions
{
    bool show = false; // false: an invisible signature, the other members are not read
    StampPage page = StampPage::Last;
    StampVertical vertical = StampVertical::Bottom;
    StampHorizontal horizontal = StampHorizontal::Right;
    StampImageSide imageSide = StampImageSide::Left;
    int opacityPercent = 85; // of the image, 0 to 100
    StampSize size = StampSize::Medium;
    QString imagePath; // a JPEG for the image; blank after trimming: the built-in check mark
    QStringList lines = defaultStampLines();

    static constexpr int kHeight = 72;
    // The stamp keeps this far (10 mm, in points) from the edges of the page's visible area:
    // office printers leave a border unprinted, and a stamp flush with the edge loses its text.
    static constexpr double kMarginPoints = 10 * 72 / 25.4;

    // The stamp's width in points: 216, 432 or 648.
    int width() const { return 216 * int(size); }

    // The page the stamp goes on in a document of `pageCount` pages: 1 for the first page,
    // else the last one.
    int pageNumber(int pageCount) const { return page == StampPage::First ? 1 : pageCount; }

    // True when the stamp shows the JPEG at `imagePath` instead of the check mark.
    bool customImage() const { return !imagePath.trimmed().isEmpty(); }
};
