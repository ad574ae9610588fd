#include "Recognition/TextRecognitionPage.h"
#include "Recognition/TextRecognitionLatin.h"
#include "Recognition/TextRecognitionScript.h"

#include <gtest/gtest.h>
#include <QPainter>

using namespace TextRecognition;

namespace {

QImage greyWith(QSize size, int ground, const QList<QRect> &ink, int level)
{
    QImage grey(size, QImage::Format_Grayscale8);
    grey.fill(ground);
    QPainter painter(&grey);
    for (const QRect &r : ink)
        painter.fillRect(r, QColor(level, level, level));
    return grey;
}

TEST(SplitAtGaps, CutsALineWhereAGapIsWiderThanTwiceItsHeight)
{
    const QRect line(10, 10, 200, 10);
    struct Case {
        const char *name;
        QList<QRect> ink;
        QList<QRect> expected;
    } cases[] = {
        {"word gaps stay", {{10, 10, 40, 10}, {60, 10, 40, 10}}, {{10, 10, 90, 10}}},
        {"a wide gap cuts", {{10, 10, 40, 10}, {80, 14, 40, 3}}, {{10, 10, 40, 10}, {80, 14, 40, 3}}},
        {"trimmed to the ink", {{30, 10, 40, 10}}, {{30, 10, 40, 10}}},
        {"no ink", {}, {line}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitAtGaps(greyWith({240, 40}, 255, c.ink, 0), line, 2.0), c.expected) << c.name;
}

TEST(SplitAtGaps, FindsLightTextInsideTheBubbleLayoutTookForTheLine)
{
    // A mid-blue bubble on white, light text inside it: the line's box is the bubble.
    QImage grey(300, 60, QImage::Format_Grayscale8);
    grey.fill(255);
    {
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(106, 106, 106));
        painter.drawRoundedRect(QRect(10, 10, 200, 32), 6, 6);
        painter.fillRect(QRect(24, 19, 150, 14), QColor(250, 250, 250));
    }
    EXPECT_EQ(splitAtGaps(grey, QRect(10, 10, 200, 32), 2.0), (QList<QRect>{{24, 19, 150, 14}}));
}

TEST(OppositeGrounds, AreThePanelsOfTheOtherPolarityLargeEnoughToHoldText)
{
    // A light window with a blue button, a checkbox too small to hold a label, and dark text.
    QImage light = greyWith({200, 100}, 250, {{40, 20, 60, 24}, {10, 70, 12, 12}}, 106);
    QPainter(&light).fillRect(QRect(120, 30, 40, 10), QColor(20, 20, 20));
    EXPECT_EQ(oppositeGrounds(light, QSize(16, 12)), (QList<QRect>{{40, 20, 60, 24}}));
    // On a dark window the light panel is the other ground.
    EXPECT_EQ(oppositeGrounds(greyWith({200, 100}, 30, {{40, 20, 60, 24}}, 200), QSize(16, 12)),
              (QList<QRect>{{40, 20, 60, 24}}));
}

TEST(GreyPage, LaysSeeThroughPicturesOverAGroundTheirTextStandsOutFrom)
{
    for (QColor text : {QColor(Qt::white), QColor(Qt::black)}) {
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter(&picture).fillRect(QRect(10, 5, 20, 10), text);
        const QImage grey = greyPage(picture);
        EXPECT_GT(std::abs(grey.pixelColor(15, 10).value() - grey.pixelColor(2, 2).value()), 200)
            << qPrintable(text.name());
    }
}

TEST(LooksChinese, LatinReadingsThatAreUnsureOrTooShortForTheirLine)
{
    const QSize page(1000, 1000);
    struct Case {
        QString text;
        double confidence;
        double width; // in line heights
        bool expected;
    } cases[] = {
        {"Capture", 90, 4.0, false}, {"RE", 84, 3.0, true}, {"Capture", 50, 4.0, true},
        {"会议", 20, 2.0, false},    {"", -1, 2.0, true},   {"2024/05/18", 80, 5.5, false},
    };
    for (const Case &c : cases) {
        Piece piece{QRectF(0.1, 0.1, 0.014 * c.width, 0.014), c.text};
        EXPECT_EQ(looksChinese(piece, c.confidence, page), c.expected) << qPrintable(c.text);
    }
}

TEST(ScriptEvidence, CountsCharactersWrittenInOnlyOneScript)
{
    // 发 and 會 belong to one script each; 后 and 台 are good in both.
    const ScriptEvidence e = scriptEvidence("发會會后台 abc");
    EXPECT_EQ(e.simplified, 1);
    EXPECT_EQ(e.traditional, 2);
    EXPECT_EQ(e.verdict(), ChineseScript::traditional);
    EXPECT_EQ(scriptEvidence("后台").verdict(), ChineseScript::unknown);
}

} // namespace
