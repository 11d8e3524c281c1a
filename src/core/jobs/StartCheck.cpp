#include "core/jobs/StartCheck.h"

#include "core/jobs/JobReport.h"
#include "core/pdf/PdfInspection.h"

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
