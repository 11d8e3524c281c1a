#include "core/platform/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <memory>

namespace {

struct PatternFree
{
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree
{
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetFree
{
    void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};

} // namespace

QStringList fontFilesMatching(const QString& pattern)
{
    QStringList out;
    FcConfig* config = FcConfigGetCurrent(); // fontconfig's own, initialised on first use
    if (!config)
        return out;
    const QByteArray name = pattern.toUtf8();
    const std::unique_ptr<FcPattern, PatternFree> wanted(
        FcNameParse(reinterpret_cast<const FcChar8*>(name.constData())));
    if (!wanted)
        return out;
    const std::unique_ptr<FcObjectSet, ObjectSetFree> objects(
        FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr)));
    const std::unique_ptr<FcFontSet, FontSetFree> fonts(
        FcFontList(config, wanted.get(), objects.get()));
    if (!fonts)
        return out;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
            out << QString::fromUtf8(reinterpret_cast<const char*>(file));
    }
    out.sort(); // FcFontList has no order of its own
    return out;
}
