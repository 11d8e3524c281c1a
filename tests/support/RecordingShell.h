#pragma once
// A desktop shell for tests: records every folder, file and link it is asked to open instead
// of opening windows. Installed for as long as the object lives.

#include "core/platform/DesktopShell.h"

#include <QString>
#include <QStringList>

class RecordingShell final : public DesktopShell
{
public:
    RecordingShell() { DesktopShell::install(this); }
    ~RecordingShell() override { DesktopShell::install(nullptr); }
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    void openFolder(const QString& folder) override { folders << folder; }
    void openFile(const QString& file) override { files << file; }
    void openUrl(const QString& url) override { urls << url; }

    QStringList folders;
    QStringList files;
    QStringList urls;
};
