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

} // namespace

DesktopShell& DesktopShell::instance()
{
    return current<SystemShell>();
}
