#pragma once
// The document time-stamp update: one incremental update after a file with a signature
// dictionary /Type /DocTimeStamp (/SubFilter /ETSI.RFC3161) whose /Contents is an RFC 3161
// token over every byte of the new file but that /Contents, in an invisible field of the
// first page. The room kept for the token is measured with a first token of the same server
// and, should the real one still not fit, the update is made again with more room: a token is
// never cut.

#include "core/signing/TimestampClient.h"

#include <QString>

// Writes `source` followed by the update into the new file `target`, the token asked of
// `options.server`. The time-stamp (its failure in Portuguese, naming the server, when there
// is none; then nothing is written).
Timestamp writeDocumentTimestamp(const QString& source, const TimestampOptions& options,
                                 const QString& target);
