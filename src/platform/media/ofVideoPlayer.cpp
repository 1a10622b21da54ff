#include "ofVideoPlayer.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "ofLog.h"
#include "ofTexture.h"
#include "ofVideoDecodeThread.h"

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

struct ofVideoPlayer::Impl {
    // Declared before the thread, which reads it, so it outlives the thread.
    std::atomic<bool> playing{false};
    std::atomic<std::int64_t> playStartNs{0};

    std::unique_ptr<ofVideoDecodeThread> thread;
    ofVideoFrame current;
    mutable ofTexture texture;
    ofLoopType loopType = OF_LOOP_NORMAL;
    int width = 0;
    int height = 0;
    bool frameNew = false;

    // Seconds since play(); the clock stands at 0 until then.
    double now() const {
        if (!playing.load()) return 0.0;
        return (steadyNanoseconds() - playStartNs.load()) * 1e-9;
    }

    bool loaded() const { return static_cast<bool>(thread); }

    void close() {
        thread.reset();
        current = ofVideoFrame();
        texture.clear();
        playing = false;
        width = height = 0;
        frameNew = false;
    }
};

namespace {

bool loops(ofLoopType type) {
    // Played backwards on every other pass is not supported by the decoder
    // thread; a palindrome loop restarts from the beginning like a normal one.
    return type != OF_LOOP_NONE;
}

}  // namespace

ofVideoPlayer::ofVideoPlayer() : impl_(std::make_unique<Impl>()) {}
ofVideoPlayer::~ofVideoPlayer() = default;

bool ofVideoPlayer::load(const std::string& path) {
    impl_->close();

    auto decoder = std::make_unique<ofVideoDecoder>();
    if (!decoder->open(path)) {
        ofLogError("ofVideoPlayer") << "couldn't load movie " << path << ": " << decoder->error();
        return false;
    }
    // A file whose header reads fine can still hold no picture that decodes.
    ofVideoFrame first;
    if (!decoder->readFrame(first) || first.rgba.empty()) {
        const std::string why = decoder->error().empty() ? "no picture could be decoded" : decoder->error();
        ofLogError("ofVideoPlayer") << "couldn't load movie " << path << ": " << why;
        return false;
    }

    impl_->width = decoder->getWidth();
    impl_->height = decoder->getHeight();
    Impl* impl = impl_.get();
    impl_->thread = std::make_unique<ofVideoDecodeThread>(std::move(decoder), std::move(first),
                                                          [impl] { return impl->now(); }, loops(impl_->loopType));
    return true;
}

void ofVideoPlayer::setLoopType(ofLoopType state) {
    impl_->loopType = state;
    if (impl_->thread) impl_->thread->setLooping(loops(state));
}

void ofVideoPlayer::play() {
    if (!impl_->loaded() || impl_->playing) return;
    impl_->playStartNs = steadyNanoseconds();
    impl_->playing = true;
}

void ofVideoPlayer::update() {
    impl_->frameNew = false;
    if (!impl_->thread) return;
    if (!impl_->thread->takeDueFrame(impl_->now(), impl_->current)) return;
    const ofVideoFrame& frame = impl_->current;
    impl_->texture.loadData(frame.rgba.data(), frame.width, frame.height, GL_RGBA, frame.stride);
    // Most movies carry no alpha; such a picture needs no blending, and
    // only a picture from a format with alpha has to be looked at.
    bool opaque = true;
    if (!frame.opaque) {
        const std::size_t stride = frame.stride > 0 ? static_cast<std::size_t>(frame.stride)
                                                    : static_cast<std::size_t>(frame.width) * 4;
        for (int y = 0; opaque && y < frame.height; ++y) {
            opaque = ofAllOpaque(frame.rgba.data() + static_cast<std::size_t>(y) * stride,
                                 static_cast<std::size_t>(frame.width));
        }
    }
    impl_->texture.setOpaque(opaque);
    impl_->frameNew = true;
}

void ofVideoPlayer::draw(float x, float y, float w, float h) const {
    if (!impl_->loaded() || !impl_->texture.isAllocated()) return;
    impl_->texture.draw(x, y, w, h);
}

bool ofVideoPlayer::isLoaded() const { return impl_->loaded(); }
bool ofVideoPlayer::isFrameNew() const { return impl_->frameNew; }
float ofVideoPlayer::getWidth() const { return static_cast<float>(impl_->width); }
float ofVideoPlayer::getHeight() const { return static_cast<float>(impl_->height); }

void ofVideoPlayer::closeMovie() {
    impl_->close();
}
void ofVideoPlayer::close() { closeMovie(); }
