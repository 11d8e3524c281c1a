#pragma once
// Which algorithms of a certificate chain still prove a signature, in the spirit of the
// European cryptographic suites: RSA and DSA keys below 2048 bits and SHA-1 in a
// certificate's signature count only for signatures proven older than their end; MD5 in a
// certificate's signature never counts.

#include <QDateTime>
#include <QString>
#include <optional>

struct stack_st_X509;

struct WeakAlgorithm
{
    QString reason; // which certificate uses what (Portuguese), with the date a proof of
                    // existence would need to be older than, when there is one
    QString hint;   // what would settle it (Portuguese)
};

// The first algorithm of `chain` (the signer's certificate first, the trust anchor last) that
// no longer counts at `proof` (UTC; invalid when nothing proves the signature's time: judged
// at the current time): the key of every certificate, the signature of every certificate but
// the anchor's (an anchor is trusted as it is, whatever signs it). Nothing when all count.
std::optional<WeakAlgorithm> weakAlgorithmIn(stack_st_X509* chain, const QDateTime& proof);
