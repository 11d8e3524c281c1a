// The password buffer: one copy, normalised UTF-8, wiped buffers on every path.

#include "core/platform/SecretBytes.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The cases cover spaces that must be kept, a plain ASCII text, Unicode normalisation, and the
// empty text, which must give zero bytes.
TEST(SecretBytes, KeepsTheTextAsNormalisedUtf8)
{
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral(" com espaço "), QByteArray(" com espa\xc3\xa7o ")},
        {QStringLiteral("abcdefghijklmno"), QByteArray("abcdefghijklmno")},
        // "ç" typed as "c" + combining cedilla, and the "ﬁ" ligature, become their usual forms.
        {QString::fromUtf8("c\xcc\xa7\xef\xac\x81"), QByteArray("\xc3\xa7"
                                                                "fi")},
        {QString(), QByteArray()},
    };
    for (const auto& c : cases) {
        const SecretBytes s = SecretBytes::fromText(c.text);
        EXPECT_EQ(QByteArray(s.c_str(), qsizetype(s.size())), c.bytes);
        // The byte just past size() must be a terminator, so c_str() can be handed to C interfaces
        // as a string.
        EXPECT_EQ(s.c_str()[s.size()], '\0');
        EXPECT_EQ(s.isEmpty(), c.bytes.isEmpty());
    }
}

TEST(SecretBytes, TakingWipesTheSourceAndClearingEmpties)
{
    QByteArray raw("segredo");
    // keep shares raw's data. takeUtf8 must empty raw without wiping the bytes keep still reads.
    QByteArray keep = raw; // shared: taking must not wipe the other holder's bytes
    SecretBytes s = SecretBytes::takeUtf8(raw);
    EXPECT_TRUE(raw.isEmpty());
    EXPECT_EQ(keep, QByteArray("segredo"));
    EXPECT_STREQ(s.c_str(), "segredo");

    QByteArray alone("outro");
    // detach() gives alone its own buffer, so the path where the source is the only holder is
    // exercised as well.
    alone.detach();
    SecretBytes t = SecretBytes::takeUtf8(alone);
    EXPECT_TRUE(alone.isEmpty());

    SecretBytes moved = std::move(s);
    EXPECT_STREQ(moved.c_str(), "segredo");
    // A moved-from SecretBytes is empty but still gives a valid empty C string, never a null
    // pointer.
    EXPECT_TRUE(s.isEmpty());
    EXPECT_STREQ(s.c_str(), "");
    moved.clear();
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_STREQ(moved.c_str(), "");
}

TEST(SecretBytes, WipeStringSparesSharedText)
{
    const QString field = QStringLiteral("digitada");
    QString copy = field; // shares the field's characters
    wipeString(copy);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(field, QStringLiteral("digitada"));

    // Appending QString::number builds a new string that shares its characters with nothing else.
    QString own = QStringLiteral("propria") + QString::number(1);
    wipeString(own);
    EXPECT_TRUE(own.isEmpty());

    char buffer[8] = "abcdefg";
    // All 8 bytes, the terminator included, must come back as zero.
    wipeMemory(buffer, sizeof buffer);
    for (char c : buffer)
        EXPECT_EQ(c, '\0');
}

} // namespace
