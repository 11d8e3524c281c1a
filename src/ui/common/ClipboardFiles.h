#pragma once
// The files of a file-manager copy on the clipboard, or of files dragged from it.

#include <QStringList>
#include <optional>

class QMimeData;

// The local files of `mime` (the clipboard's content or a drop's), in their order; nullopt when
// it holds no files (text only, or nothing).
std::optional<QStringList> arquivosDe(const QMimeData* mime);
