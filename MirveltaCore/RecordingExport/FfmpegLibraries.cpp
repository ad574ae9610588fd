/*
 * Opens the five FFmpeg libraries at run time and defines functions under FFmpeg's own names that
 * pass each call on to them. A caller writes `av_frame_alloc()` as usual; the forwarder gets the
 * real address from `symbol` on its first use and keeps it. `load` and `symbol` both go through
 * `opened`, so whichever runs first opens the libraries and later calls share the outcome. A
 * library that cannot be opened makes `load` return false but makes `symbol` end the process, so
 * `load` has to be checked before the first FFmpeg call.
 */
#include "RecordingExport/FfmpegLibraries.h"

#include "Logging/Logging.h"

#include <array>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavformat/version.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/version.h>
#include <libswresample/swresample.h>
#include <libswresample/version.h>
#include <libswscale/swscale.h>
#include <libswscale/version.h>
}

namespace FfmpegLibraries {

namespace {

// AV_STRINGIFY expands the version macro before quoting it, and the adjacent literals join, so a
// major version of 59 for avutil gives "libavutil.so.59". Struct layouts and signatures are only
// stable within one major version, and the calling code is compiled against these headers, so a
// library of another major version must not be opened in its place.
#define MIRVELTA_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)
// In dependency order, by Library; the major versions are those of the headers compiled against.
constexpr std::array<const char *, 5> sonames = {
    MIRVELTA_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),      MIRVELTA_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    MIRVELTA_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),    MIRVELTA_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    MIRVELTA_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};
#undef MIRVELTA_SONAME

// The outcome of the one attempt to open the libraries, filled in by `opened` and only read
// afterwards. The handles are never closed, because the forwarders keep addresses inside these
// libraries until the process ends.
struct Handles {
    // Has the same order as `sonames`. After a failure the entries before the failing library are
    // open, while its own and those behind it stay null.
    std::array<void *, 5> library{};
    // The loader's message for the library that failed, without the prefix that `load` puts in
    // front of it; empty after success.
    QString error;
    // Becomes true only when all five are open, so a partly opened set counts as not loaded.
    bool ok = false;
};

// Returns the shared state and opens the libraries on the first call. A failure is final for the
// process: the early return below also completes the call_once, so FFmpeg installed later is found
// only after a restart.
Handles &opened()
{
    static Handles handles;
    static std::once_flag once;
    // Threads that arrive during the first call wait here until it has finished, so none of them
    // sees half-filled handles. `handles` is static, which is why the lambda can use it without a
    // capture.
    std::call_once(once, [] {
        // Starting with avutil means that the libraries a later one depends on are already loaded,
        // and the loader matches them by their soname instead of bringing in a second copy.
        for (size_t i = 0; i < sonames.size(); ++i) {
            // RTLD_NOW resolves the library's undefined functions at once, so an incomplete
            // installation fails here and not in the middle of a recording. RTLD_LOCAL keeps
            // FFmpeg's names from serving libraries loaded later; the functions are reached
            // through these handles instead.
            handles.library[i] = dlopen(sonames[i], RTLD_NOW | RTLD_LOCAL);
            if (!handles.library[i]) {
                // dlerror describes the latest failure and forgets it once read, so the text is
                // stored before anything else can call the loader.
                handles.error = QString::fromLocal8Bit(dlerror());
                qCCritical(lcRecording) << "cannot open FFmpeg:" << handles.error;
                return;
            }
        }
        handles.ok = true;
        // The encoders' own statistics go to stderr at the default level, from the recorder and the
        // export alike; failures are logged by the callers.
        using SetLevel = void (*)(int);
        // Entry 0 is avutil. The lookup uses dlsym directly because `symbol` would come back to
        // `opened` and enter the same call_once from within, which would never finish. If the
        // function is absent, the log level stays as it is and loading still succeeds.
        if (auto setLevel = reinterpret_cast<SetLevel>(dlsym(handles.library[0], "av_log_set_level")))
            setLevel(AV_LOG_ERROR);
    });
    return handles;
}

} // namespace

// Tells whether FFmpeg can be used, and costs little to repeat since later calls only read the
// stored outcome. `error` may be null; it is written only on failure, so after success the
// caller's string still holds whatever it held before.
bool load(QString *error)
{
    const Handles &h = opened();
    if (!h.ok && error)
        *error = QStringLiteral("cannot open FFmpeg: ") + h.error;
    return h.ok;
}

// Finds a function by its plain C name in the library given. It never returns null: the forwarders
// call the address unchecked and have no common way to report an error, as their results range
// from pointers and ints to nothing at all. Both kinds of failure are therefore logged and end the
// process.
void *symbol(Library library, const char *name)
{
    if (!load()) {
        qCCritical(lcRecording) << "FFmpeg is needed for" << name << "but cannot be opened";
        std::abort();
    }
    // The enum value is the index, so `Library` has to list avutil, swresample, swscale, avcodec
    // and avformat in the order of `sonames`; otherwise names would be looked up in the wrong
    // library.
    void *address = dlsym(opened().library[size_t(library)], name);
    // This can happen even though all libraries opened: the major version matches, but an older
    // minor version may lack a function that was added later.
    if (!address) {
        qCCritical(lcRecording) << "FFmpeg has no" << name << dlerror();
        std::abort();
    }
    return address;
}

} // namespace FfmpegLibraries

// Each definition checks itself against FFmpeg's own declaration: a different signature does not compile.
// NOLINTBEGIN
#define MIRVELTA_FORWARD(library, result, name, params, args)                                                          \
    extern "C" result name params                                                                                      \
    {                                                                                                                  \
        static const auto forward = reinterpret_cast<decltype(&name)>(                                                 \
            FfmpegLibraries::symbol(FfmpegLibraries::Library::library, #name));                                      \
        return forward args;                                                                                           \
    }

// Each entry names the library, the result type, the function, its parameters and the same
// arguments to hand on. The address sits in a static local, so it is looked up on the first call,
// once even with several threads, and a function that is never called is never looked up. An
// FFmpeg function newly used by the program needs an entry here, with its header included above
// and the library that exports it, or linking without FFmpeg fails. Functions with variable
// arguments, such as `av_log`, do not fit this scheme, as their arguments cannot be listed.
MIRVELTA_FORWARD(avutil, AVAudioFifo *, av_audio_fifo_alloc, (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples))
MIRVELTA_FORWARD(avutil, void, av_audio_fifo_free, (AVAudioFifo *af), (af))
MIRVELTA_FORWARD(avutil, int, av_audio_fifo_read, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples))
MIRVELTA_FORWARD(avutil, int, av_audio_fifo_size, (AVAudioFifo *af), (af))
MIRVELTA_FORWARD(avutil, int, av_audio_fifo_write, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples))
MIRVELTA_FORWARD(avutil, AVBufferRef *, av_buffer_create, (uint8_t *data, size_t size, void (*free)(void *opaque, uint8_t *data), void *opaque, int flags), (data, size, free, opaque, flags))
MIRVELTA_FORWARD(avutil, AVBufferRef *, av_buffer_pool_get, (AVBufferPool *pool), (pool))
MIRVELTA_FORWARD(avutil, AVBufferPool *, av_buffer_pool_init, (size_t size, AVBufferRef* (*alloc)(size_t size)), (size, alloc))
MIRVELTA_FORWARD(avutil, void, av_buffer_pool_uninit, (AVBufferPool **pool), (pool))
MIRVELTA_FORWARD(avutil, int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src))
MIRVELTA_FORWARD(avutil, void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels))
MIRVELTA_FORWARD(avutil, void, av_dict_free, (AVDictionary **m), (m))
MIRVELTA_FORWARD(avutil, int, av_dict_set, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags))
MIRVELTA_FORWARD(avformat, int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
MIRVELTA_FORWARD(avutil, AVFrame *, av_frame_alloc, (void), ())
MIRVELTA_FORWARD(avutil, AVFrame *, av_frame_clone, (const AVFrame *src), (src))
MIRVELTA_FORWARD(avutil, void, av_frame_free, (AVFrame **frame), (frame))
MIRVELTA_FORWARD(avutil, int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align))
MIRVELTA_FORWARD(avutil, int, av_frame_make_writable, (AVFrame *frame), (frame))
MIRVELTA_FORWARD(avutil, void, av_frame_unref, (AVFrame *frame), (frame))
MIRVELTA_FORWARD(avutil, int, av_image_fill_arrays, (uint8_t *dst_data[4], int dst_linesize[4], const uint8_t *src, enum AVPixelFormat pix_fmt, int width, int height, int align), (dst_data, dst_linesize, src, pix_fmt, width, height, align))
MIRVELTA_FORWARD(avutil, int, av_image_fill_black, (uint8_t *dst_data[4], const ptrdiff_t dst_linesize[4], enum AVPixelFormat pix_fmt, enum AVColorRange range, int width, int height), (dst_data, dst_linesize, pix_fmt, range, width, height))
MIRVELTA_FORWARD(avutil, int, av_image_get_buffer_size, (enum AVPixelFormat pix_fmt, int width, int height, int align), (pix_fmt, width, height, align))
MIRVELTA_FORWARD(avformat, int, av_interleaved_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
MIRVELTA_FORWARD(avutil, int, av_opt_set, (void *obj, const char *name, const char *val, int search_flags), (obj, name, val, search_flags))
MIRVELTA_FORWARD(avutil, int, av_opt_set_int, (void *obj, const char *name, int64_t val, int search_flags), (obj, name, val, search_flags))
MIRVELTA_FORWARD(avcodec, AVPacket *, av_packet_alloc, (void), ())
MIRVELTA_FORWARD(avcodec, void, av_packet_free, (AVPacket **pkt), (pkt))
MIRVELTA_FORWARD(avcodec, void, av_packet_move_ref, (AVPacket *dst, AVPacket *src), (dst, src))
MIRVELTA_FORWARD(avcodec, void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
MIRVELTA_FORWARD(avcodec, void, av_packet_unref, (AVPacket *pkt), (pkt))
MIRVELTA_FORWARD(avformat, int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
MIRVELTA_FORWARD(avformat, int, av_seek_frame, (AVFormatContext *s, int stream_index, int64_t timestamp, int flags), (s, stream_index, timestamp, flags))
MIRVELTA_FORWARD(avutil, int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))
MIRVELTA_FORWARD(avformat, int, av_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
MIRVELTA_FORWARD(avformat, int, av_write_trailer, (AVFormatContext *s), (s))
MIRVELTA_FORWARD(avcodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
MIRVELTA_FORWARD(avcodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id))
MIRVELTA_FORWARD(avcodec, const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id))
MIRVELTA_FORWARD(avcodec, const AVCodec *, avcodec_find_encoder_by_name, (const char *name), (name))
MIRVELTA_FORWARD(avcodec, void, avcodec_flush_buffers, (AVCodecContext *avctx), (avctx))
MIRVELTA_FORWARD(avcodec, void, avcodec_free_context, (AVCodecContext **avctx), (avctx))
MIRVELTA_FORWARD(avcodec, const char *, avcodec_get_name, (enum AVCodecID id), (id))
MIRVELTA_FORWARD(avcodec, int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options))
MIRVELTA_FORWARD(avcodec, int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec))
MIRVELTA_FORWARD(avcodec, int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par))
MIRVELTA_FORWARD(avcodec, int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame))
MIRVELTA_FORWARD(avcodec, int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt))
MIRVELTA_FORWARD(avcodec, int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame))
MIRVELTA_FORWARD(avcodec, int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt))
MIRVELTA_FORWARD(avformat, int, avformat_alloc_output_context2, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename))
MIRVELTA_FORWARD(avformat, void, avformat_close_input, (AVFormatContext **s), (s))
MIRVELTA_FORWARD(avformat, int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options))
MIRVELTA_FORWARD(avformat, void, avformat_free_context, (AVFormatContext *s), (s))
MIRVELTA_FORWARD(avformat, AVStream *, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c))
MIRVELTA_FORWARD(avformat, int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options))
MIRVELTA_FORWARD(avformat, int, avformat_write_header, (AVFormatContext *s, AVDictionary **options), (s, options))
MIRVELTA_FORWARD(avformat, void, avio_flush, (AVIOContext *s), (s))
MIRVELTA_FORWARD(avformat, int, avio_closep, (AVIOContext **s), (s))
MIRVELTA_FORWARD(avformat, int, avio_open, (AVIOContext **s, const char *url, int flags), (s, url, flags))
MIRVELTA_FORWARD(swresample, int, swr_alloc_set_opts2, (struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))
MIRVELTA_FORWARD(swresample, int, swr_convert, (struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in , int in_count), (s, out, out_count, in, in_count))
MIRVELTA_FORWARD(swresample, void, swr_free, (struct SwrContext **s), (s))
MIRVELTA_FORWARD(swresample, int, swr_get_out_samples, (struct SwrContext *s, int in_samples), (s, in_samples))
MIRVELTA_FORWARD(swresample, int, swr_init, (struct SwrContext *s), (s))
MIRVELTA_FORWARD(swscale, struct SwsContext *, sws_alloc_context, (void), ())
MIRVELTA_FORWARD(swscale, void, sws_freeContext, (struct SwsContext *swsContext), (swsContext))
MIRVELTA_FORWARD(swscale, struct SwsContext *, sws_getCachedContext, (struct SwsContext *context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
MIRVELTA_FORWARD(swscale, const int *, sws_getCoefficients, (int colorspace), (colorspace))
MIRVELTA_FORWARD(swscale, struct SwsContext *, sws_getContext, (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
MIRVELTA_FORWARD(swscale, int, sws_init_context, (struct SwsContext *sws_context, SwsFilter *srcFilter, SwsFilter *dstFilter), (sws_context, srcFilter, dstFilter))
MIRVELTA_FORWARD(swscale, int, sws_scale, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
MIRVELTA_FORWARD(swscale, int, sws_scale_frame, (struct SwsContext *c, AVFrame *dst, const AVFrame *src), (c, dst, src))
MIRVELTA_FORWARD(swscale, int, sws_setColorspaceDetails, (struct SwsContext *c, const int inv_table[4], int srcRange, const int table[4], int dstRange, int brightness, int contrast, int saturation), (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))

#undef MIRVELTA_FORWARD
// NOLINTEND
