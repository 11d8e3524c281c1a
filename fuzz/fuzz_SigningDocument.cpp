// Fuzz target: what the signer reads before any token is involved: the input PDF (open,
// repair, pages) and the stamp's JPEG.

#include "FuzzInput.h"
#include "core/signing/SigningDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SigningDocument doc;
    if (doc.loadFile(fuzzInputFile(data, size)) && doc.numPages() <= 0)
        std::abort(); // a loaded document always has pages
    (void)doc.setSignatureJpeg(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
