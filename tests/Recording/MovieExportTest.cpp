/*
 * Exports a small generated clip to an MP4 and checks the result by decoding it again. The fixture
 * writes the clip and builds the layout and renderer; each test then runs MovieExport and inspects
 * the file through probe(). The clip's frames carry barcodes with their numbers, so a decoded
 * output frame tells which source frame it was drawn from. The remaining tests cover a clip
 * without sound, cancelling from another thread and a source that is no movie; the last two also
 * check that no file stays behind.
 */
#include "RecordingExport/MovieExport.h"
#include "Beautify/BackgroundColor.h"
#include "ClipFixture.h"
#include "Recording/RecordingFailure.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// What a player sees in a movie file.
struct Probe {
    QString videoCodec;
    QSize size;
    double duration = 0;
    int audioTracks = 0;
    double soundSeconds = 0; // the sound packets' durations, summed
    std::vector<int> barcodes; // per decoded frame, read inside `region`
};

// Decodes the whole movie and reads the barcode in `region` of each picture. A file that cannot be
// opened gives the default Probe, while one that opens must have a video stream, as its index is
// used unchecked.
Probe probe(const QString &path, const QRect &region)
{
    Probe result;
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return result;
    avformat_find_stream_info(in, nullptr);
    // The container's duration counts in units of AV_TIME_BASE, a millionth of a second.
    result.duration = double(in->duration) / AV_TIME_BASE;
    int videoIndex = -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters *p = in->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO)
            ++result.audioTracks;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoIndex = int(i);
            result.videoCodec = QString::fromLatin1(avcodec_get_name(p->codec_id));
            result.size = QSize(p->width, p->height);
        }
    }
    const AVCodec *codec = avcodec_find_decoder(in->streams[videoIndex]->codecpar->codec_id);
    AVCodecContext *c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, in->streams[videoIndex]->codecpar);
    avcodec_open2(c, codec, nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    QImage rgb(result.size, QImage::Format_RGB32);
    SwsContext *sws = nullptr;
    auto take = [&] {
        while (avcodec_receive_frame(c, frame) >= 0) {
            // The context is made on the first frame and reused while size and format stay the
            // same. Source and target sizes are equal, so this converts colours without scaling
            // the barcode.
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t *dst[] = {rgb.bits()};
            const int stride[] = {int(rgb.bytesPerLine())};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
            result.barcodes.push_back(ClipFixture::readBarcode(rgb, region));
        }
    };
    while (av_read_frame(in, packet) >= 0) {
        // Packet durations are in the stream's own time base: 1024 ticks of 1/48000 s add 0.0213
        // s.
        if (const AVStream *s = in->streams[packet->stream_index]; s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            result.soundSeconds += double(packet->duration) * av_q2d(s->time_base);
        if (packet->stream_index == videoIndex && avcodec_send_packet(c, packet) >= 0)
            take();
        av_packet_unref(packet);
    }
    // Draining brings out the frames the decoder still holds; without it the barcode count would
    // fall short of the frames in the file.
    avcodec_send_packet(c, nullptr);
    take();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&c);
    avformat_close_input(&in);
    return result;
}

class MovieExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        clip = folder.filePath(QStringLiteral("clip.mov"));
        ClipFixture::write(clip, {});
        RecordingLook look;
        look.background = QStringLiteral("color:") + BackgroundColor::presets().at(2).id;
        layout = CanvasLayout::make(QSizeF(320, 180), look, ExportResolution::hd);
        renderer.emplace(std::make_shared<RecordingScene>(RecordingScene::make(layout, look)), ZoomCamera());
        movie = folder.filePath(QStringLiteral(".movie.mp4"));
    }
    // Inside the content, clear of its rounded corners and the scaled edges.
    QRect region() const { return layout.content.toRect().adjusted(4, 4, -4, -4); }

    QTemporaryDir folder;
    QString clip, movie;
    CanvasLayout layout;
    // Optional so that SetUp can build it once the layout is known.
    std::optional<RecordingRenderer> renderer;
};

} // namespace

TEST_F(MovieExportTest, EveryOutputFrameShowsTheSourceFrameOfItsTime)
{
    struct Case {
        std::optional<MovieExport::Range> range;
        int frames;
        int firstSource;
        ExportResolution resolution = ExportResolution::hd;
    };
    // 4K: large frames, drawn one at a time, their sources converted by the loop that hands them out.
    for (const Case &c : {Case{std::nullopt, 180, 0}, Case{MovieExport::Range{1.0, 2.5}, 90, 30},
                          Case{MovieExport::Range{1.0, 1.5}, 30, 30, ExportResolution::uhd}}) {
        SCOPED_TRACE(c.frames);
        RecordingLook look;
        look.background = QStringLiteral("color:") + BackgroundColor::presets().at(2).id;
        // Assigned to the member, not a local, because region() and the canvas size check below
        // must match this case's resolution.
        layout = CanvasLayout::make(QSizeF(320, 180), look, c.resolution);
        const RecordingRenderer sized(std::make_shared<RecordingScene>(RecordingScene::make(layout, look)),
                                      ZoomCamera());
        MovieExport exporter;
        exporter.run(clip, c.range, sized, movie, {});
        EXPECT_EQ(exporter.fraction(), 1);
        const Probe p = probe(movie, region());
        EXPECT_EQ(p.videoCodec, QStringLiteral("h264"));
        EXPECT_EQ(p.size, layout.canvas.toSize());
        EXPECT_EQ(p.audioTracks, 1); // two recorded tracks, mixed
        // The sound is made beside the pictures: all of it is in the file, not only what was ready.
        EXPECT_NEAR(p.soundSeconds, c.frames / 60.0, 0.05);
        EXPECT_NEAR(p.duration, c.frames / 60.0, 0.05);
        // Stops here on a wrong count, since the loop below indexes the barcodes up to `frames`.
        ASSERT_EQ(int(p.barcodes.size()), c.frames);
        // 60 frames a second over a 30-frame source: each source frame shows twice.
        for (int k = 0; k < c.frames; ++k)
            ASSERT_EQ(p.barcodes[size_t(k)], c.firstSource + k / 2) << "output frame " << k;
    }
}

TEST_F(MovieExportTest, SilentClipGivesAMovieWithoutSound)
{
    // Replaces the clip SetUp wrote with one that has no sound tracks.
    ClipFixture::write(clip, {.soundTracks = 0});
    MovieExport().run(clip, std::nullopt, *renderer, movie, {});
    EXPECT_EQ(probe(movie, region()).audioTracks, 0);
}

TEST_F(MovieExportTest, CancelLeavesNoFile)
{
    MovieExport exporter;
    std::stop_source stop;
    // Waits until a fifth of the work is reported, so the stop arrives in the middle of an export
    // and not before it begins. The export itself runs on the test's own thread.
    std::thread canceller([&] {
        while (exporter.fraction() < 0.2)
            std::this_thread::yield();
        stop.request_stop();
    });
    // EXPECT and not ASSERT: leaving the test here would destroy a joinable thread, which ends the
    // process.
    EXPECT_THROW(exporter.run(clip, std::nullopt, *renderer, movie, stop.get_token()), MovieExport::Cancelled);
    canceller.join();
    EXPECT_FALSE(QFile::exists(movie));
    EXPECT_LT(exporter.fraction(), 1);
}

TEST_F(MovieExportTest, UnreadableSourceFailsAndLeavesNoFile)
{
    QFile junk(clip);
    // WriteOnly truncates, so the clip holds nothing but the junk text. It is closed before the
    // export so that the text has reached the file.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a movie");
    junk.close();
    try {
        MovieExport().run(clip, std::nullopt, *renderer, movie, {});
        // Reached only when run() returns without throwing.
        FAIL() << "exported a broken clip";
    } catch (const RecordingFailure &f) {
        EXPECT_EQ(f, RecordingFailure::exportFailed);
    }
    EXPECT_FALSE(QFile::exists(movie));
}

