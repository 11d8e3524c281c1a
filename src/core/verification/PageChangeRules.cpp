// The rules for the pages: the page tree, the pages and their annotations.

#include "core/verification/AnnotationKinds.h"
#include "core/verification/ChangeCheck.h"
#include "core/verification/ChangeLimits.h"
#include "core/verification/ObjectCompare.h"

namespace changes {

namespace {

// Leaves and intermediate nodes, each in document order.
struct PageTree
{
    std::vector<Oh> pages;
    std::vector<Oh> nodes; // the /Pages nodes
};

// Depth-first walk from the root /Pages. Indirect nodes are visited once, which defeats cycles and
// shared subtrees; direct nodes are not deduplicated.
PageTree pageTree(QPDF& q)
{
    PageTree t;
    std::set<Og> seen;
    std::vector<std::pair<Oh, int>> stack{{q.getRoot().getKey("/Pages"), 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // Entries that are not dictionaries, or that sit deeper than 256, are dropped: they count
        // neither as pages nor as nodes.
        if (!node.isDictionary() || depth > 256)
            continue;
        if (node.isIndirect() && !seen.insert(node.getObjGen()).second)
            continue;
        if (seen.size() > kMaxObjects)
            throw tooLarge();
        // A dictionary with /Kids is a node unless its /Type is /Page. Every other dictionary,
        // with or without a /Type, is a page.
        if (node.hasKey("/Kids") && !node.getKey("/Type").isNameAndEquals("/Page")) {
            t.nodes.push_back(node);
            auto kids = items(node.getKey("/Kids"));
            // Kids [A B C] are pushed C, B, A, so A is popped first.
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.push_back({*it, depth + 1});
        } else {
            t.pages.push_back(node);
        }
    }
    return t;
}

// The index is zero-based and the text is one-based: index 0 fills %1 with 1.
QString onPage(const QString& text, size_t page)
{
    return text.arg(page + 1);
}

} // namespace

// A signature widget put on the page without its field in the form (some signers do so
// when the form dictionary sits inside the catalog): judged like a new field.
bool ChangeCheck::acceptUnlistedWidget(Oh annot)
{
    // The annotation must be an indirect signature widget listed in fresh_, or it is rejected at
    // once. Once it is accepted, its field is handed to acceptNewField and the caller skips its
    // own rules for it.
    if (!annot.isIndirect() || !fresh_.count(annot.getObjGen()) || !isWidget(annot) ||
        !isSignatureField(annot))
        return false;
    // A widget that has /FT, or whose /Parent is not a dictionary, is its own field; otherwise its
    // dictionary /Parent is the field.
    Oh field = annot.hasKey("/FT") || !annot.getKey("/Parent").isDictionary()
                   ? annot
                   : annot.getKey("/Parent");
    // A direct parent field passes this test, since only indirect fields are looked up in fresh_.
    if (field.isIndirect() && !fresh_.count(field.getObjGen()))
        return false;
    acceptNewField(field, 0, true);
    return true;
}

// Runs its tests in order (page count, page pairs via same, changed /Pages nodes, then each page's
// dictionary and annotations) and throws Stop at the first failure.
void ChangeCheck::checkPages()
{
    const PageTree st = pageTree(s_);
    const PageTree ft = pageTree(f_);
    if (st.pages.size() != ft.pages.size())
        throw Stop{QStringLiteral("páginas foram acrescentadas ou removidas depois da assinatura")};
    for (size_t i = 0; i < st.pages.size(); ++i)
        if (!same(st.pages[i], ft.pages[i]))
            throw Stop{QStringLiteral("as páginas foram alteradas depois da assinatura")};
    // Only nodes found in the s_ tree are checked. The f_ object with the same number may differ
    // only in keys that acceptKeysOutsideStandard removes for a /Pages node.
    for (auto node : st.nodes) {
        if (!isChanged(node))
            continue;
        const Stop treeChanged{
            QStringLiteral("a árvore de páginas foi alterada depois da assinatura")};
        Oh fnode = f_.getObject(node.getObjGen());
        // A node that is missing in f_ or is no longer a dictionary counts as a change to the
        // tree.
        if (!fnode.isDictionary())
            throw treeChanged;
        auto keys = differingKeys(node, fnode);
        acceptKeysOutsideStandard(keys, StructuralDict::PagesNode);
        if (!keys.empty())
            throw treeChanged;
        accounted_.insert(node.getObjGen());
    }
    for (size_t i = 0; i < st.pages.size(); ++i) {
        Oh sp = st.pages[i], fp = ft.pages[i];
        Oh sa = sp.getKey("/Annots"), fa = fp.getKey("/Annots");
        const bool pageChanged = isChanged(sp);
        if (pageChanged) {
            // A changed page may differ only in /Annots.
            if (!sameExcept(sp, fp, {"/Annots"}))
                throw Stop{
                    onPage(QStringLiteral("a página %1 foi alterada depois da assinatura"), i)};
            accounted_.insert(sp.getObjGen());
        }
        const auto oldAnnots = items(sa);
        // This loop runs even when the page and its /Annots are unchanged. A changed existing
        // non-widget annotation passes only when isComment holds for both a and inWhole(a).
        if (annotating())
            for (Oh a : oldAnnots)
                if (isChanged(a) && !isWidget(a) && isComment(a) && isComment(inWhole(a))) {
                    accounted_.insert(a.getObjGen());
                    add(QStringLiteral("anotação de comentário"));
                }
        if (!pageChanged && !isChanged(sa))
            continue;
        if (isChanged(sa))
            accounted_.insert(sa.getObjGen());
        // Annotations are paired by listDiff; those on both lists are not judged here.
        const auto [removedAnnots, addedAnnots] = listDiff(oldAnnots, items(fa));
        for (Oh a : removedAnnots) {
            // A removal passes only for a comment annotation while annotating(); any other removal
            // throws.
            if (annotating() && isComment(a)) {
                add(QStringLiteral("anotação de comentário removida"));
                continue;
            }
            throw Stop{onPage(
                QStringLiteral("uma anotação da página %1 foi removida depois da assinatura"), i)};
        }
        for (Oh a : addedAnnots) {
            // Widgets in newWidgets_ or accepted by acceptUnlistedWidget pass whether annotating()
            // holds or not.
            if ((a.isIndirect() && newWidgets_.count(a.getObjGen())) || acceptUnlistedWidget(a))
                continue;
            if (annotating()) {
                if (isComment(a)) {
                    add(QStringLiteral("anotação de comentário"));
                    continue;
                }
                // Invisible means not a widget, showsSomething is false, and there is no /A or /AA
                // action.
                if (!isWidget(a) && !showsSomething(a) && !a.hasKey("/A") && !a.hasKey("/AA")) {
                    add(QStringLiteral("anotação invisível"));
                    continue;
                }
                // While annotating(), any other addition throws with the covering-content message;
                // otherwise every addition throws.
                throw Stop{
                    onPage(QStringLiteral("uma anotação que pode encobrir o conteúdo da página %1 "
                                          "foi acrescentada depois da assinatura"),
                           i)};
            }
            throw Stop{onPage(QStringLiteral("uma anotação foi acrescentada à página %1 depois da "
                                             "assinatura"),
                              i)};
        }
    }
}

} // namespace changes
