// The signing options object: members set by dotted paths with array indexes, their JSON types,
// and malformed paths refused without a change.

#include "core/signing/SigningOptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(SigningOptions, PathsCreateObjectsAndArraysWithTheirTypes)
{
    SigningOptions o;
    EXPECT_TRUE(o.updateInt("contentType", 1));
    EXPECT_TRUE(o.updateBool("ltvOcsp", true));
    EXPECT_TRUE(o.updateString("appearance.text[2]", "terceira"));
    EXPECT_TRUE(o.updateString("appearance.text[0]", "primeira"));
    EXPECT_TRUE(o.updateInt("appearance.width", 432));
    EXPECT_TRUE(o.updateString("docMDP.accessPermissions", "1"));
    EXPECT_TRUE(o.updateInt("a.b[1].c[1]", 7));
    EXPECT_EQ(o.toJson(),
              "{\"a\":{\"b\":[null,{\"c\":[null,7]}]},\"appearance\":{\"text\":[\"primeira\",null,"
              "\"terceira\"],\"width\":432},\"contentType\":1,\"docMDP\":{\"accessPermissions\":"
              "\"1\"},\"ltvOcsp\":true}");

    EXPECT_TRUE(o.value("appearance.width").isDouble());
    EXPECT_TRUE(o.value("docMDP.accessPermissions").isString());
    EXPECT_TRUE(o.value("ltvOcsp").isBool());
    EXPECT_TRUE(o.value("appearance.text[1]").isNull());
    EXPECT_TRUE(o.value("appearance.text[5]").isUndefined());
    EXPECT_TRUE(o.value("nada.aqui").isUndefined());
    EXPECT_EQ(o.stringAt("appearance.text[2]"), "terceira");
    EXPECT_EQ(o.intAt("docMDP.accessPermissions"), 1) << "a string holding a number reads as one";
    EXPECT_EQ(o.intAt("appearance.text[0]", -5), -5);

    // Setting again replaces the member, also with another type, and a member of another type
    // on the way is replaced by what the path needs.
    EXPECT_TRUE(o.updateString("contentType", "x"));
    EXPECT_TRUE(o.value("contentType").isString());
    EXPECT_TRUE(o.updateInt("ltvOcsp.deep", 3));
    EXPECT_EQ(o.value("ltvOcsp").toObject()["deep"].toInt(), 3);
}

TEST(SigningOptions, MalformedPathsChangeNothing)
{
    SigningOptions o;
    o.updateInt("a", 1);
    const QString before = o.toJson();
    for (const char* path : {"", ".", "a..b", ".a", "a.", "a[", "a[]", "a[x]", "a[-1]", "[0]",
                             "a]0[", "a[1]b", "a[100001]"}) {
        EXPECT_FALSE(o.updateString(path, "v")) << path;
        EXPECT_TRUE(o.value(path).isUndefined()) << path;
    }
    EXPECT_EQ(o.toJson(), before);
}
