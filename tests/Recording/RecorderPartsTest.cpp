/*
 * Tests the small parts a recorder is put together from, each alone and mostly with made-up times
 * in place of a real clock. They cover encoder settings by frame size, the bounded queue between
 * threads, the pointer and cursor tracks, the folder where recordings wait, and the clock that
 * gives sound samples their times. The tracks store changes instead of every sample, so many
 * expectations are short lists of the entries that should remain. The folder test works on real
 * files below a temporary home and depends on its order: each step uses what the one before left
 * on disk.
 */
#include "Recording/CursorRecorder.h"
#include "Recording/DroppingQueue.h"
#include "Recording/PointerTrack.h"
#include "Recording/RecordingsFolder.h"
#include "Recording/VideoEncoding.h"
#include "SampleClock.h"
#include "Shell/SingleInstance.h"
#include "TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

TEST(VideoEncoding, BitRatePresetAndThreadsFollowTheFrameSize)
{
    struct Case {
        QSize size;
        int64_t rate;
        const char *preset;
        int threadsOn8, threadsOn2; // encoder threads on 8 and on 2 cores
    };
    // The middle rates are 5.4 bits per pixel: 1920 × 1080 × 5.4 = 11'197'440. The smallest size
    // would get 1.7 million and is raised to 8 million; the largest would get about 110 million
    // and is held at 80 million. From 2560 × 1440 up, the thread count is 0 whatever the number of
    // cores.
    const Case cases[] = {{{640, 480}, 8'000'000, "veryfast", 6, 3},
                          {{1920, 1080}, 11'197'440, "veryfast", 6, 3},
                          {{2560, 1440}, 19'906'560, "superfast", 0, 0},
                          {{3840, 2160}, 44'789'760, "ultrafast", 0, 0},
                          {{6016, 3384}, 80'000'000, "ultrafast", 0, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(VideoEncoding::averageBitRate(c.size), c.rate) << c.size.width();
        EXPECT_STREQ(VideoEncoding::preset(c.size), c.preset) << c.size.width();
        EXPECT_EQ(VideoEncoding::encoderThreads(c.size, 8), c.threadsOn8) << c.size.width();
        EXPECT_EQ(VideoEncoding::encoderThreads(c.size, 2), c.threadsOn2) << c.size.width();
    }
}

TEST(DroppingQueue, DropsNewItemsWhenFullAndDrainsAfterClose)
{
    DroppingQueue<int> queue(2);
    EXPECT_TRUE(queue.offer(1));
    EXPECT_TRUE(queue.offer(2));
    EXPECT_FALSE(queue.offer(3));
    // A refused item still counts as offered, so offered minus dropped is what got in.
    EXPECT_EQ(queue.offered(), 3u);
    EXPECT_EQ(queue.dropped(), 1u);
    queue.close();
    EXPECT_FALSE(queue.offer(4));
    EXPECT_EQ(queue.take(), 1);
    bool closed = false;
    // With a timeout of zero take() does not wait. `closed` stays false while the closed queue
    // still hands out an item, and turns true once it is empty, which tells the end from a mere
    // timeout.
    EXPECT_EQ(queue.take(std::chrono::milliseconds(0), &closed), 2);
    EXPECT_FALSE(closed);
    EXPECT_EQ(queue.take(std::chrono::milliseconds(0), &closed), std::nullopt);
    EXPECT_TRUE(closed);
}

TEST(DroppingQueue, PutWaitsForRoomUntilClosed)
{
    DroppingQueue<int> queue(1);
    EXPECT_TRUE(queue.put(1));
    // Either thread may get ahead: if put(2) comes first it waits for this take, otherwise it
    // finds room at once. Order in the queue makes the taken item 1 both ways.
    std::thread consumer([&] { EXPECT_EQ(queue.take(), 1); });
    EXPECT_TRUE(queue.put(2)); // room once the consumer took the first
    consumer.join();
    std::thread closer([&] { queue.close(); });
    // Nobody takes item 2 meanwhile, so only closing can end this call. It fails the same way if
    // the queue was closed before it began, and the item counts as the one dropped.
    EXPECT_FALSE(queue.put(3)); // full until closed
    closer.join();
    EXPECT_EQ(queue.take(), 2);
    EXPECT_EQ(queue.dropped(), 1u);
}

TEST(PointerTrack, MovesAreRateLimitedAndRestBeforeMoving)
{
    PointerTrack track;
    // Positions are stored as fractions of this area: (300, 150) becomes (1, 1), and the click at
    // (400, 0) becomes (300 / 200, -50 / 100) = (1.5, -0.5).
    track.setArea(QRectF(100, 50, 200, 100));
    track.move(10.000, QPointF(100, 50));
    track.move(10.010, QPointF(150, 60)); // within 1/60 s: ignored
    track.move(10.050, QPointF(300, 150)); // after a pause: the rest, then the move
    track.click(10.060, QPointF(400, 0)); // outside the area: kept, not clamped
    // The rest entry is put 1/60 s before the move and repeats the last stored position, (0, 0),
    // not the ignored one. Without it, a line drawn between the entries would start moving at
    // 10.000.
    const std::vector<RecordedEvent> expected = {{10.000, 0, 0}, {10.050 - 1.0 / 60, 0, 0}, {10.050, 1, 1}};
    ASSERT_EQ(track.cursor().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(track.cursor()[i].time, expected[i].time);
        EXPECT_DOUBLE_EQ(track.cursor()[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(track.cursor()[i].y, expected[i].y);
    }
    EXPECT_EQ(track.clicks(), (std::vector<RecordedEvent>{{10.060, 1.5, -0.5}}));

    // No area has been set, so there is nothing to measure the position against and the sample is
    // left out.
    PointerTrack empty;
    empty.sample(1, QPointF(3, 3));
    EXPECT_TRUE(empty.cursor().empty());
}

TEST(PointerTrack, ShiftedKeepsTheClipAndFittedGrowsAroundTheCentre)
{
    const std::vector<RecordedEvent> events = {{9.9, 0, 0}, {10, 1, 1}, {12, 2, 2}, {13, 3, 3}, {13.1, 4, 4}};
    // Start 10 and length 3 keep the times from 10 to 13, both ends included, and count them from
    // the start; 9.9 and 13.1 fall out.
    EXPECT_EQ(PointerTrack::shifted(events, 10, 3), (std::vector<RecordedEvent>{{0, 1, 1}, {2, 2, 2}, {3, 3, 3}}));

    // The second argument is width over height, and the rectangle only grows. For 1 the height
    // goes from 100 to 200 about the centre y = 50, so the top is -50; for 4 the width goes to 400
    // and the left edge to -100. A ratio of 0 changes nothing.
    EXPECT_EQ(PointerTrack::fitted(QRectF(0, 0, 200, 100), 1), QRectF(0, -50, 200, 200));
    EXPECT_EQ(PointerTrack::fitted(QRectF(0, 0, 200, 100), 4), QRectF(-100, 0, 400, 100));
    EXPECT_EQ(PointerTrack::fitted(QRectF(0, 0, 200, 100), 0), QRectF(0, 0, 200, 100));
}

namespace {

// A cursor look with its drawing put off: the lambda runs only when the recorder asks for the
// shape, and counts that in `draws`. The counter is held by pointer, so it must outlive the look.
std::optional<CursorAppearance> look(uint64_t key, int *draws = nullptr)
{
    return CursorAppearance{key, [key, draws]() -> std::optional<CursorShape> {
                                if (draws)
                                    ++*draws;
                                if (key == 0)
                                    return std::nullopt; // cannot be drawn
                                return CursorShape{QImage(4, 4, QImage::Format_ARGB32_Premultiplied), {}};
                            }};
}

} // namespace

TEST(CursorRecorder, TypingHidesTheCursorUnlessAShortcutOrNavigationKey)
{
    // In order: seconds since the last key press, seconds since the pointer last moved, a shortcut
    // modifier held, a navigation key held.
    const TypingState typed{0.01, 5, false, false};
    struct Case {
        const char *name;
        std::vector<TypingState> states; // one per sample, 0.05 s apart
        std::vector<bool> hidden; // the hidden track's values
    };
    // The hidden track gets an entry only when its value changes, so three samples can give two
    // values, as in the case of the arrow. After a sample with Ctrl, plain typing 0.05 s later
    // still does not hide the cursor.
    const Case cases[] = {
        {"first sample never hides", {typed}, {false}},
        {"typing hides", {{}, typed}, {false, true}},
        {"moving after typing shows", {{}, typed, {0.3, 0.01, false, false}}, {false, true, false}},
        {"with Ctrl held", {{}, {0.01, 5, true, false}}, {false}},
        {"just after the shortcut", {{}, {0.01, 5, true, false}, typed}, {false}},
        {"an arrow held", {{}, {0.01, 5, false, true}}, {false}},
        {"hidden stays under an arrow", {{}, typed, {0.01, 5, false, true}}, {false, true}},
        {"an old key press", {{}, {1.5, 5, false, false}}, {false}},
    };
    for (const Case &c : cases) {
        CursorRecorder recorder;
        double t = 100;
        for (const TypingState &s : c.states) {
            recorder.sample(t, 2, s, look(1));
            // 0.05 s is longer than the recorder's smallest interval of 1/30 s, so no sample is
            // skipped.
            t += 0.05;
        }
        std::vector<bool> values;
        for (const auto &change : recorder.recording().hidden)
            values.push_back(change.value);
        EXPECT_EQ(values, c.hidden) << c.name;
    }
}

TEST(CursorRecorder, SamplesAtMostThirtyTimesASecondAndCapsTheShapes)
{
    // The factor multiplies each scale: 2 is stored as 3 and 4 as 6.
    CursorRecorder recorder(1.5);
    int draws = 0;
    recorder.sample(0, 2, {}, look(7, &draws));
    recorder.sample(0.02, 4, {}, look(8, &draws)); // too soon: nothing at all
    recorder.sample(0.04, 2.005, {}, look(7, &draws)); // scale change under half a percent
    recorder.sample(0.08, 4, {}, look(0, &draws)); // a look that cannot be drawn
    // One draw for look 7, which is not drawn again when it returns at 0.04, and one for look 0,
    // which fails and adds no shape entry. Look 8 came too soon to be asked.
    EXPECT_EQ(draws, 2);
    const CursorRecording &r = recorder.recording();
    EXPECT_EQ(r.scale, (std::vector<CursorChange<double>>{{0, 3}, {0.08, 6}}));
    EXPECT_EQ(r.shape, (std::vector<CursorChange<int>>{{0, 0}}));

    double t = 1;
    // More new looks than there is room for, each 0.04 s apart so that none is skipped for its
    // time. Once the list is full, further looks add neither a shape nor a change, so the last
    // change points at the last place in the list.
    for (uint64_t key = 100; key < 100 + CursorRecorder::maxShapes + 2; ++key, t += 0.04)
        recorder.sample(t, 4, {}, look(key));
    EXPECT_EQ(recorder.recording().shapes.size(), CursorRecorder::maxShapes);
    EXPECT_EQ(recorder.recording().shape.back().value, int(CursorRecorder::maxShapes) - 1);
}

TEST(RecordingsFolder, LeftMoviesAreListedAndTheRestTidiedOnlyInTheRecordingsFolderUnderTheLock)
{
    QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/cache/Mirvelta/Recordings");
    // Has to be set before the first call below, as the folder's path comes from this variable.
    ScopedEnv cache("XDG_CACHE_HOME", home.path() + QStringLiteral("/cache"));
    EXPECT_EQ(RecordingsFolder::path(), folder);
    const QString movie = RecordingsFolder::newMoviePath();
    ASSERT_TRUE(movie.startsWith(folder + u'/')) << movie.toStdString();
    const QString older = RecordingsFolder::newMoviePath();
    EXPECT_NE(movie, older);
    // Opening a file does not create its folder, so this relies on newMoviePath() having made it.
    // The modification time is set by hand because the list is ordered by it: `older` is written
    // later but dated a minute earlier.
    const auto make = [](const QString &path, const QDateTime &modified) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    };
    const QDateTime now = QDateTime::currentDateTime();
    make(movie, now);
    make(RecordingsFolder::descriptionPath(movie), now);
    make(older, now.addSecs(-60));
    EXPECT_EQ(RecordingsFolder::descriptionPath(movie), movie.chopped(4) + QStringLiteral(".json"));
    // What is no movie waiting for its user: a description whose movie is gone, an interrupted write.
    const QString orphan = folder + QStringLiteral("/0F0F0F0F-0000-0000-0000-000000000000.json");
    // The leading dot makes this a hidden file, which is why the listings below ask for
    // QDir::Hidden.
    const QString interrupted = folder + QStringLiteral("/.") + QFileInfo(movie).fileName() + QStringLiteral(".a1B2c3.part");
    make(orphan, now);
    make(interrupted, now);

    // A second instance finds the lock taken and must leave the first one's movie alone.
    SingleInstance first(home.path() + QStringLiteral("/runtime"));
    ASSERT_EQ(first.claim(), SingleInstance::Role::first);
    SingleInstance second(home.path() + QStringLiteral("/runtime"));
    EXPECT_NE(second.claim(), SingleInstance::Role::first);
    // False stands for an instance without the lock: it gets an empty list and, as the orphan
    // shows, deletes nothing.
    EXPECT_TRUE(RecordingsFolder::leftovers(folder, false).isEmpty());
    EXPECT_TRUE(QFile::exists(orphan));

    // Only the absolute folder itself qualifies. Turned down are a relative or empty path, the
    // same two names directly under the root, the parent folder, a path with `..` in it and a
    // parent of another name.
    const struct {
        QString path;
        bool removable;
    } paths[] = {{folder, true},
                 {QStringLiteral("Mirvelta/Recordings"), false},
                 {QString(), false},
                 {QStringLiteral("/Mirvelta/Recordings"), false},
                 {home.path() + QStringLiteral("/cache/Mirvelta"), false},
                 {folder + QStringLiteral("/../Recordings"), false},
                 {home.path() + QStringLiteral("/cache/NotMirvelta/Recordings"), false}};
    for (const auto &p : paths)
        EXPECT_EQ(RecordingsFolder::isRemovable(p.path), p.removable) << p.path.toStdString();

    const QString elsewhere = home.path() + QStringLiteral("/linked/Mirvelta/Recordings");
    QDir().mkpath(QFileInfo(elsewhere).path());
    // The link's path ends in the right names but leads to the real folder. Nothing may be listed
    // or deleted through it, even with the lock held.
    ASSERT_TRUE(QFile::link(folder, elsewhere));
    EXPECT_TRUE(RecordingsFolder::leftovers(elsewhere, true).isEmpty());
    EXPECT_TRUE(QFile::exists(orphan));

    // Oldest first; only movies and their descriptions stay.
    EXPECT_EQ(RecordingsFolder::leftovers(folder, true), (QStringList{older, movie}));
    QStringList left{QFileInfo(movie).fileName(), QFileInfo(RecordingsFolder::descriptionPath(movie)).fileName(),
                     QFileInfo(older).fileName()};
    left.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);

    // Finished with: the movie goes with its description.
    EXPECT_TRUE(RecordingsFolder::removeMovie(movie));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(older).fileName()});
    QDir(folder).removeRecursively();
    EXPECT_TRUE(RecordingsFolder::leftovers(folder, true).isEmpty()); // no folder: fine

    // With neither variable holding an absolute path there is no place for recordings, and both
    // functions answer with an empty string.
    ScopedEnv noCache("XDG_CACHE_HOME", "relative");
    ScopedEnv noHome("HOME", "relative");
    EXPECT_EQ(RecordingsFolder::path(), QString());
    EXPECT_EQ(RecordingsFolder::newMoviePath(QString()), QString());
}

// A device taking 48 kHz × (1 + drift) samples a second sends 10 ms pieces, each read some
// milliseconds after its last sample was taken (the first read as late as `firstDelay`); the
// pieces from `lostAt` for `lost` seconds never arrive. Once settled, the times given run on with
// the count, moving only `jumps` times, each by more than the resync threshold.
TEST(SampleClock, TimesFollowTheCountAndMoveOnlyWhenTheDeviceRanAway)
{
    struct Case {
        const char *name;
        double drift, firstDelay, lostAt, lost;
        int jumps;
    };
    // A `lostAt` of -1 with `lost` 0 makes an empty interval, so nothing is skipped.
    const Case cases[] = {{"read jitter", 0, 0, -1, 0, 0},
                          {"late first read", 0, 0.03, -1, 0, 0},
                          {"pieces lost", 0, 0, 3, 0.1, 1},
                          {"slow device", -0.003, 0, -1, 0, 2},
                          {"fast device", 0.003, 0, -1, 0, 2}};
    constexpr int rate = 48000, piece = 480;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SampleClock clock(rate);
        uint32_t noise = 12345;
        // The real time between pieces: at a drift of -0.003 it is 480 / (48000 × 0.997) = 10.03
        // ms, so over 1000 pieces the count falls some 30 ms behind.
        const double t0 = 100, pieceSeconds = piece / (rate * (1 + c.drift));
        double previous = NAN;
        int jumps = 0;
        double truth = 0, given = 0;
        for (int k = 0; k < 1000; ++k) {
            truth = t0 + k * pieceSeconds;
            // Lost pieces reach neither observe() nor next(), so the count stands still while real
            // time moves on by 0.1 s.
            if (truth >= t0 + c.lostAt && truth < t0 + c.lostAt + c.lost)
                continue;
            // Unsigned wrap-around is intended, and the fixed seed gives the same noise on each
            // run. The upper 24 bits become a fraction below 1, so delays run from 0.2 to 8.2 ms.
            noise = noise * 1664525u + 1013904223u;
            const double delay = k == 0 ? c.firstDelay : 0.0002 + 0.008 * double(noise >> 8) / double(1u << 24);
            // `truth` is when the piece's first sample was taken; its last one comes a piece
            // later, and the read follows after the delay. The observation goes in before next(),
            // so it can already affect this piece's time.
            clock.observe(truth + pieceSeconds + delay, piece);
            given = clock.next(piece);
            // How far this time is from simply following the previous piece. It is NAN before the
            // first piece, which therefore counts as no step.
            const double step = std::isnan(previous) ? 0 : given - previous - double(piece) / rate;
            // The tiny tolerance takes up rounding, and steps made while the clock is still
            // settling are not counted.
            if (std::abs(step) > 1e-9 && given - t0 > SampleClock::settle) {
                ++jumps;
                EXPECT_GT(std::abs(step), SampleClock::resync) << "at " << given - t0;
            }
            previous = given;
        }
        EXPECT_EQ(jumps, c.jumps);
        // Within the threshold of the truth at the end, plus a window's worth of drift.
        EXPECT_LE(std::abs(given - truth), SampleClock::resync + std::abs(c.drift) * SampleClock::window + 0.001);
    }
}
