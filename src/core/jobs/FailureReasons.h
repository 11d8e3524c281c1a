#pragma once
// The libraries' own failure texts (Ghostscript, qpdf) turned into reasons a user can read. The
// inputs are read before any library processes them, so a library's failure never calls an
// input damaged: "arquivo danificado ou ilegível" is the reading's own reason.

#include <QString>

// The Portuguese reason for a library's error text `original` ("Error: /undefined in This",
// "Couldn't get page info.", a qpdf exception text), followed by a detail line with the
// original: "<reason>\nDetalhe: <original>". An empty `original` gives "".
QString motivoDeErroExterno(const QString& original);

// Only the Portuguese reason of the line above, without the detail.
QString motivoPortugues(const QString& original);

// The reason for a work folder (the run's own folder) that has no room left.
QString motivoPastaTrabalhoCheia();
