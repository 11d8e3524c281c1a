/*
 * Extends every signature of a signed PDF with validation data and, for B-LTA, adds a document
 * time-stamp over the result. signaturesOf reads the signatures, their /ByteRange ends and the
 * store's certificates and VRI keys. An Extender seeded with those certificates then takes each
 * signature that is not archived: it finds the signer, builds the chain through a growing
 * CertificatePool, fetching missing issuers, and asks each certificate's status through a
 * RevocationMemo. The collected DssAddition goes into a temporary DSS update, optionally
 * time-stamped, and the output replaces its target only after readsBack has confirmed the bytes,
 * the signature count and the stored certificates.
 */
#include "core/longterm/SignatureExtender.h"

#include "core/longterm/DocumentTimestamp.h"
#include "core/longterm/DssUpdate.h"
#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"
#include "core/platform/TempFile.h"
#include "core/signing/SignaturePlan.h"
#include "core/verification/SignatureSearch.h"
#include "core/verification/TrustStore.h"
#include "core/verification/ValidationData.h"

#include <QFile>
#include <QFileInfo>

#include <map>
#include <set>

namespace {

// i2d_X509 allocates the buffer that p points to, and ssl::Bytes takes it over. When encoding
// fails (n <= 0) the result is an empty array.
QByteArray derOf(X509* cert)
{
    unsigned char* p = nullptr;
    const int n = i2d_X509(cert, &p);
    const ssl::Bytes owned(p);
    return n > 0 ? QByteArray(reinterpret_cast<const char*>(p), n) : QByteArray();
}

// Uses the first common name of the subject when it converts to UTF-8; otherwise the whole subject
// in one-line form, or empty text when that cannot be had either.
QString nameOf(X509* cert)
{
    const X509_NAME* name = X509_get_subject_name(cert);
    const int i = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (i >= 0) {
        unsigned char* utf8 = nullptr;
        const int n =
            ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i)));
        const ssl::Bytes owned(utf8);
        if (n > 0)
            return QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    }
    char* line = X509_NAME_oneline(name, nullptr, 0);
    const QString text = QString::fromUtf8(line ? line : "");
    OPENSSL_free(line);
    return text;
}

// The time is converted to UTC and shown as day/month/year hours:minutes, followed by " UTC".
QString utcText(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" UTC");
}

// The result is null when the bytes do not parse as CMS.
ssl::Cms readCms(const QByteArray& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return ssl::Cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
}

// Every certificate met: those of the signatures, of the store, the shipped and imported
// intermediates and those fetched through the certificates' authority information.
class CertificatePool
{
public:
    // stack_ may be null if allocation failed; add and addAll then do nothing.
    CertificatePool() : stack_(sk_X509_new_null()) {}

    void add(X509* cert)
    {
        if (!cert || !stack_)
            return;
        // Duplicates are recognised by their DER, so the same certificate taken from a signature,
        // the store and AIA sits in the stack once.
        const QByteArray der = derOf(cert);
        if (!seen_.insert(der).second)
            return;
        // The stack keeps its own reference. If the push fails, that extra reference is given back
        // and the caller's stays untouched.
        X509_up_ref(cert);
        if (!sk_X509_push(stack_.get(), cert))
            X509_free(cert);
    }
    void addAll(STACK_OF(X509) * certs)
    {
        for (int i = 0; certs && i < sk_X509_num(certs); ++i)
            add(sk_X509_value(certs, i));
    }
    STACK_OF(X509) * stack() const { return stack_.get(); }

private:
    ssl::CertStack stack_; // holds a reference to each certificate
    std::set<QByteArray> seen_;
};

// While a chain is built, only a missing issuer, an untrusted root or a certificate whose
// signature does not check against its issuer's key stops it: expiry, usage and the like are
// the verifier's to judge.
int onlyMissingIssuers(int ok, X509_STORE_CTX* ctx)
{
    // Returning 1 lets X509_verify_cert go on past the error, and 0 stops it. An expired
    // certificate, for example, reaches the default branch and does not stop the chain.
    if (ok)
        return 1;
    switch (X509_STORE_CTX_get_error(ctx)) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return 0;
    default:
        return 1;
    }
}

// addition accumulates across every addSignature call, and pool_ keeps growing with them, so an
// issuer fetched for one signature is already there for the next. failure_ holds the reason of the
// last step that failed.
class Extender
{
public:
    // Chains are built from the signatures' own certificates, `known` (those the file's store
    // holds), the intermediates of the trust store and what the certificates' AIA gives.
    Extender(const ExtendOptions& options, STACK_OF(X509) * known) : options_(options)
    {
        // The pool starts with the store's certificates and the trust store's intermediates,
        // before any signature adds its own.
        pool_.addAll(known);
        if (options_.trust)
            pool_.addAll(options_.trust->intermediates());
    }

    // The validation data of the signature (or time-stamp) whose /Contents is `contents`, into
    // the addition. False (and `failure_` set) when some of it cannot be had.
    bool addSignature(const QByteArray& contents)
    {
        ssl::Cms cms = readCms(contents);
        if (!cms) {
            failure_ = QStringLiteral("uma das assinaturas do arquivo não pôde ser lida");
            return false;
        }
        DssAddition::Vri vri;
        vri.contents = contents;
        // The signature's signer goes into vri first; the signer of its time-stamp token, if there
        // is one, goes into the same entry.
        if (!addSigner(cms.get(), vri))
            return false;
        // The signature time-stamp token, whose authority's chain is needed as well.
        STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
        // Only the first SignerInfo is looked at, both here and in addSigner.
        CMS_SignerInfo* si =
            infos && sk_CMS_SignerInfo_num(infos) > 0 ? sk_CMS_SignerInfo_value(infos, 0) : nullptr;
        const int at =
            si ? CMS_unsigned_get_attr_by_NID(si, NID_id_smime_aa_timeStampToken, -1) : -1;
        if (at >= 0) {
            X509_ATTRIBUTE* attr = CMS_unsigned_get_attr(si, at);
            ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attr, 0);
            // The token is held as an encoded SEQUENCE; those bytes are parsed again as CMS. A
            // token that does not parse is passed over without failing.
            if (value && value->type == V_ASN1_SEQUENCE) {
                const ASN1_STRING* seq = value->value.sequence;
                ssl::Cms token =
                    readCms(QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(seq)),
                                       ASN1_STRING_length(seq)));
                if (token && !addSigner(token.get(), vri))
                    return false;
            }
        }
        // The VRI entry is added only once every part of it succeeded. Its certificate lists may
        // repeat what addition.certs already has; the update stores each value once.
        addition.vri.push_back(std::move(vri));
        return true;
    }

    QString failure() const { return failure_; }

    DssAddition addition;

private:
    // The signer of `cms`, its chain and their revocation status.
    bool addSigner(CMS_ContentInfo* cms, DssAddition::Vri& vri)
    {
        // The signature's own certificates go into the pool before the signer is looked up, so the
        // whole pool is searched, store certificates included.
        ssl::CertStack own(CMS_get1_certs(cms));
        pool_.addAll(own.get());
        STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
        CMS_SignerInfo* si =
            infos && sk_CMS_SignerInfo_num(infos) > 0 ? sk_CMS_SignerInfo_value(infos, 0) : nullptr;
        X509* signer = nullptr;
        for (int i = 0; si && !signer && i < sk_X509_num(pool_.stack()); ++i)
            if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(pool_.stack(), i)) == 0)
                signer = sk_X509_value(pool_.stack(), i);
        if (!signer) {
            failure_ = QStringLiteral("o certificado de quem assinou uma das assinaturas não "
                                      "está no arquivo");
            return false;
        }
        std::vector<ssl::Cert> chain;
        if (!buildChain(signer, chain))
            return false;
        // chain[0] is the signer and the last element the root. Status is asked for every
        // certificate except the root, each one against the next in the chain: a chain of three
        // makes two status requests.
        for (size_t i = 0; i < chain.size(); ++i) {
            const QByteArray der = derOf(chain[i].get());
            addition.certs.push_back(der);
            vri.certs.push_back(der);
            if (i + 1 < chain.size() && !addStatus(chain[i].get(), chain[i + 1].get(), vri))
                return false;
        }
        return true;
    }

    // The chain of `leaf` up to a trusted root, fetching missing issuers.
    bool buildChain(X509* leaf, std::vector<ssl::Cert>& chain)
    {
        // At most eight builds. Each one that ends on a missing issuer adds the fetched issuers to
        // the pool, and the next build uses them.
        for (int round = 0; round < 8; ++round) {
            ssl::StoreCtx ctx(X509_STORE_CTX_new());
            // Without a trust store no chain can be built, and the request ends with the chain
            // message.
            if (!ctx || !options_.trust ||
                X509_STORE_CTX_init(ctx.get(), options_.trust->store(), leaf, pool_.stack()) != 1) {
                failure_ =
                    QStringLiteral("não foi possível montar a cadeia de \"%1\"").arg(nameOf(leaf));
                return false;
            }
            // Validity dates are ignored, so a certificate that has expired still chains; only the
            // cases onlyMissingIssuers lets through stop the build.
            X509_STORE_CTX_set_flags(ctx.get(), X509_V_FLAG_NO_CHECK_TIME);
            X509_STORE_CTX_set_verify_cb(ctx.get(), onlyMissingIssuers);
            const bool done = X509_verify_cert(ctx.get()) == 1;
            // The chain built so far comes back even when verification failed; its last
            // certificate is the one whose issuer is fetched next.
            ssl::CertStack built(X509_STORE_CTX_get1_chain(ctx.get()));
            chain.clear();
            for (int i = 0; built && i < sk_X509_num(built.get()); ++i) {
                X509* c = sk_X509_value(built.get(), i);
                X509_up_ref(c);
                chain.emplace_back(c);
            }
            if (done && !chain.empty())
                return true;
            const int error = X509_STORE_CTX_get_error(ctx.get());
            X509* last = chain.empty() ? leaf : chain.back().get();
            if (error == X509_V_ERR_CERT_SIGNATURE_FAILURE ||
                error == X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE ||
                error == X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY) {
                X509* bad = X509_STORE_CTX_get_current_cert(ctx.get());
                failure_ = QStringLiteral("a assinatura do certificado \"%1\" não confere com a "
                                          "chave do emissor")
                               .arg(nameOf(bad ? bad : leaf));
                return false;
            }
            // Any other error that stopped the build is, by the callback, an untrusted self-signed
            // certificate, so the chain ends at a root that is not trusted.
            if (error != X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT &&
                error != X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY) {
                failure_ = QStringLiteral("a cadeia do certificado \"%1\" termina em \"%2\", que "
                                          "não é uma raiz confiável")
                               .arg(nameOf(leaf), nameOf(last));
                return false;
            }
            QString why;
            // The fetch uses the revocation options, and with them their time limit. why explains
            // an empty result when it has text.
            std::vector<ssl::Cert> issuers =
                fetchIssuerCertificates(last, options_.revocation, &why);
            if (issuers.empty()) {
                failure_ =
                    QStringLiteral("falta o certificado do emissor de \"%1\"%2")
                        .arg(nameOf(last), why.isEmpty() ? QString() : QStringLiteral(": ") + why);
                return false;
            }
            for (const ssl::Cert& c : issuers)
                pool_.add(c.get());
        }
        failure_ = QStringLiteral("a cadeia do certificado \"%1\" não chega a uma raiz "
                                  "confiável")
                       .arg(nameOf(leaf));
        return false;
    }

    // The revocation status of `cert`, asked once per certificate.
    bool addStatus(X509* cert, X509* issuer, DssAddition::Vri& vri)
    {
        // The answer is looked up in the memo before anything is asked, so a certificate shared by
        // several signatures is asked about once.
        const FetchedStatus& s = memo_->fetch(cert, issuer, options_.revocation);
        // A failed request and an unknown status both stop the extension, because neither proves
        // the certificate was good.
        if (!s.failure.isEmpty() || s.status == FetchedStatus::Status::Unknown) {
            failure_ = QStringLiteral("a situação do certificado \"%1\" não pôde ser "
                                      "confirmada%2")
                           .arg(nameOf(cert),
                                s.failure.isEmpty()
                                    ? QStringLiteral(" (situação desconhecida em %1)").arg(s.source)
                                    : QStringLiteral(": ") + s.failure);
            return false;
        }
        if (s.status == FetchedStatus::Status::Revoked) {
            failure_ = QStringLiteral("o certificado \"%1\" foi revogado em %2 (segundo %3)")
                           .arg(nameOf(cert), utcText(s.revokedAt), s.source);
            return false;
        }
        // The responder's certificates go in along with the response, so that the response itself
        // can be checked later.
        for (const ssl::Cert& c : s.responderCerts) {
            addition.certs.push_back(derOf(c.get()));
            vri.certs.push_back(derOf(c.get()));
        }
        if (!s.ocspResponse.isEmpty()) {
            addition.ocsps.push_back(s.ocspResponse);
            vri.ocsps.push_back(s.ocspResponse);
        }
        if (!s.crl.isEmpty()) {
            addition.crls.push_back(s.crl);
            vri.crls.push_back(s.crl);
        }
        return true;
    }

    const ExtendOptions& options_;
    CertificatePool pool_;
    // Asked once per certificate: in this file, or in every file of the run.
    std::shared_ptr<RevocationMemo> memo_ =
        options_.memo ? options_.memo : std::make_shared<RevocationMemo>();
    QString failure_;
};

QByteArray stringBytes(QPDFObjectHandle h)
{
    // The raw bytes of the PDF string, with any zero bytes kept, since the length comes from the
    // std::string.
    const std::string s = h.getStringValue();
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The signatures of a file, and the VRI entries of its store that hold revocation data.
struct FileSignatures
{
    struct One
    {
        QByteArray contents;  // the /Contents value
        qint64 coveredTo = 0; // where its /ByteRange ends
        bool documentTimestamp = false;
    };
    std::vector<One> list;
    std::set<QByteArray> keptKeys; // VRI keys with an OCSP response or a CRL
    ssl::CertStack storedCerts;    // the certificates of the store

    // Whether the validation data of `one` is kept already under a later document
    // time-stamp: then it is what an archive time-stamp protects and is not fetched again
    // (its certificates may have expired since, and their status be no longer served).
    bool archived(const One& one) const
    {
        // stampedTo is the furthest /ByteRange end of any document time-stamp. A signature
        // covering up to 1000, under a time-stamp covering up to 5000, with its key in keptKeys,
        // is archived. The latest time-stamp covers up to stampedTo itself, so it is never
        // archived.
        qint64 stampedTo = 0;
        for (const One& o : list)
            if (o.documentTimestamp)
                stampedTo = std::max(stampedTo, o.coveredTo);
        return one.coveredTo < stampedTo && keptKeys.count(vriKey(one.contents));
    }
};

// The signatures of `path`; nothing (and `error` set) when the file does not open.
std::optional<FileSignatures> signaturesOf(const QString& path, QString& error)
{
    QString why;
    const auto opened = openPdfForSigning(path, why);
    if (!opened) {
        error = QStringLiteral("%1 não pôde ser lido como PDF").arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    FileSignatures out;
    try {
        for (FoundSignature& s : findSignatures(opened->pdf)) {
            // A signature whose /Contents is not a string is left out of the list.
            if (!s.dict.getKey("/Contents").isString())
                continue;
            FileSignatures::One one;
            one.contents = stringBytes(s.dict.getKey("/Contents"));
            QPDFObjectHandle range = s.dict.getKey("/ByteRange");
            // The end is the second range's offset plus its length: [0 100 300 700] gives 1000. It
            // stays 0 unless the array holds four items and its last two are integers.
            if (range.isArray() && range.getArrayNItems() == 4 &&
                range.getArrayItem(2).isInteger() && range.getArrayItem(3).isInteger())
                one.coveredTo =
                    range.getArrayItem(2).getIntValue() + range.getArrayItem(3).getIntValue();
            // A document time-stamp is recognised either by /Type /DocTimeStamp or by /SubFilter
            // /ETSI.RFC3161.
            one.documentTimestamp = s.dict.getKey("/Type").isNameAndEquals("/DocTimeStamp") ||
                                    s.dict.getKey("/SubFilter").isNameAndEquals("/ETSI.RFC3161");
            out.list.push_back(std::move(one));
        }
        out.storedCerts = std::move(readDss(opened->pdf).certs);
        QPDFObjectHandle vri = opened->pdf.getRoot().getKey("/DSS").getKey("/VRI");
        if (vri.isDictionary())
            for (const std::string& key : vri.getKeys()) {
                QPDFObjectHandle entry = vri.getKey(key);
                const auto has = [&](const char* k) {
                    return entry.isDictionary() && entry.getKey(k).isArray() &&
                           entry.getKey(k).getArrayNItems() > 0;
                };
                // substr(1) drops the leading slash of the name key, and upper-casing makes it
                // match vriKey's upper-case hexadecimal.
                if (has("/OCSP") || has("/CRL"))
                    out.keptKeys.insert(QByteArray::fromStdString(key.substr(1)).toUpper());
            }
    } catch (const std::exception&) {
        error = QStringLiteral("as assinaturas de %1 não puderam ser lidas")
                    .arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    return out;
}

// What the written file must show: the input's bytes first, its signatures and the new
// time-stamp, and every certificate of the addition in its store.
bool readsBack(const QString& path, const QByteArray& input, const DssAddition& addition,
               size_t signatures, QString& error)
{
    QFile f(path);
    // The written file must start with every byte of the input; a shorter read or any differing
    // byte refuses it.
    if (!f.open(QIODevice::ReadOnly) || f.read(input.size()) != input) {
        error = QStringLiteral("o arquivo gravado não começa pelo arquivo original");
        return false;
    }
    f.close();
    const auto found = signaturesOf(path, error);
    if (!found)
        return false;
    // The expected count includes archived signatures and, for B-LTA, the new time-stamp.
    if (found->list.size() != signatures) {
        error = QStringLiteral("o arquivo gravado não mostra as assinaturas esperadas");
        return false;
    }
    QString why;
    const auto opened = openPdfForSigning(path, why);
    // If the file cannot be opened again, the set of stored certificates is empty, and any
    // certificate in the addition then fails the check.
    const DssData dss = opened ? readDss(opened->pdf) : DssData{};
    std::set<QByteArray> stored;
    for (int i = 0; dss.certs && i < sk_X509_num(dss.certs.get()); ++i)
        stored.insert(derOf(sk_X509_value(dss.certs.get(), i)));
    for (const QByteArray& der : addition.certs)
        if (!stored.count(der)) {
            error = QStringLiteral("o arquivo gravado não mostra os dados de validação");
            return false;
        }
    return true;
}

} // namespace

// Entries are keyed by the certificate's DER. The lock is not held during the network request, so
// other files can look up answers meanwhile.
const FetchedStatus& RevocationMemo::fetch(X509* cert, X509* issuer,
                                           const RevocationOptions& options)
{
    const QByteArray key = derOf(cert);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = statuses_.find(key);
        if (found != statuses_.end())
            return found->second;
    }
    // Two threads may fetch the same certificate at once; emplace keeps whichever answer arrives
    // first and drops the other.
    FetchedStatus status = fetchRevocationStatus(cert, issuer, options);
    const std::lock_guard<std::mutex> lock(mutex_);
    // Another file may have asked meanwhile: the first answer stays (entries are never removed,
    // so the reference holds as long as the memo).
    return statuses_.emplace(key, std::move(status)).first->second;
}

QString longTermLevelName(LongTermLevel level)
{
    return level == LongTermLevel::BLT ? QStringLiteral("B-LT") : QStringLiteral("B-LTA");
}

std::optional<LongTermLevel> longTermLevelFromName(const QString& name)
{
    // The name is trimmed and compared in upper case, so " b-lta " gives BLTA; any other text
    // gives nothing.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("B-LT"))
        return LongTermLevel::BLT;
    if (n == QLatin1String("B-LTA"))
        return LongTermLevel::BLTA;
    return std::nullopt;
}

ExtendOutcome extendSignatures(const QString& input, const ExtendOptions& options,
                               const QString& output)
{
    ExtendOutcome out;
    // This is checked here too, because extendSignatures can be called without
    // ExtendRequest::validate.
    if (sameFile(input, output)) {
        out.failure = QStringLiteral("a saída não pode ser o próprio arquivo de entrada");
        return out;
    }
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        out.failure = QStringLiteral("não foi possível ler %1").arg(QFileInfo(input).fileName());
        return out;
    }
    // The input's bytes are kept so that readsBack can check the output starts with them.
    const QByteArray original = in.readAll();
    in.close();
    const auto found = signaturesOf(input, out.failure);
    if (!found)
        return out;
    if (found->list.empty()) {
        out.failure =
            QStringLiteral("%1 não tem assinaturas para estender").arg(QFileInfo(input).fileName());
        return out;
    }

    // The Extender is created only after the file has been read, because the store's certificates
    // seed its pool.
    Extender extender(options, found->storedCerts.get());
    for (const FileSignatures::One& one : found->list) {
        // Archived signatures are skipped and not counted in out.signatures.
        if (found->archived(one))
            continue;
        if (!extender.addSignature(one.contents)) {
            out.failure = extender.failure();
            return out;
        }
        ++out.signatures;
    }

    TempFile withDss(temporarySibling(output));
    // The DSS update is always written first; for B-LTA the time-stamp is then applied over that
    // temporary file.
    if (!writeDssUpdate(input, extender.addition, withDss.path(), out.failure))
        return out;
    std::optional<TempFile> stamped;
    if (options.level == LongTermLevel::BLTA) {
        stamped.emplace(temporarySibling(output));
        out.timestamp = writeDocumentTimestamp(withDss.path(), options.timestamp, stamped->path());
        if (!out.timestamp.ok()) {
            out.failure = out.timestamp.failure;
            return out;
        }
    }
    TempFile& result = stamped ? *stamped : withDss;
    // found->list counts every signature of the input, archived ones included; B-LTA adds one
    // time-stamp.
    const size_t expected = found->list.size() + (stamped ? 1 : 0);
    QString why;
    if (!readsBack(result.path(), original, extender.addition, expected, why)) {
        out.failure = why;
        return out;
    }
    if (!replaceFile(result.path(), output)) {
        out.failure = QStringLiteral("não foi possível gravar %1").arg(output);
        return out;
    }
    // release is reached only after replaceFile has put the result under the output's name.
    result.release();
    return out;
}
