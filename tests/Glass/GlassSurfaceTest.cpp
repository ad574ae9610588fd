#include "Glass/GlassSurface.h"

#include <gtest/gtest.h>
#include <QHBoxLayout>
#include <QTest>

// A surface made on its own and then laid into a window, where no compositor blends it: the window
// is cut to the rounded outline at every size, and the surface keeps no cut of its first size.
TEST(GlassSurface, LaidIntoAWindowItLeavesTheOutlineToTheWindowAsItGrows)
{
    QWidget window;
    GlassSurface::prepareHost(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *surface = new GlassSurface(14, false, false, std::nullopt);
    layout->addWidget(surface);
    window.show();
    for (const QSize size : {QSize(120, 200), QSize(200, 1200), QSize(90, 700)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(surface->size(), size);
        EXPECT_TRUE(surface->mask().isEmpty()) << size.height();
        if (!surface->isTranslucent()) {
            EXPECT_EQ(window.mask().boundingRect(), QRect(QPoint(0, 0), size));
            EXPECT_TRUE(window.mask().contains(QPoint(size.width() / 2, size.height() - 1)));
            EXPECT_FALSE(window.mask().contains(QPoint(0, size.height() - 1)));
        }
    }
}
