#pragma once
// The files of a file-manager copy on the clipboard.

#include <QStringList>
#include <optional>

// The local files on the clipboard, in their order; nullopt when it holds no files (text
// only, or nothing).
std::optional<QStringList> arquivosDaAreaDeTransferencia();
