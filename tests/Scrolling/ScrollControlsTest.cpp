#include "Scrolling/ScrollControls.h"
#include "Editor/ToolbarButton.h"
#include "Glass/ElidedText.h"
#include "Scrolling/RegionClickBlocker.h"
#include "Scrolling/ScrollMask.h"
#include "Scrolling/ScrollPlacement.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QProcess>

using Event = RegionClickBlocker::Event;

namespace {

const QRectF usable(8, 8, 1904, 1064); // a 1920 × 1080 screen

} // namespace

TEST(ScrollPlacement, ThePanelGoesBelowThenAboveThenBesideTheRegion)
{
    struct Case {
        QRectF region;
        QPointF panel;
    };
    const Case cases[] = {
        {{600, 200, 400, 500}, {562, 710}}, // below
        {{600, 600, 400, 450}, {562, 540}}, // too close to the bottom: above
        {{600, 40, 400, 1000}, {1010, 8}}, // neither: beside it at the top, on the right
        {{1000, 40, 880, 1000}, {514, 8}}, // no room on the right: on the left
        {{400, 40, 1100, 1000}, {712, 8}}, // no room either side: centred over it
        {{0, 100, 100, 300}, {8, 410}}, // clamped to the left edge
        {{1850, 100, 70, 300}, {1436, 410}}, // and to the right
    };
    for (const Case &c : cases) {
        const QRectF panel = ScrollPlacement::controlPanel(c.region, usable);
        EXPECT_EQ(panel.topLeft(), c.panel) << c.region.x() << "," << c.region.y();
        EXPECT_EQ(panel.size(), QSizeF(476, 50));
    }
}

TEST(ScrollPlacement, ARegionWithNoRoomOutsideItLeavesItsBottomToThePanel)
{
    struct Case {
        QRectF region;
        QRectF kept;
    };
    const Case cases[] = {
        {{600, 200, 400, 500}, {600, 200, 400, 500}}, // room below: as selected
        {{600, 40, 400, 1000}, {600, 40, 400, 1000}}, // room beside: as selected
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1012}}, // the whole screen: the panel goes below what is kept
        {{400, 40, 1100, 1000}, {400, 40, 1100, 972}},
    };
    for (const Case &c : cases) {
        const QRectF kept = ScrollPlacement::roomForControls(c.region, usable);
        EXPECT_EQ(kept, c.kept) << c.region.x() << "," << c.region.y();
        if (kept != c.region) {
            EXPECT_FALSE(ScrollPlacement::controlPanel(kept, usable).intersects(kept));
        }
    }
    // On a screen 166 points high, under 100 points would stay: the region is left as selected.
    const QRectF low(400, 8, 1100, 150);
    EXPECT_EQ(ScrollPlacement::roomForControls(low, QRectF(8, 8, 1904, 150)), low);
}

TEST(ScrollPlacement, TheEditorsSelectionScrollsWithinItsScreenFromASizeUp)
{
    const QRectF screen(1920, 0, 1280, 800);
    struct Case {
        QRectF selection;
        std::optional<QRectF> scrolled;
    };
    const Case cases[] = {
        {{2000, 100, 48, 100}, QRectF(2000, 100, 48, 100)},
        {{2000, 100, 47, 400}, std::nullopt},
        {{2000, 100, 400, 99}, std::nullopt},
        {{1800, 100, 400, 300}, QRectF(1920, 100, 280, 300)}, // the part on the screen
        {{1800, 750, 400, 300}, std::nullopt}, // 50 points high on it
        {{0, 0, 500, 500}, std::nullopt}, // on another screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScrollPlacement::scrollableSelection(c.selection, screen), c.scrolled) << c.selection.x();
}

TEST(ScrollPlacement, ThePreviewFitsBesideTheRegionOrIsNotShown)
{
    const QRectF region(600, 200, 400, 500);
    const QRectF panelBelow = ScrollPlacement::controlPanel(region, usable);
    // A short image is 180 points wide; its top is level with the region's.
    EXPECT_EQ(ScrollPlacement::previewPanel(QSize(800, 400), region, usable, panelBelow), QRectF(1012, 194, 192, 102));
    // A very tall one is as tall as the usable area allows and at least 24 points wide.
    EXPECT_EQ(ScrollPlacement::previewPanel(QSize(100, 24000), region, usable, panelBelow), QRectF(1012, 8, 36, 1064));
    // With the panel to the right of the region, the preview goes left.
    const QRectF tall(600, 40, 400, 1000);
    const QRectF panelRight = ScrollPlacement::controlPanel(tall, usable);
    EXPECT_EQ(ScrollPlacement::previewPanel(QSize(800, 400), tall, usable, panelRight)->right(), 600 - 12);
    // No room on either side: never over the region.
    EXPECT_FALSE(ScrollPlacement::previewPanel(QSize(800, 400), QRectF(100, 100, 1700, 800), usable, panelBelow));
    EXPECT_FALSE(ScrollPlacement::previewPanel(QSize(0, 400), region, usable, panelBelow));
}

TEST(RegionClickRules, PressesDecideTheirWholeGesture)
{
    const QPoint in(50, 50), out(500, 500), exempt(95, 95);
    struct Step {
        Event event;
        int button;
        QPoint at;
        bool dropped;
    };
    const std::vector<std::vector<Step>> gestures = {
        {{Event::down, 0, in, true}, {Event::up, 0, in, true}},
        // Over the controls inside the region, a click goes through.
        {{Event::down, 0, exempt, false}, {Event::up, 0, exempt, false}},
        // From outside into the region: whole.
        {{Event::down, 0, out, false}, {Event::drag, 0, in, false}, {Event::up, 0, in, false}},
        // From inside out: all dropped.
        {{Event::down, 0, in, true}, {Event::drag, 0, out, true}, {Event::up, 0, out, true}},
        {{Event::down, 2, in, true}, {Event::up, 2, out, true}, {Event::other, 0, out, false}},
    };
    int rightClicks = 0;
    RegionClickBlocker::Rules rules(QRect(0, 0, 100, 100), [&] { ++rightClicks; });
    rules.exempt(QRect(90, 90, 20, 20));
    for (size_t g = 0; g < gestures.size(); ++g)
        for (size_t s = 0; s < gestures[g].size(); ++s) {
            const Step &step = gestures[g][s];
            EXPECT_EQ(rules.shouldDrop(step.event, step.button, step.at), step.dropped) << g << "/" << s;
        }
    EXPECT_EQ(rightClicks, 0);
    // A dropped right press cancels once it is released, when its own answer has long been given:
    // a grab ended while the press still waits would let it through to the page.
    EXPECT_TRUE(rules.shouldDrop(Event::down, 1, in));
    EXPECT_EQ(rightClicks, 0);
    EXPECT_TRUE(rules.shouldDrop(Event::up, 1, out));
    EXPECT_EQ(rightClicks, 1);
}

TEST(ScrollControls, OutputsWaitForTheFirstHeightAndFollowTheAction)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF region(QRectF(screen->geometry()).center() - QPointF(100, 100), QSizeF(200, 150));
    std::vector<CaptureAction> finished;
    int cancels = 0;
    ScrollControls controls(
        region, screen, CaptureAction::scrollSave, false, [&](CaptureAction a) { finished.push_back(a); },
        [&] { ++cancels; });
    controls.onEdit = [] {};
    controls.show();
    EXPECT_EQ(controls.counter()->text(), QStringLiteral("—"));
    for (ToolbarButton *b : {controls.finishButton(), controls.otherButton(), controls.editButton()})
        EXPECT_FALSE(b->isEnabled());
    controls.update(QStringLiteral("hint"), 2400, false);
    EXPECT_EQ(controls.counter()->text(), QStringLiteral("2400 px"));
    // A status line longer than its room ends in an ellipsis; the whole of it is the tooltip.
    const QString longHint = QStringLiteral("向下滚动").repeated(20);
    controls.update(longHint, std::nullopt, true);
    QCoreApplication::processEvents();
    const QString shown = controls.title()->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(longHint.startsWith(shown.chopped(1)));
    EXPECT_EQ(controls.title()->toolTip(), longHint);
    controls.finishButton()->click();
    controls.otherButton()->click();
    controls.cancelButton()->click();
    EXPECT_EQ(finished, (std::vector<CaptureAction>{CaptureAction::scrollSave, CaptureAction::scrollCopy}));
    EXPECT_EQ(cancels, 1);
    // The masks: one per screen, the region's screen with its hole; a right click cancels.
    ASSERT_EQ(controls.masks().size(), QGuiApplication::screens().size());
    EXPECT_EQ(controls.masks().first()->hole(), region.translated(-screen->geometry().topLeft()).toAlignedRect());
    QTest::mouseClick(controls.masks().first(), Qt::RightButton, {}, QPoint(2, 2));
    QTest::mouseClick(controls.masks().first(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(cancels, 2);
    controls.hide();
    EXPECT_FALSE(controls.panel()->isVisible());
}

TEST(ScrollControls, TheTooltipWaitsThenShowsAtOnceOnTheNextButton)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF region(QRectF(screen->geometry()).center() - QPointF(100, 100), QSizeF(200, 150));
    ScrollControls controls(
        region, screen, CaptureAction::scrollCopy, false, [](CaptureAction) {}, [] {});
    controls.show();
    controls.cancelButton()->onHover(true);
    EXPECT_FALSE(controls.tipPanel()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls.tipPanel()->isVisible(); }, 2000));
    controls.cancelButton()->onHover(false);
    EXPECT_FALSE(controls.tipPanel()->isVisible());
    controls.finishButton()->onHover(true);
    EXPECT_TRUE(controls.tipPanel()->isVisible());
}

#include <QPainter>
TEST(Scratch, PreviewGrows)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRectF region(150, 150, 500, 300);
    ScrollControls controls(region, screen, CaptureAction::scrollCopy, false, [](CaptureAction) {}, [] {});
    controls.show();
    for (int h : {300, 500, 900, 1200, 1500, 2000, 2600}) {
        QImage img(180, h * 180 / 500, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::red);
        controls.showPreview(img);
        QTest::qWait(200);
        QWidget *p = controls.previewPanel();
        const auto kids = p->findChildren<QWidget *>();
        const QRect mb = p->mask().boundingRect();
        const QRect pv = p->visibleRegion().boundingRect();
        fprintf(stderr, "top visible %d,%d %dx%d\n", pv.x(), pv.y(), pv.width(), pv.height());
        fprintf(stderr, "h %d panel %d,%d %dx%d mask %d,%d %dx%d rects %d\n", h, p->x(), p->y(), p->width(), p->height(), mb.x(), mb.y(), mb.width(), mb.height(), int(p->mask().rectCount()));
        for (QWidget *k : kids) {
            QImage kg = k->grab().toImage();
            int last = -1;
            for (int y = 0; y < kg.height(); ++y) if (kg.pixelColor(kg.width()/2, y) != QColor(239,239,239)) last = y;
            const QRect vr = k->visibleRegion().boundingRect();
            fprintf(stderr, "   visible %d,%d %dx%d min %dx%d max %dx%d\n", vr.x(), vr.y(), vr.width(), vr.height(), k->minimumHeight(), k->minimumWidth(), k->maximumWidth(), k->maximumHeight());
            fprintf(stderr, "   grab %s %dx%d last non-grey row %d\n", k->metaObject()->className(), kg.width(), kg.height(), last);
        }
        for (QWidget *k : kids)
            fprintf(stderr, "   %s %d,%d %dx%d vis %d\n", k->metaObject()->className(), k->x(), k->y(), k->width(), k->height(), k->isVisible());
        QImage g = p->grab().toImage();
        { int last = -1; for (int y = 0; y < g.height(); ++y) if (g.pixelColor(g.width()/2, y) != QColor(239,239,239)) last = y;
          fprintf(stderr, "TOP grab %dx%d last non-grey row %d\n", g.width(), g.height(), last); }
        { QRegion m = p->mask(); p->clearMask(); QImage g2 = p->grab().toImage(); int last = -1; for (int y = 0; y < g2.height(); ++y) if (g2.pixelColor(g2.width()/2, y) != QColor(239,239,239)) last = y;
          fprintf(stderr, "NOMASK grab last non-grey row %d\n", last); p->setMask(m);
          QImage g3 = p->grab().toImage(); last = -1; for (int y = 0; y < g3.height(); ++y) if (g3.pixelColor(g3.width()/2, y) != QColor(239,239,239)) last = y;
          fprintf(stderr, "REMASK grab last non-grey row %d\n", last); }
        g.save(QStringLiteral("/tmp/s49/grab%1.png").arg(h));
    }
    QTest::qWait(300);
    QProcess::execute("import", {"-window", "root", "/tmp/s49/scratch.png"});
    controls.previewPanel()->update();
    QTest::qWait(300);
    QProcess::execute("import", {"-window", "root", "/tmp/s49/scratch2.png"});
}
#include "Glass/GlassSurface.h"
#include "Scrolling/ScrollMask.h"
#include <QHBoxLayout>
static int lastRow(QWidget *w) { QImage g = w->grab().toImage(); int last = -1; for (int y = 0; y < g.height(); ++y) if (g.pixelColor(g.width()/2, y) != QColor(239,239,239)) last = y; return last; }
TEST(Scratch, Iso)
{
    for (int variant = 0; variant < 4; ++variant) {
        auto *window = new QWidget;
        if (variant & 1) makeFloating(window);
        auto *layout = new QHBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *child;
        if (variant & 2) {
            auto *surface = new GlassSurface(14, false, false, std::nullopt);
            auto *label = new QLabel; label->setScaledContents(true);
            QImage img(180, 900, QImage::Format_ARGB32_Premultiplied); img.fill(Qt::red);
            label->setPixmap(QPixmap::fromImage(img));
            surface->embed(label, QMargins(6,6,6,6));
            child = surface;
        } else {
            child = new QWidget; child->setAutoFillBackground(true); QPalette pal; pal.setColor(QPalette::Window, Qt::blue); child->setPalette(pal);
        }
        layout->addWidget(child);
        window->resize(100, 100);
        window->show();
        QTest::qWait(100);
        for (int h : {300, 600, 900}) {
            window->setGeometry(600, 100, 192, h);
            QTest::qWait(100);
            fprintf(stderr, "variant %d h %d window %dx%d last %d\n", variant, h, window->width(), window->height(), lastRow(window));
        }
        delete window;
    }
}
