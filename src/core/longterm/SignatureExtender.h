#pragma once
// Extending the signatures of a signed file so that they can still be checked years on: for
// every signature and document time-stamp already in it (whoever made them), the certificate
// chains of its signer and of its time-stamp authority up to a trusted root, and the current
// revocation status of every certificate but the root, go into one document security store
// update (B-LT); for B-LTA a document time-stamp follows over the whole. A file that already
// ends with a document time-stamp gets the validation data of that time-stamp and then a new
// one: its archive time-stamp renewed. A signature whose revocation data the store holds
// already (its VRI entry) under a later document time-stamp is left as it is: that data is
// what the archive time-stamp protects, and its certificates may have expired since.
// The input is never changed; the output appears under its name only when it is complete and
// has been read back.

#include "core/revocation/RevocationFetch.h"
#include "core/signing/TimestampClient.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

class TrustStore;

enum class LongTermLevel
{
    BLT,  // validation data
    BLTA, // validation data and a document time-stamp
};

// "B-LT", "B-LTA"; and back (nothing for another text).
QString longTermLevelName(LongTermLevel level);
std::optional<LongTermLevel> longTermLevelFromName(const QString& name);

// Revocation answers kept for the files of one run: a batch signed by one certificate asks
// once for each certificate of its chains (a failure too: it ends the run anyway).
class RevocationMemo
{
public:
    // The answer about `cert`, asked now or kept from before; valid as long as the memo.
    const FetchedStatus& fetch(X509* cert, X509* issuer, const RevocationOptions& options);

private:
    std::mutex mutex_;
    std::map<QByteArray, FetchedStatus> statuses_; // by the certificate's DER
};

struct ExtendOptions
{
    LongTermLevel level = LongTermLevel::BLTA;
    TimestampOptions timestamp; // for B-LTA: the server of the document time-stamp
    RevocationOptions revocation;
    // The roots the chains must reach (and the intermediates that help), as the verifier
    // reads them.
    std::shared_ptr<const TrustStore> trust;
    // Answers shared with the other files of the run; null: every status is asked afresh.
    std::shared_ptr<RevocationMemo> memo;
};

struct ExtendOutcome
{
    QString failure;     // Portuguese, naming the certificate or server; empty on success
    int signatures = 0;  // the signatures and time-stamps extended (the archived ones left out)
    Timestamp timestamp; // the new document time-stamp (B-LTA)
    bool ok() const { return failure.isEmpty(); }
};

ExtendOutcome extendSignatures(const QString& input, const ExtendOptions& options,
                               const QString& output);
