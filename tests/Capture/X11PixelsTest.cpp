// Pixels of every true-colour depth become the same picture: the conversion on its own, and captures
// of a window of known colour on X servers of each depth.
#include "X11Pixels.h"
#include "TestEnvironment.h"
#include "WindowServer.h"
#include "X11Connection.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <QProcess>
#include <QTest>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Layout = X11Pixels::Layout;

// Rows of `width` pixel values laid out as the server would send them.
std::vector<uchar> pack(const Layout &l, int width, const std::vector<uint32_t> &values)
{
    const int bytes = l.bitsPerPixel / 8;
    const qsizetype stride = X11Pixels::bytesPerLine(l, width);
    const size_t rows = values.size() / size_t(width);
    std::vector<uchar> data(size_t(stride) * rows, 0xAB); // padding holds junk
    for (size_t i = 0; i < values.size(); ++i) {
        uchar *p = data.data() + stride * qsizetype(i / size_t(width)) + bytes * qsizetype(i % size_t(width));
        for (int b = 0; b < bytes; ++b)
            p[b] = uchar(values[i] >> (8 * (l.lsbFirst ? b : bytes - 1 - b)));
    }
    return data;
}

} // namespace

TEST(X11PixelsConversion, EachLayoutGivesTheSameColours)
{
    const struct {
        const char *name;
        Layout layout;
        std::vector<uint32_t> values; // red, green, blue, a grey, white, black: three pixels a row
    } cases[] = {
        {"16 bits 5-6-5", {16, 16, 32, true, 0xf800, 0x07e0, 0x001f}, {0xf800, 0x07e0, 0x001f, 0x8410, 0xffff, 0}},
        {"16 bits, most significant byte first",
         {16, 16, 32, false, 0xf800, 0x07e0, 0x001f},
         {0xf800, 0x07e0, 0x001f, 0x8410, 0xffff, 0}},
        {"15 bits 5-5-5", {15, 16, 32, true, 0x7c00, 0x03e0, 0x001f}, {0x7c00, 0x03e0, 0x001f, 0x4210, 0x7fff, 0}},
        {"24 bits in 3 bytes",
         {24, 24, 32, true, 0xff0000, 0xff00, 0xff},
         {0xff0000, 0xff00, 0xff, 0x848484, 0xffffff, 0}},
        {"24 bits in 3 bytes, blue high",
         {24, 24, 32, true, 0xff, 0xff00, 0xff0000},
         {0xff, 0xff00, 0xff0000, 0x848484, 0xffffff, 0}},
        {"24 bits in 4 bytes",
         {24, 32, 32, true, 0xff0000, 0xff00, 0xff},
         {0xff0000, 0xff00, 0xff, 0x848484, 0xffffff, 0}},
        {"30 bits",
         {30, 32, 32, true, 0x3ff00000, 0xffc00, 0x3ff},
         {0x3ff00000, 0xffc00, 0x3ff, 0x21084210, 0x3fffffff, 0}},
        {"30 bits, blue high",
         {30, 32, 32, true, 0x3ff, 0xffc00, 0x3ff00000},
         {0x3ff, 0xffc00, 0x3ff00000, 0x21084210, 0x3fffffff, 0}},
    };
    const QRgb expected[] = {qRgb(255, 0, 0),        qRgb(0, 255, 0),     qRgb(0, 0, 255),
                             qRgb(0x84, 0x82, 0x84), qRgb(255, 255, 255), qRgb(0, 0, 0)};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uchar> data = pack(c.layout, 3, c.values);
        const QImage image = X11Pixels::convert(data.data(), qsizetype(data.size()), QSize(3, 2), c.layout);
        ASSERT_FALSE(image.isNull());
        for (int i = 0; i < 6; ++i) {
            const QRgb got = image.pixel(i % 3, i / 3) & 0xffffff;
            // A grey of 10-bit or 8-bit channels lands on its own nearest 8-bit value.
            const QRgb want = expected[i] & 0xffffff;
            EXPECT_LE(std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want))
                          + std::abs(qBlue(got) - qBlue(want)),
                      3)
                << "pixel " << i << " is " << std::hex << got << ", wanted " << want;
        }
    }
}

TEST(X11PixelsConversion, TooFewBytesOrNoMasksGiveNothing)
{
    const Layout rgb16{16, 16, 32, true, 0xf800, 0x07e0, 0x001f};
    const std::vector<uchar> data = pack(rgb16, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(X11Pixels::convert(data.data(), qsizetype(data.size()) - 1, QSize(3, 2), rgb16).isNull());
    const Layout palette{8, 8, 32, true, 0, 0, 0};
    EXPECT_TRUE(X11Pixels::convert(data.data(), qsizetype(data.size()), QSize(3, 2), palette).isNull());
}

namespace {

// A private X server of one depth for the life of the object, named in DISPLAY meanwhile.
class DepthServer {
public:
    explicit DepthServer(int depth)
    {
        // -displayfd 1: the server names its display on its output once it accepts clients.
        m_server.start(
            "Xvfb", {"-displayfd", "1", "-screen", "0", QStringLiteral("640x480x%1").arg(depth), "-nolisten", "tcp"});
        if (!m_server.waitForStarted())
            return;
        QByteArray number;
        (void)QTest::qWaitFor(
            [&] {
                m_server.waitForReadyRead(50);
                number += m_server.readAllStandardOutput();
                return number.contains('\n');
            },
            10000);
        if (number.trimmed().isEmpty())
            return;
        m_display = ":" + number.trimmed();
        m_env = std::make_unique<ScopedEnv>("DISPLAY", m_display);
    }
    ~DepthServer()
    {
        if (m_client)
            xcb_disconnect(m_client);
        m_server.kill();
        m_server.waitForFinished();
        // The shared connection notices the server is gone, so the next server gets a new one.
        if (auto x = X11Connection::shared())
            free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
    }
    bool started() const { return !m_display.isEmpty(); }

    // Maps a window at `rect` filled with the nearest colour the server has to `rgb`; returns the
    // colour it really has.
    QRgb showWindow(const QRect &rect, QRgb rgb)
    {
        m_client = xcb_connect(m_display.constData(), nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_client)).data;
        xcb_alloc_color_reply_t *colour =
            xcb_alloc_color_reply(m_client,
                                  xcb_alloc_color(m_client, screen->default_colormap, uint16_t(qRed(rgb) * 257),
                                                  uint16_t(qGreen(rgb) * 257), uint16_t(qBlue(rgb) * 257)),
                                  nullptr);
        if (!colour)
            return 0;
        const QRgb real = qRgb(colour->red / 257, colour->green / 257, colour->blue / 257);
        const uint32_t values[] = {colour->pixel, 1, XCB_EVENT_MASK_EXPOSURE};
        free(colour);
        const xcb_window_t w = xcb_generate_id(m_client);
        xcb_create_window(m_client, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
        xcb_map_window(m_client, w);
        xcb_flush(m_client);
        while (xcb_generic_event_t *e = xcb_wait_for_event(m_client)) {
            const bool exposed = (e->response_type & 0x7f) == XCB_EXPOSE;
            free(e);
            if (exposed)
                break;
        }
        return real;
    }

private:
    QProcess m_server;
    QByteArray m_display;
    std::unique_ptr<ScopedEnv> m_env;
    xcb_connection_t *m_client = nullptr;
};

} // namespace

TEST(X11PixelsCapture, AWindowOfKnownColourOnEveryDepth)
{
    for (int depth : {16, 15, 24, 30}) {
        SCOPED_TRACE(depth);
        DepthServer server(depth);
        ASSERT_TRUE(server.started());
        // An odd width, so rows of 16-bit pixels carry padding.
        const QRect window(21, 13, 401, 301);
        const QRgb colour = server.showWindow(window, qRgb(0xe0, 0x60, 0x20));
        ASSERT_NE(colour, 0u);
        // A small area comes with a plain read, a large one through shared memory.
        for (const QRect &area : {QRect(30, 20, 7, 5), window}) {
            const QImage image = WindowServer::system()->grab(area);
            ASSERT_EQ(image.size(), area.size());
            int wrong = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb got = image.pixel(x, y);
                    if (std::abs(qRed(got) - qRed(colour)) > 1 || std::abs(qGreen(got) - qGreen(colour)) > 1
                        || std::abs(qBlue(got) - qBlue(colour)) > 1)
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "first pixel " << std::hex << image.pixel(0, 0) << ", wanted " << colour;
        }
    }
}

TEST(X11PixelsCapture, AKeptSegmentIsGivenBackWhenUnused)
{
    const std::shared_ptr<X11Connection> x = X11Connection::shared();
    ASSERT_TRUE(x);
    if (!x->hasShm())
        GTEST_SKIP() << "no MIT-SHM on this server";
    X11Pixels pixels(x, std::chrono::milliseconds(200));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x->get())).data;
    {
        const QImage image = pixels.grab(screen->root, QRect(0, 0, 400, 300), screen->root_depth);
        ASSERT_FALSE(image.isNull());
    }
    EXPECT_EQ(pixels.keptSegments(), 1u);
    // Reused while fresh: still one.
    (void)pixels.grab(screen->root, QRect(0, 0, 400, 300), screen->root_depth);
    EXPECT_EQ(pixels.keptSegments(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixels.keptSegments() == 0; }, 5000));
}
