// The look of a selection (snapping, cut-out, brackets, badge), the hint rows and the debug log.
#include "Selection/SelectionDrawing.h"
#include "Localization/Localization.h"
#include "Selection/SelectionHint.h"
#include "Selection/SelectionLog.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

TEST(SelectionDrawing, SnapsOutwardsToDevicePixels)
{
    // Each edge moves outwards to a multiple of 1 / scale, and the size follows from the edges. In
    // the first case the right edge 110.4 goes to 110.5 and the left one 10.3 to 10, a width of
    // 100.5. In the last, a step of 1 takes 1.2 to 1 and 3.2 to 4; a step of 2 would have given 0
    // to 4.
    struct Case {
        QRectF rect;
        double scale;
        QRectF snapped;
    } cases[] = {
        {{10.3, 20.2, 100.1, 50}, 2, {10, 20, 100.5, 50.5}},
        {{10.3, 20.2, 100.1, 50}, 1, {10, 20, 101, 51}},
        {{10.5, 20, 50, 30}, 2, {10.5, 20, 50, 30}}, // already on the grid
        {{10.50000001, 20, 49.99999998, 30}, 2, {10.5, 20, 50, 30}}, // rounding noise stays put
        {{1.2, 1.2, 2, 2}, 0.5, {1, 1, 3, 3}}, // scales below 1 count as 1
    };
    for (const Case &c : cases) {
        const QRectF r = SelectionDrawing::snapped(c.rect, c.scale);
        // The width and height come from subtracting edges, which doubles do not do exactly, so a
        // tiny difference is let through.
        EXPECT_NEAR(r.x(), c.snapped.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.snapped.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.snapped.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.snapped.height(), 1e-9);
    }
}

TEST(SelectionDrawing, BracketsAreAThirdOfTheShorterSideAtMostTwelve)
{
    EXPECT_EQ(SelectionDrawing::bracketLength({0, 0, 3, 200}), 0); // 2 / 3 after the inset: none
    EXPECT_EQ(SelectionDrawing::bracketLength({0, 0, 60, 60}), 12); // 59 / 3, capped
    // Between the two limits the length follows the size: the shorter side less 1 for the inset,
    // divided by three, here about 9.67.
    EXPECT_NEAR(SelectionDrawing::bracketLength({0, 0, 30, 30}), 29.0 / 3, 1e-9);
    // An empty rectangle would come out negative after the inset; the length is 0 instead.
    EXPECT_EQ(SelectionDrawing::bracketLength(QRectF()), 0);
}

TEST(SelectionDrawing, BadgeStaysSixPointsInsideTheScreen)
{
    const QRectF screen(0, 0, 1440, 900);
    const QString label = QStringLiteral("640 × 400 pt");
    // The width depends on the font of the machine, so it is measured with the function itself and
    // used for the right-edge case. The screen is wide enough here for the width not to be
    // limited.
    const double w = SelectionDrawing::badgeRect(label, {100, 100}, screen).width();
    struct Case {
        QRectF selection;
        QPointF at;
    } cases[] = {
        {{100, 100, 300, 200}, {100, 305}}, // under the selection, 5 below its bottom
        {{0, 700, 300, 200}, {6, 900 - 6 - 22}}, // bottom-left corner: pushed up and right
        {{1400, 100, 40, 40}, {1440 - 6 - w, 145}}, // right edge: pulled back in
    };
    // The anchor alone may lie outside the screen, and badgeRect brings it back. The second
    // selection ends at y = 900, so its anchor is at 905; the badge, 22 high with a margin of 6,
    // goes up to 872, and x goes from 0 to 6.
    for (const Case &c : cases) {
        const QRectF r = SelectionDrawing::badgeRect(label, SelectionDrawing::badgeAnchor(c.selection), screen);
        EXPECT_EQ(r.topLeft(), c.at) << c.selection.x() << "," << c.selection.y();
        EXPECT_EQ(r.height(), 22);
    }
    // A screen narrower than the text: the badge is the screen less two margins wide.
    EXPECT_EQ(SelectionDrawing::badgeRect(label, {0, 0}, QRectF(0, 0, 40, 300)).width(), 28);
}

TEST(SelectionDrawing, CutoutDimsAroundTheHoleAndKeepsItClickable)
{
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the pixels are read.
        QPainter p(&img);
        SelectionDrawing::cutout(p, QRectF(10, 10, 20, 20), QRectF(0, 0, 40, 40));
    }
    // 0.38 × 255 is 96.9, so the dimmed part has an alpha of 97.
    EXPECT_EQ(qAlpha(img.pixel(2, 2)), qRound(0.38 * 255));
    // An alpha of 1 in 255 cannot be seen, yet it keeps the hole from being fully transparent.
    EXPECT_EQ(qAlpha(img.pixel(20, 20)), 1);
    // Starts again from an empty image; a second layer of dimming over the first would give a
    // higher alpha.
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        SelectionDrawing::cutout(p, QRectF(), QRectF(0, 0, 40, 40));
    }
    EXPECT_EQ(qAlpha(img.pixel(20, 20)), qRound(0.38 * 255)); // a null hole dims everything
}

TEST(SelectionHint, RowsFollowActionHoverAndRatio)
{
    using R = CanvasRatio;
    const auto window = SelectionHoverTarget::windowNamed(QStringLiteral("Notes"));
    const auto screen = SelectionHoverTarget::wholeScreen();
    // The cases show which rule wins. The first flag, a selection that is too small, gives the
    // warning; scrolling has its one row even with a window hovered; a hover row needs the second
    // flag to be false; what is left gets the general row, ending in what the release will do.
    struct Case {
        CaptureAction action;
        SelectionHintState state;
        SelectionHintRow row;
    } cases[] = {
        {CaptureAction::record,
         {true, false, {}, R::automatic, R::automatic},
         {"triangle-alert", L("选区太小，请框选大一些的区域  ·  esc 取消")}},
        {CaptureAction::scrollCopy,
         {true, false, {}, R::automatic, R::automatic},
         {"triangle-alert", L("选区太小，请重新框选滚动内容  ·  esc 取消")}},
        {CaptureAction::record,
         {false, false, screen, R::automatic, R::automatic},
         {"circle-dot", L("点按录制整个屏幕  ·  拖动框选区域  ·  esc 取消")}},
        {CaptureAction::record,
         {false, true, window, R::wide, R::wide},
         {"circle-dot", L("按 %@ 拖动框选录制区域  ·  点按选窗口  ·  esc 取消", QStringLiteral("16:9"))}},
        {CaptureAction::scrollSave,
         {false, false, window, R::automatic, R::automatic},
         {"square-arrow-down",
          L("框选滚动区域  ·  %@  ·  esc 取消", CaptureAction(CaptureAction::scrollSave).outputTitle())}},
        // Hover rows use the chosen ratio, drag rows the effective one (Shift makes a free ratio 1:1).
        {CaptureAction::quickCopy,
         {false, false, window, R::automatic, R::square},
         {"app-window-mac", L("点按截取「%@」  ·  拖动框选任意区域  ·  esc 取消", QStringLiteral("Notes"))}},
        {CaptureAction::quickCopy,
         {false, false, screen, R::standard, R::standard},
         {"monitor", L("点按截取整个屏幕  ·  按 %@ 拖动框选  ·  esc 取消", QStringLiteral("4:3"))}},
        {CaptureAction::quickPin,
         {false, true, {}, R::automatic, R::square},
         {"scan", L("按 %@ 拖动框选  ·  点按选窗口  ·  esc 取消  ·  ", QStringLiteral("1:1")) + L("松手后钉在屏幕上")}},
        {CaptureAction::quickEdit,
         {false, false, {}, R::automatic, R::automatic},
         {"scan", L("拖动框选  ·  点按选窗口  ·  esc 取消  ·  ") + L("松手后打开编辑台")}},
        {CaptureAction::quickText,
         {false, true, {}, R::automatic, R::automatic},
         {"scan", L("拖动框选  ·  点按选窗口  ·  esc 取消  ·  ") + L("松手后识别文字")}},
        {CaptureAction::quickSave,
         {false, true, {}, R::automatic, R::automatic},
         {"scan", L("拖动框选  ·  点按选窗口  ·  esc 取消  ·  ") + L("松手后保存到文件夹")}},
        {CaptureAction::quickCopy,
         {false, true, {}, R::automatic, R::automatic},
         {"scan", L("拖动框选  ·  点按选窗口  ·  esc 取消  ·  ") + L("松手后复制到剪贴板")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(selectionHint(c.action, c.state), c.row) << c.row.text.toStdString();
}

TEST(SelectionHint, TitlesAreCutToTwentyFourCharacters)
{
    EXPECT_EQ(hintTitle(QStringLiteral("abcdefghijklmnopqrstuvwxyz")), QStringLiteral("abcdefghijklmnopqrstuvwx"));
    // A character made of two code units (and one of two code points) counts once.
    const QString emoji = QString::fromUtf8("😀");
    const QString accented = QString::fromUtf8("e\u0301");
    // 23 emoji of two code units each and an accented letter of two code points are 24 characters
    // in 48 code units. A cut after 24 code units would keep just 12 emoji.
    const QString title = emoji.repeated(23) + accented + QStringLiteral("tail");
    EXPECT_EQ(hintTitle(title), emoji.repeated(23) + accented);
}

TEST(SelectionLog, AppendsPrivateTimestampedLinesAndNeverFollowsALink)
{
    QTemporaryDir dir;
    // Neither of the two folders exists yet, so the first append has to make them as well as the
    // file.
    const QString path = dir.filePath(QStringLiteral("state/Mirvelta/selection.log"));
    SelectionLog::append(path, QStringLiteral("first"));
    SelectionLog::append(path, QStringLiteral("second"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each line ends in a newline, which leaves an empty piece after the last one; it is skipped
    // so that two lines count as two.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Ten digits, a dot, three digits, one space and the message. The anchors at both ends rule
    // out anything more on the line.
    const QRegularExpression stamp(QStringLiteral(R"(^\d{10}\.\d{3} (first|second)$)"));
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" second")));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits from st_mode. What remains must let the owner read and
    // write, and nobody else do anything.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("state/Mirvelta")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in the log's place is not written through, and a failed open replaces nothing: the
    // link stays a link and what it names stays as it was.
    const QString victim = dir.filePath(QStringLiteral("victim"));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("keep");
    v.close();
    const QString linked = dir.filePath(QStringLiteral("state/Mirvelta/linked.log"));
    ASSERT_TRUE(QFile::link(victim, linked));
    SelectionLog::append(linked, QStringLiteral("line"));
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    // The content shows that nothing was written through the link; the check after it shows that
    // the link was not replaced by a new file either.
    EXPECT_EQ(v.readAll(), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
}

TEST(SelectionLog, OffMeansNoFileAndNoMessage)
{
    // Nothing switched it on in this test's private settings.
    ASSERT_FALSE(SelectionLog::isEnabled());
    bool built = false;
    // The message is passed as a function and built only when logging is on, so callers may
    // describe costly things at no cost while it is off. The flag shows that the function was not
    // called.
    SelectionLog::write([&] {
        built = true;
        return QString();
    });
    EXPECT_FALSE(built);
    EXPECT_FALSE(QFile::exists(SelectionLog::filePath()));
}
