// The app's pins: the list, the output requests and the pin's own keys, wheel and corners.
#include "Pins/PinList.h"
#include "Pins/PinView.h"
#include "Pins/PinWindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QPainter>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

namespace {

// One request the list made to its host. The promise is left open, so the test decides when the
// delivery ends and whether with a result, with none or with an exception.
struct Delivery {
    QImage image;
    double scale;
    CaptureAction action;
    // A QPromise cannot be copied; sharing it lets the callback keep it here and still take the
    // future from it.
    std::shared_ptr<QPromise<std::optional<Delivered>>> promise;
};

// Plays the application around a PinList: the host callbacks record what was asked instead of
// copying or writing anything.
class Pins : public ::testing::Test {
protected:
    Pins()
    {
        PinList::Host host;
        host.deliver = [this](const QImage &image, double scale, CaptureAction action) {
            auto promise = std::make_shared<QPromise<std::optional<Delivered>>>();
            // Marks the future as running, so it counts as unfinished until the test calls
            // finish().
            promise->start();
            deliveries.push_back({image, scale, action, promise});
            return promise->future();
        };
        host.saveAs = [this](const QImage &, double) {
            ++savesAs;
            return QtFuture::makeReadyFuture(true);
        };
        host.canSaveAs = [this] { return saveAsAllowed; };
        host.toast = [this](const QString &text, const QString &) { toasts << text; };
        host.showError = [this](const std::exception &e) { errors << QString::fromUtf8(e.what()); };
        list = std::make_unique<PinList>(std::move(host));
    }

    // `frame` is in points and the picture in pixels: 100 × 50 at scale 2 gives an image of 200 ×
    // 100.
    PinWindow &pinAt(QRect frame, double scale = 2)
    {
        QImage image(frame.size() * scale, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return list->pin(image, frame, scale);
    }
    // One pass over the waiting events. The tests call it after finishing a promise and before
    // they look at what the pin did with the outcome.
    static void settle() { QCoreApplication::processEvents(); }

    std::vector<Delivery> deliveries;
    int savesAs = 0;
    bool saveAsAllowed = true;
    QStringList toasts, errors;
    // Declared last and so destroyed first, while the fields its callbacks write to still exist.
    std::unique_ptr<PinList> list;
};

} // namespace

TEST_F(Pins, ClosingTheMiddlePinKeepsTheOthersInOrder)
{
    QSignalSpy changed(list.get(), &PinList::countChanged);
    PinWindow &a = pinAt({0, 0, 100, 100});
    PinWindow &b = pinAt({200, 0, 100, 100});
    PinWindow &c = pinAt({400, 0, 100, 100});
    EXPECT_EQ(list->count(), 3);
    b.close();
    b.close(); // a second close is nothing
    EXPECT_EQ(list->pins(), (QList<PinWindow *>{&a, &c}));
    // Three pins added and one closed make four signals; the repeated close adds none.
    EXPECT_EQ(changed.size(), 4);
    list->clearAll();
    EXPECT_EQ(list->count(), 0);
    settle();
}

TEST_F(Pins, ASaveClosesThePinOnlyWhenTheFileWasWritten)
{
    PinWindow &pin = pinAt({0, 0, 100, 50}, 2);
    pin.save();
    // The first delivery is still open, so this call must not reach the host.
    pin.save(); // still saving: one save only
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].action, CaptureAction::quickSave);
    EXPECT_EQ(deliveries[0].scale, 2);
    // The folder choice was cancelled: the pin stays and may be saved again.
    deliveries[0].promise->addResult(std::nullopt);
    deliveries[0].promise->finish();
    settle();
    EXPECT_EQ(list->count(), 1);
    EXPECT_FALSE(pin.isSaving());
    pin.save();
    ASSERT_EQ(deliveries.size(), 2u);
    // Having a value is what counts as written, even a default one; the empty optional above kept
    // the pin.
    deliveries[1].promise->addResult(Delivered{});
    deliveries[1].promise->finish();
    settle();
    EXPECT_EQ(list->count(), 0);
    settle();
}

TEST_F(Pins, AFailedSaveIsShownAndThePinStays)
{
    PinWindow &pin = pinAt({0, 0, 100, 50});
    pin.save();
    // The exception travels through the future to the host's showError, which records its what()
    // text.
    deliveries[0].promise->setException(std::make_exception_ptr(std::runtime_error("disk full")));
    deliveries[0].promise->finish();
    settle();
    EXPECT_EQ(errors, QStringList{"disk full"});
    EXPECT_EQ(list->count(), 1);
    EXPECT_FALSE(pin.isSaving());
}

TEST_F(Pins, KeysOfAPin)
{
    PinWindow &pin = pinAt({0, 0, 100, 50}, 1);
    PinView *view = pin.view();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(deliveries.size(), 1u);
    // This copy is left unfinished to the end of the test, so it also shows that an open copy
    // holds up neither Save As nor closing.
    EXPECT_EQ(deliveries[0].action, CaptureAction::quickCopy);
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(savesAs, 1);
    // Save As waits while a capture runs or the folder chooser is open; the user is told.
    saveAsAllowed = false;
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(savesAs, 1);
    EXPECT_EQ(toasts.size(), 1);
    // Escape with a modifier is not a close.
    QTest::keyClick(view, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_FALSE(pin.isClosed());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(pin.isClosed());
    settle();
}

TEST_F(Pins, WheelAndActualSizeKeepTheTopLeftCorner)
{
    QImage image(1440, 900, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // Shown at half its actual size.
    PinWindow &pin = list->pin(image, QRectF(100, 100, 720, 450), 1, QSizeF(1440, 900));
    EXPECT_DOUBLE_EQ(pin.zoom(), 0.5);
    EXPECT_DOUBLE_EQ(pin.startZoom(), 0.5);
    // An angle delta of 120 is one notch of a usual wheel. The pointer is at (10, 10) in the view,
    // yet the frame's corner is what stays put, not the point under the pointer.
    QWheelEvent wheel(QPointF(10, 10), pin.view()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pin.view(), &wheel);
    // A notch multiplies the zoom by e^0.05, about 1.051: 0.5 becomes about 0.526.
    EXPECT_DOUBLE_EQ(pin.zoom(), 0.5 * std::exp(0.05));
    EXPECT_EQ(pin.frame().topLeft(), QPointF(100, 100));
    QTest::keyClick(pin.view(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(pin.frame(), QRectF(100, 100, 1440, 900));
}

TEST_F(Pins, EveryZoomDrawsThePictureAtTheShownSize)
{
    // Thin lines and a corner mark: a copy of the wrong size or a stale one shows in the lines.
    QImage image(1200, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is handed on.
        QPainter p(&image);
        p.fillRect(QRect(0, 0, 300, 200), Qt::red);
        for (int x = 0; x < image.width(); x += 7)
            p.fillRect(QRect(x, 0, 1, image.height()), Qt::black);
        for (int y = 0; y < image.height(); y += 11)
            p.fillRect(QRect(0, y, image.width(), 1), Qt::blue);
    }
    PinWindow &pin = list->pin(image, QRectF(100, 100, 600, 450), 2, QSizeF(600, 450));
    // The picture has 1200 × 900 pixels, so zoom 2 shows it one to one, 0.4 shrinks it to 240 ×
    // 180 and 3 stretches it to 1800 × 1350. Coming back to 0.4 from 3 would reveal a scaled copy
    // kept from another zoom.
    for (const double zoom : {1.0, 0.4, 2.0, 3.0, 0.4}) {
        pin.setZoom(zoom, QPointF(0, 0));
        const QSize shown = pin.view()->size();
        ASSERT_EQ(shown, (QSizeF(600, 450) * zoom).toSize());
        // The comparison by pixel below needs one device pixel per point; otherwise the grabbed
        // image would differ in size from `shown`.
        const QImage drawn = pin.view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Inside the rounded corners and the rim.
        const QRect inside = QRect(QPoint(), shown).adjusted(12, 12, -12, -12);
        // The largest difference found in any colour channel, so a single wrong pixel is enough to
        // fail.
        int most = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b))});
            }
        // Smaller, the copy is drawn pixel for pixel; larger, the painter stretches the picture.
        EXPECT_LE(most, shown.width() > image.width() ? 8 : 0) << "zoom " << zoom;
    }
}

TEST_F(Pins, ACornerDragKeepsTheOppositeCorner)
{
    PinWindow &pin = pinAt({100, 100, 200, 100}, 1);
    // The top-left corner grabbed and pulled up and left by the base's width: zoom 2.
    pin.beginResize(QPoint(0, 0));
    // The bottom-right corner stays at (300, 200). The width wants (300 + 100) / 200 = 2 and the
    // height just (200 - 90) / 100 = 1.1; the pin takes 2, which puts its top left at (-100, 0).
    pin.resizeToward(QPointF(-100, 90));
    pin.endResize();
    EXPECT_EQ(pin.frame(), QRectF(-100, 0, 400, 200));
    // A drag past the fixed corner gives the smallest zoom.
    pin.beginResize(QPoint(1, 1));
    pin.resizeToward(QPointF(-500, -500));
    EXPECT_DOUBLE_EQ(pin.zoom(), pin.zoomRange().lower);
    EXPECT_EQ(pin.frame().topLeft(), QPointF(-100, 0));
}

TEST_F(Pins, ArrangingIsOfferedOnlyWithAnotherPinOnTheScreen)
{
    PinWindow &a = pinAt({0, 0, 100, 100});
    // The pin itself is in the list, so a single entry means there is nothing to arrange it with.
    EXPECT_EQ(list->onScreenOf(a), QList<PinWindow *>{&a});
    PinWindow &b = pinAt({200, 0, 100, 100});
    EXPECT_EQ(list->onScreenOf(a), (QList<PinWindow *>{&a, &b}));
}
