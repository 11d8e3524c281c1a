#pragma once
// The first step of a signature: what will be written. The page that carries the field, the
// field's name, the numbers of the new objects, the stamp's place and drawing, its font and
// image, and the room kept for the signature value; decided from the document and the stamp
// options before a byte is written.

#include "core/pdf/MappedPdf.h"
#include "core/signing/CmsHandles.h"
#include "core/signing/StampAppearance.h"
#include "core/signing/StampFont.h"
#include "core/signing/StampOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <qpdf/QPDF.hh>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct SignaturePolicy;

// A PDF opened for signing: its bytes, mapped, and qpdf's reading of them (which goes first).
struct OpenedPdf
{
    explicit OpenedPdf(const QString& path) : file(path) {}
    MappedPdf file;
    QPDF pdf;
    std::vector<QPDFObjGen> pages; // in order
    bool repaired = false;         // qpdf had to mend the structure
};

// Opens `path` with qpdf (empty password) and finds its pages: from the page tree's structure
// when qpdf reads the file without any repair and the tree holds together (pagesFromTree),
// else with qpdf's repair and its walk of every page. Nothing (and `error` set) when it does
// not open. Throws nothing.
std::unique_ptr<OpenedPdf> openPdfForSigning(const QString& path, QString& error);

// The size, in points, of the stamp's page of `path` (the first or the last) as a reader sees
// it: its crop box clipped to its media box, turned by its /Rotate. Nothing when the file does
// not open (locked, damaged) or the page has no usable media box. Throws nothing.
std::optional<QSizeF> displayedPageSize(const QString& path, StampPage page);

// True when the document's form holds a signature field with a value (a signed document).
bool hasSignatures(QPDF& pdf);

// What the plan is made from.
struct SignatureRequest
{
    QPDF* pdf = nullptr;                            // the document the update goes after
    const std::vector<QPDFObjGen>* pages = nullptr; // its pages, in order
    const StampOptions* stamp;                      // show false: an invisible signature
    const QByteArray* jpeg;  // the stamp's JPEG (read when the stamp shows a custom image)
    X509* signer = nullptr;  // the signing certificate
    EVP_PKEY* key = nullptr; // its private key
    const std::vector<ssl::Cert>* chain = nullptr;
    QDateTime when;                          // the signing time
    const SignaturePolicy* policy = nullptr; // named in the signed attributes, when set
    qsizetype unsignedRoom = 0; // bytes added to the CMS after signing (a time-stamp token)
};

struct SignaturePlan
{
    QPDFObjectHandle page; // the page that carries the widget
    QPDFObjectHandle root; // the catalog
    std::map<QPDFObjGen, QPDFXRefEntry> xref;
    QString fieldName;  // "Assinatura<n>", the first not in use
    QString signerName; // the signer's common name (/Name)

    // The stamp; `drawn` false: an empty appearance and an empty /Rect.
    bool drawn = false;
    QRectF rect;
    std::array<double, 6> matrix{1, 0, 0, 1, 0, 0};
    double boxWidth = 0, boxHeight = 0;
    StampDrawing drawing;
    QByteArray stampText; // the WinAnsiEncoding bytes of the filled-in lines
    int opacityPercent = 100;
    std::optional<JpegInfo> jpegInfo;     // set when the drawing shows the JPEG
    std::optional<StampFontProgram> font; // the embedded font (whole or cut down)
    QByteArray fontCharSet;               // /CharSet of a cut-down font, else empty
    QByteArray fontName;                  // the font's /BaseFont name, as PDF text

    // Object numbers: the signature dictionary, the field with its widget, the appearance
    // (always), the JPEG, the font, its file and its descriptor (0 when not written), and the
    // next free number after them.
    int sigObj = 0, widgetObj = 0, apObj = 0, imageObj = 0;
    int fontObj = 0, fontFileObj = 0, fontDescObj = 0;
    int nextObj = 0;

    // The length of the hexadecimal /Contents: twice the largest CMS the key can give, plus
    // room, plus the request's unsigned room.
    qsizetype hexLength = 0;
};

// Plans one signature of `request.pdf`. Nothing (and `error` set) when the page or the catalog
// is not an object of the file, the page has no usable media box, a custom image has no JPEG,
// the stamp's font is missing, or the CMS cannot be made. May throw qpdf's exceptions.
std::optional<SignaturePlan> planSignature(const SignatureRequest& request, QString& error);
