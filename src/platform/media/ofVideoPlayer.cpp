#include "ofVideoPlayer.h"

#include <atomic>
#include <chrono>
#include <string>
#include <utility>

#include "ofLog.h"
#include "ofTexture.h"
#include "ofVideoDecodeThread.h"

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The playback clock. The decoding thread reads it and may outlive the
// player (a thread that could not be stopped in time), so it shares it.
struct PlayClock {
    std::atomic<bool> playing{false};
    std::atomic<std::int64_t> startNs{0};

    // Seconds since play(); the clock stands at 0 until then.
    double now() const {
        if (!playing.load()) return 0.0;
        return (steadyNanoseconds() - startNs.load()) * 1e-9;
    }
};

}  // namespace

struct ofVideoPlayer::Impl {
    std::shared_ptr<PlayClock> clock = std::make_shared<PlayClock>();

    std::unique_ptr<ofVideoDecodeThread> thread;
    ofVideoFrame current;
    mutable ofTexture texture;
    ofLoopType loopType = OF_LOOP_NORMAL;
    std::string path;
    int width = 0;
    int height = 0;
    bool frameNew = false;
    bool opened = false;         // the thread has the movie open and its first picture ready
    bool playRequested = false;  // play() came; the clock starts with the first picture

    double now() const { return clock->now(); }

    bool loaded() const { return static_cast<bool>(thread); }

    void close() {
        thread.reset();
        current = ofVideoFrame();
        texture.clear();
        clock->playing = false;
        width = height = 0;
        frameNew = false;
        opened = false;
        playRequested = false;
    }

    void startClock() {
        clock->startNs = steadyNanoseconds();
        clock->playing = true;
    }

    // Follows the thread's open: says how it went, once. False while the
    // movie is not open.
    bool followOpen() {
        if (opened) return true;
        switch (thread->state()) {
            case ofVideoDecodeThread::State::Opening:
                return false;
            case ofVideoDecodeThread::State::Failed:
                ofLogError("ofVideoPlayer") << "couldn't load movie " << path << ": " << thread->error();
                close();
                return false;
            case ofVideoDecodeThread::State::Open:
                break;
        }
        opened = true;
        width = thread->movieWidth();
        height = thread->movieHeight();
        const int shownWidth = thread->pictureWidth(), shownHeight = thread->pictureHeight();
        if (shownWidth != width || shownHeight != height) {
            ofLogNotice("ofVideoPlayer") << "movie " << path << " is " << width << " x " << height
                                         << " pixels, its pictures are scaled down to " << shownWidth << " x "
                                         << shownHeight << " to fit the graphics card's texture limit";
        }
        if (playRequested) startClock();
        return true;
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
    impl_->path = path;
    const std::string refusal = ofVideoFileRefusal(path);
    if (!refusal.empty()) {
        ofLogError("ofVideoPlayer") << "couldn't load movie " << path << ": " << refusal;
        return false;
    }
    // Opening and the first picture can take long (a large file, a slow
    // disk): the thread does both while the window goes on.
    std::shared_ptr<const PlayClock> clock = impl_->clock;
    impl_->thread = std::make_unique<ofVideoDecodeThread>(path, ofGetMaxTextureSize(), [clock] { return clock->now(); },
                                                          loops(impl_->loopType));
    return true;
}

void ofVideoPlayer::setLoopType(ofLoopType state) {
    impl_->loopType = state;
    if (impl_->thread) impl_->thread->setLooping(loops(state));
}

void ofVideoPlayer::play() {
    if (!impl_->loaded() || impl_->playRequested) return;
    impl_->playRequested = true;
    if (impl_->opened) impl_->startClock();
}

void ofVideoPlayer::update() {
    impl_->frameNew = false;
    if (!impl_->thread || !impl_->followOpen()) return;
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
float ofVideoPlayer::getWidth() const {
    return static_cast<float>(impl_->thread ? impl_->thread->movieWidth() : 0);
}
float ofVideoPlayer::getHeight() const {
    return static_cast<float>(impl_->thread ? impl_->thread->movieHeight() : 0);
}

void ofVideoPlayer::closeMovie() {
    impl_->close();
}
void ofVideoPlayer::close() { closeMovie(); }
