/*
 * Tells which keys of a structural dictionary the PDF standard does not define, and words such a
 * key as a Portuguese phrase. Three fixed key sets, one per StructuralDict value, are built on
 * first use and afterwards only read. keysOutsideStandard picks one set and returns the input keys
 * missing from it. keyOutsideStandardPhrase names one key and the dictionary it was found in. The
 * two functions share no state, so they may be called in any order.
 */
#include "core/verification/StandardKeys.h"

namespace changes {

namespace {

// Keys are stored with their leading slash and looked up by exact, case-sensitive string match:
// "/Pages" is known, while "Pages" or "/pages" counts as outside the standard.
const std::set<std::string>& catalogKeys()
{
    // A function-local static is built once, on the first call, and the language guarantees a
    // single initialization even when several threads make that first call together; every later
    // call returns the same set.
    static const std::set<std::string> keys{"/Type",
                                            "/Version",
                                            "/Extensions",
                                            "/Pages",
                                            "/PageLabels",
                                            "/Names",
                                            "/Dests",
                                            "/ViewerPreferences",
                                            "/PageLayout",
                                            "/PageMode",
                                            "/Outlines",
                                            "/Threads",
                                            "/OpenAction",
                                            "/AA",
                                            "/URI",
                                            "/AcroForm",
                                            "/Metadata",
                                            "/StructTreeRoot",
                                            "/MarkInfo",
                                            "/Lang",
                                            "/SpiderInfo",
                                            "/OutputIntents",
                                            "/PieceInfo",
                                            "/OCProperties",
                                            "/Perms",
                                            "/Legal",
                                            "/Requirements",
                                            "/Collection",
                                            "/NeedsRendering",
                                            "/DSS",
                                            "/AF",
                                            "/DPartRoot"};
    return keys;
}

// A node's own keys, and every key of a page object: the standard lets a page inherit only
// /Resources, /MediaBox, /CropBox and /Rotate, but lenient readers look further up the tree.
const std::set<std::string>& pagesNodeKeys()
{
    // The keys of intermediate nodes (/Kids, /Count, /Parent) and of leaf pages share one set, so
    // a key proper to either kind passes on any node of the tree.
    static const std::set<std::string> keys{"/Type",
                                            "/Parent",
                                            "/Kids",
                                            "/Count",
                                            "/LastModified",
                                            "/Resources",
                                            "/MediaBox",
                                            "/CropBox",
                                            "/BleedBox",
                                            "/TrimBox",
                                            "/ArtBox",
                                            "/BoxColorInfo",
                                            "/Contents",
                                            "/Rotate",
                                            "/Group",
                                            "/Thumb",
                                            "/B",
                                            "/Dur",
                                            "/Trans",
                                            "/Annots",
                                            "/AA",
                                            "/Metadata",
                                            "/PieceInfo",
                                            "/StructParents",
                                            "/ID",
                                            "/PZ",
                                            "/SeparationInfo",
                                            "/Tabs",
                                            "/TemplateInstantiated",
                                            "/PresSteps",
                                            "/UserUnit",
                                            "/VP",
                                            "/AF",
                                            "/OutputIntents",
                                            "/DPart"};
    return keys;
}

// The form dictionary's keys; any StructuralDict other than Catalog and PagesNode is checked
// against this set.
const std::set<std::string>& acroFormKeys()
{
    static const std::set<std::string> keys{
        "/Fields", "/NeedAppearances", "/SigFlags", "/CO", "/DR", "/DA", "/Q", "/XFA"};
    return keys;
}

// Names in a phrase stay short: a hostile file may write very long ones.
constexpr int kMaxShownName = 40;

} // namespace

// The result is a std::set, so it comes sorted and without repeats, and an empty input gives an
// empty result. Example: {"/Pages", "/T8"} checked as Catalog gives {"/T8"}, since /Pages is in
// catalogKeys().
std::set<std::string> keysOutsideStandard(const std::set<std::string>& keys, StructuralDict dict)
{
    const std::set<std::string>& known = dict == StructuralDict::Catalog     ? catalogKeys()
                                         : dict == StructuralDict::PagesNode ? pagesNodeKeys()
                                                                             : acroFormKeys();
    std::set<std::string> out;
    for (const auto& k : keys)
        if (!known.count(k))
            out.insert(k);
    return out;
}

QString keyOutsideStandardPhrase(const std::string& key, StructuralDict dict)
{
    // The key's bytes are read as UTF-8. A name longer than kMaxShownName QString units keeps its
    // first 40 and gains an ellipsis, so a 100-unit key shows as 41.
    QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    if (name.size() > kMaxShownName)
        name = name.left(kMaxShownName) + QStringLiteral("…");
    // The place follows the same choice as keysOutsideStandard: Catalog, PagesNode, and the form
    // for every other value.
    const QString where = dict == StructuralDict::Catalog ? QStringLiteral("no catálogo")
                          : dict == StructuralDict::PagesNode
                              ? QStringLiteral("na árvore de páginas")
                              : QStringLiteral("no formulário");
    // Example: "/Foo" with Catalog yields "chave /Foo fora do padrão PDF no catálogo".
    return QStringLiteral("chave %1 fora do padrão PDF %2").arg(name, where);
}

} // namespace changes
