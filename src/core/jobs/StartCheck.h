#pragma once
// Start validation results shared by every tab and by zolvane-cli.

#include <QString>
#include <QStringList>
#include <optional>

// A refused start: the message box's title and text.
struct Refusal
{
    QString title;
    QString text;
};

// Tests each listed PDF in order and stops at the first that cannot be used: a locked one
// gives the "ALERTA" password message, a damaged or missing one the "ALERTA" damaged message.
std::optional<Refusal> checkListedPdfs(const QStringList& files);
