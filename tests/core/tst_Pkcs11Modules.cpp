// Where the PKCS#11 modules are looked for: this system's p11-kit and library folders, as the
// system's own tools name them.

#include "core/token/Pkcs11Modules.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished() || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(Pkcs11Modules, ProxyAndFoldersComeFromThisSystem)
{
    const QString proxy = run("pkg-config", {"--variable=proxy_module", "p11-kit-1"});
    const QString arch = run("dpkg-architecture", {"-qDEB_HOST_MULTIARCH"});
    ASSERT_FALSE(proxy.isEmpty());
    ASSERT_FALSE(arch.isEmpty());
    const QStringList candidates = pkcs11ModuleCandidates();
    ASSERT_FALSE(candidates.isEmpty());
    EXPECT_EQ(candidates.first(), proxy);
    EXPECT_TRUE(candidates.contains("/usr/lib/" + arch + "/opensc-pkcs11.so"));
    EXPECT_TRUE(candidates.contains("/usr/lib/" + arch + "/pkcs11/opensc-pkcs11.so"));
    QStringList once = candidates;
    EXPECT_EQ(once.removeDuplicates(), 0);
    // No other machine's multiarch folder is named.
    for (const QString& c : candidates) {
        if (c.contains("-linux-gnu")) {
            EXPECT_TRUE(c.startsWith("/usr/lib/" + arch + "/")) << c.toStdString();
        }
    }
}
