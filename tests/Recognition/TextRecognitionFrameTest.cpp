/*
 * Draws small synthetic windows and checks what `windowFrame`, `linesOf`, `windowText` and
 * `readsInverted` make of them. `window` paints a grey image from a `Look`, and the same measures
 * (border, bar height) give the tests their expected rectangles, so drawing and expectations have
 * to change together. The frame found in such an image is then passed on: to `linesOf` with a fake
 * engine whose answer is fixed beforehand, and to `windowText` with pieces built by hand.
 * `readsInverted` is tried on its own, on plain filled rectangles.
 */
#include "FakeEngine.h"
#include "Recognition/TextLineGrouping.h"
#include "Recognition/TextRecognitionFrame.h"

#include <gtest/gtest.h>
#include <QLinearGradient>
#include <QPainter>

using namespace TextRecognition;

namespace {

// What is drawn round each button's cross: a rectangle, nothing, or an ellipse.
enum class Buttons { boxed, bare, round };

struct Look {
    const char *what;
    Buttons buttons;
    int bar;
    int barTop, barBottom; // grey levels, shaded from top to bottom
    // One level for the title, the icon and the buttons alike, so the mark colour alone cannot
    // tell them apart.
    int titleInk;
    int border;
    int page;
};

// A window 480 x 240 with its frame: `look.border` pixels of border, the bar with an icon at its
// left, a title in the middle and three buttons at its right, and a page of text lines under it.
QImage window(const Look &look)
{
    QImage grey(480, 240, QImage::Format_Grayscale8);
    // The border is never painted over, so it keeps this level of 90.
    grey.fill(90);
    QPainter p(&grey);
    p.setRenderHint(QPainter::Antialiasing);
    const int b = look.border, w = grey.width() - 2 * b;
    QLinearGradient shade(0, b, 0, b + look.bar);
    shade.setColorAt(0, QColor(look.barTop, look.barTop, look.barTop));
    shade.setColorAt(1, QColor(look.barBottom, look.barBottom, look.barBottom));
    p.fillRect(QRect(b, b, w, look.bar), shade);
    p.fillRect(QRect(b, b + look.bar, w, grey.height() - 2 * b - look.bar), QColor(look.page, look.page, look.page));
    // Keeps the page text readable on either kind of page: level 220 on a page of 40, level 30 on
    // one of 250 or 255.
    const int ink = look.page > 128 ? 30 : 220;
    p.setPen(QColor(ink, ink, ink));
    p.setFont(QFont("DejaVu Sans", 12));
    for (int k = 0; k < 5; ++k)
        p.drawText(QPoint(b + 16, b + look.bar + 30 + 36 * k), "A line of the page itself");
    const QColor mark(look.titleInk, look.titleInk, look.titleInk);
    p.setPen(mark);
    p.setFont(QFont("DejaVu Sans", 10));
    p.drawText(QRect(b, b, w, look.bar), Qt::AlignCenter, "Window title");
    // Icon and buttons are squares two thirds of the bar high, so they scale with it: 14 pixels
    // for a bar of 21, 29 for one of 44.
    const int middle = b + look.bar / 2, side = look.bar * 2 / 3;
    p.fillRect(QRect(b + 4, middle - side / 2, side, side), mark); // the icon
    for (int k = 0; k < 3; ++k) {
        // Counts from the right end, 4 pixels in, with 6 between buttons. With a border of 1 and a
        // bar of 21, w is 478 and side 14, so the first starts at 1 + 478 - 4 - 20 + 6 = 461 and
        // ends 4 short of the bar's end at 479, and the next starts at 441.
        const QRect r(b + w - 4 - (k + 1) * (side + 6) + 6, middle - side / 2, side, side);
        p.setPen(QPen(mark, 1.5));
        p.setBrush(Qt::NoBrush);
        if (look.buttons == Buttons::boxed)
            p.drawRect(r);
        else if (look.buttons == Buttons::round)
            p.drawEllipse(r);
        const QRect in = r.adjusted(side / 4, side / 4, -side / 4, -side / 4);
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
    }
    return grey;
}

// The tests below pick entries by index (0 and 2), so the order matters. Between them they cover a
// light bar over a dark page, a dark bar over a light page, and a bar only 20 levels darker than
// its page.
const Look looks[] = {
    {"light gradient, boxed buttons", Buttons::boxed, 21, 240, 180, 30, 1, 40},
    {"dark flat, bare marks", Buttons::bare, 28, 50, 50, 230, 3, 250},
    {"tall header bar, round buttons", Buttons::round, 44, 235, 235, 40, 1, 255},
};

TEST(WindowFrame, IsTheBarItsIconAndButtonsAndTheContentUnderIt)
{
    for (const Look &look : looks) {
        const QImage grey = window(look);
        const std::optional<WindowFrame> frame = windowFrame(grey);
        ASSERT_TRUE(frame) << look.what;
        const int b = look.border;
        EXPECT_EQ(frame->titleBar, QRect(b, b, grey.width() - 2 * b, look.bar)) << look.what;
        EXPECT_EQ(frame->client, QRect(b, b + look.bar, grey.width() - 2 * b, grey.height() - 2 * b - look.bar))
            << look.what;
        // The icon and the three buttons.
        EXPECT_EQ(frame->controls.size(), 4) << look.what;
        // The middle 100 pixels, x from 190 to 289, where the title is centred; a control reaching
        // in here would take title text with it.
        const QRect title(grey.width() / 2 - 50, b, 100, look.bar);
        for (const QRect &control : frame->controls)
            EXPECT_FALSE(control.intersects(title)) << look.what;
    }
}

// An application's own header is no frame: its title at the left and a one-glyph label at the
// right end ("口" of a menu, boxed like a button) stay text.
TEST(WindowFrame, NoneOnAPageWithoutOne)
{
    QImage grey(480, 240, QImage::Format_Grayscale8);
    grey.fill(255);
    QPainter p(&grey);
    // A band over the full width, like a title bar, but only 13 levels darker than the page.
    p.fillRect(QRect(0, 0, 480, 30), QColor(242, 242, 242));
    p.setPen(QColor(30, 30, 30));
    p.setFont(QFont("DejaVu Sans", 12));
    p.drawText(QPoint(16, 21), "Settings");
    p.drawRect(QRect(452, 8, 14, 14));
    for (int k = 0; k < 5; ++k)
        p.drawText(QPoint(16, 70 + 36 * k), "A line of the page itself");
    p.end();
    EXPECT_FALSE(windowFrame(grey));
}

TEST(LinesInWindow, FindsTheContentAndTheTitleBarEachOnItsOwn)
{
    const Look &look = looks[0];
    const QImage grey = window(look);
    TextRecognitionTesting::FakeEngine engine;
    // The fake engine answers with this box, a quarter in from each side of whatever image it is
    // given, so the same normalised box must come back as two different places in the window.
    engine.lines = QList<QRectF>{QRectF(0.25, 0.25, 0.5, 0.5)};
    const WindowFrame frame = *windowFrame(grey);
    const QList<QRectF> lines = linesOf(engine, grey, frame, [] { return false; });
    // List equality checks the order too: the content first, 478 x 217, then the bar, 478 x 21.
    // The indices used below for `lines` and `pages()` rest on this.
    ASSERT_EQ(engine.sizes(), (QList<QSize>{frame.client.size(), frame.titleBar.size()}));
    ASSERT_EQ(lines.size(), 2);
    auto inPixels = [&](const QRectF &r) {
        return QRectF(r.left() * grey.width(), r.top() * grey.height(), r.width() * grey.width(),
                      r.height() * grey.height());
    };
    for (int k = 0; k < 2; ++k) {
        const QRectF part = k == 0 ? frame.client : frame.titleBar;
        // The engine's box scaled to the part and moved to its corner. For the content at (1, 22)
        // that is left 1 + 119.5 = 120.5 and top 22 + 54.25 = 76.25.
        const QRectF expected(part.left() + part.width() / 4, part.top() + part.height() / 4, part.width() / 2,
                              part.height() / 2);
        const QRectF got = inPixels(lines[k]);
        EXPECT_NEAR(got.left(), expected.left(), 1e-6);
        EXPECT_NEAR(got.top(), expected.top(), 1e-6);
        EXPECT_NEAR(got.width(), expected.width(), 1e-6);
        EXPECT_NEAR(got.height(), expected.height(), 1e-6);
    }
    // The bar is laid out with its icon and buttons painted over in its ground.
    const QImage bar = engine.pages().at(1);
    for (const QRect &control : frame.controls) {
        // Controls are in window pixels, while the engine's page starts at the bar's own corner.
        const QRect r = control.translated(-frame.titleBar.topLeft());
        const uchar *row = bar.constScanLine(r.center().y());
        // A quarter along the bar lies between the icon and the centred title, so it is bare
        // ground. It is taken from the same row because this look's bar is shaded from top to
        // bottom and each height has its own level.
        const int ground = bar.constScanLine(r.center().y())[bar.width() / 4];
        for (int x = r.left(); x <= r.right(); ++x)
            EXPECT_EQ(row[x], ground);
    }
}

// A title centred over a table sits above one of its columns, and would be read with it.
TEST(WindowText, IsTheTitleFirstThenTheContent)
{
    const QImage grey = window(looks[2]);
    const WindowFrame frame = *windowFrame(grey);
    const double w = grey.width(), h = grey.height();
    // The title spans about 0.4 to 0.6 of the width, right over the second column, which starts at
    // 0.4; its top is at 15 pixels, inside the bar.
    Pieces pieces{{QRectF(frame.titleBar.center().x() / w - 0.1, (frame.titleBar.top() + 14) / h, 0.2, 16 / h), "Title"}};
    // The rows start at 80, 110 and 140 pixels, below the bar's end at 45.
    for (int row = 0; row < 3; ++row)
        for (double left : {0.05, 0.4})
            pieces.append({QRectF(left, (80 + 30 * row) / h, 0.25, 16 / h), QString("cell %1 %2").arg(row).arg(left)});
    const QString text = windowText(frame, grey.size(), pieces, h / w);
    EXPECT_TRUE(text.startsWith("Title\n")) << qPrintable(text);
    // "Title\n" is six characters long; the rest has to equal what `lines` gives for the cells
    // alone, so the title leaves their layout unchanged.
    EXPECT_EQ(text.mid(6), lines(pieces.mid(1), h / w));
}

// Lighter pixels alone do not decide it: white text on a darker patch of its own and marks only 30
// levels above their ground both count as not inverted.
TEST(ReadsInverted, WhenTheInkThatStandsOutIsLighterThanItsGround)
{
    struct Case {
        const char *what;
        int ground, ink, under; // `under`: the level of a shadow, or of a ground of the text's own
        bool ownGround;
        bool inverted;
    } cases[] = {
        {"dark text on white", 255, 30, 255, false, false},
        {"dark text on a mid-grey bar", 170, 30, 170, false, false},
        {"white title with a dark shadow on a mid-grey bar", 170, 255, 115, false, true},
        {"light text on a dark page", 30, 220, 30, false, true},
        {"white text on a darker ground of its own", 170, 255, 110, true, false},
        {"faintly lighter marks on light grey", 220, 250, 220, false, false},
    };
    for (const Case &c : cases) {
        QImage part(60, 20, QImage::Format_Grayscale8);
        part.fill(c.ground);
        QPainter p(&part);
        // Painted before the ink, which covers part of it. As a shadow it lies one pixel right and
        // down, so only a thin edge shows; as the text's own ground it surrounds the ink, leaving
        // 480 - 240 = 240 pixels visible, as many as the ink has. Where `under` equals `ground`
        // nothing shows.
        p.fillRect(c.ownGround ? QRect(5, 3, 40, 12) : QRect(11, 6, 30, 8), QColor(c.under, c.under, c.under));
        p.fillRect(QRect(10, 5, 30, 8), QColor(c.ink, c.ink, c.ink));
        p.end();
        EXPECT_EQ(readsInverted(part, c.ground), c.inverted) << c.what;
    }
}

} // namespace
