// PDF date strings as signers write them, and the ones that are not dates.

#include "core/pdf/PdfDate.h"

#include <gtest/gtest.h>

namespace {

// The offset may drop its apostrophes, or its minutes. Z may carry a zero offset, and the "D:"
// prefix is optional. A date without a zone is local time. A date cut short fills the missing
// month and day with 1 and the time with 0. Blanks around the text are ignored.
TEST(PdfDate, ReadsEveryWrittenForm)
{
    const QDate day(2024, 3, 15);
    const QTime time(14, 30, 22);
    const int brt = -3 * 3600;
    struct Case
    {
        const char* text;
        QDateTime expected;
    };
    const Case cases[] = {
        {"D:20240315143022-03'00'", QDateTime(day, time, Qt::OffsetFromUTC, brt)},
        {"D:20240315143022-03'00", QDateTime(day, time, Qt::OffsetFromUTC, brt)},
        {"D:20240315143022-0300", QDateTime(day, time, Qt::OffsetFromUTC, brt)},
        {"D:20240315143022-03", QDateTime(day, time, Qt::OffsetFromUTC, brt)},
        {"D:20240315143022+05'30'", QDateTime(day, time, Qt::OffsetFromUTC, 5 * 3600 + 1800)},
        {"D:20240315143022Z", QDateTime(day, time, Qt::UTC)},
        {"D:20240315143022Z00'00'", QDateTime(day, time, Qt::UTC)},
        {"20240315143022Z", QDateTime(day, time, Qt::UTC)},
        {"D:20240315143022", QDateTime(day, time, Qt::LocalTime)},
        {"D:2024031514", QDateTime(day, QTime(14, 0), Qt::LocalTime)},
        {"D:2024", QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime)},
        {" D:20240315143022Z ", QDateTime(day, time, Qt::UTC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime got = readPdfDate(QString::fromLatin1(c.text));
        ASSERT_TRUE(got.isValid());
        EXPECT_EQ(got, c.expected);
        // QDateTime equality compares instants only, so the offset is checked on its own. This
        // keeps "-03'00'" apart from the same moment written in UTC.
        EXPECT_EQ(got.offsetFromUtc(), c.expected.offsetFromUtc());
    }
}

TEST(PdfDate, RejectsWhatIsNotADate)
{
    // Rejected cases: too few digits, month 13, 30 February, hour 25, minute 60, an unknown zone
    // letter, a one-digit offset, offset hour 25 or minute 99, trailing text, Z with a non-zero
    // offset, a word, and dashes.
    for (const char* text :
         {"", "D:", "D:24", "D:2024031", "D:20241315143022Z", "D:20240230120000Z",
          "D:20240315253022Z", "D:20240315146022Z", "D:20240315143022X", "D:20240315143022-3",
          "D:20240315143022-25'00'", "D:20240315143022-03'99'", "D:20240315143022-03'00'x",
          "D:20240315143022Z07'00'", "ontem", "D:2024-03-15"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(readPdfDate(QString::fromLatin1(text)).isValid());
    }
}

} // namespace
