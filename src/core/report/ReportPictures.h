#pragma once
// The report's pictures, drawn with QPainter (no image files): the program's logo and the seals
// of the two signature types.

class QPainter;
class QRectF;

// The logo: a page with a folded corner and text lines, and a red disc with a white "Z".
void drawLogo(QPainter& p, const QRectF& box);

// The seal of a qualified signature (certificate on a token or file, A3 or A1): a gold rosette
// with two ribbons and a blue check mark.
void drawSeloQualificada(QPainter& p, const QRectF& box);

// The seal of an advanced signature: a teal rosette with a white check mark, no ribbons.
void drawSeloAvancada(QPainter& p, const QRectF& box);
