/*
 * Parses PDF date strings into QDateTime. A digit reader takes fixed-width fields, and only the
 * year is required. Later fields stop at the first non-digit. A zone suffix gives a UTC offset;
 * without one the time is local.
 */
#include "core/pdf/PdfDate.h"

namespace {

// Reads `count` digits at `pos`; false when they are not all there.
bool digits(const QString& s, qsizetype& pos, int count, int& value)
{
    // The length check comes first, so a short string fails instead of reading past its end.
    if (pos + count > s.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s.at(pos + i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    pos += count;
    return true;
}

} // namespace

QDateTime readPdfDate(const QString& input)
{
    const QString s = input.trimmed();
    qsizetype pos = s.startsWith(QLatin1String("D:")) ? 2 : 0;
    // The defaults 1, 1, 0, 0, 0 give missing parts their lowest value, so "D:2024" becomes 1
    // January 2024, 00:00:00.
    int year = 0, field[5] = {1, 1, 0, 0, 0}; // month, day, hour, minutes, seconds
    if (!digits(s, pos, 4, year))
        return {};
    for (int& f : field) {
        // A non-digit ends the fields early, but a lone digit such as "D:20243" fails inside
        // digits, since each field needs two.
        if (pos >= s.size() || !s.at(pos).isDigit())
            break;
        if (!digits(s, pos, 2, f))
            return {};
    }
    const QDate date(year, field[0], field[1]);
    const QTime time(field[2], field[3], field[4]);
    if (!date.isValid() || !time.isValid())
        return {};
    if (pos == s.size())
        return QDateTime(date, time, Qt::LocalTime);

    const QChar sign = s.at(pos++);
    int offset = 0;
    if (sign == QLatin1Char('Z')) {
        // Some writers follow Z with zero hours and minutes: "Z00'00'".
    } else if (sign == QLatin1Char('+') || sign == QLatin1Char('-')) {
        int hours = 0, minutes = 0;
        if (!digits(s, pos, 2, hours) || hours > 23)
            return {};
        if (pos < s.size() && s.at(pos) == QLatin1Char('\''))
            ++pos;
        if (pos < s.size()) {
            if (!digits(s, pos, 2, minutes) || minutes > 59)
                return {};
            if (pos < s.size() && s.at(pos) == QLatin1Char('\''))
                ++pos;
        }
        // "-03'00'" gives an offset of (3*60+0)*60*-1 = -10800 seconds.
        offset = (hours * 60 + minutes) * 60 * (sign == QLatin1Char('-') ? -1 : 1);
    } else {
        return {};
    }
    // After Z, only an all-zero offset in one of four forms is accepted; any other rest makes the
    // date invalid.
    if (sign == QLatin1Char('Z') && pos < s.size()) {
        const QString rest = s.mid(pos);
        if (rest != QLatin1String("00'00'") && rest != QLatin1String("00'00") &&
            rest != QLatin1String("0000") && rest != QLatin1String("00"))
            return {};
        pos = s.size();
    }
    if (pos != s.size())
        return {};
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}
