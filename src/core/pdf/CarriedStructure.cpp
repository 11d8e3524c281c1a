/*
 * Copies into a PDF that Ghostscript has written the parts of its inputs that the rewrite loses or
 * changes: outline, named destinations, attachments, form fields, link and other annotations, and,
 * for one input without PDF/A, its metadata. carryStructure opens the written file, and Carrying
 * first removes what Ghostscript carried itself. carrySource then runs once per input, in order,
 * and finish writes the gathered outline, name trees and form. A Carrier per input copies objects,
 * replacing source pages with the output pages given by CarriedSource::outputPages, and drops
 * active content while listing it in CarryResult. The rewrite goes to a temporary file that
 * replaces the written one only after a successful write.
 */
#include "core/pdf/CarriedStructure.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <map>
#include <optional>
#include <set>

// Each input's pages follow those of the inputs before it. With pages {3, 2}, the first input maps
// to 0, 1, 2 and the second to 3, 4. Only as many inputs as both lists cover are taken. Titles are
// file names, so carryOutline puts each input under an outline item of its own.
std::vector<CarriedSource> mergedSources(const QStringList& paths, const std::vector<int>& pages)
{
    std::vector<CarriedSource> out;
    int next = 0;
    for (qsizetype i = 0; i < paths.size() && size_t(i) < pages.size(); ++i) {
        CarriedSource s;
        s.path = paths[i];
        s.title = QFileInfo(paths[i]).fileName();
        for (int p = 0; p < pages[size_t(i)]; ++p)
            s.outputPages.push_back(next++);
        out.push_back(std::move(s));
    }
    return out;
}

// Source pages before first map to -1, meaning not in the output: with first 2 and last 4 the list
// is -1, -1, 0, 1, 2. Pages past last get no entry, which carrySource also reads as -1. The title
// stays empty, so the input's outline is carried without a wrapping item.
CarriedSource pageRangeSource(const QString& path, int first, int last)
{
    CarriedSource s;
    s.path = path;
    for (int p = 0; p <= last; ++p)
        s.outputPages.push_back(p < first ? -1 : p - first);
    return s;
}

std::vector<std::string> carryGhostscriptOptions(bool pdfa)
{
    // Without PDF/A, Ghostscript is told not to render annotations, because every annotation is
    // then carried from the input instead.
    if (pdfa)
        return {};
    return {"-dShowAnnots=false"};
}

namespace {

QString fromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

void addOnce(QStringList& list, const QString& item)
{
    // Empty items and repeats are skipped, so each kind of content is reported once.
    if (!item.isEmpty() && !list.contains(item))
        list << item;
}

bool isName(QPDFObjectHandle h, const char* name)
{
    return h.isName() && h.getName() == name;
}

// Actions that run something: never carried.
std::optional<QString> activeActionLabel(const std::string& type, bool pdfa)
{
    if (type == "/JavaScript")
        return QStringLiteral("JavaScript");
    if (type == "/Launch")
        return QStringLiteral("execução de programas (/Launch)");
    // What PDF/A-2 forbids besides (ISO 19005-2, 6.6.1).
    static const std::set<std::string> naoPdfa{"/ImportData",  "/ResetForm", "/Hide",
                                               "/SetOCGState", "/Rendition", "/Trans",
                                               "/GoTo3DView",  "/Sound",     "/Movie"};
    // Outside PDF/A only JavaScript and /Launch count as active; the rest of this set passes
    // through.
    if (pdfa && naoPdfa.count(type))
        return QStringLiteral("ação ") + fromUtf8(type) +
               QStringLiteral(" (não permitida no PDF/A)");
    return std::nullopt;
}

// Whether the file embedded in the attachment entry `fs` is itself PDF/A-1 or PDF/A-2.
bool embeddedIsPdfA12(QPDFObjectHandle fs)
{
    // Any exception while reading the embedded file counts as not PDF/A.
    try {
        QPDFObjectHandle ef = fs.isDictionary() ? fs.getKey("/EF") : QPDFObjectHandle::newNull();
        if (!ef.isDictionary())
            return false;
        // The /F stream is tried first, then /UF.
        QPDFObjectHandle stream = ef.getKey("/F");
        if (!stream.isStream())
            stream = ef.getKey("/UF");
        if (!stream.isStream())
            return false;
        const auto data = stream.getStreamData(qpdf_dl_generalized);
        const std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        // Only data that begins with "%PDF-" is parsed.
        if (bytes.rfind("%PDF-", 0) != 0)
            return false;
        QPDF inner;
        inner.setSuppressWarnings(true);
        inner.processMemoryFile("anexo", bytes.data(), bytes.size());
        QPDFObjectHandle meta = inner.getRoot().getKey("/Metadata");
        if (!meta.isStream())
            return false;
        const auto xmp = meta.getStreamData(qpdf_dl_generalized);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmp->getBuffer()),
                                               qsizetype(xmp->getSize()));
        // Matches both the attribute form pdfaid:part="2" and the element form <pdfaid:part>2; a
        // part of 3 gives false.
        static const QRegularExpression part(
            QStringLiteral(R"(pdfaid:part\s*(?:=\s*["']|>)\s*([0-9]+))"));
        const auto m = part.match(text);
        return m.hasMatch() &&
               (m.captured(1) == QLatin1String("1") || m.captured(1) == QLatin1String("2"));
    } catch (const std::exception&) {
        return false;
    }
}

QString fileSpecName(QPDFObjectHandle fs, const std::string& key)
{
    // Falls back to the name-tree key when the file specification gives no file name.
    if (fs.isDictionary()) {
        const std::string name = QPDFFileSpecObjectHelper(fs).getFilename();
        if (!name.empty())
            return fromUtf8(name);
    }
    return fromUtf8(key);
}

// The terminal fields' full names under `field` (PDF/A: fields drawn as fixed content).
void terminalFieldNames(QPDFObjectHandle field, const QString& prefix, QStringList& names,
                        std::set<QPDFObjGen>& seen)
{
    // The seen set stops reference cycles and shared kids from being walked twice.
    if (!field.isDictionary() || (field.isIndirect() && !seen.insert(field.getObjGen()).second))
        return;
    QPDFObjectHandle t = field.getKey("/T");
    const QString own = t.isString() ? fromUtf8(t.getUTF8Value()) : QString();
    // Full names join with a dot: prefix "a" and own "b" give "a.b". A kid without a /T of its own
    // adds nothing.
    const QString name = prefix.isEmpty() ? own
                         : own.isEmpty()  ? prefix
                                          : prefix + QLatin1Char('.') + own;
    bool hasFieldKids = false;
    QPDFObjectHandle kids = field.getKey("/Kids");
    if (kids.isArray())
        for (auto& kid : kids.getArrayAsVector())
            if (kid.isDictionary() && kid.hasKey("/T")) {
                hasFieldKids = true;
                terminalFieldNames(kid, name, names, seen);
            }
    if (!hasFieldKids)
        addOnce(names, name);
}

// The carrying of one source into the output.
class Carrier
{
public:
    // One Carrier serves one input, so its page map, memo and renames never mix inputs.
    Carrier(QPDF& out, bool pdfa, CarryResult& result) : out_(out), pdfa_(pdfa), result_(result) {}

    void mapPage(QPDFObjGen source, QPDFObjectHandle target) { pages_[source] = target; }
    // Every source page gets marked. One marked but never mapped comes out null wherever it is
    // referenced.
    void markSourcePage(QPDFObjGen source) { sourcePages_.insert(source); }
    // Blocked objects come out null; this must happen before anything that refers to them is
    // carried.
    void block(QPDFObjGen og) { blocked_.insert(og); }
    void renameDest(const std::string& from, const std::string& to) { renamed_[from] = to; }
    // The set is owned by Carrying and must outlive this Carrier. Until it is set, no named
    // destination passes destOk.
    void setKnownDests(const std::set<std::string>* known) { knownDests_ = known; }

    // A copy of `h` in the output: pages replaced by the pages they became (null when not in
    // the output), active content left out, indirect objects copied once.
    QPDFObjectHandle carry(QPDFObjectHandle h, const std::string& key = {})
    {
        // Nesting deeper than any real document (a hostile chain of actions) ends here.
        if (depth_ > kMaxDepth)
            return QPDFObjectHandle::newNull();
        // Counts the depth across carry and carryDirect recursion. Past kMaxDepth (256) levels the
        // object comes out null.
        ++depth_;
        QPDFObjectHandle c = carryAny(h, key);
        --depth_;
        return c;
    }

    // The name a named destination of this input has in the output.
    std::string renamedDest(const std::string& name) const
    {
        const auto it = renamed_.find(name);
        return it == renamed_.end() ? name : it->second;
    }

    // Whether a carried destination leads somewhere in the output.
    bool destOk(QPDFObjectHandle d) const
    {
        // A named destination is good only if its name was carried. An explicit one is good if its
        // first item is a dictionary, which is to say a page that carry mapped, since pages left
        // out became null.
        if (d.isDictionary())
            d = d.getKey("/D");
        if (d.isString())
            return knownDests_ && knownDests_->count(d.getUTF8Value());
        return d.isArray() && d.getArrayNItems() > 0 && d.getArrayItem(0).isDictionary();
    }

    // Whether a carried action still goes somewhere (a GoTo to a page not in the output
    // does not).
    bool actionOk(QPDFObjectHandle a) const
    {
        // Non-dictionaries fail; carryDirect already turns active actions into null. Among the
        // rest, only a GoTo is checked further.
        if (!a.isDictionary())
            return false;
        if (isName(a.getKey("/S"), "/GoTo"))
            return destOk(a.getKey("/D"));
        return true;
    }

private:
    QPDFObjectHandle carryAny(QPDFObjectHandle h, const std::string& key)
    {
        // The order matters. Source pages are resolved first, then blocked objects, then objects
        // already copied. The memo entry is made before recursing, so a cycle such as /Parent back
        // to a field returns the slot under way instead of looping.
        if (h.isIndirect()) {
            const QPDFObjGen og = h.getObjGen();
            if (sourcePages_.count(og)) {
                const auto it = pages_.find(og);
                return it == pages_.end() ? QPDFObjectHandle::newNull() : it->second;
            }
            if (blocked_.count(og))
                return QPDFObjectHandle::newNull();
            if (const auto it = memo_.find(og); it != memo_.end())
                return it->second;
            // The stream keeps its raw, still-encoded data with the carried /Filter and
            // /DecodeParms, so nothing is decoded.
            if (h.isStream()) {
                QPDFObjectHandle copy = QPDFObjectHandle::newStream(&out_);
                memo_[og] = copy;
                QPDFObjectHandle dict = carryDirect(h.getDict(), {});
                copy.replaceDict(dict);
                copy.replaceStreamData(h.getRawStreamData(), dict.getKey("/Filter"),
                                       dict.getKey("/DecodeParms"));
                return copy;
            }
            // A null placeholder reserves the object number; it is replaced once the contents are
            // carried.
            QPDFObjectHandle slot = out_.makeIndirectObject(QPDFObjectHandle::newNull());
            memo_[og] = slot;
            out_.replaceObject(slot.getObjGen(), carryDirect(h, key));
            return slot;
        }
        return carryDirect(h, key);
    }

    QPDFObjectHandle destName(QPDFObjectHandle v) const
    {
        // Both a name such as /Chap1 and a string come out as the string "Chap1", under its
        // renamed form if this input's name was taken.
        return QPDFObjectHandle::newUnicodeString(
            renamedDest(v.isName() ? v.getName().substr(1) : v.getUTF8Value()));
    }

    QPDFObjectHandle carryDirect(QPDFObjectHandle h, const std::string& key)
    {
        if (h.isArray()) {
            QPDFObjectHandle a = QPDFObjectHandle::newArray();
            for (auto& item : h.getArrayAsVector()) {
                QPDFObjectHandle c = carry(item);
                // Only /Kids arrays drop nulls. Other arrays keep them so that item positions are
                // unchanged.
                if (key == "/Kids" && c.isNull())
                    continue; // a widget or field left with a page not in the output
                a.appendItem(c);
            }
            return a;
        }
        if (!h.isDictionary())
            return h.isIndirect() ? QPDFObjectHandle::newNull() : h.shallowCopy();
        // The document's own trees are never copied through a reference into them.
        if (isName(h.getKey("/Type"), "/Pages") || isName(h.getKey("/Type"), "/Catalog"))
            return QPDFObjectHandle::newNull();
        // Any dictionary whose /S names an active action comes out null, and its label is listed
        // once.
        if (h.getKey("/S").isName())
            if (auto label = activeActionLabel(h.getKey("/S").getName(), pdfa_)) {
                addOnce(result_.activeContent, *label);
                return QPDFObjectHandle::newNull();
            }
        // /D is a destination only inside a GoTo action; elsewhere the key is carried as plain
        // data.
        const bool goTo = isName(h.getKey("/S"), "/GoTo");
        QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
        for (const std::string& k : h.getKeys()) {
            QPDFObjectHandle v = h.getKey(k);
            if (k == "/AA") {
                addOnce(result_.activeContent, QStringLiteral("ações automáticas (/AA)"));
                continue;
            }
            // The structure tree is not carried: its back references would point nowhere.
            if (k == "/StructParent" || k == "/StructParents")
                continue;
            // Named destinations are rewritten, not carried, so they follow this input's renames.
            if ((k == "/Dest" || (k == "/D" && goTo)) && (v.isString() || v.isName())) {
                d.replaceKey(k, destName(v));
                continue;
            }
            QPDFObjectHandle c = carry(v, k);
            // When a non-null /A, /Next or /Parent carries to null, because it was active, blocked
            // or a page left out, the key is dropped. For example, a link whose /A was JavaScript
            // loses /A, and actionOk then rejects it.
            if (c.isNull() && !v.isNull() && (k == "/A" || k == "/Next" || k == "/Parent"))
                continue;
            d.replaceKey(k, c);
        }
        QPDFObjectHandle kids = h.getKey("/Kids");
        // A field that had kids but lost them all comes out null, and the /Kids check above then
        // drops it from its parent.
        if (kids.isArray() && kids.getArrayNItems() > 0 && d.getKey("/Kids").getArrayNItems() == 0)
            return QPDFObjectHandle::newNull(); // a field whose every widget was left out
        return d;
    }

    static constexpr int kMaxDepth = 256;

    QPDF& out_;
    bool pdfa_;
    CarryResult& result_;
    int depth_ = 0;
    std::map<QPDFObjGen, QPDFObjectHandle> pages_;
    std::set<QPDFObjGen> sourcePages_;
    std::set<QPDFObjGen> blocked_;
    std::map<QPDFObjGen, QPDFObjectHandle> memo_;
    std::map<std::string, std::string> renamed_;
    const std::set<std::string>* knownDests_ = nullptr;
};

// An outline item on its way into the output.
struct Item
{
    // A direct dictionary holding the title, the look and the target; linkOutline makes it
    // indirect.
    QPDFObjectHandle dict;
    std::vector<Item> kids;
    // Taken from the sign of the source item's count, so a count of zero counts as open.
    bool open = true;
};

// Visible descendants of an open item.
int visible(const std::vector<Item>& items)
{
    // Counts an item, plus its descendants when it is open. Two items, the first open with three
    // closed kids, give 2 + 3 = 5.
    int n = 0;
    for (const auto& i : items)
        n += 1 + (i.open ? visible(i.kids) : 0);
    return n;
}

// Links `items` under `parent` in the output (/First, /Last, /Prev, /Next, /Parent, /Count).
void linkOutline(QPDF& out, std::vector<Item>& items, QPDFObjectHandle parent)
{
    // Each item becomes indirect before sibling links are set, so /Prev and /Next point at real
    // objects.
    std::vector<QPDFObjectHandle> made;
    for (auto& item : items) {
        QPDFObjectHandle o = out.makeIndirectObject(item.dict);
        o.replaceKey("/Parent", parent);
        if (!item.kids.empty()) {
            linkOutline(out, item.kids, o);
            const int n = visible(item.kids);
            // An open item counts its visible descendants. A closed one gets minus the number of
            // its direct kids: three kids make -3.
            o.replaceKey("/Count",
                         QPDFObjectHandle::newInteger(item.open ? n : -int(item.kids.size())));
        }
        made.push_back(o);
    }
    for (size_t i = 0; i < made.size(); ++i) {
        if (i > 0)
            made[i].replaceKey("/Prev", made[i - 1]);
        if (i + 1 < made.size())
            made[i].replaceKey("/Next", made[i + 1]);
    }
    // Left unchanged when there are no items.
    if (!made.empty()) {
        parent.replaceKey("/First", made.front());
        parent.replaceKey("/Last", made.back());
    }
}

class Carrying
{
public:
    Carrying(QPDF& out, bool pdfa, CarryResult& result) : out_(out), pdfa_(pdfa), result_(result)
    {
        // Read once. Nothing later adds or removes output pages, so the indices in outputPages
        // stay valid.
        outPages_ = out_.getAllPages();
    }

    // Takes away what Ghostscript carried itself, so that the output has one copy only.
    void clearGhostscriptCopies()
    {
        QPDFObjectHandle root = out_.getRoot();
        // Outline, destinations and document actions are dropped here and rebuilt from the inputs
        // in finish.
        for (const char* k : {"/Outlines", "/Dests", "/OpenAction", "/AA"})
            if (root.hasKey(k)) {
                root.removeKey(k);
                changed_ = true;
            }
        // With PDF/A the form dictionary Ghostscript wrote stays; otherwise it is rebuilt from the
        // inputs.
        if (!pdfa_ && root.hasKey("/AcroForm")) {
            root.removeKey("/AcroForm");
            changed_ = true;
        }
        QPDFObjectHandle names = root.getKey("/Names");
        if (names.isDictionary())
            for (const char* k : {"/Dests", "/EmbeddedFiles", "/JavaScript"})
                if (names.hasKey(k)) {
                    names.removeKey(k);
                    changed_ = true;
                }
        // Without PDF/A every annotation is carried from the input; with it, Ghostscript's
        // own stay but for the links and attachments, which are carried (or left out) here.
        for (auto& page : outPages_) {
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray())
                continue;
            QPDFObjectHandle kept = QPDFObjectHandle::newArray();
            for (auto& a : annots.getArrayAsVector()) {
                QPDFObjectHandle sub =
                    a.isDictionary() ? a.getKey("/Subtype") : QPDFObjectHandle::newNull();
                // Without PDF/A every annotation goes. With it, only links and file attachments
                // go.
                if (!pdfa_ || isName(sub, "/Link") || isName(sub, "/FileAttachment"))
                    changed_ = true;
                else
                    kept.appendItem(a);
            }
            // An emptied list is removed rather than left as an empty array.
            if (kept.getArrayNItems() > 0)
                page.replaceKey("/Annots", kept);
            else
                page.removeKey("/Annots");
        }
    }

    void carrySource(const CarriedSource& s, QPDF& src, bool single)
    {
        // Page maps, memo and renames are per input; outline, names and fields gather across all
        // inputs.
        Carrier c(out_, pdfa_, result_);
        const std::vector<QPDFObjectHandle> srcPages = src.getAllPages();
        QPDFObjectHandle firstPage;
        std::map<QPDFObjGen, QPDFObjectHandle> pageOf;
        for (size_t i = 0; i < srcPages.size(); ++i) {
            c.markSourcePage(srcPages[i].getObjGen());
            // A source page with no entry, or one mapped to -1 or past the last output page, is
            // left out.
            const int j = i < s.outputPages.size() ? s.outputPages[i] : -1;
            if (j >= 0 && size_t(j) < outPages_.size()) {
                c.mapPage(srcPages[i].getObjGen(), outPages_[size_t(j)]);
                pageOf[srcPages[i].getObjGen()] = outPages_[size_t(j)];
                // The first page in source order that reached the output; the outline's file item
                // points at it.
                if (!firstPage.isInitialized())
                    firstPage = outPages_[size_t(j)];
            }
        }
        QPDFObjectHandle root = src.getRoot();

        // Active content of the document as a whole.
        QPDFObjectHandle open = root.getKey("/OpenAction");
        // Any dictionary /OpenAction is only reported, never carried. An array, which is an
        // explicit destination, may be carried below.
        if (open.isDictionary()) {
            const auto label = open.getKey("/S").isName()
                                   ? activeActionLabel(open.getKey("/S").getName(), pdfa_)
                                   : std::nullopt;
            addOnce(result_.activeContent,
                    label ? *label + QStringLiteral(" ao abrir o arquivo")
                          : QStringLiteral("ação ao abrir o arquivo (/OpenAction)"));
        }
        if (root.hasKey("/AA"))
            addOnce(result_.activeContent, QStringLiteral("ações automáticas (/AA)"));
        QPDFObjectHandle srcNames = root.getKey("/Names");
        if (srcNames.isDictionary() && srcNames.hasKey("/JavaScript"))
            addOnce(result_.activeContent, QStringLiteral("JavaScript"));

        // Destinations go first, so renames and known names exist before the outline, links and
        // open action refer to them.
        carryDests(c, src, root, srcNames);
        c.setKnownDests(&destNames_);
        // Only with a single input does its open destination stand for the whole output.
        if (single && open.isArray()) {
            QPDFObjectHandle d = c.carry(open);
            if (c.destOk(d)) {
                out_.getRoot().replaceKey("/OpenAction", d);
                changed_ = true;
            }
        }
        carryOutline(c, src, s.title, firstPage);
        carryAttachments(c, srcNames, src);
        carryForm(c, root, srcPages, pageOf);
        carryAnnotations(c, srcPages, pageOf);
        if (single && !pdfa_)
            carryMetadata(c, src);
    }

    // Writes the gathered outline and name trees into the output.
    void finish()
    {
        // Called once, after every input; the outline gathered so far becomes one tree under a new
        // root.
        QPDFObjectHandle root = out_.getRoot();
        if (!outline_.empty()) {
            QPDFObjectHandle outlines =
                out_.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
            linkOutline(out_, outline_, outlines);
            outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(visible(outline_)));
            root.replaceKey("/Outlines", outlines);
            changed_ = true;
        }
        const auto tree = [&](const char* key, const std::map<std::string, QPDFObjectHandle>& m) {
            // An empty map leaves that name tree out, so a tree removed by clearGhostscriptCopies
            // stays absent.
            if (m.empty())
                return;
            QPDFNameTreeObjectHelper t = QPDFNameTreeObjectHelper::newEmpty(out_);
            for (const auto& [k, v] : m)
                t.insert(k, v);
            QPDFObjectHandle names = root.getKey("/Names");
            if (!names.isDictionary()) {
                names = QPDFObjectHandle::newDictionary();
                root.replaceKey("/Names", names);
            }
            names.replaceKey(key, t.getObjectHandle());
            changed_ = true;
        };
        tree("/Dests", dests_);
        tree("/EmbeddedFiles", attachments_);
        if (!fields_.empty()) {
            QPDFObjectHandle arr = QPDFObjectHandle::newArray(fields_);
            // Form keys come from the first input with a form; /Fields holds the top-level fields
            // of every input, in input order.
            form_.replaceKey("/Fields", arr);
            if (pdfa_)
                form_.removeKey("/NeedAppearances");
            root.replaceKey("/AcroForm", out_.makeIndirectObject(form_));
            changed_ = true;
        }
    }

    bool changed() const { return changed_; }

private:
    std::string uniqueKey(std::set<std::string>& used, const std::string& key) const
    {
        std::string k = key;
        // With "Report" taken, the key becomes "Report (2)", then "Report (3)" if that is taken
        // too.
        for (int n = 2; used.count(k); ++n)
            k = key + " (" + std::to_string(n) + ")";
        used.insert(k);
        return k;
    }

    // Gathers both the old /Dests dictionary, whose keys lose their leading slash, and the /Names
    // /Dests tree.
    void carryDests(Carrier& c, QPDF& src, QPDFObjectHandle root, QPDFObjectHandle srcNames)
    {
        std::vector<std::pair<std::string, QPDFObjectHandle>> found;
        QPDFObjectHandle oldDests = root.getKey("/Dests");
        if (oldDests.isDictionary())
            for (const auto& k : oldDests.getKeys())
                found.emplace_back(k.substr(1), oldDests.getKey(k));
        if (srcNames.isDictionary() && srcNames.getKey("/Dests").isDictionary())
            for (auto [k, v] : QPDFNameTreeObjectHelper(srcNames.getKey("/Dests"), src))
                found.emplace_back(k, v);
        // Names taken by an earlier input get a number: the input's own links follow.
        std::set<std::string> mine;
        // Renames are all decided before any destination is carried, because carried destinations
        // may name one another.
        for (const auto& [k, v] : found) {
            // A name found in both places is renamed once.
            if (mine.count(k))
                continue;
            mine.insert(k);
            const std::string key = uniqueKey(usedDests_, k);
            if (key != k)
                c.renameDest(k, key);
        }
        // A destination whose page is not in the output is not kept. When a name appears in both
        // sources, the later, name-tree entry overwrites the earlier one.
        for (const auto& [k, v] : found) {
            QPDFObjectHandle d = c.carry(v);
            if (!c.destOk(d))
                continue;
            const std::string key = c.renamedDest(k);
            dests_[key] = d;
            destNames_.insert(key);
        }
    }

    // /Dest and /A are carried inside a probe dictionary so that carryDirect's rules apply:
    // renaming of names, and dropping of active actions.
    Item outlineItem(Carrier& c, QPDFOutlineObjectHelper& o, int depth, bool& any)
    {
        Item item;
        QPDFObjectHandle h = o.getObjectHandle();
        item.dict = QPDFObjectHandle::newDictionary();
        item.dict.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(o.getTitle()));
        for (const char* k : {"/C", "/F"})
            if (h.hasKey(k))
                item.dict.replaceKey(k, c.carry(h.getKey(k)));
        QPDFObjectHandle probe = QPDFObjectHandle::newDictionary();
        for (const char* k : {"/Dest", "/A"})
            if (h.hasKey(k))
                probe.replaceKey(k, h.getKey(k));
        QPDFObjectHandle carried = c.carry(probe);
        // A /Dest that still leads somewhere wins; otherwise a good /A is kept, and otherwise the
        // item has no target.
        if (carried.hasKey("/Dest") && c.destOk(carried.getKey("/Dest")))
            item.dict.replaceKey("/Dest", carried.getKey("/Dest"));
        else if (carried.hasKey("/A") && c.actionOk(carried.getKey("/A")))
            item.dict.replaceKey("/A", carried.getKey("/A"));
        item.open = o.getCount() >= 0;
        // Nesting beyond 64 levels is cut off, and deeper kids are left out.
        if (depth < 64)
            for (auto& kid : o.getKids()) {
                Item k = outlineItem(c, kid, depth + 1, any);
                if (k.dict.isInitialized())
                    item.kids.push_back(std::move(k));
            }
        // A targetless item is kept only when some kid survives, so the kid stays reachable.
        if (!item.dict.hasKey("/Dest") && !item.dict.hasKey("/A") && item.kids.empty())
            return {}; // leads nowhere in the output (its page was left out)
        any = true;
        return item;
    }

    void carryOutline(Carrier& c, QPDF& src, const QString& title, QPDFObjectHandle firstPage)
    {
        QPDFOutlineDocumentHelper helper(src);
        std::vector<Item> items;
        bool any = false;
        for (auto& o : helper.getTopLevelOutlines()) {
            Item i = outlineItem(c, o, 0, any);
            if (i.dict.isInitialized())
                items.push_back(std::move(i));
        }
        // With no title, the input's items join the top level directly.
        if (title.isEmpty()) {
            for (auto& i : items)
                outline_.push_back(std::move(i));
            return;
        }
        // An input none of whose pages reached the output adds nothing to the outline.
        if (!firstPage.isInitialized())
            return;
        Item file;
        file.dict = QPDFObjectHandle::newDictionary();
        file.dict.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
        QPDFObjectHandle dest = QPDFObjectHandle::newArray();
        dest.appendItem(firstPage);
        // /Fit shows the input's first page whole.
        dest.appendItem(QPDFObjectHandle::newName("/Fit"));
        file.dict.replaceKey("/Dest", dest);
        file.kids = std::move(items);
        outline_.push_back(std::move(file));
    }

    // PDF/A-2 wants both names of an embedded file.
    static void ensureNames(QPDFObjectHandle fs, const QString& name)
    {
        // Missing names are filled from the carried name; names already present stay.
        if (!fs.isDictionary())
            return;
        if (!fs.hasKey("/F"))
            fs.replaceKey("/F", QPDFObjectHandle::newUnicodeString(name.toStdString()));
        if (!fs.hasKey("/UF"))
            fs.replaceKey("/UF", QPDFObjectHandle::newUnicodeString(name.toStdString()));
    }

    void carryAttachments(Carrier& c, QPDFObjectHandle srcNames, QPDF& src)
    {
        if (!srcNames.isDictionary() || !srcNames.getKey("/EmbeddedFiles").isDictionary())
            return;
        // Under PDF/A, an attachment that is not PDF/A-1 or PDF/A-2 is listed and not carried.
        for (auto [k, fs] : QPDFNameTreeObjectHelper(srcNames.getKey("/EmbeddedFiles"), src)) {
            const QString name = fileSpecName(fs, k);
            if (pdfa_ && !embeddedIsPdfA12(fs)) {
                addOnce(result_.attachmentsNotPdfA, name);
                continue;
            }
            QPDFObjectHandle copy = c.carry(fs);
            if (pdfa_)
                ensureNames(copy, name);
            // Keys repeated across inputs are numbered, as in uniqueKey.
            attachments_[uniqueKey(usedAttachments_, k)] = copy;
        }
    }

    void carryForm(Carrier& c, QPDFObjectHandle root, std::vector<QPDFObjectHandle> const& srcPages,
                   const std::map<QPDFObjGen, QPDFObjectHandle>& pageOf)
    {
        // Without a /Fields array there is no form to carry.
        QPDFObjectHandle form = root.getKey("/AcroForm");
        if (!form.isDictionary() || !form.getKey("/Fields").isArray())
            return;
        if (pdfa_) {
            // Ghostscript drew the fields into the pages: they are there, but no longer fields.
            std::set<QPDFObjGen> seen;
            for (auto& f : form.getKey("/Fields").getArrayAsVector())
                terminalFieldNames(f, QString(), result_.fieldsFlattened, seen);
            return;
        }
        // Widgets on pages left out of the output are left out with them.
        for (auto page : srcPages) {
            if (pageOf.count(page.getObjGen()))
                continue;
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (annots.isArray())
                for (auto& a : annots.getArrayAsVector())
                    if (a.isIndirect() && isName(a.getKey("/Subtype"), "/Widget"))
                        c.block(a.getObjGen());
        }
        // The first input with a form supplies every key but /Fields and /XFA. Later inputs only
        // add fonts that the first input's /DR lacks.
        if (!form_.isInitialized()) {
            form_ = QPDFObjectHandle::newDictionary();
            for (const auto& k : form.getKeys())
                if (k != "/Fields" && k != "/XFA")
                    form_.replaceKey(k, c.carry(form.getKey(k)));
        } else if (form.getKey("/DR").isDictionary() &&
                   form.getKey("/DR").getKey("/Font").isDictionary()) {
            // Fonts a later input's fields name and the first input's resources lack.
            QPDFObjectHandle dr = form_.getKey("/DR");
            if (!dr.isDictionary()) {
                dr = QPDFObjectHandle::newDictionary();
                form_.replaceKey("/DR", dr);
            }
            QPDFObjectHandle fonts = dr.getKey("/Font");
            if (!fonts.isDictionary()) {
                fonts = QPDFObjectHandle::newDictionary();
                dr.replaceKey("/Font", fonts);
            }
            QPDFObjectHandle theirs = form.getKey("/DR").getKey("/Font");
            for (const auto& k : theirs.getKeys())
                if (!fonts.hasKey(k))
                    fonts.replaceKey(k, c.carry(theirs.getKey(k)));
        }
        for (auto& f : form.getKey("/Fields").getArrayAsVector()) {
            QPDFObjectHandle copy = c.carry(f);
            if (!copy.isDictionary())
                continue;
            // A name an earlier input's field has would join the two into one field.
            QPDFObjectHandle t = copy.getKey("/T");
            if (t.isString()) {
                const std::string name = t.getUTF8Value();
                const std::string unique = uniqueKey(usedFields_, name);
                if (unique != name)
                    copy.replaceKey("/T", QPDFObjectHandle::newUnicodeString(unique));
            }
            fields_.push_back(copy);
        }
    }

    void carryAnnotations(Carrier& c, std::vector<QPDFObjectHandle> const& srcPages,
                          const std::map<QPDFObjGen, QPDFObjectHandle>& pageOf)
    {
        // Pages left out of the output bring no annotations.
        for (auto page : srcPages) {
            const auto target = pageOf.find(page.getObjGen());
            if (target == pageOf.end())
                continue;
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!annots.isArray())
                continue;
            QPDFObjectHandle outPage = target->second;
            QPDFObjectHandle outAnnots = outPage.getKey("/Annots");
            if (!outAnnots.isArray())
                outAnnots = QPDFObjectHandle::newArray();
            for (auto& a : annots.getArrayAsVector()) {
                if (!a.isDictionary())
                    continue;
                QPDFObjectHandle sub = a.getKey("/Subtype");
                const bool link = isName(sub, "/Link");
                const bool attachment = isName(sub, "/FileAttachment");
                if (pdfa_ && !link && !attachment)
                    continue; // Ghostscript's own copy stays (fields are drawn into the page)
                if (attachment && pdfa_) {
                    QPDFObjectHandle fs = a.getKey("/FS");
                    // Under PDF/A an attachment annotation also needs an appearance dictionary.
                    if (!embeddedIsPdfA12(fs) || !a.getKey("/AP").isDictionary()) {
                        addOnce(result_.attachmentsNotPdfA, fileSpecName(fs, "anexo"));
                        continue;
                    }
                }
                QPDFObjectHandle copy = c.carry(a);
                if (!copy.isDictionary())
                    continue;
                if (link) {
                    const bool hasDest = a.hasKey("/Dest");
                    // A link with /Dest is checked as a destination, and one without as an action;
                    // a missing /A fails.
                    if (hasDest ? !c.destOk(copy.getKey("/Dest")) : !c.actionOk(copy.getKey("/A")))
                        continue; // leads to a page not in the output, or ran a script
                    if (pdfa_)    // printable, as PDF/A wants; a link draws nothing
                        copy.replaceKey("/F", QPDFObjectHandle::newInteger(4));
                }
                // /P is pointed at the output page, if the annotation had one.
                if (copy.hasKey("/P"))
                    copy.replaceKey("/P", outPage);
                outAnnots.appendItem(copy);
                changed_ = true;
            }
            // The list is written only if non-empty, so a page without annotations gains none.
            if (outAnnots.getArrayNItems() > 0)
                outPage.replaceKey("/Annots", outAnnots);
        }
    }

    void carryMetadata(Carrier& c, QPDF& src)
    {
        // Replaces whatever XMP Ghostscript wrote with the input's own.
        QPDFObjectHandle xmp = src.getRoot().getKey("/Metadata");
        if (xmp.isStream()) {
            out_.getRoot().replaceKey("/Metadata", c.carry(xmp));
            changed_ = true;
        }
        QPDFObjectHandle info = src.getTrailer().getKey("/Info");
        // Only string and name entries are copied into a new indirect /Info.
        if (info.isDictionary() && !info.getKeys().empty()) {
            QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
            for (const auto& k : info.getKeys())
                if (info.getKey(k).isString() || info.getKey(k).isName())
                    copy.replaceKey(k, info.getKey(k).shallowCopy());
            out_.getTrailer().replaceKey("/Info", out_.makeIndirectObject(copy));
            changed_ = true;
        }
    }

    QPDF& out_;
    bool pdfa_;
    CarryResult& result_;
    std::vector<QPDFObjectHandle> outPages_;
    bool changed_ = false;
    std::vector<Item> outline_;
    std::map<std::string, QPDFObjectHandle> dests_;
    std::set<std::string> destNames_;
    std::set<std::string> usedDests_;
    std::map<std::string, QPDFObjectHandle> attachments_;
    std::set<std::string> usedAttachments_;
    QPDFObjectHandle form_;
    std::vector<QPDFObjectHandle> fields_;
    std::set<std::string> usedFields_;
};

} // namespace

namespace {

// Files up to this size are read whole into memory first.
constexpr qint64 kReadWholeBelow = 64 * 1024 * 1024;

} // namespace

CarryResult carryStructure(const std::vector<CarriedSource>& sources, const QString& written,
                           bool pdfa)
{
    CarryResult result;
    const QByteArray writtenName = QFile::encodeName(written);
    // The rewrite goes beside the written file and replaces it only at the end.
    const QString temp = written + QStringLiteral(".estrutura");
    const QByteArray tempName = QFile::encodeName(temp);
    try {
        QPDF out;
        out.setSuppressWarnings(true);
        // Every object of the written file is read again for the rewrite: from memory, one read,
        // rather than a seek and a read per object (a file of reasonable size).
        QByteArray bytes;
        if (QFileInfo(written).size() <= kReadWholeBelow) {
            QFile f(written);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        }
        // An empty read means an empty file, one that could not be opened, or one over the size
        // limit; the file is then read from disk.
        if (bytes.isEmpty())
            out.processFile(writtenName.constData());
        else
            out.processMemoryFile(writtenName.constData(), bytes.constData(), size_t(bytes.size()));
        Carrying carrying(out, pdfa, result);
        carrying.clearGhostscriptCopies();
        // The sources stay open until the output is written: their streams are copied then.
        std::vector<std::unique_ptr<QPDF>> opened;
        for (const auto& s : sources) {
            auto src = std::make_unique<QPDF>();
            src->setSuppressWarnings(true);
            const QByteArray name = QFile::encodeName(s.path);
            // Opened with an empty password; an encrypted input that needs one throws, and the
            // whole carry fails.
            src->processFile(name.constData(), "");
            // The single flag lets the open destination and metadata be carried only when one
            // input makes up the output.
            carrying.carrySource(s, *src, sources.size() == 1);
            opened.push_back(std::move(src));
        }
        carrying.finish();
        // When nothing was changed, no file is written and rewritten stays false.
        if (!carrying.changed())
            return result;
        QPDFWriter w(out, tempName.constData());
        // Ghostscript's streams are copied as they are, never decoded and compressed again.
        w.setDecodeLevel(qpdf_dl_none);
        w.write();
    } catch (const std::exception& e) {
        QFile::remove(temp);
        result = CarryResult{};
        result.failure = QString::fromUtf8(e.what());
        return result;
    }
    // Replaces Ghostscript's file in one step: on failure it stays as it was.
    if (std::rename(tempName.constData(), writtenName.constData()) != 0) {
        QFile::remove(temp);
        result = CarryResult{};
        result.failure = QStringLiteral("cannot move the rewritten file into place");
        return result;
    }
    // Set only after the rewritten file has taken the written file's place.
    result.rewritten = true;
    return result;
}
