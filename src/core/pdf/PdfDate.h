#pragma once
// Reading the date strings of PDF files ("D:20240315143022-03'00'").

#include <QDateTime>
#include <QString>

// `text` read as a PDF date: an optional "D:", the year (4 digits), then optionally the month,
// day, hour, minutes and seconds (2 digits each, each only after the one before), then
// optionally the zone: "Z", or "+"/"-" with the hours and optionally the minutes, each
// optionally followed by an apostrophe ("-03'00'", "-03'00", "-0300", "-03"). Missing parts
// take their lowest value; without a zone the time is local. An invalid QDateTime for anything
// else (out-of-range fields, a 31st of February, other characters, a trailing rest).
QDateTime readPdfDate(const QString& text);
