#pragma once
// Whether a JPEG's compressed data really fills the frame its header declares. A header can
// claim any size: a few kilobytes patched to say 65500 x 65500 would become a page that takes
// readers minutes to draw. The data is decoded at an eighth of the size (cheap: DC values
// only) and the check stops at the first sign that the data ran out.

#include <QByteArray>

enum class JpegScan
{
    Complete,   // every scan line of the declared frame came from the data
    Damaged,    // the data ends, or a marker interrupts it, before the frame is filled
    TooLarge,   // decoding it would take more memory than an image may (a huge progressive frame)
    Unreadable, // the decoder refused the file (not a JPEG it reads)
};

JpegScan scanJpeg(const QByteArray& data);
