// Fuzz target: the signature verifier over any file (signature search, byte ranges, CMS,
// revisions and changes after signing, trust).

#include "FuzzInput.h"
#include "core/verification/SignatureVerifier.h"
#include "core/verification/TrustAnchors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without the system store: reading it for every input would be most of the time spent.
    TrustAnchors anchors;
    anchors.useSystemStore = false;
    const SignatureVerifier verifier(fuzzInputFile(data, size), anchors);
    if (!verifier.loaded())
        return 0;
    const int n = verifier.numSignatures();
    for (int i = 0; i < n && i < 8; ++i) {
        const SignatureResult r = verifier.result(i);
        // A signature that is not intact always says why; only an intact one can be valid.
        if (r.integrityProblem.isEmpty() != (r.integrity == Integrity::Intact) ||
            (r.status == SignatureStatus::Valid && r.integrity != Integrity::Intact))
            std::abort();
    }
    if (verifier.result(n).status != SignatureStatus::Invalid) // out of range
        std::abort();
    return 0;
}
