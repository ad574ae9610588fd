#include "Recognition/TextRecognitionPage.h"

#include "Recognition/TextRecognitionFragments.h"
#include "Recognition/TextRecognitionLatin.h"
#include "Recognition/TextRecognitionLineBoxes.h"
#include "Recognition/TextRecognitionScript.h"

#include <functional>
#include <gtest/gtest.h>
#include <QFontDatabase>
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

// A mid-grey bubble with rounded corners on white, with light text (`ink`) inside it.
QImage bubbleWith(QSize size, const QRect &bubble, int radius, const QList<QRect> &ink)
{
    QImage grey(size, QImage::Format_Grayscale8);
    grey.fill(255);
    QPainter painter(&grey);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(106, 106, 106));
    painter.drawRoundedRect(bubble, radius, radius);
    for (const QRect &r : ink)
        painter.fillRect(r, QColor(250, 250, 250));
    return grey;
}

// Three upright strokes in each box, like the thin strokes of a glyph.
QList<QRect> strokes(const QList<QRect> &glyphs)
{
    QList<QRect> out;
    for (const QRect &g : glyphs)
        for (int x = g.left(); x <= g.right(); x += 3)
            out.append(QRect(x, g.top(), 1, g.height()));
    return out;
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

TEST(SplitAtColumns, PartsALineWhereItsGapIsTheStartOfOtherRowsColumn)
{
    // Rows 10 px high; three rows of two cells 15 px (1.5 heights) apart, found apart, and a
    // fourth found as one line. Its gap parts it only where the other rows' second cells start.
    QList<QRect> ink, lines;
    for (int k = 0; k < 3; ++k) {
        ink << QRect(10, 10 + 30 * k, 50, 10) << QRect(75, 10 + 30 * k, 45, 10);
        lines << ink.at(ink.size() - 2) << ink.last();
    }
    const QRect row(8, 98, 114, 14);
    for (int start : {75, 95}) {
        const QImage grey =
            greyWith({140, 120}, 255, ink + QList<QRect>{{10, 100, start - 25, 10}, {start, 100, 120 - start, 10}}, 0);
        const QList<QRect> split = splitAtColumns(grey, lines + QList<QRect>{row}, 1.0);
        const QList<QRect> expected =
            start == 75 ? QList<QRect>{{10, 98, 50, 14}, {75, 98, 45, 14}} : QList<QRect>{row};
        EXPECT_EQ(split.mid(lines.size()), expected) << start;
        EXPECT_EQ(split.mid(0, lines.size()), lines) << start;
    }
}

TEST(SplitAtGaps, FindsLightTextInsideTheBubbleLayoutTookForTheLine)
{
    // Light text inside a bubble: the line's box is the bubble.
    const QImage grey = bubbleWith({300, 60}, QRect(10, 10, 200, 32), 6, {{24, 19, 150, 14}});
    EXPECT_EQ(splitAtGaps(grey, QRect(10, 10, 200, 32), 2.0), (QList<QRect>{{24, 19, 150, 14}}));
}

TEST(GrownToInk, KeepsTheRowOfTextItLiesOnMost)
{
    // Rows of glyphs 12 px high, 6 px apart, and a found box that reaches from one into the next.
    struct Case {
        const char *name;
        QList<QRect> ink;
        QRect found, expected;
    } cases[] = {
        {"the upper row", {{10, 10, 150, 12}, {10, 28, 120, 12}}, {10, 10, 150, 20}, {10, 10, 150, 12}},
        {"the lower row", {{10, 10, 150, 12}, {10, 28, 120, 12}}, {60, 18, 30, 22}, {10, 28, 148, 12}},
        // Gaps narrower than a quarter of the row, and a rule thinner than half of it, part nothing.
        {"gaps inside glyphs", {{10, 10, 40, 5}, {10, 17, 40, 7}}, {10, 10, 20, 10}, {10, 10, 40, 14}},
        {"an underline", {{10, 10, 150, 12}, {10, 25, 150, 2}}, {10, 20, 150, 7}, {10, 13, 150, 14}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(grownToInk(greyWith({240, 60}, 255, strokes(c.ink), 0), c.found, 2.0), c.expected) << c.name;
}

TEST(GrownToInk, TakesInTheInkOfItsLineThatLayoutLeftOut)
{
    // Glyphs 10 px high on white, a bubble edge (a rule from above the line to below it) at x = 150.
    const QImage grey =
        greyWith({200, 60}, 255,
                 strokes({{10, 20, 10, 10}, {24, 20, 10, 10}, {40, 20, 10, 10}, {100, 20, 10, 10}, {130, 20, 10, 10}})
                     + QList<QRect>{{150, 5, 2, 40}, {155, 20, 10, 10}},
                 0);
    struct Case {
        const char *name;
        QRect found, expected;
    } cases[] = {
        {"the top half of a glyph grows over its row", {10, 20, 10, 5}, {10, 20, 40, 10}},
        {"a middle piece grows to both ends", {24, 20, 10, 10}, {10, 20, 40, 10}},
        {"a wide gap ends it", {100, 20, 10, 10}, {100, 20, 10, 10}},
        {"ink past the bubble's edge is another bubble's", {130, 20, 10, 10}, {130, 20, 10, 10}},
        {"a box that is mostly ink stays", {155, 20, 10, 10}, {155, 20, 10, 10}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(grownToInk(grey, c.found, 2.0), c.expected) << c.name;
}

TEST(GrownToInk, GrowsALineOfDenseGlyphsOverTheMarkBeforeIt)
{
    // Strokes two of every three columns (CJK at 12 px inks most of its box), a "#" a space before.
    QList<QRect> ink{{10, 22, 5, 6}};
    for (int x = 20; x < 56; x += 3)
        ink.append(QRect(x, 20, 2, 10));
    EXPECT_EQ(grownToInk(greyWith({120, 50}, 255, ink, 0), QRect(20, 20, 36, 10), 2.0), QRect(10, 20, 46, 10));
}

TEST(FragmentsGrownToLines, TakesTheLineOfTextAroundAFragmentOfIt)
{
    // Rows of glyphs 12 px high; the middle one, where layout found only a fragment, in light grey.
    const QList<QRect> rows{{20, 10, 180, 12}, {20, 50, 160, 12}};
    struct Case {
        const char *name;
        QList<QRect> faint;
        QRect fragment, expected;
    } cases[] = {
        {"a faint line", strokes({{20, 30, 130, 12}}), {60, 38, 4, 2}, {20, 30, 130, 12}},
        {"a solid square", {{60, 30, 14, 12}}, {62, 38, 4, 2}, {62, 38, 4, 2}},
        {"a dot", {{60, 38, 4, 2}}, {60, 38, 4, 2}, {60, 38, 4, 2}},
    };
    for (const Case &c : cases) {
        QImage grey = greyWith({240, 80}, 255, strokes(rows), 0);
        QPainter painter(&grey);
        for (const QRect &r : c.faint)
            painter.fillRect(r, QColor(160, 160, 160));
        painter.end();
        EXPECT_EQ(fragmentsGrownToLines(grey, rows + QList<QRect>{c.fragment}, 2.0), rows + QList<QRect>{c.expected})
            << c.name;
    }
}

TEST(PartedIntoRows, PartsABlockOfRowsLayoutTookForOneLine)
{
    // Rows of glyphs 10 px high every 18 px, as code is at 11 px, and two lines found on their own.
    const QList<QRect> rows{{20, 20, 150, 10}, {20, 38, 90, 10}, {32, 56, 120, 10}};
    const QList<QRect> others{{20, 90, 100, 10}, {20, 108, 100, 10}};
    const QList<QRect> heading{{200, 20, 30, 40}};
    const QImage grey = greyWith({240, 130}, 255, strokes(rows + others) + heading, 0);
    const QList<QRect> inkOfRows{{20, 20, 148, 10}, {20, 38, 88, 10}, {32, 56, 118, 10}};
    EXPECT_EQ(partedIntoRows(grey, QList<QRect>{{20, 20, 148, 46}} + others, 2.0), inkOfRows + others);
    // One tall row (a heading) and rows as high as the page's lines stay as they are.
    EXPECT_EQ(partedIntoRows(grey, heading + others, 2.0), heading + others);
    EXPECT_EQ(partedIntoRows(grey, inkOfRows + others, 2.0), inkOfRows + others);
}

TEST(BarsOfAnotherLevel, AreBandsAcrossThePageOfAGroundOfTheirOwn)
{
    // A white page 20 px from the top: a title bar and a menu bar a little darker, labels on them,
    // and two panes side by side below whose levels share the rows.
    QImage grey = greyWith({300, 400}, 255, {{0, 0, 300, 20}, {0, 20, 300, 24}, {0, 300, 150, 60}}, 235);
    QPainter painter(&grey);
    painter.fillRect(QRect(0, 20, 300, 24), QColor(225, 225, 225));
    for (const QRect &r : strokes({{10, 26, 40, 11}, {70, 26, 40, 11}, {10, 4, 60, 11}, {10, 80, 80, 11}}))
        painter.fillRect(r, Qt::black);
    painter.end();
    EXPECT_EQ(barsOfAnotherLevel(grey, 16), (QList<QRect>{{0, 0, 300, 20}, {0, 20, 300, 24}}));
    EXPECT_EQ(barsOfAnotherLevel(grey, 21), (QList<QRect>{{0, 20, 300, 24}}));
}

TEST(InkBands, AreTheRowsOfTextInsideABubbleAwayFromItsCorners)
{
    const QImage grey =
        bubbleWith({300, 80}, QRect(10, 10, 200, 60), 8, strokes({{24, 20, 150, 12}, {24, 44, 60, 12}}));
    EXPECT_EQ(inkBands(grey, QRect(10, 10, 200, 60)), (QList<QRect>{{24, 20, 148, 12}, {24, 44, 58, 12}}));
    EXPECT_TRUE(inkBands(greyWith({100, 60}, 106, {}, 0), QRect(10, 10, 80, 40)).isEmpty());
}

TEST(WithoutMarks, CutsASolidSquareAtEitherEndButNoGlyph)
{
    const QRect line(10, 10, 100, 12);
    struct Case {
        const char *name;
        QList<QRect> ink;
        QRect expected;
    } cases[] = {
        {"a checkbox before the label", {{10, 10, 12, 12}, {30, 10, 80, 12}}, {30, 10, 80, 12}},
        {"an icon after it", {{10, 10, 80, 12}, {98, 10, 12, 12}}, {10, 10, 80, 12}},
        {"a small bullet stays", {{10, 14, 5, 5}, {30, 10, 80, 12}}, line},
        {"strokes of a glyph stay", {{10, 10, 2, 12}, {14, 10, 2, 12}, {18, 10, 2, 12}, {30, 10, 80, 12}}, line},
        {"a square alone stays", {{10, 10, 12, 12}}, line},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withoutMarks(greyWith({140, 40}, 255, c.ink, 0), line), c.expected) << c.name;
}

TEST(WithoutPanels, DropsAnOutlineAroundRowsFoundOnTheirOwnButNotABlockOfRows)
{
    const QList<QRect> rows{{30, 20, 200, 14}, {30, 40, 260, 11}, {30, 70, 180, 14}};
    const QRect card(10, 10, 400, 120);
    QImage framed = greyWith({500, 150}, 255, strokes(rows), 0);
    QPainter painter(&framed);
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(card.adjusted(0, 0, -1, -1));
    painter.end();
    const QImage plain = greyWith({500, 150}, 255, strokes(rows), 0);
    struct Case {
        const char *name;
        QImage grey;
        QList<QRect> lines;
        QList<QRect> expected;
    } cases[] = {
        {"a card's outline around its rows", framed, rows + QList<QRect>{card}, rows},
        {"a block of rows without one", plain, rows + QList<QRect>{card}, rows + QList<QRect>{card}},
        {"a tall box beside the rows", framed, rows + QList<QRect>{{420, 10, 60, 120}},
         rows + QList<QRect>{{420, 10, 60, 120}}},
        {"a box around one row", framed, rows + QList<QRect>{{20, 60, 300, 48}},
         rows + QList<QRect>{{20, 60, 300, 48}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withoutPanels(c.grey, c.lines), c.expected) << c.name;
}

TEST(WithoutIconsBeforeLabels, CutsAColumnOfOutlineIconsOffTheirLabels)
{
    // Outline icons 12 px before labels of glyphs 12 px high, 30 px apart down the page; layout
    // found the icon with its label on some rows and on its own on another.
    auto page = [](int rows, int labelLeft, int icons = 3, int statements = 0) {
        QImage grey = greyWith({200, 140}, 255, {}, 0);
        QPainter painter(&grey);
        for (const QRect &r : strokes(QList<QRect>{{10, 100, 120, 12}, {10, 120, 120, 12}}.mid(0, statements)))
            painter.fillRect(r, Qt::black);
        for (int k = 0; k < rows; ++k) {
            painter.setPen(QColor(90, 90, 90));
            const QRect icon(10, 10 + 30 * k, 11, 11);
            if (k < icons && k == 0)
                painter.drawRect(icon);
            else if (k < icons && k == 1)
                painter.drawEllipse(icon);
            else if (k < icons)
                painter.drawPolygon(QPolygon({icon.bottomLeft(), icon.topLeft(), icon.topRight()}));
            for (const QRect &r : strokes({{labelLeft, 10 + 30 * k, 100, 12}}))
                painter.fillRect(r, Qt::black);
        }
        return grey;
    };
    const QList<QRect> joined{{10, 10, 130, 12}, {10, 40, 130, 12}}, alone{{10, 70, 12, 12}, {32, 70, 108, 12}};
    const QList<QRect> labels{{32, 10, 108, 12}, {32, 40, 108, 12}, {32, 70, 108, 12}};
    EXPECT_EQ(withoutIconsBeforeLabels(page(3, 32), joined + alone), labels);
    // Two such rows may be a table's; a glyph a word's space before the rest is text.
    EXPECT_EQ(withoutIconsBeforeLabels(page(2, 32), joined), joined);
    const QList<QRect> close{{10, 10, 124, 12}, {10, 40, 124, 12}, {10, 70, 124, 12}};
    EXPECT_EQ(withoutIconsBeforeLabels(page(3, 25), close), close);
    // Where lines start at the squares' edge too, they are short words opening lines of code.
    const QList<QRect> statements{{10, 100, 118, 12}, {10, 120, 118, 12}};
    EXPECT_EQ(withoutIconsBeforeLabels(page(3, 32, 3, 2), joined + alone + statements), joined + alone + statements);
    // One icon in the margin of a menu whose items start where its label does.
    EXPECT_EQ(withoutIconsBeforeLabels(page(3, 32, 1), QList<QRect>{joined[0]} + labels.mid(1)), labels);
}

TEST(OffMarkAcrossRows, KeepsALineOffAnIconThatReachesIntoTheRowBelow)
{
    // A title of glyphs 12 px high over its description, and an outline icon beside them that
    // reaches from the title's row into the gap above the description; the title was found from
    // x 32 and grown over the icon and down through that gap.
    auto page = [](const std::function<void(QPainter &)> &before) {
        QImage grey = greyWith({200, 50}, 255, strokes({{32, 10, 90, 12}, {32, 30, 150, 10}}), 0);
        QPainter painter(&grey);
        before(painter);
        return grey;
    };
    const QRect title(32, 10, 90, 12);
    const QImage icon = page([](QPainter &p) {
        p.setPen(Qt::black);
        p.drawRect(10, 16, 13, 13);
    });
    const auto [box, mark] = offMarkAcrossRows(icon, title, QRect(10, 10, 112, 20));
    EXPECT_EQ(box, QRect(QPoint(24, 10), QPoint(121, 21)));
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(*mark, QRect(10, 16, 14, 14));
    // A glyph before the title, on its rows alone, stays in it.
    const QImage glyph = page([](QPainter &p) {
        for (const QRect &r : strokes({{14, 10, 12, 12}}))
            p.fillRect(r, Qt::black);
    });
    const QRect grown(14, 10, 108, 12);
    EXPECT_EQ(offMarkAcrossRows(glyph, title, grown), std::pair(grown, std::optional<QRect>()));
}

TEST(UncoveredLines, ReadsTextLikeInkOnAFoundRowThatNoLineCovers)
{
    // A menu row: layout found the shortcut at the right (strokes 10 px high) and passed over what
    // lies left of it; a frame's edge runs down the whole page at x = 150.
    const QRect shortcut(240, 22, 20, 10);
    struct Case {
        const char *name;
        QList<QRect> ink;
        QList<QRect> expected;
    } cases[] = {
        {"a label", strokes({{20, 20, 40, 14}}), {{20, 20, 40, 14}}},
        {"a label whose last strokes run along its bottom",
         strokes({{22, 20, 36, 14}}) + QList<QRect>{{20, 33, 40, 1}},
         {{20, 20, 40, 14}}},
        {"a solid icon", {{20, 20, 14, 14}}, {}},
        {"a checkbox", {{20, 20, 14, 1}, {20, 33, 14, 1}, {20, 20, 1, 14}, {33, 20, 1, 14}}, {}},
        {"a switch", {{20, 20, 28, 1}, {20, 33, 28, 1}, {20, 20, 1, 14}, {47, 20, 1, 14}, {24, 23, 8, 8}}, {}},
        {"a rule", {{20, 26, 100, 2}}, {}},
        {"a label on no found row", strokes({{20, 44, 40, 12}}), {}},
    };
    for (const Case &c : cases) {
        const QImage grey = greyWith({300, 60}, 255, c.ink + strokes({shortcut}) + QList<QRect>{{150, 0, 1, 60}}, 0);
        EXPECT_EQ(withUncoveredLines(grey, {shortcut}, 2.0), QList<QRect>{shortcut} + c.expected) << c.name;
    }
    const QImage grey = greyWith({300, 60}, 255, strokes({{20, 20, 40, 14}, shortcut}), 0);
    // Ink that a found line already covers, or its glyphs' edges next to it, is no second line.
    const QList<QRect> both{shortcut, {22, 21, 34, 12}};
    EXPECT_EQ(withUncoveredLines(grey, both, 2.0), both);
    // A piece of the label's glyphs found alone, far lower than the page's lines, gives way to it.
    const QList<QRect> rows{shortcut, {100, 44, 60, 14}, {200, 44, 60, 14}};
    const QImage page = greyWith({300, 60}, 255, strokes(QList<QRect>{{20, 20, 40, 14}} + rows), 0);
    const QList<QRect> piece{{30, 24, 8, 6}}, label{{20, 20, 40, 14}};
    EXPECT_EQ(withUncoveredLines(page, rows + piece, 2.0), rows + label);
}

// A chat's contact row: an avatar, the name layout found, and the time far to the right in
// smaller figures, under two thirds of the name's height, faint beside the avatar and the name.
TEST(UncoveredLines, FindSmallerFaintFiguresOnTheRowOfANameAndItsAvatar)
{
    QImage grey = greyWith({300, 60}, 242, {{5, 10, 30, 30}}, 120);
    QPainter painter(&grey);
    for (const QRect &r : strokes({{45, 20, 40, 14}}))
        painter.fillRect(r, QColor(40, 40, 40));
    const QRect time(200, 23, 28, 8);
    for (const QRect &r : strokes({time}))
        painter.fillRect(r, QColor(190, 190, 190));
    painter.end();
    const QRect name(45, 20, 40, 14);
    EXPECT_EQ(withUncoveredLines(grey, {name}, 2.0), (QList<QRect>{name, time}));
}

TEST(MissedListRows, AreTheRowsAtAListsPitchThatNoLineMeets)
{
    // Menu items 16 px high every 32 px from y = 100, starting at x = 20; a menu bar at y = 36.
    auto items = [](const QList<int> &tops) {
        QList<QRect> out;
        for (int top : tops)
            out.append(QRect(20, top, 60, 16));
        return out;
    };
    const QRect bar(10, 36, 300, 16);
    auto row = [](int top) { return QRect(20, top, 60, 16); };
    struct Case {
        const char *name;
        QList<QRect> lines;
        QList<QRect> expected;
    } cases[] = {
        {"two rows above the first found item, the one after the last and the one after that",
         items({100, 132, 164}), {row(68), row(36), row(196), row(228)}},
        {"the menu bar ends the search above", items({100, 132, 164}) + QList<QRect>{bar}, {row(68), row(196), row(228)}},
        {"a row skipped inside the list", items({100, 132, 196}) + QList<QRect>{bar},
         {row(164), row(68), row(228), row(260)}},
        {"two items are no list", items({100, 132}), {}},
        {"rows at no one pitch", items({100, 132, 174}), {}},
        {"lines of a paragraph, too close for a list", {{20, 100, 60, 16}, {20, 118, 60, 16}, {20, 136, 60, 16}}, {}},
        {"lines that start apart", {{20, 100, 60, 16}, {60, 132, 60, 16}, {20, 164, 60, 16}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(missedListRows(c.lines), c.expected) << c.name;
}

TEST(UncoveredLines, AreSearchedOnTheRowsGivenBesidesTheFoundOnes)
{
    const QRect found(20, 60, 40, 14), label(20, 20, 40, 14);
    const QImage grey = greyWith({300, 100}, 255, strokes({found, label}), 0);
    EXPECT_EQ(withUncoveredLines(grey, {found}, 2.0), QList<QRect>{found});
    EXPECT_EQ(withUncoveredLines(grey, {found}, 2.0, {QRect(20, 20, 40, 14)}), (QList<QRect>{found, label}));
}

TEST(WithoutSolidShapes, PaintsOverAvatarsAndIconsButNoTextOrItsGround)
{
    // On a light window: an antialiased avatar beside a name, a grey icon above a label, a bubble
    // with text on it, a bullet, and a bold glyph as large as screen text gets.
    QImage grey(320, 160, QImage::Format_Grayscale8);
    grey.fill(250);
    QPainter painter(&grey);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(100, 150, 200));
    painter.drawEllipse(QRectF(10, 10, 40, 40));
    painter.setBrush(QColor(160, 160, 160));
    painter.drawRoundedRect(QRectF(80, 10, 36, 36), 6, 6);
    painter.setBrush(QColor(225, 225, 225));
    painter.drawRoundedRect(QRectF(140, 10, 160, 40), 8, 8);
    for (const QRect &r : strokes({{56, 20, 18, 14}, {82, 52, 30, 14}, {150, 22, 120, 14}}))
        painter.fillRect(r, QColor(30, 30, 30));
    painter.fillRect(QRect(20, 80, 8, 8), QColor(30, 30, 30));
    // An avatar cut by the edge of the picture (a list scrolled part out of view), and one that
    // fills the bottom right corner.
    painter.setBrush(QColor(100, 150, 200));
    painter.drawEllipse(QRectF(-16, 110, 40, 40));
    painter.drawRoundedRect(QRectF(290, 130, 40, 40), 4, 4);
    QFont bold("Noto Sans CJK SC");
    bold.setPixelSize(40);
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(QRect(60, 90, 120, 60), Qt::AlignCenter, "團體");
    painter.end();

    const QImage out = withoutSolidShapes(grey, 18);
    auto same = [&](const QRect &area) { return out.copy(area) == grey.copy(area); };
    auto ground = [&](const QRect &area) {
        QImage plain(area.size(), QImage::Format_Grayscale8);
        plain.fill(250);
        return out.copy(area) == plain;
    };
    EXPECT_TRUE(ground(QRect(8, 8, 44, 44))) << "avatar";
    EXPECT_TRUE(ground(QRect(78, 8, 40, 40))) << "icon";
    EXPECT_TRUE(same(QRect(56, 20, 18, 14))) << "name beside the avatar";
    EXPECT_TRUE(same(QRect(82, 52, 30, 14))) << "label under the icon";
    EXPECT_TRUE(same(QRect(136, 6, 170, 48))) << "bubble and its text";
    EXPECT_TRUE(same(QRect(16, 76, 16, 16))) << "bullet";
    EXPECT_TRUE(same(QRect(60, 90, 120, 60))) << "bold glyphs";
    EXPECT_TRUE(ground(QRect(0, 108, 26, 44))) << "avatar cut by the edge";
    EXPECT_TRUE(ground(QRect(288, 128, 32, 32))) << "avatar in the corner";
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

// A window title in bold light glyphs on a dark window: the strokes of each glyph are light blocks
// enough to pass for a ground, and the line they make is no ground with text on it. A pill-shaped
// button with text in it is one.
TEST(OppositeGrounds, AreNotALineOfBoldGlyphs)
{
    QImage dark = greyWith({240, 100}, 31, {}, 0);
    QPainter painter(&dark);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont bold("Noto Sans CJK SC");
    bold.setPixelSize(14);
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(QRect(10, 8, 160, 24), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("屏幕截图"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 220, 220));
    painter.drawRoundedRect(QRectF(20, 50, 100, 32), 16, 16);
    painter.fillRect(QRect(44, 60, 52, 12), QColor(31, 31, 31));
    painter.end();
    const QList<QRect> grounds = oppositeGrounds(dark, QSize(16, 12));
    EXPECT_TRUE(std::none_of(grounds.begin(), grounds.end(), [](const QRect &g) { return g.top() < 40; }))
        << "title";
    EXPECT_TRUE(std::any_of(grounds.begin(), grounds.end(), [](const QRect &g) { return g.contains(QRect(44, 60, 52, 12)); }))
        << "button";
}

// A dark chat: white text in a blue bubble, whose grey level sits just under mid-grey, and in a
// grey one a little lighter than the page.
TEST(OppositeGrounds, AreABubbleOfAnAccentColourOnADarkPage)
{
    QImage dark = greyWith({240, 100}, 30, {{20, 10, 160, 30}}, 120);
    QPainter painter(&dark);
    painter.fillRect(QRect(20, 60, 160, 30), QColor(45, 45, 45));
    for (const QRect &r : strokes({{30, 19, 140, 12}, {30, 69, 140, 12}}))
        painter.fillRect(r, QColor(250, 250, 250));
    painter.end();
    const QList<QRect> grounds = oppositeGrounds(dark, QSize(16, 12));
    EXPECT_TRUE(std::any_of(grounds.begin(), grounds.end(), [](const QRect &g) {
        return g.contains(QRect(30, 19, 140, 12));
    })) << "blue bubble";
    EXPECT_TRUE(std::none_of(grounds.begin(), grounds.end(), [](const QRect &g) { return g.bottom() > 50; }))
        << "grey bubble";
}

// A window capture comes with the window manager's frame: its thin border does not decide the
// ground, a page's own edge does.
TEST(PageLevel, IsTheGroundInsideAWindowsFrame)
{
    const auto framed = [](int ground, int frame, int width) {
        QImage grey = greyWith({300, 120}, frame, {}, 0);
        QPainter(&grey).fillRect(QRect(0, 0, 300, 120).adjusted(width, width, -width, -width),
                                 QColor(ground, ground, ground));
        return grey;
    };
    struct Case {
        const char *what;
        QImage page;
        int level;
    } cases[] = {
        {"light page", greyWith({300, 120}, 250, {{20, 20, 200, 16}}, 20), 250},
        {"dark page", greyWith({300, 120}, 30, {{20, 20, 200, 16}}, 220), 30},
        {"light window in a one-pixel dark frame", framed(255, 90, 1), 255},
        {"light window in a four-pixel dark frame", framed(255, 40, 4), 255},
        {"dark window in a light frame", framed(30, 200, 2), 30},
        // Deeper than a frame: a dark sidebar and header stay the page's edge.
        {"dark surround wider than a frame", framed(255, 30, 10), 30},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pageLevel(c.page), c.level) << c.what;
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
        {"RE", 84, 1.8, true}, // two glyphs of a table heading
        {"Save", 88, 3.0, false},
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
    // Taiwan's forms keep 群, which the general tables turn into 羣.
    EXPECT_EQ(scriptEvidence("家庭群").verdict(), ChineseScript::unknown);
}

TEST(ScriptEvidence, ReadingsAreWrittenInEitherScript)
{
    struct Case {
        QString text;
        ChineseScript script;
        QString expected;
    } cases[] = {
        {"发表会 v2.0", ChineseScript::traditional, "發表會 v2.0"},
        {"發表會 v2.0", ChineseScript::simplified, "发表会 v2.0"},
        {"家庭群", ChineseScript::traditional, "家庭群"},
        {"发表会", ChineseScript::unknown, "发表会"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(inScript(c.text, c.script), c.expected) << qPrintable(c.text);
}

} // namespace

TEST(LineScript, WeighsWhatEachModelCouldOnlyHaveSeenInTheInk)
{
    const QRectF box(0.1, 0.1, 0.2, 0.05);
    struct Case {
        const char *name;
        QString simplified;
        double confidenceOfSimplified;
        QString traditional;
        double confidenceOfTraditional;
        LineScript expected;
    } cases[] = {
        {"the two forms, equally sure", "会议", 90, "會議", 90, {0, 0}},
        {"the Traditional model clearly surer of its form", "会议", 70, "會議", 95, {0, 1}},
        {"the Simplified model a little surer", "会议", 95, "會議", 90, {0, -0.5}},
        {"the Simplified model read a Traditional character", "會议", 90, "會議", 90, {1, 0, 1}},
        {"the Traditional model read a Simplified character", "发表", 90, "发表", 90, {-1, 0, -1}},
        {"the Traditional model misread a glyph as a Simplified character", "学文", 90, "洁文", 90, {-1, 0, 0}},
        {"no pair of forms", "林美玲", 60, "林美玲", 95, {0, 0}},
    };
    for (const Case &c : cases) {
        const Words s{Word{0, c.simplified.size(), box, c.confidenceOfSimplified}};
        const Words t{Word{0, c.traditional.size(), box, c.confidenceOfTraditional}};
        const LineScript got =
            lineScript(c.simplified, s, c.confidenceOfSimplified, c.traditional, t, c.confidenceOfTraditional);
        EXPECT_DOUBLE_EQ(got.crossed, c.expected.crossed) << c.name;
        EXPECT_DOUBLE_EQ(got.surer, c.expected.surer) << c.name;
        EXPECT_DOUBLE_EQ(got.crossedByBoth, c.expected.crossedByBoth) << c.name;
    }
    // Words that do not cover the same place are no pair.
    const LineScript apart =
        lineScript("会议", {Word{0, 2, box, 60}}, 60, "會議", {Word{0, 2, box.translated(0.3, 0), 95}}, 95);
    EXPECT_DOUBLE_EQ(apart.surer, 0);
}

TEST(LineScript, AMisreadWordsConfidenceCountsOnlyAsFarAsItsLinesAgrees)
{
    // 阅 is no form of 關 (关): the Simplified model misread the glyph. A small word's confidence is
    // often 0 where its line read 59 sure.
    const QRectF box(0.1, 0.1, 0.05, 0.05);
    const struct {
        double wordS, lineS, wordT, lineT, surer;
    } cases[] = {
        {27, 14, 0, 59, 0}, // the line says otherwise
        {27, 14, 60, 59, 1},
        {27, 14, 32, 59, 0.5}, // as far as the word's
        {10, 30, 60, 35, 0.5}, // as far as the line's
    };
    for (const auto &c : cases) {
        const LineScript got =
            lineScript("阅窗口", {Word{0, 1, box, c.wordS}}, c.lineS, "關窗口", {Word{0, 1, box, c.wordT}}, c.lineT);
        EXPECT_DOUBLE_EQ(got.surer, c.surer) << c.wordS << " " << c.wordT;
    }
}

namespace {

// A grey page with `text` drawn in `family` at `pixelSize`, and the pixel boxes of the ink of its
// words (parted at spaces).
std::pair<QImage, QList<QRect>> drawnWords(const QString &text, const QString &family, int pixelSize,
                                           int ink = 40, int ground = 255)
{
    QImage grey(400, 3 * pixelSize, QImage::Format_Grayscale8);
    grey.fill(ground);
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const QPoint origin(10, pixelSize + metrics.ascent() / 2);
    {
        QPainter painter(&grey);
        painter.setFont(font);
        painter.setPen(QColor(ink, ink, ink));
        painter.drawText(origin, text);
    }
    QList<QRect> words;
    qsizetype start = 0;
    for (const QString &word : text.split(' ')) {
        const int x = metrics.horizontalAdvance(text.left(start));
        words.append(metrics.tightBoundingRect(word).translated(origin + QPoint(x, 0)));
        start += word.size() + 1;
    }
    return {grey, words};
}

// `r`, in pixels of `grey`, as a box normalised to it.
QRectF normalised(const QImage &grey, const QRect &r)
{
    return QRectF(double(r.x()) / grey.width(), double(r.y()) / grey.height(), double(r.width()) / grey.width(),
                  double(r.height()) / grey.height());
}

TEST(LooksTraditional, TheInkShowsTheFormWhateverTheFontStyle)
{
    struct Case {
        QString drawn, family;
        int pixelSize;
        bool traditional;
        int ink = 40, ground = 255;
        QMargins cut = {}; // off the ink's bounds by the engine's box
    } cases[] = {
        {"會議報表", "AR PL UKai TW", 14, true},       {"会议报表", "LXGW WenKai", 14, false},
        {"會議報表", "WenQuanYi Micro Hei", 13, true}, {"会议报表", "Noto Serif CJK SC", 12, false},
        {"屬性", "Noto Sans CJK TC", 18, true}, // forms that cross about as many strokes
        {"属性", "Droid Sans Fallback", 16, false},
        // Boxes that cut a pixel off the ink all round, which then lies on most of their edge.
        {"會議報表", "WenQuanYi Micro Hei", 13, true, 40, 255, QMargins(1, 1, 1, 1)},
        {"關閉窗口", "AR PL UMing TW", 12, true, 120, 200, QMargins(1, 1, 1, 1)}, // small, on a grey ground
        {"关闭窗口", "AR PL UMing CN", 12, false, 120, 200, QMargins(1, 1, 1, 1)},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QFontDatabase::hasFamily(c.family)) << qPrintable(c.family);
        const auto [grey, words] = drawnWords(c.drawn, c.family, c.pixelSize, c.ink, c.ground);
        const double looks = looksTraditional(grey, words.first() - c.cut, inScript(c.drawn, ChineseScript::simplified),
                                              inScript(c.drawn, ChineseScript::traditional));
        EXPECT_EQ(looks > 0, c.traditional) << qPrintable(c.drawn + " " + c.family) << " " << looks;
        EXPECT_NE(looks, 0) << qPrintable(c.drawn + " " + c.family);
    }
}

// The engine's word boxes reach past the ink, unevenly: each character is still compared in its
// own glyph's cell, not in an even share of the box that cuts through two glyphs.
TEST(LooksTraditional, TheCellsAreTheGlyphsNotEvenSharesOfALooseBox)
{
    struct Case {
        QString drawn, family;
        int pixelSize;
        QMargins loose;
    } cases[] = {
        {"會議報表", "Noto Serif CJK TC", 12, QMargins(9, 2, 1, 2)},
        {"会议报表", "Noto Serif CJK SC", 12, QMargins(1, 2, 9, 2)},
        {"會議報表", "AR PL UMing TW", 13, QMargins(8, 1, 0, 3)},
        {"会议报表", "WenQuanYi Zen Hei", 11, QMargins(0, 3, 8, 1)},
        {"開關設定", "Noto Sans CJK TC", 12, QMargins(10, 2, 2, 2)},
        {"开关设定", "Droid Sans Fallback", 12, QMargins(2, 2, 10, 2)},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QFontDatabase::hasFamily(c.family)) << qPrintable(c.family);
        const auto [grey, words] = drawnWords(c.drawn, c.family, c.pixelSize);
        const bool traditional = scriptEvidence(c.drawn).verdict() == ChineseScript::traditional;
        const QString simplified = inScript(c.drawn, ChineseScript::simplified),
                      other = inScript(c.drawn, ChineseScript::traditional);
        const double looks = looksTraditional(grey, words.first() + c.loose, simplified, other);
        EXPECT_NE(looks, 0) << qPrintable(c.drawn + " " + c.family);
        EXPECT_EQ(looks > 0, traditional) << qPrintable(c.drawn + " " + c.family) << " " << looks;
    }
}

TEST(LooksTraditional, ALineWithLatinTextIsJudgedByItsWordsOfIdeographs)
{
    const QString simplified = "打开 会议 v2", traditional = "打開 會議 v2";
    for (const auto &[drawn, expected] : {std::pair{traditional, true}, std::pair{simplified, false}}) {
        const auto page = drawnWords(drawn, "Noto Sans CJK TC", 15);
        const QImage &grey = page.first;
        const QList<QRect> &words = page.second;
        Words read;
        qsizetype start = 0;
        QRect line;
        for (const QRect &box : words) {
            read.append(Word{start, 2, normalised(grey, box), 90});
            start += 3;
            line |= box;
        }
        EXPECT_EQ(looksTraditional(grey, line, simplified, traditional), 0); // not ideographs alone
        const double looks = looksTraditional(grey, normalised(grey, line), simplified, read, traditional, read);
        EXPECT_EQ(looks > 0, expected) << qPrintable(drawn) << " " << looks;
        EXPECT_NE(looks, 0) << qPrintable(drawn);
    }
}

TEST(LooksTraditional, ALabelQuotedInCodeIsJudgedByItsIdeographs)
{
    // The engine parts a line of code at its marks, not its spaces, and either model may join the
    // label to the code before it, or reach over the quote beside it with its first ideograph's box.
    const QString traditional = "return limit(retry, \"鎖定\")", simplified = "return limit(retry，\"锁定\")";
    for (const auto &[text, expected] :
         {std::pair{traditional, true}, std::pair{inScript(traditional, ChineseScript::simplified), false}}) {
        const QString &drawn = text; // (a lambda cannot capture a structured binding)
        QImage grey(420, 48, QImage::Format_Grayscale8);
        grey.fill(255);
        QFont font("DejaVu Sans Mono");
        font.setPixelSize(16);
        const QFontMetrics metrics(font);
        const QPoint origin(10, 16 + metrics.ascent() / 2);
        {
            QPainter painter(&grey);
            painter.setFont(font);
            painter.setPen(QColor(40, 40, 40));
            painter.drawText(origin, drawn);
        }
        const QRect ink = metrics.tightBoundingRect(drawn).translated(origin);
        auto cell = [&](qsizetype from, qsizetype to) { // of the drawn characters from `from` to `to`
            const int left = origin.x() + metrics.horizontalAdvance(drawn.left(from)),
                      right = origin.x() + metrics.horizontalAdvance(drawn.left(to));
            return QRectF(double(left) / grey.width(), double(ink.top()) / grey.height(),
                          double(right - left) / grey.width(), double(ink.height()) / grey.height());
        };
        const qsizetype quote = drawn.indexOf('"');
        // Traditional: "return", "limit(retry,", "鎖定")"; Simplified: "return", "limit(retry，", the
        // first ideograph with the quote before it, the second, and the marks after them.
        const Words wordsOfT{Word{0, 6, cell(0, 6), 90}, Word{7, 12, cell(7, 19), 90},
                             Word{20, 5, cell(quote, quote + 5), 90}};
        const Words wordsOfS{Word{0, 6, cell(0, 6), 90}, Word{7, 13, cell(7, quote + 1), 90},
                             Word{20, 1, cell(quote, quote + 2), 90}, Word{21, 1, cell(quote + 2, quote + 3), 90},
                             Word{22, 2, cell(quote + 3, quote + 5), 90}};
        const QRectF line = cell(0, drawn.size());
        const double looks = looksTraditional(grey, line, simplified, wordsOfS, traditional, wordsOfT);
        EXPECT_NE(looks, 0) << qPrintable(drawn);
        EXPECT_EQ(looks > 0, expected) << qPrintable(drawn) << " " << looks;
    }
}

TEST(LooksLikeOther, TheInkOfALegibleGlyphTellsAMisreadCharacter)
{
    struct Case {
        QString mine, other;
        int pixelSize;
        int expected; // the sign
    } cases[] = {
        {"同步", "同县", 26, -1},
        {"同县", "同步", 26, 1},
        {"同县", "同步", 9, 0}, // too small for look-alikes to be told apart
        {"同步", "同步", 26, 0},
    };
    for (const Case &c : cases) {
        const auto [grey, words] = drawnWords("同步", "Noto Sans CJK SC", c.pixelSize);
        const double looks =
            looksLikeOther(grey, normalised(grey, words.first()), c.mine, c.other, ChineseScript::simplified);
        EXPECT_EQ(looks > 0.5 ? 1 : looks < -0.5 ? -1 : 0, c.expected)
            << qPrintable(c.mine + " " + c.other) << " " << c.pixelSize << " " << looks;
    }
    // Two forms of one character are the script's question, not this one.
    const QImage grey = drawnWords("设置", "Noto Sans CJK SC", 26).first;
    EXPECT_EQ(looksLikeOther(grey, QRectF(0, 0, 1, 1), "设置", "設置", ChineseScript::simplified), 0);
}

TEST(LooksTraditional, ALabelReadWithAQuoteMarkBesideItIsJudgedByItsIdeographs)
{
    // A menu bar's labels, the engine reading a curly quote in the wide gap before the second.
    const QString simplified = "工具 “帮助", traditional = "工具 “幫助";
    for (const auto &[drawn, expected] :
         {std::pair{QString("工具    幫助"), true}, std::pair{QString("工具    帮助"), false}}) {
        const auto page = drawnWords(drawn, "Noto Sans CJK SC", 16);
        const QImage &grey = page.first;
        const QList<QRect> &words = page.second;
        const Words read{Word{0, 2, normalised(grey, words.first()), 90},
                         Word{3, 3, normalised(grey, words.last().adjusted(-6, 0, 0, 0)), 90}};
        const double looks = looksTraditional(grey, normalised(grey, words.first() | words.last()), simplified, read,
                                              traditional, read);
        EXPECT_NE(looks, 0) << qPrintable(drawn);
        EXPECT_EQ(looks > 0, expected) << qPrintable(drawn) << " " << looks;
    }
}

TEST(LooksTraditional, AWordOfIdeographsIsJudgedWithinTheWordsAfterIt)
{
    // A window's title: the engine's box of its first word of ideographs reaches over the file's type.
    const QString simplified = "设计稿.pdf", traditional = "設計入.pdf";
    for (const auto &[drawn, expected] :
         {std::pair{QString("設計稿.pdf"), true}, std::pair{QString("设计稿.pdf"), false}}) {
        const auto page = drawnWords(drawn, "Noto Sans CJK TC", 15);
        const QImage &grey = page.first;
        const QRect ink = page.second.first();
        QFont font("Noto Sans CJK TC");
        font.setPixelSize(15);
        const QFontMetrics metrics(font);
        const QString &text = drawn; // clang 14 cannot capture a structured binding
        auto cell = [&](qsizetype from, qsizetype to) {
            return normalised(grey, QRect(QPoint(10 + metrics.horizontalAdvance(text.left(from)), ink.top()),
                                          QPoint(9 + metrics.horizontalAdvance(text.left(to)), ink.bottom())));
        };
        const Words read{Word{0, 2, cell(0, 2) | cell(6, 7), 90}, Word{2, 1, cell(2, 3), 90},
                         Word{3, 4, cell(3, 7), 90}};
        const double looks = looksTraditional(grey, normalised(grey, ink), simplified, read, traditional, read);
        EXPECT_NE(looks, 0) << qPrintable(drawn);
        EXPECT_EQ(looks > 0, expected) << qPrintable(drawn) << " " << looks;
    }
}

} // namespace
