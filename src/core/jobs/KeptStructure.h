#pragma once
// The carrying of bookmarks, attachments, links, form fields and metadata as the jobs use it:
// what a carry left out, recorded in the job's report, and the words that name it.

#include "core/jobs/JobReport.h"
#include "core/pdf/CarriedStructure.h"

#include <QString>

// Records in `report` what carrying into `output` left out (nothing when all was kept).
void anotarNaoMantido(JobReport& report, const QString& output, const CarryResult& carried);

// The line that names it: "anexos não mantidos no PDF/A: planilha.csv", "conteúdo ativo não
// mantido: JavaScript", ...
QString textoNaoMantido(const JobNotKept& item);
