#include "core/verification/AnnotationKinds.h"

#include "core/verification/ChangeLimits.h"

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <cmath>

namespace changes {

using Oh = QPDFObjectHandle;

namespace {

// Annotation flags that keep an annotation from being shown: Hidden and NoView.
constexpr long long kHiddenFlags = 2 | 32;

// Icons of text notes and carets are small, and pop-ups and text markings are drawn by the
// reader without an appearance of their own; an appearance larger than this (in points) on
// one of them can paint over the page like any stamp.
constexpr double kMaxNoteSide = 64;

// Width and height of an annotation's /Rect; zero when it has none.
std::pair<double, double> rectSize(Oh annot)
{
    Oh r = annot.getKey("/Rect");
    if (!r.isArray() || r.getArrayNItems() != 4)
        return {0, 0};
    double v[4];
    for (int i = 0; i < 4; ++i) {
        Oh n = r.getArrayItem(i);
        if (!n.isNumber())
            return {0, 0};
        v[i] = n.getNumericValue();
    }
    const double w = std::fabs(v[2] - v[0]), h = std::fabs(v[3] - v[1]);
    if (!std::isfinite(w) || !std::isfinite(h))
        return {1e9, 1e9};
    return {w, h};
}

} // namespace

std::vector<Oh> items(Oh h)
{
    if (!h.isArray())
        return {};
    return h.getArrayAsVector();
}

bool showsSomething(Oh annot)
{
    Oh flags = annot.getKey("/F");
    if (flags.isInteger() && (flags.getIntValue() & kHiddenFlags))
        return false;
    const auto [w, h] = rectSize(annot);
    if (w < 1 || h < 1)
        return false;
    Oh ap = annot.getKey("/AP");
    if (!ap.isDictionary())
        return false;
    Oh normal = ap.getKey("/N");
    return normal.isStream() || (normal.isDictionary() && !normal.getKeys().empty());
}

bool paintsOnPage(Oh annot)
{
    if (!showsSomething(annot))
        return false;
    Oh normal = annot.getKey("/AP").getKey("/N");
    if (!normal.isStream() || !normal.getDict().getKey("/Filter").isNull())
        return true;
    const auto data = normal.getRawStreamData();
    const auto* bytes = data->getBuffer();
    return !std::all_of(bytes, bytes + data->getSize(), [](unsigned char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
    });
}

bool isComment(Oh annot)
{
    if (!annot.isDictionary() || annot.hasKey("/A") || annot.hasKey("/AA"))
        return false;
    Oh st = annot.getKey("/Subtype");
    const bool commentKind = st.isNameAndEquals("/Highlight") || st.isNameAndEquals("/Underline") ||
                             st.isNameAndEquals("/Squiggly") || st.isNameAndEquals("/StrikeOut") ||
                             st.isNameAndEquals("/Text") || st.isNameAndEquals("/Caret") ||
                             st.isNameAndEquals("/Popup");
    if (!commentKind)
        return false;
    if (!showsSomething(annot))
        return true;
    const auto [w, h] = rectSize(annot);
    return w <= kMaxNoteSide && h <= kMaxNoteSide;
}

bool isSignatureField(Oh field)
{
    for (int up = 0; up < kMaxDepth && field.isDictionary(); ++up) {
        Oh ft = field.getKey("/FT");
        if (!ft.isNull())
            return ft.isNameAndEquals("/Sig");
        field = field.getKey("/Parent");
    }
    return false;
}

bool isWidget(Oh h)
{
    return h.isDictionary() && h.getKey("/Subtype").isNameAndEquals("/Widget");
}

} // namespace changes
