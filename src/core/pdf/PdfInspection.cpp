#include "core/pdf/PdfInspection.h"

#include "core/pdf/MappedPdf.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFSystemError.hh>

#include <map>
#include <optional>
#include <set>

namespace {

// The raw bytes of a file qpdf parsed, with its cross-reference table: where an object is
// stored plainly, what it is can be told from its text without having qpdf parse it.
struct RawPdf
{
    const char* data = nullptr;
    qint64 size = 0;
    std::map<QPDFObjGen, QPDFXRefEntry> xref;
};

enum class TreeNode
{
    Leaf,    // a dictionary without /Kids: a page
    Inner,   // a dictionary with /Kids
    Unknown, // not stored plainly, or its text is not simple enough to tell
};

bool isPdfBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Reads an unsigned number at `at`, then blanks; -1 when there is no number.
long long readNumber(QByteArrayView text, qsizetype& at)
{
    long long n = 0;
    const qsizetype start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 12)
        n = n * 10 + (text[at++] - '0');
    if (at == start)
        return -1;
    while (at < text.size() && isPdfBlank(text[at]))
        ++at;
    return n;
}

// What the object `og` is, from its text at the offset the table gives: "n g obj", a
// dictionary, "endobj" within a few kilobytes. A name "/Kids" anywhere in that text (even in a
// string) makes it Inner: the caller then has qpdf read it, so a wrong guess costs time only.
TreeNode nodeFromText(const RawPdf& raw, QPDFObjGen og)
{
    const auto entry = raw.xref.find(og);
    if (entry == raw.xref.end() || entry->second.getType() != 1)
        return TreeNode::Unknown;
    const qint64 offset = entry->second.getOffset();
    if (offset < 0 || offset >= raw.size)
        return TreeNode::Unknown;
    const QByteArrayView text(raw.data + offset, std::min<qint64>(raw.size - offset, 16384));
    qsizetype at = 0;
    if (readNumber(text, at) != og.getObj() || readNumber(text, at) != og.getGen() ||
        !text.sliced(at).startsWith("obj"))
        return TreeNode::Unknown;
    at += 3;
    while (at < text.size() && isPdfBlank(text[at]))
        ++at;
    if (!text.sliced(at).startsWith("<<"))
        return TreeNode::Unknown;
    const qsizetype end = text.indexOf(QByteArrayView("endobj"), at);
    if (end < 0)
        return TreeNode::Unknown;
    return text.sliced(at, end - at).contains(QByteArrayView("/Kids")) ? TreeNode::Inner
                                                                       : TreeNode::Leaf;
}

// Counts the pages under the page-tree node `node`: leaves told apart from inner nodes by their
// text where the file stores them plainly (without qpdf parsing every page), by qpdf otherwise.
// Every inner node's /Count must equal the leaves found under it. -1 when the tree cannot be
// trusted this way: a /Count that disagrees, a kid that is no object of the file or appears
// twice, a loop, more than 32 levels.
long long countTreeLeaves(QPDFObjectHandle node, const RawPdf* raw, std::set<QPDFObjGen>& seen,
                          int depth)
{
    QPDFObjectHandle kids = node.getKey("/Kids");
    QPDFObjectHandle count = node.getKey("/Count");
    if (depth > 32 || !kids.isArray() || !count.isInteger())
        return -1;
    long long leaves = 0;
    for (QPDFObjectHandle kid : kids.aitems()) {
        if (!kid.isIndirect() || !seen.insert(kid.getObjGen()).second)
            return -1;
        // The text's word is taken for a page only; anything else is read by qpdf.
        const bool plainPage = raw && nodeFromText(*raw, kid.getObjGen()) == TreeNode::Leaf;
        if (!plainPage && !kid.isDictionary())
            return -1;
        if (plainPage || !kid.hasKey("/Kids")) {
            ++leaves;
            continue;
        }
        const long long below = countTreeLeaves(kid, raw, seen, depth + 1);
        if (below < 0)
            return -1;
        leaves += below;
    }
    if (leaves != count.getIntValue() || leaves > 10'000'000)
        return -1;
    return leaves;
}

// The page count read from the tree's structure, or -1 (see countTreeLeaves).
long long structuralPageCount(QPDF& pdf, const RawPdf* raw)
{
    QPDFObjectHandle pages = pdf.getRoot().getKey("/Pages");
    if (!pages.isDictionary() || !pages.isIndirect())
        return -1;
    std::set<QPDFObjGen> seen{pages.getObjGen()};
    return countTreeLeaves(pages, raw, seen, 0);
}

// The root's /Count, or -1.
long long rootCount(QPDF& pdf)
{
    QPDFObjectHandle count = pdf.getRoot().getKey("/Pages").getKey("/Count");
    return count.isInteger() ? count.getIntValue() : -1;
}

// Every page qpdf's walk finds; -1 when one of them is not there (qpdf lists a kid that is no
// object of the file as a page).
long long walkedPageCount(QPDF& pdf)
{
    const auto& pages = pdf.getAllPages();
    for (QPDFObjectHandle p : pages)
        if (!p.isDictionary())
            return -1;
    return (long long)pages.size();
}

PdfInfo failed(PdfState state, const QString& detail)
{
    PdfInfo info;
    info.state = state;
    info.detail = detail;
    return info;
}

PdfInfo counted(QPDF& pdf, long long pages)
{
    if (pages <= 0)
        return failed(PdfState::Damaged, QStringLiteral("no pages"));
    PdfInfo info;
    info.state = PdfState::Ok;
    info.pages = int(pages);
    info.encrypted = pdf.isEncrypted();
    return info;
}

PdfInfo fromException(const std::exception& e, bool strict)
{
    PdfState state = PdfState::Damaged;
    if (const auto* q = dynamic_cast<const QPDFExc*>(&e))
        state = q->getErrorCode() == qpdf_e_password ? PdfState::Locked : PdfState::Damaged;
    else if (dynamic_cast<const QPDFSystemError*>(&e))
        state = strict ? PdfState::Damaged : PdfState::Missing;
    return failed(state, QString::fromUtf8(e.what()));
}

// The check of a written file: qpdf may not repair anything, and every page is walked.
PdfInfo inspectStrict(const std::function<void(QPDF&)>& open)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        open(pdf);
        const auto pages = QPDFPageDocumentHelper(pdf).getAllPages().size();
        if (pdf.anyWarnings())
            return failed(PdfState::Damaged, QStringLiteral("the file needed repair"));
        return counted(pdf, (long long)pages);
    } catch (const std::exception& e) {
        return fromException(e, true);
    }
}

// A file opened for a look: first as it is, qpdf repairing nothing and the count read from
// the page tree's structure (every page walked only where that structure is not plain); then,
// when that fails, with qpdf's repair. A count is shown as fact only when it is sure: read
// without any repair, or, where qpdf had to mend the file or the page tree, agreeing with the
// root's /Count. Otherwise the file is Damaged (a cut-off file whose repair lost pages).
PdfInfo inspectForLook(const std::function<void(QPDF&)>& open, const char* data, qint64 size)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.setAttemptRecovery(false);
        open(pdf);
        std::optional<RawPdf> raw;
        if (data)
            raw = RawPdf{data, size, pdf.getXRefTable()};
        long long pages = structuralPageCount(pdf, raw ? &*raw : nullptr);
        if (pages < 0) {
            pages = walkedPageCount(pdf);
            if (pages < 0 || (pdf.anyWarnings() && pages != rootCount(pdf)))
                return failed(PdfState::Damaged,
                              QStringLiteral("the page tree is broken and its /Count disagrees"));
        }
        return counted(pdf, pages);
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password)
            return fromException(e, false);
    } catch (const QPDFSystemError& e) {
        return fromException(e, false);
    } catch (const std::exception&) {
    }
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        open(pdf);
        const long long pages = walkedPageCount(pdf);
        if (pages < 0 || pages != rootCount(pdf))
            return failed(PdfState::Damaged,
                          QStringLiteral("repaired, and the pages found disagree with /Count"));
        return counted(pdf, pages);
    } catch (const std::exception& e) {
        return fromException(e, false);
    }
}

} // namespace

PdfInfo inspectWith(const std::function<void(QPDF&)>& open, bool strict)
{
    return strict ? inspectStrict(open) : inspectForLook(open, nullptr, 0);
}

PdfInfo inspectPdf(const QString& path)
{
    const MappedPdf file(path);
    if (!file.ok())
        return PdfInfo{};
    return inspectForLook([&](QPDF& pdf) { file.loadInto(pdf); }, file.data(), file.size());
}

bool verificaExistenciaBloqueio(const QString& NomeArquivoPDF)
{
    return !inspectPdf(NomeArquivoPDF).ok();
}

int TotalPaginasPDF(const QString& NomeArquivoPDF)
{
    return inspectPdf(NomeArquivoPDF).pages;
}

QString pdfStateReason(PdfState state)
{
    switch (state) {
    case PdfState::Ok:
        return {};
    case PdfState::Locked:
        return QStringLiteral("arquivo bloqueado por senha");
    case PdfState::Damaged:
        return QStringLiteral("arquivo danificado ou ilegível");
    case PdfState::Missing:
        return QStringLiteral("arquivo não encontrado");
    }
    return {};
}
