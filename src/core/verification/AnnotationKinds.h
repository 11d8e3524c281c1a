#pragma once
// What an annotation or a form field is, as the change analysis weighs it.

#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace changes {

// The items of an array (direct or not), or none.
std::vector<QPDFObjectHandle> items(QPDFObjectHandle h);

// Whether an annotation paints something on the page: not hidden, a /Rect of some size and an
// appearance stream. A reader draws an annotation only through its appearance (the appearance
// is fitted into the /Rect), so one without any is not drawn by the readers that matter.
bool showsSomething(QPDFObjectHandle annot);

// Whether an annotation that shows something paints anything at all: its normal appearance is
// not a stream without filters that holds only white space.
bool paintsOnPage(QPDFObjectHandle annot);

// Comment annotations: a note's icon, its pop-up, text marked over the page's own text. They
// do not paint over content as long as the reader draws them itself, or their own appearance
// stays icon-sized: an appearance is drawn as written, whatever the annotation's kind says.
bool isComment(QPDFObjectHandle annot);

// A field whose type (/FT, inherited from its parents) is /Sig.
bool isSignatureField(QPDFObjectHandle field);

bool isWidget(QPDFObjectHandle h);

} // namespace changes
