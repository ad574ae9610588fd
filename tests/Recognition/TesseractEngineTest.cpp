#include "Recognition/TextRecognition.h"

#include <functional>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>

using namespace TextRecognition;

namespace {

QImage blank(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage chineseLine()
{
    QImage image = blank({240, 60}, Qt::white);
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(24);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(12, 14 + QFontMetrics(font).ascent()), "识别文字");
    return image;
}

void expectLanguageUnavailable(const QString &dataPath, const QImage &image, const QString &missing)
{
    TesseractEngine engine(dataPath);
    QFuture<QString> future = recognize(image, QImageIOHandler::TransformationNone, false, engine);
    try {
        future.result();
        ADD_FAILURE() << "no error";
    } catch (const RecognitionError &e) {
        EXPECT_EQ(e.kind(), RecognitionError::languageUnavailable);
        EXPECT_EQ(e.detail(), missing);
        EXPECT_EQ(e.what(),
                  "text recognition is unavailable: the language data " + missing.toStdString() + " cannot be loaded");
    }
}

// Started engines are ended once none has been used for the idle limit, and started again by the
// next request.
TEST(TesseractEngine, IdleEnginesEndAfterTheLimitAndStartAgainOnDemand)
{
    // A foreground request, since a lowered background thread can wait longer than the limit
    // before it ends.
    constexpr std::chrono::milliseconds limit(3000);
    TesseractEngine engine({}, limit);
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer asked;
        asked.start();
        EXPECT_EQ(recognize(chineseLine(), QImageIOHandler::TransformationNone, false, engine).result(), "识别文字");
        // The limit runs from when the engine came back, which is after it was asked; on a machine
        // so busy that the whole round took longer, the engine may rightly be gone already.
        const int kept = engine.idleEngines();
        if (asked.elapsed() < limit.count()) {
            EXPECT_GT(kept, 0) << round;
        }
        QElapsedTimer idle;
        idle.start();
        while (engine.idleEngines() > 0 && idle.elapsed() < 10000)
            QThread::msleep(20);
        EXPECT_EQ(engine.idleEngines(), 0) << round;
    }
}

// The history's reading after each capture holds the engines only briefly; a user's own
// recognition keeps them for the whole limit.
TEST(TesseractEngine, EnginesOnlyBackgroundRequestsUsedEndSooner)
{
    TesseractEngine engine({}, std::chrono::seconds(60), std::chrono::milliseconds(300));
    EXPECT_EQ(recognize(chineseLine(), QImageIOHandler::TransformationNone, true, engine).result(), "识别文字");
    QElapsedTimer idle;
    idle.start();
    while (engine.idleEngines() > 0 && idle.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(engine.idleEngines(), 0);

    EXPECT_EQ(recognize(chineseLine(), QImageIOHandler::TransformationNone, false, engine).result(), "识别文字");
    EXPECT_EQ(recognize(chineseLine(), QImageIOHandler::TransformationNone, true, engine).result(), "识别文字");
    QThread::msleep(1200);
    EXPECT_GT(engine.idleEngines(), 0);
}

TEST(TesseractEngine, MissingLanguageDataIsAnErrorNotAnEmptyResult)
{
    // Finding the lines needs English.
    QTemporaryDir empty;
    expectLanguageUnavailable(empty.path(), blank({64, 32}, Qt::white), "eng");

    // Reading Chinese needs the Chinese data.
    QTemporaryDir englishOnly;
    ASSERT_TRUE(
        QFile::link("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata", englishOnly.filePath("eng.traineddata")));
    expectLanguageUnavailable(englishOnly.path(), chineseLine(), "chi_sim");
}

TEST(TesseractEngine, AnImageWithoutTextGivesNothing)
{
    QImage dark = blank({300, 120}, QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(recognize(dark).result(), "");
    EXPECT_TRUE(positions(blank({300, 120}, Qt::white)).result().isEmpty());
}

TEST(TesseractEngine, ReadsALineWhereItWasDrawn)
{
    // Light text on a dark ground close to the edge: the margin and the inversion both matter here.
    QImage image = blank({420, 60}, QColor(0x1e, 0x1e, 0x1e));
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(24);
    const QString text = "识别文字 Hello 2024";
    QRect ink;
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(0xe8, 0xe8, 0xe8));
        QPoint origin(12, 14 + QFontMetrics(font).ascent());
        painter.drawText(origin, text);
        ink = QFontMetrics(font).tightBoundingRect(text).translated(origin);
    }
    // As a capture of a 2x screen comes: with alpha and a device pixel ratio; boxes stay in pixels.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QList<TextLine> lines = positions(image).result();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].text, text);
    QRect box(int(lines[0].x), int(lines[0].y), int(lines[0].width), int(lines[0].height));
    EXPECT_LE((box.topLeft() - ink.topLeft()).manhattanLength(), 6) << ::testing::PrintToString(box);
    EXPECT_LE((box.bottomRight() - ink.bottomRight()).manhattanLength(), 6) << ::testing::PrintToString(ink);
}

// A window as `mirvelta capture --window` gives it under openbox: a one-pixel dark frame, a grey
// title bar, and the window's white page with its text in a box and a button.
TEST(TesseractEngine, ReadsTheTextOfAWindowInsideItsFrame)
{
    const QImage window(MIRVELTA_SOURCE_DIR "/tests/Recognition/windows/xmessage-in-openbox-frame.png");
    ASSERT_FALSE(window.isNull());
    const QString text = recognize(window).result();
    EXPECT_TRUE(text.contains("Hello World, this is a test of text recognition")) << text.toStdString();
}

// The settings window of a desktop app under openbox: a side bar, and rows of settings on white
// cards, each with an outline icon beside its title and the description under it. Layout analysis
// takes a card's outline for one line holding all the rows, and the icons join title and
// description into one.
TEST(TesseractEngine, ReadsTheRowsOfSettingsOnCards)
{
    const QImage window(MIRVELTA_SOURCE_DIR "/tests/Recognition/windows/settings-in-openbox-frame.png");
    ASSERT_FALSE(window.isNull());
    const QStringList lines = recognize(window).result().split('\n');
    for (const char *expected : {"开机时自动启动", "框选时冻结画面", "在系统托盘显示图标", "在任务栏显示图标",
                                 "识别文字后打开编辑窗口", "记录截图历史"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << lines.join('\n').toStdString();
    EXPECT_GE(lines.size(), 20) << lines.join('\n').toStdString();
}

// The app's own windows under openbox: outline icons before the settings' titles and the side
// bar's pages, each read as a glyph at the start of its label once; and the tray menu, whose widest
// items joined the next one as if the text wrapped.
TEST(TesseractEngine, ReadsLabelsWithoutTheirIconsAndMenuItemsOneARow)
{
    struct Case {
        const char *fixture;
        std::vector<const char *> expected;
    } cases[] = {
        {"settings-in-openbox-frame.png", {"通用", "快捷键", "美化", "截图时播放快门声", "在任务栏显示图标"}},
        {"settings-en-in-openbox-frame.png",
         {"General", "Shortcuts", "Editing", "Beautify", "Play shutter sound", "Show in the taskbar"}},
        {"tray-menu-en.png",
         {"Capture and Copy", "Scrolling Capture and Copy", "Scrolling Capture and Save", "Capture Entire Screen",
          "Recent Captures"}},
        {"tray-menu-en-with-shortcuts.png",
         {"Capture and Copy Alt+A", "Scrolling Capture and Save Alt+X", "Record Screen Alt+R", "Recent Captures"}},
    };
    for (const Case &c : cases) {
        const QImage window(QString(MIRVELTA_SOURCE_DIR "/tests/Recognition/windows/") + c.fixture);
        ASSERT_FALSE(window.isNull()) << c.fixture;
        const QStringList lines = recognize(window).result().split('\n');
        for (const char *expected : c.expected)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(expected)))
                << c.fixture << ": " << expected << "\n" << lines.join('\n').toStdString();
    }
}

// Window pieces where layout analysis once made one tall line of a shape and the text beside it:
// a name beside its avatar above a bubble, labels under toolbar icons, and light text in a blue
// bubble whose rounded corners and the page around it look like ink to its lines.
TEST(TesseractEngine, ReadsTextBesideAvatarsAndIconsAndInsideBubbles)
{
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(16);
    auto page = [&](QSize size, const std::function<void(QPainter &)> &draw) {
        QImage image = blank(size, Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        draw(painter);
        return image;
    };
    auto shape = [](QPainter &painter, QColor colour, const QRectF &rect, double radius) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(rect, radius, radius);
    };
    auto text = [](QPainter &painter, QColor colour, QPointF at, const QString &s) {
        painter.setPen(colour);
        painter.drawText(at, s);
    };
    // Light text in two lines in a blue bubble, an avatar beside it.
    auto bubble = [&](QColor ground, QColor colour, const QString &first, const QString &second) {
        return page({520, 110}, [&](QPainter &p) {
            p.fillRect(QRect(0, 0, 520, 110), ground);
            shape(p, colour, QRectF(20, 12, 400, 64), 10);
            text(p, Qt::white, QPointF(34, 38), first);
            text(p, Qt::white, QPointF(34, 64), second);
            shape(p, QColor(0x81, 0xc7, 0x84), QRectF(432, 12, 40, 40), 20);
        });
    };
    struct Case {
        const char *name;
        QImage image;
        QString expected;
    } cases[] = {
        {"a name beside its avatar", page({420, 110}, [&](QPainter &p) {
             shape(p, QColor(0x90, 0xa4, 0xae), QRectF(12, 12, 40, 40), 20);
             text(p, QColor(0x80, 0x80, 0x80), QPointF(62, 28), "赵宇轩");
             shape(p, QColor(0xf0, 0xf0, 0xf2), QRectF(62, 40, 300, 40), 8);
             text(p, Qt::black, QPointF(76, 66), "会议改到明天下午两点");
         }), "赵宇轩\n会议改到明天下午两点"},
        {"labels under icons", page({420, 90}, [&](QPainter &p) {
             int x = 20;
             for (const QString &label : QStringList{"主页", "发送", "截图", "下载"}) {
                 shape(p, QColor(0xa0, 0xa0, 0xa0), QRectF(x, 12, 36, 36), 6);
                 text(p, QColor(0x40, 0x40, 0x40), QPointF(x + 2, 72), label);
                 x += 90;
             }
         }), "主页发送截图下载"},
        // Grey on grey at twice the size: glyphs of dots and short strokes the engine once took
        // for a row of noise.
        {"labels of small strokes", page({560, 130}, [&](QPainter &p) {
             p.fillRect(QRect(0, 0, 560, 130), QColor(0xc8, 0xc8, 0xc8));
             QFont large("Droid Sans Fallback");
             large.setPixelSize(34);
             p.setFont(large);
             int x = 30;
             for (const QString &label : QStringList{"发送", "撤销", "裁剪"}) {
                 shape(p, QColor(0xa0, 0xa0, 0xa0), QRectF(x, 12, 68, 68), 10);
                 text(p, QColor(0x5a, 0x5a, 0x5a), QPointF(x, 118), label);
                 x += 170;
             }
         }), "发送撤销裁剪"},
        {"light text in a blue bubble",
         bubble(Qt::white, QColor(0x2f, 0x6f, 0xe0), "用 Docker 部署服务时记得检查端口", "的设置"),
         "用 Docker 部署服务时记得检查端口的设置"},
        // An accent colour on a dark page sits just under mid-grey, nearer the page than its text.
        {"light text in a blue bubble on a dark page",
         bubble(QColor(0x1e, 0x1f, 0x22), QColor(0x3d, 0x7b, 0xf0), "请确认订单里的收货地址和联系电话", "是否正确"),
         "请确认订单里的收货地址和联系电话是否正确"},
        {"a time in small light figures beside a name", page({420, 140}, [&](QPainter &p) {
             p.fillRect(QRect(0, 0, 420, 140), QColor(0xf2, 0xf3, 0xf5));
             QFont small = font;
             small.setPixelSize(11);
             const QStringList names{"宋涛", "严国庆"}, times{"13:28", "22:40"};
             for (int row = 0; row < 2; ++row) {
                 shape(p, QColor(0xba, 0x68, 0xc8), QRectF(12, 12 + 60 * row, 40, 40), 20);
                 p.setFont(font);
                 text(p, QColor(0x30, 0x30, 0x30), QPointF(62, 36 + 60 * row), names.at(row));
                 p.setFont(small);
                 text(p, QColor(0xa0, 0xa0, 0xa0), QPointF(300, 34 + 60 * row), times.at(row));
             }
         }), "宋涛 13:28\n严国庆 22:40"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recognize(c.image).result(), c.expected) << c.name;
}

} // namespace
