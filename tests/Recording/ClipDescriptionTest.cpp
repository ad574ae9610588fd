// What a raw movie does not hold (clicks, pointer positions, cursor looks) is written beside it and
// read back for a recording offered again, cut to the movie's own length; what is read from disk is
// checked entry by entry.
#include "Recording/ClipDescription.h"

#include <gtest/gtest.h>
#include <QPainter>

namespace {

// Mixes clear, opaque and half-transparent areas so that a lost alpha channel shows. The white at
// alpha 128 is held here as premultiplied 128 and in a PNG as 255, and converts both ways without
// loss.
QImage cursorPicture()
{
    QImage image(24, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(2, 3, 10, 20, QColor(20, 40, 60));
    p.fillRect(12, 3, 6, 6, QColor(255, 255, 255, 128));
    return image;
}

// The clicks, pointer positions, shape changes and releases have entries on both sides of 2 s, so
// one clip serves for the full read and the cut one. The second click lies outside the area, at
// -0.1 and 1.2, and has to survive as it is.
RecordedClip recorded(double duration)
{
    RecordedClip clip{QStringLiteral("/r/A.mov"), QSizeF(640, 480), duration, {}, {}, {}};
    clip.clicks = {{0.5, 0.25, 0.75}, {3.5, -0.1, 1.2}};
    clip.cursor = {{0, 0.1, 0.2}, {1.25, 0.3, 0.4}, {3.9, 0.5, 0.6}};
    clip.pointer.shapes = {CursorShape{cursorPicture(), QPointF(8.5, 9)}};
    clip.pointer.shape = {{0, 0}, {2.5, 0}};
    clip.pointer.hidden = {{0, false}, {1, true}};
    clip.pointer.scale = {{0, 2}};
    clip.pointer.releases = {0.6, 3.6};
    return clip;
}

TEST(ClipDescription, KeepsEverythingRecordedBesideTheMovieUpToItsEnd)
{
    const RecordedClip clip = recorded(4);
    const QByteArray bytes = ClipDescription::encode(clip);

    // The caller supplies the path, size and duration, and read fills in the rest. At 4 s the
    // duration is past the last entry, 3.9, so nothing is cut.
    RecordedClip whole{clip.path, clip.pixelSize, 4, {}, {}, {}};
    ASSERT_TRUE(ClipDescription::read(bytes, whole));
    EXPECT_EQ(whole.clicks, clip.clicks);
    EXPECT_EQ(whole.cursor, clip.cursor);
    ASSERT_EQ(whole.pointer.shapes.size(), 1u);
    // QImage's comparison takes in the format as well as the pixels, so the picture has to come
    // back as premultiplied ARGB.
    EXPECT_EQ(whole.pointer.shapes[0].image, cursorPicture());
    EXPECT_EQ(whole.pointer.shapes[0].hotSpot, QPointF(8.5, 9));
    EXPECT_EQ(whole.pointer.shape, clip.pointer.shape);
    EXPECT_EQ(whole.pointer.hidden, clip.pointer.hidden);
    EXPECT_EQ(whole.pointer.scale, clip.pointer.scale);
    EXPECT_EQ(whole.pointer.releases, clip.pointer.releases);

    // The movie kept less than was recorded (a crash, a full disk): what came after its end goes.
    RecordedClip cut{clip.path, clip.pixelSize, 2, {}, {}, {}};
    // Reads the same bytes against a shorter duration, which shows that the cut follows the clip
    // passed in and not the length at the time of encoding.
    ASSERT_TRUE(ClipDescription::read(bytes, cut));
    EXPECT_EQ(cut.clicks, (std::vector<RecordedEvent>{{0.5, 0.25, 0.75}}));
    EXPECT_EQ(cut.cursor, (std::vector<RecordedEvent>{{0, 0.1, 0.2}, {1.25, 0.3, 0.4}}));
    EXPECT_EQ(cut.pointer.shape, (std::vector<CursorChange<int>>{{0, 0}}));
    EXPECT_EQ(cut.pointer.releases, std::vector<double>{0.6});
}

TEST(ClipDescription, OnlyValidEntriesOfADescriptionAreRead)
{
    // `description` is what read returns: false refuses the whole input, true accepts it even if
    // entries inside were dropped. The counts are the entries left. Of the seven clicks, the ones
    // at 1 and 5 stay; 0.5 goes because it comes after 1. With its sole shape rejected, even the
    // change naming index 0 has nothing to point to.
    const struct {
        const char *name;
        const char *json;
        bool description;
        size_t clicks, shapes, shapeChanges, scaleChanges;
    } cases[] = {
        {"not JSON", "{\"version\":1,", false, 0, 0, 0, 0},
        {"a list", "[]", false, 0, 0, 0, 0},
        {"another version", R"({"version":2,"clicks":[[0,0,0]]})", false, 0, 0, 0, 0},
        {"pointer not an object", R"({"version":1,"pointer":[]})", false, 0, 0, 0, 0},
        {"nothing recorded", R"({"version":1})", true, 0, 0, 0, 0},
        {"clicks: text, going back, negative, short, too long",
         R"({"version":1,"clicks":[[1,0.5,0.5],["2",0,0],[0.5,0,0],[-1,0,0],[3,0],[4,0,0,0],[5,0.1,0.2]]})", true, 2,
         0, 0, 0},
        {"a shape that is no picture, and changes naming it", R"({"version":1,"pointer":{"shapes":[{"png":"AAAA",
         "hotSpot":[1,1]}],"shape":[[0,0],[1,1],[2,-1],[3,0.5]]}})",
         true, 0, 0, 0, 0},
        {"scales not above zero", R"({"version":1,"pointer":{"scale":[[0,0],[1,-2],[2,1.5],[3,"2"]]}})", true, 0, 0,
         0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with one click so that both outcomes show: a refused read must leave it, an
        // accepted one must replace it, even with an empty list. The 10 s duration is past the
        // times in the table, so cutting plays no part.
        RecordedClip clip{QStringLiteral("/r/B.mov"), QSizeF(320, 240), 10, {{9, 9, 9}}, {}, {}};
        ASSERT_EQ(ClipDescription::read(QByteArray(c.json), clip), c.description);
        if (!c.description) {
            EXPECT_EQ(clip.clicks.size(), 1u) << "a refused description changed the clip";
            continue;
        }
        EXPECT_EQ(clip.clicks.size(), c.clicks);
        EXPECT_EQ(clip.pointer.shapes.size(), c.shapes);
        EXPECT_EQ(clip.pointer.shape.size(), c.shapeChanges);
        EXPECT_EQ(clip.pointer.scale.size(), c.scaleChanges);
    }
}

} // namespace
