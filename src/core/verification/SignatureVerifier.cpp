#include "core/verification/SignatureVerifier.h"

#include "core/signing/CmsHandles.h"
#include "core/pdf/PdfDate.h"
#include "core/verification/TrustStore.h"
#include "core/verification/VerifCertification.h"
#include "core/verification/VerifChanges.h"
#include "core/verification/VerifCms.h"
#include "core/pdf/RevisionEnds.h"
#include "core/verification/VerifTrust.h"
#include "core/pdf/PdfInspection.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonValue>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

using Oh = QPDFObjectHandle;

constexpr int kMaxFieldDepth = 32;
constexpr size_t kMaxFields = 100'000;
// Validation data read from /DSS: more than this is not validation data.
constexpr size_t kMaxDssItems = 2'000;
constexpr size_t kMaxDssItemSize = 1024 * 1024;

QString tr(const char* text)
{
    return QString::fromUtf8(text);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct FoundSignature
{
    Oh dict;          // the signature dictionary (the field's /V)
    QPDFObjGen owner; // the object written in the file that holds the dictionary
};

// A text string of the signature dictionary: UTF-16 or UTF-8 with their byte-order marks,
// PDFDocEncoding otherwise; some signers write UTF-8 without a mark, which is taken as such
// when the bytes are valid UTF-8 (PDFDocEncoded accents seldom are).
QString textOf(Oh value)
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

std::unique_ptr<QPDF> openPdf(const char* data, qint64 size, const QString& name)
{
    auto q = std::make_unique<QPDF>();
    q->setSuppressWarnings(true);
    q->processMemoryFile(name.toUtf8().constData(), data, size_t(size), "");
    return q;
}

const QString kSha1Reason = QString::fromUtf8(
    "a assinatura usa o resumo SHA-1, que não garante mais que o conteúdo é o assinado");

// What the integrity and change checks of one signature found.
struct Checked
{
    CmsCheck cms;
    bool coversWholeFile = false;
    QStringList addedAfter;
    // Visible signatures written after this one whose bytes and CMS check; this one is only
    // as trustworthy as they are, since their appearance paints over the page.
    std::vector<QPDFObjectHandle> laterVisible;
};

// The validation data of the document security store (/DSS, its /VRI entries included).
struct DssData
{
    ssl::CertStack certs{sk_X509_new_null()};
    std::vector<ssl::Crl> crls;
    std::vector<QByteArray> ocsps;
};

// A new stack holding references to the certificates of every stack of `stacks`.
ssl::CertStack joined(std::initializer_list<STACK_OF(X509) *> stacks)
{
    ssl::CertStack all(sk_X509_new_null());
    for (STACK_OF(X509) * stack : stacks)
        for (int i = 0; all && stack && i < sk_X509_num(stack); ++i) {
            X509* cert = sk_X509_value(stack, i);
            if (sk_X509_push(all.get(), cert))
                X509_up_ref(cert);
        }
    return all;
}

} // namespace

struct SignatureVerifier::Impl
{
    QFile file;
    const char* data = nullptr;
    qint64 size = 0;
    QString failure;
    std::unique_ptr<QPDF> whole;
    std::vector<FoundSignature> signatures;
    std::vector<RevisionEnd> ends;
    TrustAnchors anchors;
    // The anchors, read when the first trust question comes (or shared by the caller).
    mutable std::shared_ptr<const TrustStore> trust;
    mutable std::unique_ptr<DssData> dss;
    mutable std::map<int, SignatureResult> results;
    mutable std::set<int> judging;

    void load(const QString& path);
    void findSignatures();
    void findFieldSignatures(QPDFObjectHandle acroForm, std::set<QPDFObjGen>& seenFields,
                             std::set<QPDFObjGen>& seenValues);
    void findWidgetSignatures(std::set<QPDFObjGen>& seenFields, std::set<QPDFObjGen>& seenValues);
    // Integrity and CMS of `sig` into `out`, then, when `withLaterRevisions`, the revisions
    // written after it.
    QString problemOf(FoundSignature sig, Checked& out, bool withLaterRevisions = true) const;
    QString laterRevisionsProblem(const FoundSignature& sig, const RevisionEnd& rev,
                                  qint64 signedEnd, Checked& later) const;
    int laterSignatureIndex(QPDFObjectHandle sigDict, qint64 after) const;
    bool laterSignatureIntact(QPDFObjectHandle sigDict, qint64 after) const;
    bool laterSignatureValid(QPDFObjectHandle sigDict) const;
    SignatureResult judge(int index) const;
    void judgeTrust(const Checked& checked, SignatureResult& r) const;
    const TrustStore& trustStore() const;
    const DssData& dssData() const;
};

void SignatureVerifier::Impl::load(const QString& path)
{
    const QFileInfo info(path);
    file.setFileName(path);
    if (!info.exists() || !info.isFile() || !file.open(QIODevice::ReadOnly)) {
        failure = pdfStateReason(PdfState::Missing);
        return;
    }
    size = file.size();
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped) {
        failure = pdfStateReason(PdfState::Damaged);
        return;
    }
    data = reinterpret_cast<const char*>(mapped);
    try {
        whole = openPdf(data, size, path);
        findSignatures();
    } catch (const QPDFExc& e) {
        whole.reset();
        signatures.clear();
        failure = pdfStateReason(e.getErrorCode() == qpdf_e_password ? PdfState::Locked
                                                                     : PdfState::Damaged);
        return;
    } catch (const std::exception&) {
        whole.reset();
        signatures.clear();
        failure = pdfStateReason(PdfState::Damaged);
        return;
    }
    ends = revisionEnds(data, size);
}

void SignatureVerifier::Impl::findSignatures()
{
    Oh acroForm = whole->getRoot().getKey("/AcroForm");
    std::set<QPDFObjGen> seenFields, seenValues;
    findFieldSignatures(acroForm, seenFields, seenValues);
    findWidgetSignatures(seenFields, seenValues);
}

void SignatureVerifier::Impl::findFieldSignatures(QPDFObjectHandle acroForm,
                                                  std::set<QPDFObjGen>& seenFields,
                                                  std::set<QPDFObjGen>& seenValues)
{
    if (!acroForm.isDictionary())
        return;
    struct Node
    {
        Oh field;
        bool sigType;     // /FT /Sig, inherited from the parents
        QPDFObjGen owner; // the nearest object written on its own
        int depth;
    };
    std::vector<Node> stack;
    const QPDFObjGen formOwner = acroForm.isIndirect() ? acroForm.getObjGen() : QPDFObjGen();
    Oh fields = acroForm.getKey("/Fields");
    if (!fields.isArray())
        return;
    const QPDFObjGen fieldsOwner = fields.isIndirect() ? fields.getObjGen() : formOwner;
    const auto top = fields.getArrayAsVector();
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.push_back({*it, false, fieldsOwner, 0});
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
        const bool sigType = ft.isName() ? ft.isNameAndEquals("/Sig") : n.sigType;
        Oh kids = n.field.getKey("/Kids");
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
        signatures.push_back({value, value.isIndirect() ? value.getObjGen() : n.owner});
    }
}

void SignatureVerifier::Impl::findWidgetSignatures(std::set<QPDFObjGen>& seenFields,
                                                   std::set<QPDFObjGen>& seenValues)
{
    // Signature widgets on the pages whose field the form does not list.
    std::set<QPDFObjGen> seenNodes;
    std::vector<std::pair<Oh, int>> nodes{{whole->getRoot().getKey("/Pages"), 0}};
    while (!nodes.empty() && seenNodes.size() < kMaxFields) {
        auto [node, depth] = nodes.back();
        nodes.pop_back();
        if (!node.isDictionary() || depth > kMaxFieldDepth)
            continue;
        if (node.isIndirect() && !seenNodes.insert(node.getObjGen()).second)
            continue;
        Oh kids = node.getKey("/Kids");
        if (kids.isArray()) {
            const auto list = kids.getArrayAsVector();
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                nodes.push_back({*it, depth + 1});
            continue;
        }
        Oh annots = node.getKey("/Annots");
        if (!annots.isArray())
            continue;
        for (Oh annot : annots.getArrayAsVector()) {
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
            seenFields.insert(field.isIndirect() ? field.getObjGen() : annot.getObjGen());
            const QPDFObjGen owner = field.isIndirect() ? field.getObjGen() : annot.getObjGen();
            signatures.push_back({value, value.isIndirect() ? value.getObjGen() : owner});
        }
    }
}

QString SignatureVerifier::Impl::problemOf(FoundSignature sig, Checked& out,
                                           bool withLaterRevisions) const
{
    Oh range = sig.dict.getKey("/ByteRange");
    if (!range.isArray() || range.isIndirect() || range.getArrayNItems() != 4)
        return tr("o intervalo assinado (/ByteRange) não tem quatro números inteiros");
    qint64 v[4];
    for (int i = 0; i < 4; ++i) {
        Oh item = range.getArrayItem(i);
        if (item.isIndirect() || !item.isInteger())
            return tr("o intervalo assinado (/ByteRange) não tem quatro números inteiros");
        v[i] = item.getIntValue();
    }
    const qint64 a = v[1], b = v[2], c = v[3];
    if (v[0] != 0 || a <= 0 || b <= a + 1 || c < 0 || b > size || c > size - b)
        return tr("o intervalo assinado (/ByteRange) não corresponde ao arquivo");

    // The gap must be exactly the /Contents string of this dictionary, as written in the file.
    Oh contents = sig.dict.getKey("/Contents");
    const auto entries = whole->getXRefTable();
    const auto owner = entries.find(sig.owner);
    if (!contents.isString() || owner == entries.end() || owner->second.getType() != 1 ||
        contents.getParsedOffset() != a)
        return tr("o intervalo assinado (/ByteRange) não exclui exatamente o conteúdo "
                  "(/Contents) da assinatura");
    if (data[a] != '<' || data[b - 1] != '>')
        return tr("o intervalo assinado (/ByteRange) não exclui exatamente o conteúdo "
                  "(/Contents) da assinatura");
    for (qint64 i = a + 1; i < b - 1; ++i)
        if (!isHexDigit(data[i]))
            return tr("há dados estranhos no trecho não assinado do arquivo");

    const RevisionEnd* rev = revisionHolding(ends, a);
    if (!rev || b + c < rev->eof || b + c > rev->limit)
        return tr("o intervalo assinado (/ByteRange) não cobre a revisão inteira do documento");

    // An odd number of digits means a last digit of 0.
    QByteArray hex(data + a + 1, qsizetype(b - 1 - (a + 1)));
    if (hex.size() % 2)
        hex.append('0');
    const QByteArray der = QByteArray::fromHex(hex);
    const auto hashRanges = [&](const EVP_MD* md, QByteArray& digest) {
        ssl::MdCtx ctx(EVP_MD_CTX_new());
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
            EVP_DigestUpdate(ctx.get(), data, size_t(a)) != 1 ||
            EVP_DigestUpdate(ctx.get(), data + b, size_t(c)) != 1 ||
            EVP_DigestFinal_ex(ctx.get(), out, &len) != 1)
            return false;
        digest = QByteArray(reinterpret_cast<const char*>(out), int(len));
        return true;
    };
    out.cms = checkCmsSignature(der, hashRanges);
    if (!out.cms.ok)
        return out.cms.problem;

    // What was written after the signed revision.
    if (!withLaterRevisions)
        return {};
    return laterRevisionsProblem(sig, *rev, b + c, out);
}

QString SignatureVerifier::Impl::laterRevisionsProblem(const FoundSignature& sig,
                                                       const RevisionEnd& rev, qint64 signedEnd,
                                                       Checked& later) const
{
    const RevisionEnd& last = ends.back();
    later.coversWholeFile = last.eof == rev.eof;
    if (!onlyPadding(data, last.limit, size)) {
        // Objects after the last revision are read by the readers that rebuild a file's
        // cross-reference table: a change nothing declares. Other bytes are left over.
        if (holdsPdfObjects(data, last.limit, size))
            return tr("foram acrescentados objetos ao final do arquivo depois da assinatura, "
                      "fora de uma revisão");
        later.coversWholeFile = false;
        later.addedAfter << tr("dados depois do fim do arquivo");
    }
    if (last.eof == rev.eof)
        return {};
    try {
        auto signedRevision = openPdf(data, signedEnd, file.fileName());
        // The certification as the signed revision wrote it.
        Oh signedDict =
            sig.dict.isIndirect() ? signedRevision->getObject(sig.dict.getObjGen()) : sig.dict;
        ChangeRules rules;
        rules.docMdpP = certificationP(*signedRevision, signedDict);
        if (!rules.docMdpP)
            rules.docMdpP = documentCertificationP(*signedRevision);
        // A signature added later counts only when it was written after this one and its own
        // bytes and CMS check; whether it is trusted is weighed in judge().
        rules.laterSignatureVerifies = [&](Oh laterSig) {
            if (!laterSignatureIntact(laterSig, rev.eof))
                return false;
            later.laterVisible.push_back(laterSig);
            return true;
        };
        const ChangeAnalysis analysis = changeAfterSigning(*signedRevision, *whole, rules);
        later.addedAfter = analysis.additions + later.addedAfter;
        return analysis.problem;
    } catch (const std::exception&) {
        return tr("a revisão assinada do documento não pôde ser lida");
    }
}

const TrustStore& SignatureVerifier::Impl::trustStore() const
{
    if (!trust)
        trust = TrustStore::load(anchors);
    return *trust;
}

const DssData& SignatureVerifier::Impl::dssData() const
{
    if (dss)
        return *dss;
    dss = std::make_unique<DssData>();
    std::set<QPDFObjGen> seen;
    size_t items = 0;
    // Each stream of `list` once, decoded.
    const auto streams = [&](Oh list, const std::function<void(const QByteArray&)>& take) {
        if (!list.isArray())
            return;
        for (Oh item : list.getArrayAsVector()) {
            if (++items > kMaxDssItems)
                return;
            if (!item.isStream() || (item.isIndirect() && !seen.insert(item.getObjGen()).second))
                continue;
            try {
                const auto buffer = item.getStreamData(qpdf_dl_generalized);
                if (buffer && buffer->getSize() <= kMaxDssItemSize)
                    take(QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                                    qsizetype(buffer->getSize())));
            } catch (const std::exception&) {
                // A stream that does not decode holds no validation data.
            }
        }
    };
    const auto takeCert = [&](const QByteArray& der) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        ssl::Cert cert(d2i_X509(nullptr, &p, long(der.size())));
        if (cert && dss->certs && sk_X509_push(dss->certs.get(), cert.get()))
            cert.release();
    };
    const auto takeCrl = [&](const QByteArray& der) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        if (ssl::Crl crl{d2i_X509_CRL(nullptr, &p, long(der.size()))})
            dss->crls.push_back(std::move(crl));
    };
    const auto takeOcsp = [&](const QByteArray& der) { dss->ocsps.push_back(der); };
    try {
        Oh store = whole->getRoot().getKey("/DSS");
        if (!store.isDictionary())
            return *dss;
        streams(store.getKey("/Certs"), takeCert);
        streams(store.getKey("/CRLs"), takeCrl);
        streams(store.getKey("/OCSPs"), takeOcsp);
        Oh vri = store.getKey("/VRI");
        if (vri.isDictionary())
            for (auto& [key, entry] : vri.getDictAsMap()) {
                if (!entry.isDictionary() || items > kMaxDssItems)
                    continue;
                streams(entry.getKey("/Cert"), takeCert);
                streams(entry.getKey("/CRL"), takeCrl);
                streams(entry.getKey("/OCSP"), takeOcsp);
            }
    } catch (const std::exception&) {
        // What was read so far stays.
    }
    ERR_clear_error();
    return *dss;
}

void SignatureVerifier::Impl::judgeTrust(const Checked& checked, SignatureResult& r) const
{
    const CmsCheck& cms = checked.cms;
    const DssData& validation = dssData();
    RevocationData revocation;
    for (const auto& crl : cms.crls)
        revocation.crls.push_back(crl.get());
    for (const auto& crl : validation.crls)
        revocation.crls.push_back(crl.get());
    revocation.ocsps = cms.ocsps;
    revocation.ocsps.insert(revocation.ocsps.end(), validation.ocsps.begin(),
                            validation.ocsps.end());

    // The time the signature is judged at: a document time-stamp's own time, the signature's
    // time-stamp when it checks and its authority is trusted, else /M.
    if (cms.genTime.isValid()) {
        r.signingTime = cms.genTime;
        r.timeFromTimestamp = true;
    } else if (!cms.timeStampToken.isEmpty()) {
        const CmsCheck stamp = checkTimeStampToken(cms.timeStampToken, cms.signatureValue);
        if (stamp.ok) {
            const auto untrusted =
                joined({stamp.certs.get(), cms.certs.get(), validation.certs.get()});
            const TrustCheck tsa = checkTrust(trustStore(), stamp.signer.get(), untrusted.get(),
                                              revocation, stamp.genTime);
            if (tsa.outcome == TrustCheck::Outcome::Trusted) {
                r.signingTime = stamp.genTime;
                r.timeFromTimestamp = true;
            }
        }
    }

    const auto untrusted = joined({cms.certs.get(), validation.certs.get()});
    const TrustCheck check =
        checkTrust(trustStore(), cms.signer.get(), untrusted.get(), revocation, r.signingTime);
    r.certificate.trusted = check.outcome == TrustCheck::Outcome::Trusted;
    r.certificate.trustReason = check.trustReason;
    r.certificate.revocationChecked = check.revocationChecked;
    if (check.outcome == TrustCheck::Outcome::Revoked) {
        r.status = SignatureStatus::Invalid;
        r.reason = check.reason;
        return;
    }
    QStringList reasons;
    if (cms.sha1)
        reasons << kSha1Reason;
    if (!r.certificate.trusted)
        reasons << check.reason;
    r.status = reasons.isEmpty() ? SignatureStatus::Valid : SignatureStatus::Indeterminate;
    r.reason = reasons.join(QStringLiteral("; "));
    r.qualified = r.status == SignatureStatus::Valid && r.certificate.icpBrasilPolicy;
}

SignatureResult SignatureVerifier::Impl::judge(int index) const
{
    if (const auto it = results.find(index); it != results.end())
        return it->second;
    SignatureResult r;
    if (index < 0 || index >= int(signatures.size())) {
        r.reason = tr("assinatura inexistente");
        return r;
    }
    judging.insert(index);
    FoundSignature sig = signatures[size_t(index)];
    Checked checked;
    QString problem;
    try {
        const auto text = [&](const char* key) {
            Oh v = sig.dict.getKey(key);
            return v.isString() ? textOf(v) : QString();
        };
        r.declaredName = text("/Name");
        r.pdfDate = text("/M");
        r.declaredTime = readPdfDate(r.pdfDate);
        r.signingTime = r.declaredTime.isValid() ? r.declaredTime.toUTC() : QDateTime();
        r.reasonText = text("/Reason");
        r.location = text("/Location");
        Oh subFilter = sig.dict.getKey("/SubFilter");
        if (subFilter.isName())
            r.subFilter = QString::fromStdString(subFilter.getName()).mid(1);
        r.isDocumentTimestamp = sig.dict.getKey("/Type").isNameAndEquals("/DocTimeStamp") ||
                                r.subFilter == QLatin1String("ETSI.RFC3161");
        problem = problemOf(sig, checked);
        readIdentity(checked.cms.signer.get(), r.certificate);
        r.coversWholeFile = checked.coversWholeFile;
        r.addedAfter = checked.addedAfter;
        r.certificationP = certificationP(*whole, sig.dict);
        if (problem.isEmpty())
            judgeTrust(checked, r);
        if (problem.isEmpty() && r.status == SignatureStatus::Valid)
            for (const Oh& laterSig : checked.laterVisible)
                if (!laterSignatureValid(laterSig)) {
                    r.status = SignatureStatus::Indeterminate;
                    r.qualified = false;
                    r.reason = tr("uma assinatura visível acrescentada depois desta não pôde ser "
                                  "confirmada");
                    break;
                }
    } catch (const std::exception&) {
        problem = tr("a assinatura não pôde ser lida");
    }
    if (!problem.isEmpty()) {
        r.status = SignatureStatus::Invalid;
        r.reason = problem;
        r.qualified = false;
    }
    judging.erase(index);
    results[index] = r;
    return r;
}

// A signature written after `after` that passes everything itself: integrity, the change
// rules for what came after it, and trust. One still being judged (signatures that refer to
// each other in a loop) does not.
// The signature of this file whose /Contents string starts where `sigDict`'s does, when it
// was written after `after`; -1 otherwise.
int SignatureVerifier::Impl::laterSignatureIndex(QPDFObjectHandle sigDict, qint64 after) const
{
    try {
        Oh contents = sigDict.getKey("/Contents");
        if (!contents.isString() || contents.getParsedOffset() <= after)
            return -1;
        for (size_t i = 0; i < signatures.size(); ++i) {
            Oh dict = signatures[i].dict;
            Oh c = dict.getKey("/Contents");
            if (c.isString() && c.getParsedOffset() == contents.getParsedOffset())
                return int(i);
        }
    } catch (const std::exception&) {
    }
    return -1;
}

bool SignatureVerifier::Impl::laterSignatureIntact(QPDFObjectHandle sigDict, qint64 after) const
{
    const int i = laterSignatureIndex(sigDict, after);
    if (i < 0)
        return false;
    // Its own later revisions come after this one too and are judged for it.
    Checked checked;
    try {
        return problemOf(signatures[size_t(i)], checked, false).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

bool SignatureVerifier::Impl::laterSignatureValid(QPDFObjectHandle sigDict) const
{
    // One still being judged (signatures that refer to each other in a loop) does not count.
    const int i = laterSignatureIndex(sigDict, -1);
    return i >= 0 && !judging.count(i) && judge(i).status == SignatureStatus::Valid;
}

SignatureVerifier::SignatureVerifier(const QString& path, const TrustAnchors& anchors)
    : d(std::make_unique<Impl>())
{
    d->anchors = anchors;
    d->load(path);
}

SignatureVerifier::SignatureVerifier(const QString& path, std::shared_ptr<const TrustStore> trust)
    : d(std::make_unique<Impl>())
{
    d->trust = std::move(trust);
    d->load(path);
}

SignatureVerifier::~SignatureVerifier()
{
    // qpdf reads from the mapped file: let it go before the mapping does.
    d->results.clear();
    d->whole.reset();
}

bool SignatureVerifier::loaded() const
{
    return d->whole != nullptr;
}

QString SignatureVerifier::loadFailure() const
{
    return d->failure;
}

int SignatureVerifier::numSignatures() const
{
    return int(d->signatures.size());
}

QJsonObject SignatureVerifier::verifySignature(int index) const
{
    QJsonObject result;
    if (index < 0 || index >= numSignatures()) {
        result.insert(QStringLiteral("validated"), false);
        result.insert(QStringLiteral("invalidReason"), tr("assinatura inexistente"));
        return result;
    }
    FoundSignature sig = d->signatures[size_t(index)];
    QJsonObject dictionary;
    QString problem;
    Checked checked;
    try {
        for (const char* key : {"/M", "/Name", "/Reason", "/Location", "/ContactInfo"}) {
            Oh v = sig.dict.getKey(key);
            if (v.isString())
                dictionary.insert(QLatin1String(key), textOf(v));
        }
        for (const char* key : {"/Filter", "/SubFilter"}) {
            Oh v = sig.dict.getKey(key);
            if (v.isName())
                dictionary.insert(QLatin1String(key), QString::fromStdString(v.getName()));
        }
        problem = d->problemOf(sig, checked);
        if (problem.isEmpty() && checked.cms.sha1)
            problem = kSha1Reason;
    } catch (const std::exception&) {
        problem = tr("a assinatura não pôde ser lida");
    }
    result.insert(QStringLiteral("validated"), problem.isEmpty());
    result.insert(QStringLiteral("signatureDictionary"), dictionary);
    if (!problem.isEmpty())
        result.insert(QStringLiteral("invalidReason"), problem);
    if (!checked.cms.signerName.isEmpty())
        result.insert(QStringLiteral("signerCommonName"), checked.cms.signerName);
    return result;
}

SignatureResult SignatureVerifier::result(int index) const
{
    return d->judge(index);
}
