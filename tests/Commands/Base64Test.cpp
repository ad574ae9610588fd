#include "Commands/Base64.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// What the wire accepted before: Qt's strict decoding of whole groups of four.
std::optional<QByteArray> qtDecode(const std::string &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

TEST(Base64, EncodesAsQtForEveryTailLength)
{
    QByteArray data;
    for (int i = 0; i < 300; ++i) {
        std::string text(Base64::encodedSize(size_t(data.size())), '?');
        Base64::encode(data.constData(), size_t(data.size()), text.data());
        ASSERT_EQ(QByteArray::fromStdString(text), data.toBase64()) << i;
        ASSERT_EQ(Base64::decode(text), data) << i;
        data.append(char(i * 37 + 11));
    }
}

// Every string of four characters from a small set that holds each kind of case: alphabet ends,
// padding, blanks and strangers; then longer strings of good groups. Qt decides the same.
TEST(Base64, AcceptsAndRefusesExactlyWhatQtsStrictDecodingDoes)
{
    const std::string set("AQ/+=* \n\0\xff", 10);
    std::vector<std::string> groups;
    for (char a : set)
        for (char b : set)
            for (char c : set)
                for (char d : set)
                    groups.push_back({a, b, c, d});
    std::vector<std::string> accepted;
    for (const std::string &g : groups) {
        ASSERT_EQ(Base64::decode(g), qtDecode(g)) << testing::PrintToString(g);
        if (qtDecode(g))
            accepted.push_back(g);
    }
    ASSERT_GT(accepted.size(), 256u); // padded groups too
    // Good groups joined: padding is only good at the very end.
    quint32 state = 99;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int k = int((state = state * 1664525u + 1013904223u) >> 30); k >= 0; --k)
            text += accepted[((state = state * 1664525u + 1013904223u) >> 8) % accepted.size()];
        ASSERT_EQ(Base64::decode(text), qtDecode(text)) << testing::PrintToString(text);
    }
    for (const char *odd : {"A", "AA", "AAA", "AAAAA"})
        EXPECT_FALSE(Base64::decode(odd)) << odd;
}
