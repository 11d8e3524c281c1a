#pragma once
// The desktop's shell: open a folder in the file manager, a file with its default program,
// a web or mail link. Tests install a recorder instead of opening windows.

#include "core/platform/Replaceable.h"

#include <QString>

class DesktopShell : public Replaceable<DesktopShell>
{
public:
    virtual ~DesktopShell() = default;
    virtual void openFolder(const QString& folder) = 0; // ExecExplorer
    virtual void openFile(const QString& file) = 0;
    virtual void openUrl(const QString& url) = 0;

    // The shell in use (the desktop's by default).
    static DesktopShell& instance();
};
