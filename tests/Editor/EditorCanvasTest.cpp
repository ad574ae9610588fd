// The annotation canvas: marks by tool, their minimums, text and step captions (with an input
// method), undo, the selection frame's zones and drags, and how much of the canvas a change redraws.
#include "Editor/EditorCanvas.h"

#include "Annotation/AnnotationStyle.h"
#include "Editor/CanvasTextField.h"
#include "EditorTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <QInputMethodEvent>
#include <QPaintEvent>
#include <QTest>
#include <string>

using namespace EditorTest;

namespace {

// Records what each paint was asked to redraw.
class RecordingCanvas : public EditorCanvas {
public:
    using EditorCanvas::EditorCanvas;
    // Sums up all paints since it was last cleared; a test that measures one gesture has to empty
    // it first.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        EditorCanvas::paintEvent(event);
    }
};

// The callbacks keep the address of this struct, so it has to stay where it was built; the widget
// inside already rules out copying. Without a frame there is no backdrop and no selection handler.
struct Canvas {
    // A 400 × 300 canvas with the image at (50, 40), 200 × 100 points.
    explicit Canvas(bool withFrame = false) : canvas(QRectF(50, 40, 200, 100))
    {
        canvas.resize(400, 300);
        // One image pixel per point, which the smallest frame size checked further down relies on.
        canvas.setImage(filled(QSize(200, 100)));
        if (withFrame) {
            canvas.setBackdrop(filled(QSize(400, 300)));
            // Plays the owner of the canvas: it notes the rectangle asked for and hands it back as
            // the new image rectangle, so the next drag starts from the moved frame. The flag is
            // true for the call that ends a drag.
            canvas.onMoveSelection = [this](const QRectF &r, bool finished) {
                moves.emplace_back(r, finished);
                canvas.setImageRect(r);
            };
        }
        // Set last, so the setup above does not count and a test starts from 0.
        canvas.onChange = [this] { ++changes; };
    }
    RecordingCanvas canvas;
    int changes = 0;
    std::vector<std::pair<QRectF, bool>> moves;
};

// Null both for a canvas without marks and for a last mark of another kind. Callers read the
// pointer at once, before the marks change again.
template <class K> const K *last(const EditorCanvas &c)
{
    return c.annotations().empty() ? nullptr : c.annotations().back().as<K>();
}

} // namespace

TEST(EditorCanvas, ANewCanvasHasNoToolTheFirstColourMediumSizeAndNothingToUndo)
{
    EditorCanvas canvas(QRectF(0, 0, 10, 10));
    EXPECT_FALSE(canvas.tool());
    EXPECT_EQ(canvas.colorIndex(), 0);
    EXPECT_EQ(canvas.size(), 1);
    // The cover has a colour index of its own, apart from the one for marks.
    EXPECT_EQ(canvas.coverColorIndex(), 5);
    EXPECT_FALSE(canvas.canUndo());
}

TEST(EditorCanvas, EveryDragToolMakesItsMarkInImageSpace)
{
    struct Case {
        EditorTool tool;
        // The kind of mark is a template argument, so the table holds a small function for each
        // kind instead of a value.
        bool (*is)(const Annotation &);
    };
    const Case cases[] = {
        {EditorTool::rectangle, [](const Annotation &a) { return a.as<Annotation::Rectangle>() != nullptr; }},
        {EditorTool::ellipse, [](const Annotation &a) { return a.as<Annotation::Ellipse>() != nullptr; }},
        {EditorTool::line, [](const Annotation &a) { return a.as<Annotation::Line>() != nullptr; }},
        {EditorTool::arrow, [](const Annotation &a) { return a.as<Annotation::Arrow>() != nullptr; }},
        {EditorTool::pencil, [](const Annotation &a) { return a.as<Annotation::Pencil>() != nullptr; }},
        {EditorTool::mosaic, [](const Annotation &a) { return a.as<Annotation::Mosaic>() != nullptr; }},
        {EditorTool::highlight, [](const Annotation &a) { return a.as<Annotation::Highlight>() != nullptr; }},
    };
    for (const Case &c : cases) {
        // A fresh canvas for each tool keeps the expected counts at one mark and one change.
        Canvas t;
        t.canvas.setTool(c.tool);
        drag(&t.canvas, QPointF(60, 120), QPointF(100, 60));
        ASSERT_EQ(t.canvas.annotations().size(), 1u) << int(c.tool);
        EXPECT_TRUE(c.is(t.canvas.annotations().back())) << int(c.tool);
        // The whole gesture reports a single change, and its draft is gone once the mark exists.
        EXPECT_EQ(t.changes, 1) << int(c.tool);
        EXPECT_FALSE(t.canvas.draft());
    }
    // Qt's (60, 120)-(100, 60) is image (10, 20)-(50, 80), y up from the image's bottom.
    Canvas t;
    t.canvas.setTool(EditorTool::rectangle);
    drag(&t.canvas, QPointF(60, 120), QPointF(100, 60));
    // The four numbers are the lower left corner and the size: x is 60 - 50 = 10, y is 140 - 120 =
    // 20, and 40 by 60 is the distance dragged.
    EXPECT_EQ(last<Annotation::Rectangle>(t.canvas)->rect, (MarkRect{10, 20, 40, 60}));
    // A drag that leaves the image keeps drawing along its edge.
    t.canvas.setTool(EditorTool::line);
    drag(&t.canvas, QPointF(60, 120), QPointF(390, 290));
    // Unclamped, the end would be (340, -150); each coordinate is held to the image by itself,
    // which gives its lower right corner.
    EXPECT_EQ(last<Annotation::Line>(t.canvas)->end, (MarkPoint{200, 0}));
}

TEST(EditorCanvas, MarksBelowTheirMinimumsAreDropped)
{
    struct Case {
        EditorTool tool;
        QPointF to;
        bool kept;
    };
    // All drags start at (60, 70). The first rectangle is 2 by 30, so one short side is enough to
    // drop it; exactly 3 is kept for both tools.
    const Case cases[] = {
        {EditorTool::rectangle, {62, 100}, false}, // 2 wide
        {EditorTool::rectangle, {63, 103}, true},
        {EditorTool::line, {62.9, 70}, false}, // 2.9 long
        {EditorTool::line, {63, 70}, true},
    };
    for (const Case &c : cases) {
        Canvas t;
        t.canvas.setTool(c.tool);
        drag(&t.canvas, QPointF(60, 70), c.to);
        EXPECT_EQ(t.canvas.annotations().size(), c.kept ? 1u : 0u) << c.to.x() << "," << c.to.y();
    }
    Canvas t;
    t.canvas.setTool(EditorTool::pencil);
    press(&t.canvas, QPointF(60, 70));
    moveTo(&t.canvas, QPointF(60.5, 70));
    release(&t.canvas, QPointF(60.5, 70));
    ASSERT_TRUE(last<Annotation::Pencil>(t.canvas));
    // The pencil has no minimum length. The move of half a point is too short to add a second
    // point, so the press alone makes the mark.
    EXPECT_EQ(last<Annotation::Pencil>(t.canvas)->points.size(), 1u);
}

TEST(EditorCanvas, ShiftSquaresShapesAndSnapsLinesTo45Degrees)
{
    // shape() is called directly with points in image space, so no gesture and no clamping take
    // part.
    EditorCanvas canvas(QRectF(0, 0, 100, 100));
    auto rect = canvas.shape(EditorTool::rectangle, {10, 10}, {30, 15}, true);
    // The longer side wins: 20 across and 5 up become 20 by 20.
    EXPECT_EQ(rect->as<Annotation::Rectangle>()->rect, (MarkRect{10, 10, 20, 20}));
    rect = canvas.shape(EditorTool::rectangle, {10, 10}, {4, 40}, true);
    // The square grows towards the pointer: 6 to the left and 30 up give a side of 30, so x is 10
    // - 30 = -20, outside the image.
    EXPECT_EQ(rect->as<Annotation::Rectangle>()->rect, (MarkRect{-20, 10, 30, 30}));
    const auto arrow = canvas.shape(EditorTool::arrow, {0, 0}, {10, 4}, true);
    // The line keeps its length, the root of 10² + 4² or about 10.77, and turns from about 22
    // degrees to the nearest multiple of 45, here 0.
    EXPECT_NEAR(arrow->as<Annotation::Arrow>()->tip.x, 10.77, 0.01);
    EXPECT_NEAR(arrow->as<Annotation::Arrow>()->tip.y, 0, 1e-9);
    // Text is not made by dragging, so there is no shape to return.
    EXPECT_FALSE(canvas.shape(EditorTool::text, {0, 0}, {10, 4}, false));
}

TEST(EditorCanvas, StepsCountOnAndTheirCaptionIsTrimmed)
{
    Canvas t;
    t.canvas.show();
    t.canvas.setTool(EditorTool::step);
    press(&t.canvas, QPointF(100, 80));
    release(&t.canvas, QPointF(100, 80));
    ASSERT_TRUE(t.canvas.isEditingText());
    // The index counts from 0 in the list of marks, while the number shown on a step counts from
    // 1.
    EXPECT_EQ(t.canvas.stepLabelIndex(), 0);
    QTest::keyClicks(t.canvas.textField(), QStringLiteral(" a "));
    // The next press commits the caption and places step 2.
    press(&t.canvas, QPointF(150, 80));
    release(&t.canvas, QPointF(150, 80));
    ASSERT_EQ(t.canvas.annotations().size(), 2u);
    // Unlike typed text, which keeps its outer spaces, a caption loses them.
    EXPECT_EQ(t.canvas.annotations()[0].as<Annotation::Step>()->label, QStringLiteral("a"));
    EXPECT_EQ(last<Annotation::Step>(t.canvas)->number, 2);
    // Escape keeps the step without a caption; undo on an empty caption removes it instead.
    QTest::keyClick(t.canvas.textField(), Qt::Key_Escape);
    EXPECT_FALSE(t.canvas.isEditingText());
    EXPECT_EQ(t.canvas.annotations().size(), 2u);
    press(&t.canvas, QPointF(200, 80));
    release(&t.canvas, QPointF(200, 80));
    // Step 2 has no caption but still counts, so the next one is 3.
    EXPECT_EQ(last<Annotation::Step>(t.canvas)->number, 3);
    t.canvas.undo();
    EXPECT_EQ(t.canvas.annotations().size(), 2u);
    EXPECT_FALSE(t.canvas.isEditingText());
}

TEST(EditorCanvas, TypedTextBecomesAMarkWithItsLineBreaksAndSpaces)
{
    Canvas t;
    t.canvas.show();
    t.canvas.setTool(EditorTool::text);
    press(&t.canvas, QPointF(100, 90));
    ASSERT_TRUE(t.canvas.isEditingText());
    // The field starts 2 points left of the click and is centred on it vertically. The centre of a
    // QRect is a whole number, so it may be off by one.
    EXPECT_EQ(t.canvas.textField()->geometry().left(), 98);
    EXPECT_NEAR(t.canvas.textField()->geometry().center().y(), 90, 1);
    QTest::keyClicks(t.canvas.textField(), QStringLiteral(" a"));
    // Alt+Return breaks the line, while Return alone commits the text.
    QTest::keyClick(t.canvas.textField(), Qt::Key_Return, Qt::AltModifier);
    QTest::keyClicks(t.canvas.textField(), QStringLiteral("b "));
    QTest::keyClick(t.canvas.textField(), Qt::Key_Return);
    ASSERT_TRUE(last<Annotation::Text>(t.canvas));
    EXPECT_EQ(last<Annotation::Text>(t.canvas)->string, QStringLiteral(" a\nb "));
    // Only spaces: no mark, one change for opening and one for closing.
    const int before = t.changes;
    press(&t.canvas, QPointF(100, 90));
    QTest::keyClicks(t.canvas.textField(), QStringLiteral("  "));
    QTest::keyClick(t.canvas.textField(), Qt::Key_Return);
    // The one mark is the text committed before.
    EXPECT_EQ(t.canvas.annotations().size(), 1u);
    EXPECT_EQ(t.changes, before + 2);
}

TEST(EditorCanvas, TextComposedByAnInputMethodIsKept)
{
    Canvas t;
    t.canvas.show();
    t.canvas.activateWindow();
    t.canvas.setTool(EditorTool::text);
    press(&t.canvas, QPointF(100, 90));
    ASSERT_TRUE(t.canvas.isEditingText());
    // Qt passes input method events from the platform only to widgets with this attribute. The
    // events below are sent directly and would arrive without it, so it is checked on its own.
    EXPECT_TRUE(t.canvas.textField()->testAttribute(Qt::WA_InputMethodEnabled));
    // Composed text is provisional: the commit replaces it, and none of these letters may end up
    // in the mark.
    QInputMethodEvent preedit(QStringLiteral("nihao"), {});
    QApplication::sendEvent(t.canvas.textField(), &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好"));
    QApplication::sendEvent(t.canvas.textField(), &commit);
    QTest::keyClick(t.canvas.textField(), Qt::Key_Return);
    ASSERT_TRUE(last<Annotation::Text>(t.canvas));
    EXPECT_EQ(last<Annotation::Text>(t.canvas)->string, QStringLiteral("你好"));
}

namespace {

// The canvas as the screen shows it at `scale` pixels per point, the open field included.
QImage shot(QWidget &widget, double scale)
{
    // The image is sized in device pixels, and its pixel ratio lets the widget go on drawing in
    // points: 400 by 240 at scale 2 gives 800 by 480.
    QImage image((QSizeF(widget.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    // render() draws child widgets too, which brings the open field into the picture.
    widget.render(&image);
    return image;
}

// Pixels where any channel differs by more than a faint edge of anti-aliasing would.
int differing(const QImage &a, const QImage &b)
{
    // Both images must have the same size, since b is read at a's coordinates. Alpha is left out
    // because each shot starts from opaque white.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))})
                > 40)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(EditorCanvas, WhatIsTypedLooksExactlyLikeTheMarkItBecomes)
{
    struct Case {
        EditorTool tool;
        int size;
        int color;
        double scale;
        QStringList lines;
    };
    const Case cases[] = {
        {EditorTool::text, 0, 0, 1, {QStringLiteral("Mirvelta 标注")}},
        {EditorTool::text, 2, 3, 2, {QStringLiteral("Mirvelta 标注")}},
        {EditorTool::text, 1, 5, 2, {QStringLiteral("gap"), QStringLiteral("Ĥjy 二行")}},
        {EditorTool::step, 1, 0, 1, {QStringLiteral("Open it")}},
        {EditorTool::step, 2, 1, 2, {QStringLiteral("第一步 go")}},
        {EditorTool::step, 0, 4, 2, {QStringLiteral("light")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('|')).toStdString() + " at scale " + std::to_string(c.scale));
        // The image starts at half a point. At scale 1 that lies between two pixels, at scale 2 on
        // pixel 41, so the field and the mark have to round alike in both cases.
        EditorCanvas canvas(QRectF(20.5, 20, 360, 200));
        canvas.resize(400, 240);
        canvas.setImage(filled(QSize(360, 200), QColor(0xe8, 0xec, 0xf0)));
        canvas.show();
        canvas.activateWindow();
        canvas.setTool(c.tool);
        canvas.setSize(c.size);
        canvas.setColorIndex(c.color);
        // Taken after the tool, size and colour are set but before the press, so only the text or
        // step differs from it later.
        const QImage blank = shot(canvas, c.scale);
        press(&canvas, QPointF(90, 80));
        release(&canvas, QPointF(90, 80));
        ASSERT_TRUE(canvas.isEditingText());
        CanvasTextField *field = canvas.textField();
        field->setCursorWidth(0); // the caret blinks; the mark has none
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(field, Qt::Key_Return, Qt::AltModifier);
            // A commit carries the whole line at once, Chinese characters included.
            QInputMethodEvent typed;
            typed.setCommitString(c.lines[i]);
            QApplication::sendEvent(field, &typed);
        }
        // Has to be taken before Return, which closes the field.
        const QImage typing = shot(canvas, c.scale);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_FALSE(canvas.isEditingText());
        const QImage committed = shot(canvas, c.scale);
        // Shows that the mark left visible ink; without this, two empty shots would match and the
        // comparison below would prove nothing.
        const int ink = differing(blank, committed);
        EXPECT_GT(ink, 100);
        EXPECT_EQ(differing(typing, committed), 0) << "of " << ink;
    }
}

TEST(EditorCanvas, UndoRemovesTheLastMarkButNeverDuringAGesture)
{
    Canvas t;
    t.canvas.setTool(EditorTool::rectangle);
    for (int i = 0; i < 3; ++i)
        drag(&t.canvas, QPointF(60 + i * 10, 60), QPointF(100 + i * 10, 100));
    t.canvas.setTool(EditorTool::pencil);
    press(&t.canvas, QPointF(70, 70));
    // The pencil stroke is still under way, so this undo is ignored: the three rectangles stay,
    // and the release still adds the stroke as a fourth mark.
    t.canvas.undo();
    EXPECT_EQ(t.canvas.annotations().size(), 3u);
    release(&t.canvas, QPointF(70, 70));
    ASSERT_EQ(t.canvas.annotations().size(), 4u);
    t.canvas.undo();
    ASSERT_EQ(t.canvas.annotations().size(), 3u);
    // The third rectangle started at 80, and 80 - 50 = 30, so only the pencil mark was taken.
    EXPECT_EQ(last<Annotation::Rectangle>(t.canvas)->rect.x, 30);
    // Typed text is dropped by undo without touching the marks.
    t.canvas.show();
    t.canvas.setTool(EditorTool::text);
    press(&t.canvas, QPointF(100, 90));
    QTest::keyClicks(t.canvas.textField(), QStringLiteral("abc"));
    t.canvas.undo();
    EXPECT_FALSE(t.canvas.isEditingText());
    EXPECT_EQ(t.canvas.annotations().size(), 3u);
    EditorCanvas empty(QRectF(0, 0, 10, 10));
    int changes = 0;
    empty.onChange = [&] { ++changes; };
    empty.undo();
    // With nothing to undo, no change is reported.
    EXPECT_EQ(changes, 0);
}

TEST(EditorCanvas, SelectionZonesReachSixPointsOutsideAndAQuarterInside)
{
    EditorCanvas canvas(QRectF(100, 100, 10, 50));
    canvas.resize(400, 300);
    const auto zones = canvas.selectionZones();
    ASSERT_EQ(zones.size(), 9u);
    // The bottom-left corner first, the move zone in the middle of the list.
    EXPECT_EQ(zones[0].second, ResizeEdges(ResizeEdges::left | ResizeEdges::bottom));
    // Outside, the zone reaches 6 points: 100 - 6 = 94 and 150 + 6 = 156. Inside, it reaches a
    // quarter of the side but no more than 6: 10 / 4 = 2.5 across, while a quarter of 50 would be
    // 12.5 and is cut to 6, giving 144.
    EXPECT_EQ(zones[0].first, QRectF(QPointF(94, 144), QPointF(102.5, 156)));
    EXPECT_TRUE(zones[4].second.isEmpty());
    // What the edges leave for moving: 10 - 2 * 2.5 = 5. The quarter keeps this zone from
    // vanishing on a narrow frame.
    EXPECT_EQ(zones[4].first.width(), 5);
    const auto handles = ResizeEdges::handles(QRectF(0, 0, 100, 50));
    // The corners come first, each the sum of two edge bits, such as 5 = 1 + 4 and 10 = 2 + 8; the
    // four single edges follow.
    const int edges[] = {5, 6, 9, 10, 4, 8, 1, 2};
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(handles[i].edges.rawValue(), edges[i]) << i;
    EXPECT_EQ(handles[0].point, QPointF(0, 50));
    // No edges means moving the frame, which has the open hand.
    EXPECT_EQ(ResizeEdges().cursor(), Qt::OpenHandCursor);
}

TEST(EditorCanvas, TheFrameMovesOverTheMarksAndResizesByItsEdges)
{
    Canvas t(true);
    t.canvas.setTool(EditorTool::rectangle);
    drag(&t.canvas, QPointF(60, 60), QPointF(100, 100));
    const MarkRect before = last<Annotation::Rectangle>(t.canvas)->rect;
    // Without a tool a drag goes to the frame instead of drawing a mark.
    t.canvas.setTool(std::nullopt);
    drag(&t.canvas, QPointF(150, 90), QPointF(170, 90));
    ASSERT_FALSE(t.moves.empty());
    EXPECT_EQ(t.moves.back(), std::make_pair(QRectF(70, 40, 200, 100), true));
    // The mark stays where it is on the screen while the image slides right under it, so its x in
    // the image falls from 10 to -10.
    EXPECT_EQ(last<Annotation::Rectangle>(t.canvas)->rect.x, before.x - 20);
    // 5 points outside the right edge grabs it; 7 points outside grabs nothing.
    t.moves.clear();
    // The move left the right edge at 270, so 275 is 5 points outside.
    drag(&t.canvas, QPointF(275, 90), QPointF(295, 90));
    EXPECT_EQ(t.moves.back().first, QRectF(70, 40, 220, 100));
    t.moves.clear();
    // The edge is now at 290, which puts 297 at 7 points outside, beyond the reach of 6.
    drag(&t.canvas, QPointF(297, 90), QPointF(320, 90));
    EXPECT_TRUE(t.moves.empty());
    // The left edge stops 8 points before the right one on a screen of one pixel per point.
    drag(&t.canvas, QPointF(70, 90), QPointF(390, 90));
    // The right edge holds at 290, so the left one stops at 290 - 8 = 282 although the pointer
    // went on to 390.
    EXPECT_EQ(t.canvas.imageRect(), QRectF(282, 40, 8, 100));
}

TEST(EditorCanvas, ADoubleClickIsThePrimaryActionAndARightClickCancels)
{
    Canvas t(true);
    int primary = 0, cancels = 0;
    t.canvas.onPrimaryAction = [&] { ++primary; };
    t.canvas.onCancel = [&] { ++cancels; };
    doubleClick(&t.canvas, QPointF(150, 90));
    EXPECT_EQ(primary, 1);
    // The clicks land in the zone that moves the frame, yet without a drag no move may be
    // reported.
    EXPECT_TRUE(t.moves.empty());
    // The point lies outside the image, and no release follows: the press alone cancels.
    send(&t.canvas, QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(cancels, 1);
}

TEST(EditorCanvas, DrawingRedrawsOnlyTheImageAndItsMargin)
{
    Canvas t;
    t.canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.canvas));
    // Handles the paints caused by showing the window, so the full first redraw is not recorded.
    QApplication::processEvents();
    t.canvas.painted = QRegion();
    // The tool is set after the record is emptied, so a repaint it causes has to stay within the
    // margin too.
    t.canvas.setTool(EditorTool::mosaic);
    press(&t.canvas, QPointF(60, 60));
    for (int i = 1; i <= 5; ++i) {
        moveTo(&t.canvas, QPointF(60 + i * 20, 60 + i * 10));
        // Lets each move be painted by itself, as updates still waiting would otherwise be merged
        // into one.
        QApplication::processEvents();
    }
    release(&t.canvas, QPointF(160, 110));
    QApplication::processEvents();
    // An empty record would say nothing about the area redrawn.
    ASSERT_FALSE(t.canvas.painted.isEmpty());
    // The image rectangle grown by 12 points on each side: 50 - 12 = 38, 40 - 12 = 28, 200 + 24 =
    // 224 and 100 + 24 = 124.
    EXPECT_TRUE(QRect(38, 28, 224, 124).contains(t.canvas.painted.boundingRect()))
        << t.canvas.painted.boundingRect().x() << "," << t.canvas.painted.boundingRect().width();
}
