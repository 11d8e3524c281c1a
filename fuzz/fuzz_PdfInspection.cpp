// Fuzz target: the PDF inspection (lock state and page count) of any file.

#include "FuzzInput.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/pdf/PdfInspection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzInputFile(data, size);
    const PdfInfo info = inspectPdf(path);
    if (info.ok() && info.pages <= 0)
        std::abort(); // an inspected PDF always has pages
    (void)pdfStateReason(info.state);
    (void)startsAsPdf(path);
    return 0;
}
