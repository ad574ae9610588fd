/*
 * Runs a table of given paths through ImagePath::absolute and compares each result, with HOME
 * pinned for the test.
 */
#include "Commands/ImagePath.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

TEST(ImagePath, OnlyTheUsersOwnTildeIsExpandedAndTheResultMustBeAbsolute)
{
    const ScopedEnv home("HOME", "/home/ada");
    // No value means refusal: another user's tilde, a relative path and empty text. Dot segments
    // are resolved by text alone.
    const struct {
        const char *given;
        std::optional<QString> absolute;
    } cases[] = {
        {"~", "/home/ada"},           {"~/x.png", "/home/ada/x.png"},   {"~/a/../b/./x.png", "/home/ada/b/x.png"},
        {"~bob/x.png", std::nullopt}, {"x.png", std::nullopt},          {"./~/x.png", std::nullopt},
        {"", std::nullopt},           {"/tmp/~/x.png", "/tmp/~/x.png"}, {"/a/../x.png", "/x.png"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImagePath::absolute(QString::fromUtf8(c.given)), c.absolute) << c.given;
}
