// The manual page and the bash completion of zolvane-cli name every subcommand and every
// option that the program's own help names, so they cannot fall behind it.

#include "Fixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readSource(const QString& relative)
{
    QFile f(QStringLiteral(ZOLVANE_SOURCE_DIR "/") + relative);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QString::fromUtf8(f.readAll());
}

QStringList optionsIn(const QString& help)
{
    QStringList out;
    static const QRegularExpression option(
        QStringLiteral("(?<![\\w-])(--\\w[\\w-]*|-[a-z])(?![\\w-])"),
        QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = option.globalMatch(help); it.hasNext();) {
        const QString o = it.next().captured(1);
        if (!out.contains(o))
            out << o;
    }
    return out;
}

} // namespace

TEST(CliDocumentacao, ManualPageAndCompletionFollowTheHelp)
{
    // The manual page writes "-" as "\-".
    const QString man = readSource("packaging/zolvane-cli.1.in").replace("\\-", "-");
    const QString completion = readSource("packaging/zolvane-cli.bash");
    const auto top = fixtures::runTool(fixtures::binPath("zolvane-cli"), {"--help"});
    ASSERT_EQ(top.exitCode, 0);
    static const QRegularExpression line(QStringLiteral("^  ([a-z][a-z-]*)  "),
                                         QRegularExpression::MultilineOption);
    QStringList subcommands;
    for (auto it = line.globalMatch(top.out); it.hasNext();)
        subcommands << it.next().captured(1);
    ASSERT_GE(subcommands.size(), 8);
    for (const QString& sub : subcommands) {
        SCOPED_TRACE(sub.toStdString());
        EXPECT_TRUE(man.contains(".SS \"" + sub + " ")) << "manual page";
        EXPECT_TRUE(completion.contains(QRegularExpression("\\b" + sub + "\\) opts=")))
            << "completion";
        const auto help = fixtures::runTool(fixtures::binPath("zolvane-cli"), {sub, "--help"});
        ASSERT_EQ(help.exitCode, 0);
        // The subcommand's own section of the manual page.
        const qsizetype from = man.indexOf(".SS \"" + sub + " ");
        const qsizetype to = man.indexOf(".SS ", from + 4);
        const QString section = man.mid(from, to < 0 ? -1 : to - from);
        const qsizetype at = completion.indexOf(sub + ") opts=");
        const QString opts = completion.mid(at, completion.indexOf(";;", at) - at);
        for (const QString& o : optionsIn(help.out)) {
            if (o == "--help" || o == "-h" || o == "--quiet" || o == "-q" || o == "--opção")
                continue; // common to all: their own section, and added for every subcommand
            EXPECT_TRUE(section.contains(o)) << "manual page lacks " << o.toStdString();
            EXPECT_TRUE(
                QRegularExpression("(^|\\s|\")" + QRegularExpression::escape(o) + "(\\s|\"|$)")
                    .match(opts)
                    .hasMatch())
                << "completion lacks " << o.toStdString();
        }
    }
    for (const char* common : {"--help", "--version", "--quiet"})
        EXPECT_TRUE(man.contains(common)) << common;
}
