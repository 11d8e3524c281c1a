#pragma once
// What the images job reads from a JPEG file before Ghostscript draws it: whether
// viewjpeg.ps can draw it, its size in pixels and the orientation its EXIF data asks for.

#include <QString>

struct JpegHeader
{
    QString motivo;  // why the file cannot be drawn ("" when it can)
    int largura = 0; // the stored image's width and height in pixels
    int altura = 0;
    int orientacao = 1; // EXIF orientation 1 to 8 (1 when absent or out of range)
};

// Reads `path`: it must start with a JPEG signature, have a baseline, extended or progressive
// frame of 8 bits with a width, a height and 1, 3 or 4 components, and end its last scan with
// the end-of-image marker (a truncated file does not). The orientation comes from the first
// APP1 "Exif" segment's first image directory (tag 0x0112), in either byte order.
JpegHeader lerCabecalhoJPEG(const QString& path);

// The EXIF orientation in the body of an APP1 segment (after its length), or 0 when the
// segment is not EXIF or has no usable orientation.
int orientacaoExif(const unsigned char* seg, qsizetype len);
