#pragma once
// The report's pictures, drawn with QPainter (no image files): the program's logo and seals.

class QChar;
class QColor;
class QPainter;
class QRectF;

// The logo: a page with a folded corner and text lines, and a red disc with a white "Z".
void drawLogo(QPainter& p, const QRectF& box);

// A seal: a rosette in `outer` around a disc in `inner` with `letter` in `mark`, and two
// ribbons below it when `ribbons`; fitted into the largest square of `box`. The seals tell a
// signature's type, whatever its verdict: they carry its letter, never a check mark.
void drawSeal(QPainter& p, const QRectF& box, const QColor& outer, const QColor& inner,
              const QColor& mark, QChar letter, bool ribbons);
