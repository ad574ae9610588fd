#include "Settings/Settings.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

TEST(Settings, JsonFileKeepsTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.json");
    {
        QSettings s(path, Settings::jsonFormat());
        s.setValue("flag", true);
        s.setValue("days", 30);
        s.setValue("format", "webp");
        s.setValue("list", QVariantList{"en"});
    }
    QSettings s(path, Settings::jsonFormat());
    EXPECT_EQ(s.value("flag").typeId(), QMetaType::Bool);
    EXPECT_EQ(Settings::integer(s.value("days")), 30);
    EXPECT_EQ(Settings::text(s.value("format")), "webp");
    EXPECT_EQ(s.value("list").toList(), QVariantList{"en"});
    EXPECT_FALSE(Settings::text(s.value("days")));
}

TEST(Settings, Readings)
{
    EXPECT_EQ(Settings::strictBool(true), true);
    EXPECT_EQ(Settings::strictBool(qint64(0)), false);
    EXPECT_EQ(Settings::strictBool(qint64(1)), true);
    EXPECT_FALSE(Settings::strictBool(qint64(2)));
    EXPECT_FALSE(Settings::strictBool("true"));
    EXPECT_FALSE(Settings::strictBool(QVariant()));

    EXPECT_TRUE(Settings::looseBool("YES"));
    EXPECT_TRUE(Settings::looseBool("1"));
    EXPECT_TRUE(Settings::looseBool(qint64(5)));
    EXPECT_FALSE(Settings::looseBool("no"));
    EXPECT_FALSE(Settings::looseBool(QVariant()));

    EXPECT_EQ(Settings::integer(14.7), 14);
    EXPECT_FALSE(Settings::integer("14"));
    EXPECT_FALSE(Settings::integer(QVariant()));
}
