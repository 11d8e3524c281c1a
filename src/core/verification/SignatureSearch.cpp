/*
 * Collects the signature dictionaries of a PDF in two passes that share the sets of fields and
 * values already seen. The first pass walks the AcroForm /Fields tree depth-first. It passes /FT
 * /Sig down from parents and records each non-stream dictionary /V, together with the object that
 * owns it. The second pass walks the page tree for indirect signature widgets that the first pass
 * never reached. Because the sets are shared, a value reachable both ways is reported once, by the
 * form pass. signatureText() turns a PDF string into text, accepting raw UTF-8 that has no byte
 * order mark.
 */
#include "core/verification/SignatureSearch.h"

#include "core/verification/ObjectWalk.h"

#include <set>

namespace {

using Oh = QPDFObjectHandle;

// These limits bound both passes: the nesting depth, and how many fields are recorded before the
// form walk stops.
constexpr int kMaxFieldDepth = 32;
constexpr size_t kMaxFields = 100'000;

void findFieldSignatures(QPDFObjectHandle acroForm, std::vector<FoundSignature>& signatures,
                         std::set<QPDFObjGen>& seenFields, std::set<QPDFObjGen>& seenValues)
{
    if (!acroForm.isDictionary())
        return;
    // owner is the nearest indirect object, so a direct field or value can still be attributed to
    // an object that has its own number.
    struct Node
    {
        Oh field;
        bool sigType;     // /FT /Sig, inherited from the parents
        QPDFObjGen owner; // the nearest object written on its own
        int depth;
    };
    std::vector<Node> stack;
    // A direct form dictionary has no number, so it falls back to a default-constructed
    // QPDFObjGen.
    const QPDFObjGen formOwner = acroForm.isIndirect() ? acroForm.getObjGen() : QPDFObjGen();
    Oh fields = acroForm.getKey("/Fields");
    if (!fields.isArray())
        return;
    const QPDFObjGen fieldsOwner = fields.isIndirect() ? fields.getObjGen() : formOwner;
    const auto top = fields.getArrayAsVector();
    // The entries are pushed in reverse, so the first array entry is popped first and the results
    // come out in /Fields order.
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.push_back({*it, false, fieldsOwner, 0});
    // Only indirect fields enter seenFields, so direct fields do not count toward kMaxFields; the
    // depth cap bounds those.
    while (!stack.empty() && seenFields.size() < kMaxFields) {
        Node n = stack.back();
        stack.pop_back();
        if (!n.field.isDictionary() || n.depth > kMaxFieldDepth)
            continue;
        if (n.field.isIndirect()) {
            if (!seenFields.insert(n.field.getObjGen()).second)
                continue;
            n.owner = n.field.getObjGen();
        }
        Oh ft = n.field.getKey("/FT");
        // A field's own /FT name overrides the inherited one. A kid with /FT /Tx under a /Sig
        // parent is not a signature, while a kid with no /FT stays a signature.
        const bool sigType = ft.isName() ? ft.isNameAndEquals("/Sig") : n.sigType;
        Oh kids = n.field.getKey("/Kids");
        // The kids are queued before the sigType test, so the children of a non-signature field
        // are still searched.
        if (kids.isArray()) {
            const auto list = kids.getArrayAsVector();
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                stack.push_back({*it, sigType, n.owner, n.depth + 1});
        }
        if (!sigType)
            continue;
        Oh value = n.field.getKey("/V");
        if (!value.isDictionary() || value.isStream())
            continue;
        if (value.isIndirect() && !seenValues.insert(value.getObjGen()).second)
            continue;
        // A direct value is attributed to n.owner, the enclosing indirect field or the /Fields
        // array.
        signatures.push_back({value, value.isIndirect() ? value.getObjGen() : n.owner});
    }
}

void findWidgetSignatures(QPDF& pdf, std::vector<FoundSignature>& signatures,
                          std::set<QPDFObjGen>& seenFields, std::set<QPDFObjGen>& seenValues)
{
    // Signature widgets on the pages whose field the form does not list.
    std::vector<WalkItem> nodes{{pdf.getRoot().getKey("/Pages"), 0}};
    // The kids are appended to nodes, the vector handed to walkObjects, with depth + 1 and in
    // reverse order.
    walkObjects(nodes, kMaxFields, kMaxFieldDepth, [&](Oh node, int depth) {
        Oh kids = node.getKey("/Kids");
        if (kids.isArray()) {
            const auto list = kids.getArrayAsVector();
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                nodes.push_back({*it, depth + 1});
            return true;
        }
        Oh annots = node.getKey("/Annots");
        if (!annots.isArray())
            return true;
        for (Oh annot : annots.getArrayAsVector()) {
            // Direct widgets are skipped, and so are widgets already recorded as fields by the
            // form pass.
            if (!annot.isIndirect() || !annot.getKey("/Subtype").isNameAndEquals("/Widget") ||
                seenFields.count(annot.getObjGen()))
                continue;
            // The field is the widget itself or its parent.
            Oh field = annot.hasKey("/FT") ? annot : annot.getKey("/Parent");
            if (!field.isDictionary() || !field.getKey("/FT").isNameAndEquals("/Sig") ||
                (field.isIndirect() && seenFields.count(field.getObjGen())))
                continue;
            Oh value = field.getKey("/V");
            if (!value.isDictionary() || value.isStream())
                continue;
            if (value.isIndirect() && !seenValues.insert(value.getObjGen()).second)
                continue;
            // The field is recorded, or the widget when the field is direct, so a second widget of
            // the same indirect field is skipped.
            seenFields.insert(field.isIndirect() ? field.getObjGen() : annot.getObjGen());
            const QPDFObjGen owner = field.isIndirect() ? field.getObjGen() : annot.getObjGen();
            signatures.push_back({value, value.isIndirect() ? value.getObjGen() : owner});
        }
        return true;
    });
}

} // namespace

std::vector<FoundSignature> findSignatures(QPDF& pdf)
{
    std::vector<FoundSignature> signatures;
    Oh acroForm = pdf.getRoot().getKey("/AcroForm");
    std::set<QPDFObjGen> seenFields, seenValues;
    findFieldSignatures(acroForm, signatures, seenFields, seenValues);
    findWidgetSignatures(pdf, signatures, seenFields, seenValues);
    return signatures;
}

// A UTF-8 byte order mark is stripped and the rest is decoded as UTF-8. A UTF-16 mark or all-ASCII
// bytes go to getUTF8Value. Any other bytes are kept as UTF-8 only if they survive a round trip:
// C3 A9 comes back unchanged, while a lone E9 becomes U+FFFD on decoding, fails the comparison and
// goes to getUTF8Value.
QString signatureText(QPDFObjectHandle value)
{
    const std::string raw = value.getStringValue();
    const auto u = [&](size_t i) { return static_cast<unsigned char>(raw[i]); };
    if (raw.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF)
        return QString::fromUtf8(raw.data() + 3, qsizetype(raw.size() - 3));
    const bool utf16 =
        raw.size() >= 2 && ((u(0) == 0xFE && u(1) == 0xFF) || (u(0) == 0xFF && u(1) == 0xFE));
    bool ascii = true;
    for (size_t i = 0; i < raw.size() && ascii; ++i)
        ascii = u(i) < 0x80;
    if (!utf16 && !ascii) {
        const QString s = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        if (s.toUtf8() == QByteArray(raw.data(), qsizetype(raw.size())))
            return s;
    }
    return QString::fromStdString(value.getUTF8Value());
}
