#pragma once
// The one question a start asks before its outputs would replace files that exist: the list of
// those files and the buttons "Substituir", "Manter os dois" (the new outputs take numbered
// names, "Nome (2).pdf") and "Cancelar".

#include "core/jobs/OutputNames.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The question's text for `existentes` (at most kMaxListados names, then how many more).
QString textoSubstituir(const QStringList& existentes);
constexpr int kMaxListados = 10;

// Asks the question when `existentes` is not empty (through Dialogs); Substituir without a
// question when it is. nullopt when the user cancels.
std::optional<SaidasExistentes> perguntarSubstituir(QWidget* parent, const QStringList& existentes);
