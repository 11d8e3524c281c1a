#include "core/verification/SignatureVerifier.h"

#include "core/pdf/PdfDate.h"
#include "core/pdf/PdfInspection.h"
#include "core/pdf/RevisionEnds.h"
#include "core/signing/CmsHandles.h"
#include "core/verification/AlgorithmPolicy.h"
#include "core/verification/SignaturePolicies.h"
#include "core/verification/SignatureSearch.h"
#include "core/verification/TrustStore.h"
#include "core/verification/ValidationData.h"
#include "core/verification/VerifCertification.h"
#include "core/verification/VerifChanges.h"
#include "core/verification/VerifCms.h"
#include "core/verification/VerifTrust.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

using Oh = QPDFObjectHandle;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::unique_ptr<QPDF> openPdf(const char* data, qint64 size, const QString& name)
{
    auto q = std::make_unique<QPDF>();
    q->setSuppressWarnings(true);
    q->processMemoryFile(name.toUtf8().constData(), data, size_t(size), "");
    return q;
}

QString weakDigestReason(const QString& digest)
{
    return QStringLiteral(
               "a assinatura usa o resumo %1, que não garante mais que o conteúdo é o assinado")
        .arg(digest);
}

// What would settle a failed check that the signer alone can mend.
QString hintFor(FailedCheck check)
{
    switch (check) {
    case FailedCheck::Format:
    case FailedCheck::Cryptography:
        return QStringLiteral("O arquivo não está como foi assinado: peça ao assinante o "
                              "documento assinado original.");
    case FailedCheck::Changes:
        return QStringLiteral("O que foi alterado depois não está coberto pela assinatura: peça "
                              "ao assinante o documento como ele o assinou.");
    case FailedCheck::SignerCertificate:
        return QStringLiteral("Peça ao assinante o documento assinado com o certificado dele "
                              "incluído na assinatura.");
    case FailedCheck::None:
    case FailedCheck::Chain:
    case FailedCheck::Time:
        break;
    }
    return {};
}

// What the dictionary's /SubFilter (and a document time-stamp's /Type) says /Contents holds;
// nothing for a format the verifier does not read, named in `unknown`.
std::optional<CmsContent> declaredContent(QPDFObjectHandle dict, QString& unknown)
{
    Oh subFilter = dict.getKey("/SubFilter");
    const std::string name = subFilter.isName() ? subFilter.getName() : std::string();
    if (dict.getKey("/Type").isNameAndEquals("/DocTimeStamp") || name == "/ETSI.RFC3161")
        return CmsContent::TimeStampToken;
    // The ICP-Brasil profile (PBAD) is a CAdES detached signature with a signature policy.
    if (name == "/adbe.pkcs7.detached" || name == "/ETSI.CAdES.detached" || name == "/PBAD.PAdES" ||
        (name.empty() && dict.getKey("/Filter").isNameAndEquals("/PBAD_PAdES")))
        return CmsContent::Detached;
    if (name.empty())
        return CmsContent::Any;
    if (name == "/adbe.pkcs7.sha1")
        return CmsContent::Sha1Digest;
    unknown = QString::fromStdString(name.substr(1));
    return std::nullopt;
}

// What the integrity and change checks of one signature found.
struct Checked
{
    CmsCheck cms;
    // The signature is in a format the verifier does not read (named here): its bytes and CMS
    // were not checked, the rest was.
    QString unsupportedFormat;
    // Which check the problem is about.
    FailedCheck failed = FailedCheck::None;
    // The bytes passed, but the signer's certificate could not be identified (why).
    QString unidentifiedSigner;
    // Where its /Contents string starts and where its signed bytes end (0 until read).
    qint64 contentsAt = 0;
    qint64 signedEnd = 0;
    // The problem came from the revisions written after the signed one.
    bool changedAfterSigning = false;
    bool coversWholeFile = false;
    QStringList addedAfter;
    // Visible signatures written after this one whose bytes and CMS check; this one is only
    // as trustworthy as they are, since their appearance paints over the page.
    std::vector<QPDFObjectHandle> laterVisible;
    // The time-stamp token that gives the proof of existence (its own, or a later document
    // time-stamp), once trust was judged.
    std::shared_ptr<const CmsCheck> proofStamp;
};

// Where the catalog's /DSS of `pdf` was written: the offset of its own object, or of the
// catalog when it is written inside it (of the object stream that holds either); -1 when
// there is none.
qint64 dssWrittenAt(QPDF& pdf)
{
    try {
        Oh root = pdf.getRoot();
        Oh store = root.getKey("/DSS");
        if (!store.isDictionary())
            return -1;
        const auto table = pdf.getXRefTable();
        auto entry = table.find(store.isIndirect() ? store.getObjGen() : root.getObjGen());
        if (entry != table.end() && entry->second.getType() == 2)
            entry = table.find(QPDFObjGen(entry->second.getObjStreamNumber(), 0));
        if (entry != table.end() && entry->second.getType() == 1)
            return entry->second.getOffset();
    } catch (const std::exception&) {
    }
    return -1;
}

// Whether `stack` holds `cert`.
bool holds(STACK_OF(X509) * stack, X509* cert)
{
    for (int i = 0; stack && i < sk_X509_num(stack); ++i)
        if (X509_cmp(sk_X509_value(stack, i), cert) == 0)
            return true;
    return false;
}

// The level a signature policy of `family` ("AD-RT") asks for.
SignatureLevel levelFor(const QString& family)
{
    if (family == QLatin1String("AD-RT"))
        return SignatureLevel::BT;
    if (family == QLatin1String("AD-RC"))
        return SignatureLevel::BLT;
    if (family == QLatin1String("AD-RA"))
        return SignatureLevel::BLTA;
    return SignatureLevel::BB;
}

// The policy hash `cms` carries against `policy`'s: the same algorithm and the same value.
bool samePolicyHash(const CmsCheck& cms, const SignaturePolicy& policy)
{
    const int carried = OBJ_txt2nid(cms.policyHashAlgorithm.toLatin1().constData());
    const int table = OBJ_txt2nid(policy.hashAlgorithm.constData());
    ERR_clear_error();
    return carried != NID_undef && carried == table && !cms.policyHash.isEmpty() &&
           cms.policyHash == policy.hash;
}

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
    mutable std::map<int, SignatureResult> results;
    mutable std::set<int> judging;
    // What each document time-stamp proves: its time and its authority, when it checks and
    // its authority is trusted.
    struct Proof
    {
        QDateTime time;
        QString server;
        qint64 contentsAt = 0;
        qint64 signedEnd = 0;
        std::shared_ptr<const CmsCheck> token;
    };
    // The document security store as the file stood at the end of one of its revisions, and
    // where it was written (-1: there was none).
    struct DssView
    {
        DssData data;
        qint64 writtenAt = -1;
    };
    mutable std::map<qint64, std::shared_ptr<const DssView>> dssViews;
    mutable std::map<int, std::optional<Proof>> stampProofs;

    void load(const QString& path);
    // Integrity and CMS of `sig` into `out`, then, when `withLaterRevisions`, the revisions
    // written after it.
    QString problemOf(FoundSignature sig, Checked& out, bool withLaterRevisions = true) const;
    QString laterRevisionsProblem(const FoundSignature& sig, const RevisionEnd& rev,
                                  qint64 signedEnd, Checked& later) const;
    int laterSignatureIndex(QPDFObjectHandle sigDict, qint64 after) const;
    bool laterSignatureIntact(QPDFObjectHandle sigDict, qint64 after) const;
    bool laterSignatureValid(QPDFObjectHandle sigDict) const;
    SignatureResult judge(int index) const;
    void judgeTrust(Checked& checked, SignatureResult& r) const;
    void judgeProof(Checked& checked, const RevocationData& revocation, SignatureResult& r) const;
    void judgeLevel(const Checked& checked, SignatureResult& r) const;
    bool chainComplete(const CmsCheck& holder, const CmsCheck* carrier, const DssView& view,
                       const QDateTime& at, SignerRole role) const;
    bool validationDataComplete(const Checked& checked, const DssView& view,
                                const QDateTime& proof) const;
    const DssView& dssView(qint64 end) const;
    std::optional<Proof> documentTimeStampProof(int index) const;
    const TrustStore& trustStore() const;
    const DssData& dssData() const;
};

void SignatureVerifier::Impl::load(const QString& path)
{
    const QFileInfo info(path);
    file.setFileName(path);
    if (!info.exists()) {
        failure = pdfStateReason(PdfState::Missing);
        return;
    }
    // A folder, a pipe or a device by a PDF's name, or a file we may not read: there is
    // something, but nothing we can read as a PDF (a pipe is never opened: it could block).
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        failure = pdfStateReason(PdfState::Damaged);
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
        signatures = findSignatures(*whole);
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

QString SignatureVerifier::Impl::problemOf(FoundSignature sig, Checked& out,
                                           bool withLaterRevisions) const
{
    // Until the CMS is read, every problem is one of the signature's form.
    out.failed = FailedCheck::Format;
    Oh range = sig.dict.getKey("/ByteRange");
    if (!range.isArray() || range.isIndirect() || range.getArrayNItems() != 4)
        return QStringLiteral("o intervalo assinado (/ByteRange) não tem quatro números inteiros");
    qint64 v[4];
    for (int i = 0; i < 4; ++i) {
        Oh item = range.getArrayItem(i);
        if (item.isIndirect() || !item.isInteger())
            return QStringLiteral(
                "o intervalo assinado (/ByteRange) não tem quatro números inteiros");
        v[i] = item.getIntValue();
    }
    const qint64 a = v[1], b = v[2], c = v[3];
    if (v[0] != 0 || a <= 0 || b <= a + 1 || c < 0 || b > size || c > size - b)
        return QStringLiteral("o intervalo assinado (/ByteRange) não corresponde ao arquivo");
    out.contentsAt = a;
    out.signedEnd = b + c;

    // The gap must be exactly the /Contents string of this dictionary, as written in the file.
    Oh contents = sig.dict.getKey("/Contents");
    const auto entries = whole->getXRefTable();
    const auto owner = entries.find(sig.owner);
    if (!contents.isString() || owner == entries.end() || owner->second.getType() != 1 ||
        contents.getParsedOffset() != a)
        return QStringLiteral("o intervalo assinado (/ByteRange) não exclui exatamente o conteúdo "
                              "(/Contents) da assinatura");
    if (data[a] != '<' || data[b - 1] != '>')
        return QStringLiteral("o intervalo assinado (/ByteRange) não exclui exatamente o conteúdo "
                              "(/Contents) da assinatura");
    for (qint64 i = a + 1; i < b - 1; ++i)
        if (!isHexDigit(data[i]))
            return QStringLiteral("há dados estranhos no trecho não assinado do arquivo");

    const RevisionEnd* rev = revisionHolding(ends, a);
    if (!rev || b + c < rev->eof || b + c > rev->limit)
        return QStringLiteral(
            "o intervalo assinado (/ByteRange) não cobre a revisão inteira do documento");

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
    const std::optional<CmsContent> expected = declaredContent(sig.dict, out.unsupportedFormat);
    if (expected) {
        out.cms = checkCmsSignature(der, hashRanges, *expected, dssData().certs.get());
        out.failed = out.cms.failed;
        if (out.cms.failed == FailedCheck::SignerCertificate)
            out.unidentifiedSigner = out.cms.problem;
        else if (!out.cms.ok)
            return out.cms.problem;
    }
    out.failed = FailedCheck::None;

    // What was written after the signed revision.
    if (!withLaterRevisions)
        return {};
    const QString problem = laterRevisionsProblem(sig, *rev, b + c, out);
    out.changedAfterSigning = !problem.isEmpty();
    if (out.changedAfterSigning)
        out.failed = FailedCheck::Changes;
    return problem;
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
            return QStringLiteral(
                "foram acrescentados objetos ao final do arquivo depois da assinatura, "
                "fora de uma revisão");
        later.coversWholeFile = false;
        later.addedAfter << QStringLiteral("dados depois do fim do arquivo");
    }
    // Each revision after the signed one names a cross-reference section of its own. One that
    // points back declares nothing: its objects are read only by the readers that rebuild the
    // table.
    for (size_t i = size_t(&rev - ends.data()) + 1; i < ends.size(); ++i) {
        const RevisionEnd &before = ends[i - 1], &end = ends[i];
        if ((end.xref < before.eof || end.xref >= end.startxrefAt) &&
            holdsPdfObjects(data, before.limit, end.startxrefAt))
            return QStringLiteral("foram acrescentados objetos ao arquivo depois da assinatura, "
                                  "fora de uma revisão");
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
        rules.fieldLocks = fieldLocks(*signedRevision, signedDict);
        // A signature added later counts only when it was written after this one and its own
        // bytes and CMS check; whether it is trusted is weighed in judge().
        rules.laterSignatureVerifies = [&](Oh laterSig, bool shows) {
            if (!laterSignatureIntact(laterSig, rev.eof))
                return false;
            if (shows)
                later.laterVisible.push_back(laterSig);
            return true;
        };
        const ChangeAnalysis analysis = changeAfterSigning(*signedRevision, *whole, rules);
        later.addedAfter = analysis.additions + later.addedAfter;
        return analysis.problem;
    } catch (const std::exception&) {
        return QStringLiteral("a revisão assinada do documento não pôde ser lida");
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
    return dssView(size).data;
}

namespace {

// The revocation data of `cms` and of the document's /DSS (the CRLs stay theirs).
RevocationData revocationOf(const CmsCheck& cms, const DssData& dss)
{
    RevocationData revocation;
    for (const auto& crl : cms.crls)
        revocation.crls.push_back(crl.get());
    for (const auto& crl : dss.crls)
        revocation.crls.push_back(crl.get());
    revocation.ocsps = cms.ocsps;
    revocation.ocsps.insert(revocation.ocsps.end(), dss.ocsps.begin(), dss.ocsps.end());
    return revocation;
}

// A time-stamp's time proves nothing when it lies ahead of the clock.
bool notInTheFuture(const QDateTime& t)
{
    return t <= QDateTime::currentDateTimeUtc().addSecs(300);
}

} // namespace

std::optional<SignatureVerifier::Impl::Proof>
SignatureVerifier::Impl::documentTimeStampProof(int index) const
{
    if (const auto it = stampProofs.find(index); it != stampProofs.end())
        return it->second;
    std::optional<Proof> proof;
    stampProofs[index] = proof; // a loop through broken files finds nothing
    try {
        Checked checked;
        const CmsCheck& cms = checked.cms;
        if (problemOf(signatures[size_t(index)], checked, false).isEmpty() && cms.ok &&
            cms.genTime.isValid() && notInTheFuture(cms.genTime)) {
            const RevocationData revocation = revocationOf(cms, dssData());
            const auto untrusted = joined({cms.certs.get(), dssData().certs.get()});
            const TrustCheck tsa =
                checkTrust(trustStore(), cms.signer.get(), untrusted.get(), revocation, cms.genTime,
                           SignerRole::TimeStampAuthority);
            if (tsa.outcome == TrustCheck::Outcome::Trusted) {
                SignerCertificate identity;
                readIdentity(cms.signer.get(), identity);
                proof = Proof{cms.genTime, identity.holder, checked.contentsAt, checked.signedEnd,
                              std::make_shared<const CmsCheck>(std::move(checked.cms))};
            }
        }
    } catch (const std::exception&) {
    }
    stampProofs[index] = proof;
    return proof;
}

void SignatureVerifier::Impl::judgeProof(Checked& checked, const RevocationData& revocation,
                                         SignatureResult& r) const
{
    const CmsCheck& cms = checked.cms;
    const DssData& validation = dssData();
    const auto take = [&](const QDateTime& t, TimeProof kind, const QString& server,
                          const std::shared_ptr<const CmsCheck>& token) {
        if (!r.signingTime.isValid() || t < r.signingTime) {
            r.signingTime = t;
            r.timeProof = kind;
            r.timeStampServer = server;
            checked.proofStamp = token;
        }
    };
    // Its own time-stamp, over the signature value.
    if (!cms.timeStampToken.isEmpty()) {
        auto token =
            std::make_shared<CmsCheck>(checkTimeStampToken(cms.timeStampToken, cms.signatureValue));
        const CmsCheck& stamp = *token;
        if (!stamp.ok) {
            r.timeStampProblem = stamp.problem;
        } else if (!notInTheFuture(stamp.genTime)) {
            r.timeStampProblem = QStringLiteral("a data do carimbo do tempo é futura");
        } else {
            const auto untrusted =
                joined({stamp.certs.get(), cms.certs.get(), validation.certs.get()});
            const TrustCheck tsa =
                checkTrust(trustStore(), stamp.signer.get(), untrusted.get(), revocation,
                           stamp.genTime, SignerRole::TimeStampAuthority);
            if (tsa.outcome == TrustCheck::Outcome::Trusted)
                take(stamp.genTime, TimeProof::SignatureTimeStamp, stamp.signerName, token);
            else
                r.timeStampProblem = tsa.reason;
        }
    }
    // A document time-stamp written after it, whose signed bytes hold this whole signature.
    for (size_t j = 0; j < signatures.size(); ++j) {
        Oh dict = signatures[j].dict;
        if (!dict.getKey("/Type").isNameAndEquals("/DocTimeStamp") &&
            !dict.getKey("/SubFilter").isNameAndEquals("/ETSI.RFC3161"))
            continue;
        const std::optional<Proof> proof = documentTimeStampProof(int(j));
        if (proof && checked.signedEnd > 0 && proof->contentsAt >= checked.signedEnd)
            take(proof->time, TimeProof::DocumentTimeStamp, proof->server, proof->token);
    }
    r.timeFromTimestamp = r.signingTime.isValid();
}

void SignatureVerifier::Impl::judgeTrust(Checked& checked, SignatureResult& r) const
{
    const CmsCheck& cms = checked.cms;
    const DssData& validation = dssData();
    const RevocationData revocation = revocationOf(cms, validation);

    // The time it is judged at: a proof of existence, else the current time. A document
    // time-stamp proves its own time.
    if (cms.genTime.isValid()) {
        r.signingTime = cms.genTime;
        r.timeFromTimestamp = true;
        r.timeProof = TimeProof::DocumentTimeStamp;
        r.timeStampServer = r.certificate.holder;
    } else {
        judgeProof(checked, revocation, r);
    }

    const auto untrusted = joined({cms.certs.get(), validation.certs.get()});
    // A document time-stamp's signer is a time-stamp authority; its own time proves nothing
    // about its own chain.
    const TrustCheck check =
        checkTrust(trustStore(), cms.signer.get(), untrusted.get(), revocation, r.signingTime,
                   cms.genTime.isValid() ? SignerRole::TimeStampAuthority : SignerRole::Signer);
    r.certificate.trusted = check.outcome == TrustCheck::Outcome::Trusted;
    r.certificate.trustReason = check.trustReason;
    r.certificate.revocationChecked = check.revocationChecked;
    r.certificate.revocation = check.signerRevocation;

    // Each problem found, with its check and what would settle it; the first one leads.
    struct Found
    {
        QString reason;
        FailedCheck check;
        QString hint;
    };
    std::vector<Found> found;
    if (!cms.weakDigest.isEmpty())
        found.push_back({weakDigestReason(cms.weakDigest), FailedCheck::Cryptography,
                         QStringLiteral("Peça ao assinante uma nova assinatura, feita com "
                                        "SHA-256.")});
    switch (check.outcome) {
    case TrustCheck::Outcome::Trusted:
        if (const auto weak = weakAlgorithmIn(check.chain.get(), r.signingTime))
            found.push_back({weak->reason, FailedCheck::Cryptography, weak->hint});
        break;
    case TrustCheck::Outcome::NoTrustedRoot:
    case TrustCheck::Outcome::NotForSigning:
        found.push_back({check.reason, FailedCheck::Chain, check.hint});
        break;
    case TrustCheck::Outcome::OutsideValidity:
    case TrustCheck::Outcome::Revoked:
    case TrustCheck::Outcome::NotYetValid:
        found.push_back({check.reason, FailedCheck::Time, check.hint});
        break;
    }
    QStringList reasons;
    for (const Found& f : found)
        reasons << f.reason;
    // A time-stamp proves the signature older than its certificate: it was not made with it.
    r.status = check.outcome == TrustCheck::Outcome::NotYetValid ? SignatureStatus::Invalid
               : found.empty()                                   ? SignatureStatus::Valid
                                                                 : SignatureStatus::Indeterminate;
    r.reason = reasons.join(QStringLiteral("; "));
    if (!found.empty()) {
        const auto lead =
            check.outcome == TrustCheck::Outcome::NotYetValid ? found.back() : found.front();
        r.failedCheck = lead.check;
        r.hint = lead.hint;
    }
    r.qualified = r.status == SignatureStatus::Valid && r.certificate.icpBrasilPolicy;
}

const SignatureVerifier::Impl::DssView& SignatureVerifier::Impl::dssView(qint64 end) const
{
    std::shared_ptr<const DssView>& kept = dssViews[end];
    if (!kept) {
        auto view = std::make_shared<DssView>();
        if (end >= size) {
            view->data = readDss(*whole);
            view->writtenAt = dssWrittenAt(*whole);
        } else {
            const auto revision = openPdf(data, end, file.fileName());
            view->data = readDss(*revision);
            view->writtenAt = dssWrittenAt(*revision);
        }
        kept = std::move(view);
    }
    return *kept;
}

// Whether `holder`'s signer can be judged at `at` with what the document holds, without the
// network: its chain reaches a trusted anchor, every certificate below the anchor is carried
// by `holder`, by `carrier` (when given) or by the /DSS of `view`, and the revocation data
// there gives the status of each of them at that time.
bool SignatureVerifier::Impl::chainComplete(const CmsCheck& holder, const CmsCheck* carrier,
                                            const DssView& view, const QDateTime& at,
                                            SignerRole role) const
{
    const auto carried = joined(
        {holder.certs.get(), carrier ? carrier->certs.get() : nullptr, view.data.certs.get()});
    RevocationData revocation = revocationOf(holder, view.data);
    if (carrier) {
        for (const auto& crl : carrier->crls)
            revocation.crls.push_back(crl.get());
        revocation.ocsps.insert(revocation.ocsps.end(), carrier->ocsps.begin(),
                                carrier->ocsps.end());
    }
    const TrustCheck check =
        checkTrust(trustStore(), holder.signer.get(), carried.get(), revocation, at, role);
    if (check.outcome != TrustCheck::Outcome::Trusted || !check.chainRevocationComplete)
        return false;
    const int length = check.chain ? sk_X509_num(check.chain.get()) : 0;
    for (int i = 0; i + 1 < length; ++i)
        if (!holds(carried.get(), sk_X509_value(check.chain.get(), i)))
            return false;
    return length > 0;
}

// B-LT: a /DSS written after the signature, which with the signature completes the chains of
// its signer (judged at `proof`) and of the authority of the time-stamp that proves it.
bool SignatureVerifier::Impl::validationDataComplete(const Checked& checked, const DssView& view,
                                                     const QDateTime& proof) const
{
    return checked.proofStamp && checked.signedEnd > 0 && view.writtenAt > checked.signedEnd &&
           chainComplete(checked.cms, nullptr, view, proof, SignerRole::Signer) &&
           chainComplete(*checked.proofStamp, &checked.cms, view, checked.proofStamp->genTime,
                         SignerRole::TimeStampAuthority);
}

void SignatureVerifier::Impl::judgeLevel(const Checked& checked, SignatureResult& r) const
{
    r.level = SignatureLevel::None;
    r.levelMissing.clear();
    if (r.status != SignatureStatus::Valid)
        return;
    const QString needsDss = QStringLiteral("faltam dados de validação (DSS)");
    if (r.isDocumentTimestamp) {
        // No level of its own; what keeps it provable is its authority's validation data.
        const DssView& view = dssView(size);
        if (view.writtenAt <= checked.signedEnd ||
            !chainComplete(checked.cms, nullptr, view, checked.cms.genTime,
                           SignerRole::TimeStampAuthority))
            r.levelMissing = needsDss;
        return;
    }
    r.level = SignatureLevel::BB;
    if (r.timeProof == TimeProof::None || !checked.proofStamp) {
        r.levelMissing = QStringLiteral("falta um carimbo do tempo");
    } else {
        r.level = SignatureLevel::BT;
        // A document time-stamp written after it whose signed bytes hold a /DSS that completes
        // it: B-LTA.
        for (size_t j = 0; j < signatures.size() && r.level != SignatureLevel::BLTA; ++j) {
            Oh dict = signatures[j].dict;
            if (!dict.getKey("/Type").isNameAndEquals("/DocTimeStamp") &&
                !dict.getKey("/SubFilter").isNameAndEquals("/ETSI.RFC3161"))
                continue;
            const std::optional<Proof> stamp = documentTimeStampProof(int(j));
            if (stamp && stamp->contentsAt >= checked.signedEnd &&
                validationDataComplete(checked, dssView(stamp->signedEnd), r.signingTime))
                r.level = SignatureLevel::BLTA;
        }
        if (r.level != SignatureLevel::BLTA) {
            if (validationDataComplete(checked, dssView(size), r.signingTime)) {
                r.level = SignatureLevel::BLT;
                r.levelMissing =
                    QStringLiteral("falta um carimbo do tempo de documento depois do DSS");
            } else {
                r.levelMissing = needsDss;
            }
        }
    }
    // The level the policy asks for.
    if (const SignaturePolicy* policy = r.policyOid.isEmpty() ? nullptr : policyByOid(r.policyOid))
        if (const SignatureLevel needed = levelFor(policy->family); r.level < needed)
            r.policyProblem =
                QStringLiteral("a política %1 exige o nível %2, mas a assinatura "
                               "alcança só o nível %3")
                    .arg(policy->family, signatureLevelName(needed), signatureLevelName(r.level));
}

SignatureResult SignatureVerifier::Impl::judge(int index) const
{
    if (const auto it = results.find(index); it != results.end())
        return it->second;
    SignatureResult r;
    if (index < 0 || index >= int(signatures.size())) {
        r.reason = QStringLiteral("assinatura inexistente");
        r.integrityProblem = r.reason;
        r.failedCheck = FailedCheck::Format;
        return r;
    }
    judging.insert(index);
    FoundSignature sig = signatures[size_t(index)];
    Checked checked;
    QString problem;
    bool integrityKnown = false;
    try {
        const auto text = [&](const char* key) {
            Oh v = sig.dict.getKey(key);
            return v.isString() ? signatureText(v) : QString();
        };
        r.declaredName = text("/Name");
        r.pdfDate = text("/M");
        r.declaredTime = readPdfDate(r.pdfDate);
        r.reasonText = text("/Reason");
        r.location = text("/Location");
        r.contactInfo = text("/ContactInfo");
        const auto name = [&](const char* key) {
            Oh v = sig.dict.getKey(key);
            return v.isName() ? QString::fromStdString(v.getName()).mid(1) : QString();
        };
        r.filter = name("/Filter");
        r.subFilter = name("/SubFilter");
        r.isDocumentTimestamp = sig.dict.getKey("/Type").isNameAndEquals("/DocTimeStamp") ||
                                r.subFilter == QLatin1String("ETSI.RFC3161");
        problem = problemOf(sig, checked);
        // A dictionary that calls itself a time-stamp over a CMS that holds none is not one.
        if (checked.cms.content && *checked.cms.content != CmsContent::TimeStampToken)
            r.isDocumentTimestamp = false;
        // (A time-stamp's own signing-time is its authority's, and its time is its genTime.)
        if (!r.declaredTime.isValid() && !r.isDocumentTimestamp)
            r.declaredTime = checked.cms.claimedTime;
        r.policyOid = checked.cms.policyOid;
        r.policyName = signaturePolicyName(r.policyOid);
        if (!r.policyOid.isEmpty()) {
            const SignaturePolicy* policy = policyByOid(r.policyOid);
            r.policyHash = !policy                                ? PolicyHashCheck::UnknownPolicy
                           : samePolicyHash(checked.cms, *policy) ? PolicyHashCheck::Matches
                                                                  : PolicyHashCheck::Differs;
        }
        if (!problem.isEmpty()) {
            r.integrity =
                checked.changedAfterSigning ? Integrity::ChangedAfterSigning : Integrity::Damaged;
            r.integrityProblem = problem;
        } else if (!checked.unsupportedFormat.isEmpty()) {
            r.integrity = Integrity::Unchecked;
            r.integrityProblem =
                QStringLiteral("o formato de assinatura %1 não é suportado; a assinatura não pôde "
                               "ser conferida")
                    .arg(checked.unsupportedFormat);
        } else if (!checked.cms.ok && !checked.unidentifiedSigner.isEmpty()) {
            // Without the certificate the signature value was never checked.
            r.integrity = Integrity::Unchecked;
            r.integrityProblem = checked.unidentifiedSigner;
        } else if (!checked.cms.weakDigest.isEmpty()) {
            r.integrity = Integrity::WeakDigest;
            r.integrityProblem = weakDigestReason(checked.cms.weakDigest);
        } else {
            r.integrity = Integrity::Intact;
        }
        integrityKnown = true;
        readIdentity(checked.cms.signer.get(), r.certificate);
        r.coversWholeFile = checked.coversWholeFile;
        r.addedAfter = checked.addedAfter;
        r.certificationP = certificationP(*whole, sig.dict);
        if (!problem.isEmpty()) {
            // Judged below.
        } else if (!checked.unsupportedFormat.isEmpty()) {
            r.status = SignatureStatus::Indeterminate;
            r.reason = r.integrityProblem;
            r.failedCheck = FailedCheck::Format;
            r.hint = QStringLiteral("Confira esta assinatura com um verificador que leia o "
                                    "formato %1.")
                         .arg(checked.unsupportedFormat);
        } else if (!checked.unidentifiedSigner.isEmpty()) {
            r.status = SignatureStatus::Indeterminate;
            r.reason = checked.unidentifiedSigner;
            r.failedCheck = FailedCheck::SignerCertificate;
            r.hint = checked.cms.signer
                         ? QStringLiteral("Peça ao assinante uma nova assinatura: o certificado "
                                          "que acompanha esta não é o que ele assinou.")
                         : hintFor(FailedCheck::SignerCertificate);
        } else {
            judgeTrust(checked, r);
        }
        if (problem.isEmpty() && r.status == SignatureStatus::Valid)
            for (const Oh& laterSig : checked.laterVisible)
                if (!laterSignatureValid(laterSig)) {
                    r.status = SignatureStatus::Indeterminate;
                    r.qualified = false;
                    r.reason = QStringLiteral(
                        "uma assinatura visível acrescentada depois desta não pôde ser "
                        "confirmada");
                    r.failedCheck = FailedCheck::Changes;
                    r.hint = QStringLiteral("Confira a assinatura visível acrescentada depois "
                                            "desta: enquanto ela não for válida, esta também não "
                                            "pode ser.");
                    break;
                }
    } catch (const std::exception&) {
        problem = QStringLiteral("a assinatura não pôde ser lida");
        checked.failed = FailedCheck::Format;
    }
    if (!integrityKnown) {
        r.integrity = Integrity::Damaged;
        r.integrityProblem = problem;
    }
    if (!problem.isEmpty()) {
        r.status = SignatureStatus::Invalid;
        r.reason = problem;
        r.qualified = false;
        r.failedCheck = checked.failed == FailedCheck::None ? FailedCheck::Format : checked.failed;
        r.hint = hintFor(r.failedCheck);
    }
    try {
        judgeLevel(checked, r);
    } catch (const std::exception&) {
        r.level = SignatureLevel::None;
        r.levelMissing.clear();
    }
    judging.erase(index);
    results[index] = r;
    return r;
}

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
        return problemOf(signatures[size_t(i)], checked, false).isEmpty() &&
               checked.unsupportedFormat.isEmpty() && checked.unidentifiedSigner.isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

// A signature that passes everything itself: integrity, the change rules for what came after
// it, and trust. One still being judged (signatures that refer to each other in a loop) does
// not.
bool SignatureVerifier::Impl::laterSignatureValid(QPDFObjectHandle sigDict) const
{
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

SignatureResult SignatureVerifier::result(int index) const
{
    return d->judge(index);
}
