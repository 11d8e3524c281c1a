#include "StartCheck.h"

#include "JobReport.h"
#include "pdf/PdfInspection.h"

std::optional<Refusal> checkListedPdfs(const QStringList& files)
{
    for (const auto& f : files) {
        const PdfInfo info = inspectPdf(f);
        if (info.state == PdfState::Locked)
            return Refusal{QStringLiteral("ALERTA"), lockedListMessage(f)};
        if (!info.ok())
            return Refusal{QStringLiteral("ALERTA"), damagedListMessage(f)};
    }
    return std::nullopt;
}
