#include "core/platform/DesktopShell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

class SystemShell final : public DesktopShell
{
public:
    void openFolder(const QString& folder) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
    void openFile(const QString& file) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
    void openUrl(const QString& url) override { QDesktopServices::openUrl(QUrl(url)); }
};

DesktopShell* installed = nullptr;

} // namespace

DesktopShell& DesktopShell::instance()
{
    static SystemShell system;
    return installed ? *installed : system;
}

void DesktopShell::install(DesktopShell* shell)
{
    installed = shell;
}
