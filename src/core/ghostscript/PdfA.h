#pragma once
// What every PDF/A vector carries besides "-dPDFA=2": RGB colour conversion, read access to
// the sRGB profile and our definition file that declares the output intent.

#include <QString>
#include <string>
#include <vector>

// The sRGB ICC profile used as the output intent (empty when none is installed).
QString pdfaIccProfile();

// Writes the PDF/A definition file into `folder` and returns its path ("" on failure).
QString writePdfaDefinition(const QString& folder);

// "-sColorConversionStrategy=RGB" and "--permit-file-read=<profile folder>/".
std::vector<std::string> pdfaOptionArgs();
