// A raw movie is written in fragments: cut off anywhere while it was being written (a crash, a kill,
// a full disk), it plays up to its last whole fragment once cut there, and its length is what its
// index says, finished or not.
#include "MovieFile.h"
#include "MovieWriter.h"
#include "ToneTrack.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

const QSize frameSize(160, 96);
constexpr int fps = 60;
constexpr int soundPerFrame = MovieWriter::sampleRate / fps;

struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

// A frame of the movie's size to paint into; null when it could not be made.
FramePtr pictureFrame()
{
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = frameSize.width();
    frame->height = frameSize.height();
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

struct Box {
    QByteArray type;
    qint64 offset = 0;
    qint64 size = 0;
};

// The file's top-level boxes, to find where to cut it.
std::vector<Box> boxes(const QByteArray &file)
{
    std::vector<Box> out;
    for (qint64 at = 0; at + 8 <= file.size();) {
        const auto *p = reinterpret_cast<const unsigned char *>(file.constData() + at);
        const qint64 size = (qint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        if (size < 8)
            break;
        out.push_back({file.mid(at + 4, 4), at, size});
        at += size;
    }
    return out;
}

// Every packet of the movie read: where the last one ends in seconds, or -1 when a packet could not
// be read (a sample its index names is not in the file).
double readsToTheEnd(const QString &path)
{
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(format, nullptr);
    AVPacket *packet = av_packet_alloc();
    double end = 0;
    int r = 0;
    while ((r = av_read_frame(format, packet)) >= 0) {
        const AVStream *s = format->streams[packet->stream_index];
        end = std::max(end, double(packet->pts + packet->duration) * av_q2d(s->time_base));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return r == AVERROR_EOF ? end : -1;
}

// Three seconds of noise at 60 frames a second with a sound track, a fragment closed each second.
// `unfinished` is the file as it stood before the movie was finished: what a kill leaves.
void write(const QString &path, QByteArray *unfinished)
{
    MovieWriter writer;
    QString error;
    ASSERT_TRUE(writer.open(path, frameSize, true, false, &error)) << error.toStdString();
    const FramePtr frame = pictureFrame();
    ASSERT_TRUE(frame);
    std::mt19937 noise(7);
    const std::vector<float> sound(size_t(soundPerFrame) * 2, 0.25f);
    for (int k = 0; k < 3 * fps; ++k) {
        ASSERT_GE(av_frame_make_writable(frame.get()), 0);
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane ? frameSize.height() / 2 : frameSize.height();
            for (int i = 0; i < frame->linesize[plane] * rows; ++i)
                frame->data[plane][i] = uint8_t(16 + noise() % 220);
        }
        ASSERT_TRUE(writer.writeVideo(frame.get(), int64_t(k) * 10));
        ASSERT_TRUE(writer.writeAudio(MovieWriter::systemSound, sound.data(), soundPerFrame, int64_t(k) * soundPerFrame));
        if ((k + 1) % fps == 0) {
            ASSERT_TRUE(writer.flushFragment());
        }
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    *unfinished = file.readAll();
    ASSERT_TRUE(writer.finish());
}

class MovieFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(write(dir.filePath(QStringLiteral("whole.mov")), &unfinished)); }
    QString cutCopy(qint64 size)
    {
        QString path = dir.filePath(QStringLiteral("cut-%1.mov").arg(size));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(unfinished.left(size));
        return path;
    }

    QTemporaryDir dir;
    QByteArray unfinished;
};

TEST_F(MovieFileTest, AFinishedMovieKeepsItsLengthAndIsLeftAsItIs)
{
    const QString path = dir.filePath(QStringLiteral("whole.mov"));
    const qint64 size = QFileInfo(path).size();
    const std::optional<MovieFile::Info> info = MovieFile::read(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pixelSize, frameSize);
    EXPECT_NEAR(info->duration, 3, 0.05);
    EXPECT_TRUE(MovieFile::cutToWhole(path));
    EXPECT_EQ(QFileInfo(path).size(), size);
    EXPECT_NEAR(readsToTheEnd(path), 3, 0.05);
}

TEST_F(MovieFileTest, AMovieCutOffAnywherePlaysUpToItsLastWholeFragment)
{
    const std::vector<Box> top = boxes(unfinished);
    std::vector<Box> moofs;
    for (const Box &b : top)
        if (b.type == "moof")
            moofs.push_back(b);
    // One fragment a second, and the encoder still held the last frames when the copy was taken.
    ASSERT_EQ(moofs.size(), 3u);
    const qint64 twoEnd = moofs[2].offset, headerEnd = moofs[0].offset;
    // Two whole fragments: the sound encoder holds part of a frame back.
    const double two = readsToTheEnd(cutCopy(twoEnd));
    EXPECT_GE(two, 1.9);
    EXPECT_LE(two, 2);
    enum Kept { all, twoFragments, none, unplayable };
    const struct {
        const char *where;
        qint64 size;
        Kept kept;
    } cases[] = {
        {"as the kill left it", unfinished.size(), all},
        {"inside the last fragment's data", unfinished.size() - 100, twoFragments},
        {"inside the last fragment's index", twoEnd + 30, twoFragments},
        {"with no whole fragment", headerEnd + 5, none},
        {"inside the movie's header", 60, unplayable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const QString path = cutCopy(c.size);
        ASSERT_EQ(MovieFile::cutToWhole(path), c.kept != unplayable);
        if (c.kept == unplayable)
            continue;
        if (c.kept == none) {
            EXPECT_EQ(QFileInfo(path).size(), headerEnd);
            continue;
        }
        const double end = readsToTheEnd(path);
        if (c.kept == twoFragments) {
            EXPECT_EQ(end, two);
        } else {
            EXPECT_GE(end, two + 0.9);
            EXPECT_LE(end, 3);
        }
        const std::optional<MovieFile::Info> info = MovieFile::read(path);
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->duration, end, 0.001);
    }
}

// Frames come when the screen changes: a tick apart (a still picture pushed through the encoder),
// a frame apart, or seconds apart, and a fragment may end between any two of them.
TEST(MovieWriterTest, FramesKeepTheirTimesAcrossFragments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("times.mov"));
    const std::vector<std::vector<int64_t>> fragments = {{0, 10, 20, 30}, {31, 32, 33, 50}, {3000, 3001}, {3011}};
    {
        MovieWriter writer;
        QString error;
        ASSERT_TRUE(writer.open(path, frameSize, false, false, &error)) << error.toStdString();
        const FramePtr frame = pictureFrame();
        ASSERT_TRUE(frame);
        for (const std::vector<int64_t> &ticks : fragments) {
            for (const int64_t t : ticks) {
                ASSERT_GE(av_frame_make_writable(frame.get()), 0);
                std::fill_n(frame->data[0], frame->linesize[0] * frameSize.height(), uint8_t(16 + t % 200));
                ASSERT_TRUE(writer.writeVideo(frame.get(), t));
            }
            ASSERT_TRUE(writer.flushFragment());
        }
        ASSERT_TRUE(writer.finish());
    }
    std::vector<int64_t> sent, read;
    for (const std::vector<int64_t> &ticks : fragments)
        sent.insert(sent.end(), ticks.begin(), ticks.end());
    AVFormatContext *format = nullptr;
    ASSERT_GE(avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        read.push_back(std::llround(double(packet->pts) * av_q2d(format->streams[packet->stream_index]->time_base) * 600));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    EXPECT_EQ(read, sent);
    // The last frame lasts one frame at 60 a second.
    const std::optional<MovieFile::Info> info = MovieFile::read(path);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->duration, (3011 + 10) / 600.0, 1e-3);
}

} // namespace

// A steady tone written in 10 ms pieces, one after another, comes out as one unbroken tone in
// either track: no stretch of it is coded as noise. The encoder did that to some of the phases a
// tone can begin with (the last one is a recording's that came out with a warble at its start).
TEST(MovieWriterTest, ASteadyToneComesOutSteadyInEitherTrack)
{
    QTemporaryDir dir;
    constexpr int rate = MovieWriter::sampleRate, piece = rate / 100;
    constexpr double seconds = 5;
    for (const double phase : {0.0, 0.5, 0.539}) {
        SCOPED_TRACE(phase);
        const QString path = dir.filePath(QStringLiteral("tone-%1.mov").arg(phase));
        MovieWriter writer;
        QString error;
        ASSERT_TRUE(writer.open(path, frameSize, true, true, &error)) << error.toStdString();
        std::vector<float> samples;
        for (int64_t at = 0; at < int64_t(seconds * rate); at += piece) {
            for (const MovieWriter::Track track : {MovieWriter::systemSound, MovieWriter::microphone}) {
                const int channels = MovieWriter::channels(track);
                samples.resize(size_t(piece) * size_t(channels));
                for (size_t i = 0; i < samples.size(); ++i) {
                    const int64_t frame = at + int64_t(i) / channels;
                    samples[i] = float(0.5 * std::sin(2 * M_PI * (toneHz * double(frame) / rate + phase)));
                }
                ASSERT_TRUE(writer.writeAudio(track, samples.data(), piece, at));
            }
        }
        ASSERT_TRUE(writer.finish());
        const std::vector<SoundTrack> tracks = decodeSound(path);
        ASSERT_EQ(tracks.size(), 2u);
        for (size_t t = 0; t < tracks.size(); ++t) {
            SCOPED_TRACE(t == 0 ? "system sound" : "microphone");
            const ToneFigures f = measureTone(tracks[t], 0, seconds);
            EXPECT_LE(f.slip, 0.05);
            EXPECT_LE(f.gap, 0.005);
        }
    }
}
