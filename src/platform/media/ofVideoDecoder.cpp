/*
 * Reads one video stream from a regular file with libavformat, libavcodec and libswscale, and
 * hands its pictures out as RGBA rows. Impl owns a chain of parts, each read by the next: the
 * descriptor, a custom I/O context, the format context, and the codec context, plus a reusable
 * frame, packet and scaler. fail() records a message and closes the whole chain, so any failure
 * leaves the decoder closed. A caller opens the decoder, then alternates decodeNext, which stamps
 * times in seconds from the stream's first timestamp, with convertCurrent, and calls rewind at the
 * end to loop. The optional cancel flag is checked both by the read callback and by the demuxer's
 * interrupt callback.
 */
#include "ofVideoDecoder.h"
#include "ofFileDescriptor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/version.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
struct CodecCloser {
    void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsFreer {
    void operator()(SwsContext* ctx) const { sws_freeContext(ctx); }
};
// Reading may have replaced the buffer, so it is freed through the context.
struct IoFreer {
    // The context's buffer field is freed, not the one first given to avio_alloc_context, because
    // reading may have replaced it.
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
using IoPtr = std::unique_ptr<AVIOContext, IoFreer>;

// Size of the buffer through which the demuxer reads the file in blocks.
const int kIoBufferSize = 64 * 1024;

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    // av_strerror writes a NUL-terminated message into the zero-filled array, which becomes the
    // returned string.
    return text;
}

// Empty for a regular file.
std::string notRegularReason(mode_t mode) {
    if (S_ISREG(mode)) return std::string();
    const char* what = S_ISFIFO(mode)                    ? "a named pipe"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISDIR(mode)                  ? "a folder"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : nullptr;
    // A type not listed above still gets a general refusal, so any mode other than a regular file
    // yields a non-empty reason.
    return what ? std::string("it is ") + what + ", not a regular file" : "it is not a regular file";
}

// Newer libavutil names the frame's duration `duration`, older ones `pkt_duration`; both are in
// stream time-base ticks.
std::int64_t frameDurationTicks(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    return frame->duration;
#else
    return frame->pkt_duration;
#endif
}

}  // namespace

struct ofVideoDecoder::Impl {
    std::string path;
    std::string error;

    // Each declared before what reads through it, so it goes after it: the
    // format reads through the I/O context, which reads the descriptor.
    ofFileDescriptor descriptor;
    IoPtr io;
    FormatPtr format;
    CodecPtr codec;
    FramePtr picture;
    PacketPtr packet;
    SwsPtr sws;
    int swsWidth = 0, swsHeight = 0, swsFormat = -1;
    int maxSide = 0;
    const std::atomic<bool>* cancel = nullptr;

    int streamIndex = -1;
    AVRational timeBase{1, 1};
    double nominalDuration = 1.0 / 25.0;
    std::int64_t firstTimestamp = AV_NOPTS_VALUE;
    double lastPts = -1.0;
    bool draining = false;

    bool open(const std::string& file) {
        // FFmpeg's own chatter about damaged files would flood the console;
        // what matters is reported through error().
        static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
        (void)quiet;
        // Reopening on the same Impl first releases everything the last open left behind.
        close();
        path = file;
        // The file is opened and checked before any demuxer touches it; openStreams reads only
        // through the I/O context set up there.
        return openFile() && openStreams();
    }

    // Opens the container and the video decoder on the file opened.
    bool openStreams() {
        const std::string& file = path;
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw) return fail("out of memory opening " + file);
        if (cancel) {
            raw->interrupt_callback.callback = [](void* flag) {
                return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
            };
            // The flag is only ever loaded through this pointer; the const_cast exists only
            // because `opaque` is a plain void pointer.
            raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(cancel);
        }
        // The demuxer reads through the custom I/O context, that is through readFile on the
        // checked descriptor, and not by opening the path itself.
        raw->pb = io.get();
        // A playlist or a concatenation script would have the demuxer open
        // the files it names by path, unchecked, where a named pipe waits
        // for ever: only the dropped file's own bytes are read.
        raw->protocol_whitelist = av_strdup("none");
        if (!raw->protocol_whitelist) {
            avformat_free_context(raw);
            return fail("out of memory opening " + file);
        }
        int rc = avformat_open_input(&raw, file.c_str(), nullptr, nullptr);  // frees raw on failure
        if (rc < 0) return fail("cannot open " + file + ": " + averror(rc));
        // From here the format context is owned by `format`, so the fail() calls below close it.
        format.reset(raw);
        // Probing decodes a picture or two; one beyond the limit is refused
        // before its buffers are allocated, and the size the container
        // states is kept, since such a refused probe leaves none.
        std::vector<std::pair<int, int>> statedSizes;
        for (unsigned i = 0; i < format->nb_streams; ++i)
            statedSizes.emplace_back(format->streams[i]->codecpar->width, format->streams[i]->codecpar->height);
        // One option dictionary per stream, each limiting the pixels a probe may decode; with no
        // streams, a null pointer is passed instead of an empty array.
        std::vector<AVDictionary*> probeOptions(format->nb_streams, nullptr);
        for (AVDictionary*& options : probeOptions) av_dict_set_int(&options, "max_pixels", ofVideoMaxPixels, 0);
        rc = avformat_find_stream_info(format.get(), probeOptions.empty() ? nullptr : probeOptions.data());
        for (AVDictionary*& options : probeOptions) av_dict_free(&options);
        if (rc < 0) return fail("cannot read the streams of " + file + ": " + averror(rc));

        const AVCodec* decoder = nullptr;
        rc = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (rc < 0 || !decoder) return fail("no decodable video stream in " + file + ": " + averror(rc));
        streamIndex = rc;
        AVStream* stream = format->streams[streamIndex];
        timeBase = stream->time_base;

        // Checks both the size found by probing and the size the container stated, because a
        // refused probe can leave the first one empty.
        for (std::pair<int, int> size : {std::make_pair(stream->codecpar->width, stream->codecpar->height),
                                         statedSizes[static_cast<std::size_t>(streamIndex)]}) {
            // The product is taken as long long, so large widths and heights cannot overflow int
            // before the comparison.
            if (1ll * size.first * size.second <= ofVideoMaxPixels) continue;
            return fail("its pictures are " + std::to_string(size.first) + " x " + std::to_string(size.second) +
                        " pixels, more than the " + std::to_string(ofVideoMaxPixels) +
                        " (8192 x 4352) a video may have");
        }

        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec) return fail("out of memory opening " + file);
        rc = avcodec_parameters_to_context(codec.get(), stream->codecpar);
        if (rc < 0) return fail("bad codec parameters in " + file + ": " + averror(rc));
        // The decoder needs the stream's time base to turn packet timestamps into frame
        // timestamps.
        codec->pkt_timebase = timeBase;
        codec->thread_count = 0;  // as many as the machine has
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        // A stream may change its size midway; no picture of it gets past the limit.
        codec->max_pixels = ofVideoMaxPixels;
        rc = avcodec_open2(codec.get(), decoder, nullptr);
        if (rc < 0) return fail("cannot open the " + std::string(decoder->name) + " decoder for " + file + ": " +
                                averror(rc));
        // A stream that reports no size could not be converted, so it is refused at open time.
        if (codec->width <= 0 || codec->height <= 0) return fail("video stream of " + file + " has no size");

        const AVRational rate = av_guess_frame_rate(format.get(), stream, nullptr);
        // Example: a guessed rate of 25/1 gives 0.04 s. That value stands in for frames that carry
        // no duration of their own.
        if (rate.num > 0 && rate.den > 0) nominalDuration = av_q2d(av_inv_q(rate));

        picture.reset(av_frame_alloc());
        packet.reset(av_packet_alloc());
        if (!picture || !packet) return fail("out of memory opening " + file);
        // Clears any message left by an earlier failed open, so error() is empty after a
        // successful one.
        error.clear();
        return true;
    }

    // Opens the movie's file for the demuxer to read. Only a regular file
    // is read: a named pipe or a device could hold the player's thread for
    // ever, however it is asked to stop. The descriptor is opened without
    // waiting, so a pipe that took the file's place since the player looked
    // is found here too, and the file read is the one that was looked at.
    bool openFile() {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // fail() closes the descriptor again, so nothing stays open after a refusal.
        if (fd < 0) return fail("cannot open " + path + ": " + std::generic_category().message(errno));
        descriptor.reset(fd);
        struct stat st {};
        // fstat is called on the descriptor already opened, not on the path, so the file checked
        // is the one that is read.
        if (::fstat(fd, &st) != 0) return fail("cannot open " + path + ": " + std::generic_category().message(errno));
        const std::string refusal = notRegularReason(st.st_mode);
        if (!refusal.empty()) return fail(refusal);
        // Seeks to the start and builds the I/O context the demuxer will read through.
        return rewindFile();
    }

    // A new I/O context at the file's start.
    bool rewindFile() {
        // The old context is dropped first, so its buffer is freed before a new one is allocated.
        io.reset();
        if (::lseek(descriptor.get(), 0, SEEK_SET) < 0)
            return fail("cannot read " + path + ": " + std::generic_category().message(errno));
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        if (!buffer) return fail("out of memory opening " + path);
        // Write flag 0 and no write callback make the context read-only; `this` comes back as
        // `opaque` in readFile and seekFile.
        io.reset(avio_alloc_context(buffer, kIoBufferSize, 0, this, &Impl::readFile, nullptr, &Impl::seekFile));
        if (!io) {
            // The buffer has no owner yet when avio_alloc_context fails, so it is freed here.
            av_free(buffer);
            return fail("out of memory opening " + path);
        }
        return true;
    }

    static int readFile(void* opaque, std::uint8_t* buffer, int size) {
        const Impl* self = static_cast<const Impl*>(opaque);
        // AVERROR_EXIT makes the demuxer abandon the read at once when the flag is set.
        if (self->cancel && self->cancel->load()) return AVERROR_EXIT;
        for (;;) {
            const ssize_t n = ::read(self->descriptor.get(), buffer, static_cast<std::size_t>(size));
            if (n > 0) return static_cast<int>(n);
            if (n == 0) return AVERROR_EOF;
            // Reads interrupted by a signal are retried; any other error is passed on as an FFmpeg
            // error code.
            if (errno != EINTR) return AVERROR(errno);
        }
    }

    static std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
        const Impl* self = static_cast<const Impl*>(opaque);
        // AVSEEK_SIZE asks only for the stream's total size, which fstat gives without moving the
        // file position.
        if (whence & AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(self->descriptor.get(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(errno);
        }
        // AVSEEK_FORCE is an FFmpeg hint, not a whence value, so it is masked off before lseek.
        const off_t at = ::lseek(self->descriptor.get(), static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
    }

    void close() {
        // The parts are released in the reverse order of the reading chain: the streams, then the
        // I/O context, then the descriptor.
        closeStreams();
        io.reset();
        descriptor.reset();
    }

    // Everything but the file itself.
    void closeStreams() {
        sws.reset();
        swsFormat = -1;
        packet.reset();
        picture.reset();
        codec.reset();
        format.reset();
        streamIndex = -1;
        firstTimestamp = AV_NOPTS_VALUE;
        lastPts = -1.0;
        draining = false;
        // Resets the per-stream state, so a reopen by rewind starts like a fresh open; rewind
        // restores firstTimestamp afterwards.
        nominalDuration = 1.0 / 25.0;
    }

    bool fail(const std::string& why) {
        error = why;
        // Closing on every failure keeps isOpen() false whenever error() describes a failed open.
        close();
        return false;
    }

    bool decodeNext(double& pts, double& duration) {
        if (!codec) return false;
        for (;;) {
            // Pictures the decoder already holds are handed out before any more input is read.
            int rc = avcodec_receive_frame(codec.get(), picture.get());
            if (rc == 0) {
                stamp(pts, duration);
                return true;
            }
            // AVERROR_EOF comes only after the flush sent at the end of the file, once every held
            // picture is out.
            if (rc == AVERROR_EOF) return false;
            if (rc != AVERROR(EAGAIN)) {
                error = "decoding failed: " + averror(rc);
                return false;
            }
            // A draining decoder gets no more input, so asking for more can only end here.
            if (draining) return false;

            rc = av_read_frame(format.get(), packet.get());
            if (rc < 0) {
                // End of file, or a file cut short: hand out what the
                // decoder still holds.
                if (rc != AVERROR_EOF) error = "reading stopped early: " + averror(rc);
                // A null packet starts the flush; the next receive calls return the remaining
                // pictures and then AVERROR_EOF.
                avcodec_send_packet(codec.get(), nullptr);
                draining = true;
                continue;
            }
            if (packet->stream_index == streamIndex) {
                // A packet the decoder rejects is damaged; the next key
                // frame recovers the picture.
                avcodec_send_packet(codec.get(), packet.get());
            }
            // Packets of other streams, and sent ones, are released so that `packet` can be filled
            // again.
            av_packet_unref(packet.get());
        }
    }

    void stamp(double& pts, double& duration) {
        const std::int64_t ts = picture->best_effort_timestamp;
        const std::int64_t ticks = frameDurationTicks(picture.get());
        // Example: with time base 1/90000, a frame lasting 3600 ticks lasts 0.04 s.
        duration = ticks > 0 ? ticks * av_q2d(timeBase) : nominalDuration;
        if (ts == AV_NOPTS_VALUE) {
            // A frame without a timestamp follows straight after the previous one, or starts at 0
            // when it is the first.
            pts = lastPts < 0 ? 0.0 : lastPts + duration;
        } else {
            if (firstTimestamp == AV_NOPTS_VALUE) firstTimestamp = ts;
            // Example: first timestamp 3000 and ts 183000 at time base 1/90000 give pts = 2.0 s.
            pts = (ts - firstTimestamp) * av_q2d(timeBase);
        }
        lastPts = pts;
    }

    void convertCurrent(ofVideoFrame& out) {
        const AVFrame* src = picture.get();
        if (!src || src->width <= 0 || src->height <= 0) return;
        int width = src->width, height = src->height;
        // Example: 1920 x 1080 with maxSide 960 becomes 960 x 540; a non-positive maxSide keeps
        // the source size.
        ofVideoDecoder::fitToSide(width, height, maxSide);
        // The scaler is rebuilt only when the source size or pixel format changes midway;
        // otherwise the same context is reused.
        if (!sws || swsWidth != src->width || swsHeight != src->height || swsFormat != src->format) {
            sws.reset(sws_getContext(src->width, src->height, static_cast<AVPixelFormat>(src->format), width,
                                     height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            swsWidth = src->width;
            swsHeight = src->height;
            swsFormat = src->format;
            // When no scaler could be made, `out` is left as it was; the next call tries again,
            // because `sws` is still null.
            if (!sws) return;
            applyColorspace(src);
        }
        out.width = width;
        out.height = height;
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(src->format));
        // A picture is marked opaque only when its pixel format carries no alpha channel.
        out.opaque = desc && !(desc->flags & AV_PIX_FMT_FLAG_ALPHA);
        out.stride = ofVideoDecoder::rgbaStride(width);
        // The extra kRowBlock bytes at the end come from rgbaBufferSize.
        out.rgba.resize(ofVideoDecoder::rgbaBufferSize(width, height));
        std::uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {out.stride, 0, 0, 0};
        // The whole source height is converted in one call, into the single RGBA plane.
        sws_scale(sws.get(), src->data, src->linesize, 0, src->height, dst, dstStride);
    }

    // Without this, swscale converts every stream with the SD matrix and
    // limited range, which tints HD material.
    void applyColorspace(const AVFrame* src) {
        int space = src->colorspace;
        if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RESERVED)
            space = src->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
        const int fullRange = src->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        int *inv = nullptr, *tbl = nullptr, srcRange = 0, dstRange = 0, brightness = 0, contrast = 0,
            saturation = 0;
        if (sws_getColorspaceDetails(sws.get(), &inv, &srcRange, &tbl, &dstRange, &brightness, &contrast,
                                     &saturation) < 0)
            return;  // an RGB source: nothing to choose
        // The source counts as full range when the frame says so or the scaler already assumes it;
        // the output table and range stay as they were.
        sws_setColorspaceDetails(sws.get(), sws_getCoefficients(space), fullRange || srcRange, tbl, dstRange,
                                 brightness, contrast, saturation);
    }

    bool rewind() {
        if (!format) return false;
        AVStream* stream = format->streams[streamIndex];
        // The seek target is the stream's start time, or 0 when the stream states none, in the
        // stream's time base.
        const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        // AVSEEK_FLAG_BACKWARD seeks to a position at or before the target, so decoding starts
        // from a point at or before the first picture.
        if (av_seek_frame(format.get(), streamIndex, start, AVSEEK_FLAG_BACKWARD) >= 0) {
            // Flushing drops pictures decoded before the seek, and the reset fields let timestamps
            // and reading start over.
            avcodec_flush_buffers(codec.get());
            draining = false;
            lastPts = -1.0;
            return true;
        }
        // Some containers cannot seek; opening the same file again from its
        // start works for all of them.
        const std::int64_t first = firstTimestamp;
        closeStreams();
        if (!rewindFile() || !openStreams()) return false;
        // The first timestamp of the earlier open is kept, so the stamps of the new pass count
        // from the same origin as before.
        firstTimestamp = first;
        return true;
    }
};

namespace {
// Rows are padded to a multiple of this many bytes.
const int kRowBlock = 64;
}

std::string ofVideoFileRefusal(const std::string& path) {
    struct stat st {};
    // A path that cannot be examined is not refused here; opening it reports the reason instead.
    if (::stat(path.c_str(), &st) != 0) return std::string();
    return notRegularReason(st.st_mode);
}

void ofVideoDecoder::fitToSide(int& width, int& height, int maxSide) {
    if (maxSide <= 0 || (width <= maxSide && height <= maxSide)) return;
    // Both sides are scaled by the same factor, chosen so that the longer side becomes maxSide.
    const double scale = static_cast<double>(maxSide) / std::max(width, height);
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
}

// Example: width 100 needs 400 bytes, which rounds up to 448, the next multiple of 64.
int ofVideoDecoder::rgbaStride(int width) { return (width * 4 + kRowBlock - 1) / kRowBlock * kRowBlock; }

std::size_t ofVideoDecoder::rgbaBufferSize(int width, int height) {
    // One extra row block beyond the last padded row.
    return static_cast<std::size_t>(rgbaStride(width)) * static_cast<std::size_t>(height) + kRowBlock;
}

ofVideoDecoder::ofVideoDecoder() : impl_(std::make_unique<Impl>()) {}
ofVideoDecoder::~ofVideoDecoder() = default;

bool ofVideoDecoder::open(const std::string& path, int maxSide, const std::atomic<bool>* cancel) {
    impl_->maxSide = maxSide;
    // The flag is stored before opening, because the read and interrupt callbacks check it during
    // the open itself.
    impl_->cancel = cancel;
    return impl_->open(path);
}
void ofVideoDecoder::close() { impl_->close(); }
// The codec context exists only after a successful open, so it serves as the open flag.
bool ofVideoDecoder::isOpen() const { return static_cast<bool>(impl_->codec); }
int ofVideoDecoder::getWidth() const { return impl_->codec ? impl_->codec->width : 0; }
int ofVideoDecoder::getHeight() const { return impl_->codec ? impl_->codec->height : 0; }
double ofVideoDecoder::getFrameDuration() const { return impl_->nominalDuration; }
bool ofVideoDecoder::decodeNext(double& pts, double& duration) { return impl_->decodeNext(pts, duration); }
void ofVideoDecoder::convertCurrent(ofVideoFrame& frame) { impl_->convertCurrent(frame); }
bool ofVideoDecoder::readFrame(ofVideoFrame& frame) {
    // The stream time and duration go into the frame itself; `time` is left to the caller.
    if (!decodeNext(frame.pts, frame.duration)) return false;
    convertCurrent(frame);
    return true;
}
bool ofVideoDecoder::rewind() { return impl_->rewind(); }
const std::string& ofVideoDecoder::error() const { return impl_->error; }
