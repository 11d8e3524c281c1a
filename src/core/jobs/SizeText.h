#pragma once
// Sizes as people read them in Brazil ("1,2 MB", decimal units as the split's limit counts
// them) and the line that says what an optimisation achieved. For people only: machine output
// gives plain byte counts.

#include "core/jobs/JobReport.h"

#include <QString>

// `bytes` in pt_BR with one decimal: "980 bytes", "12,3 kB", "1,2 MB", "3,4 GB".
QString tamanhoLegivel(qint64 bytes);

// The reduction in whole per cent, rounded (negative when the output grew; 0 for an empty
// input).
int percentualReducao(qint64 before, qint64 after);

// Below this reduction (per cent) a file "quase não reduziu".
constexpr int kReducaoMinima = 5;

// "de 2,4 MB para 1,1 MB (redução de 54%)"; under kReducaoMinima (or larger by less than 1%)
// "(quase não reduziu)"; a larger output "(ficou 20% maior)".
QString textoReducao(const JobSize& size);
