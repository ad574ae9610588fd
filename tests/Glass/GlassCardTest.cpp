/*
 * Checks the look of glass widgets by drawing them into an image and reading single pixels. The
 * ground is white, so the red channel tells how much a widget darkened a spot: 255 means
 * untouched. The shadow test compares a light and a dark palette, the fading test samples three
 * heights of a black label, and the gallery saves a picture and asserts only that there was
 * something to draw.
 */
#include "Glass/GlassCard.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Leaves out the DrawWindowBackground flag, so the widget's own window background does not cover
// the white that the pixel checks measure against.
QImage render(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    w.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

QPalette scheme(bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
    p.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return p;
}

} // namespace

TEST(GlassCard, TheShadowLiesOutsideTheOutlineOnlyAndFollowsTheScheme)
{
    int belowLight = 0;
    // Light has to come first: its darkness is kept in belowLight for the dark pass to beat.
    for (bool dark : {false, true}) {
        GlassCard card(nullptr, 18);
        card.setPalette(scheme(dark));
        // Adds the margin on both sides, so the shadow has room around a 200 by 100 area instead
        // of being cut at the widget's edge.
        card.resize(200 + 2 * GlassCard::shadowMargin, 100 + 2 * GlassCard::shadowMargin);
        const QImage image = render(card);
        const QRect c = card.cardRect();
        // Below the card the shadow darkens the white ground; far outside it does not reach.
        const int below = 255 - qRed(image.pixel(c.center().x(), c.bottom() + 4));
        EXPECT_GT(below, 0) << dark;
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << dark;
        // Inside: white ground under a pale fill shows no shadow at all.
        EXPECT_EQ(qRed(image.pixel(c.center())), 255) << dark;
        if (!dark)
            belowLight = below;
        else
            EXPECT_GT(below, belowLight) << "the dark scheme's shadow is the stronger";
    }
}

TEST(GlassCard, FadingTopHidesTheClearBandAndFadesIn)
{
    // A black label over white ground turns red into a measure of transparency: near 255 the label
    // is hidden, near 0 it is opaque.
    QWidget host;
    host.resize(50, 100);
    auto *content = new QLabel(&host);
    content->setAutoFillBackground(true);
    QPalette p = content->palette();
    p.setColor(QPalette::Window, Qt::black);
    content->setPalette(p);
    content->setGeometry(0, 0, 50, 100);
    // The samples follow from these numbers: row 10 lies in the clear band of 20, row 26 is
    // halfway through the 12 rows after it, and row 60 is well past both. The label starts at the
    // host's top, so both count rows alike.
    GlassStyle::fadingTop(content, 20, 12);
    const QImage image = render(host);
    EXPECT_GT(qRed(image.pixel(25, 10)), 250); // hidden: the white ground shows
    const int mid = qRed(image.pixel(25, 26));
    EXPECT_GT(mid, 20);
    EXPECT_LT(mid, 235); // half faded in
    EXPECT_LT(qRed(image.pixel(25, 60)), 5); // fully visible
}

// A gallery of the shared look, written out for a look by eye.
TEST(GlassCard, Gallery)
{
    QWidget window;
    window.setPalette(scheme(false));
    window.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&window);
    // One card without a tint and one with, to be compared side by side.
    for (std::optional<QColor> tint : {std::optional<QColor>(), std::optional<QColor>(QColor(52, 120, 246))}) {
        auto *card = new GlassCard(&window, 18, tint);
        auto *inner = new QVBoxLayout(card);
        inner->addWidget(new QLabel(QStringLiteral("卡片 Card"), card));
        auto *plain = new QPushButton(QStringLiteral("取消"), card);
        auto *prominent = new QPushButton(QStringLiteral("好"), card);
        GlassStyle::glassButton(plain);
        GlassStyle::glassButton(prominent, true);
        inner->addWidget(plain);
        inner->addWidget(prominent);
        layout->addWidget(card);
    }
    window.resize(320, 360);
    window.show();
    const QImage image = render(window);
    ASSERT_FALSE(image.isNull());
    image.save(QStringLiteral(MIRVELTA_BINARY_DIR "/glass-gallery.png"));
}
