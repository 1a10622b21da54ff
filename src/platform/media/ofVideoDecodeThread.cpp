#include "ofVideoDecodeThread.h"

#include <cmath>
#include <utility>

ofVideoDecodeThread::ofVideoDecodeThread(std::unique_ptr<ofVideoDecoder> decoder, ofVideoFrame first, Clock clock,
                                         bool looping, std::size_t queueLength)
    : decoder_(std::move(decoder)),
      clock_(std::move(clock)),
      queueLength_(queueLength < 1 ? 1 : queueLength),
      looping_(looping) {
    movieWidth_ = decoder_->getWidth();
    movieHeight_ = decoder_->getHeight();
    pictureWidth_ = first.width;
    pictureHeight_ = first.height;
    first.time = first.pts;
    const double firstEnd = first.pts + first.duration;
    ready_.push_back(std::move(first));
    thread_ = std::thread([this, firstEnd] { run(firstEnd); });
}

ofVideoDecodeThread::ofVideoDecodeThread(const std::string& path, int maxSide, Clock clock, bool looping,
                                         std::size_t queueLength)
    : clock_(std::move(clock)), queueLength_(queueLength < 1 ? 1 : queueLength), looping_(looping) {
    state_ = State::Opening;
    thread_ = std::thread([this, path, maxSide] { open(path, maxSide); });
}

ofVideoDecodeThread::~ofVideoDecodeThread() {
    cancel_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ofVideoDecodeThread::open(const std::string& path, int maxSide) {
    auto decoder = std::make_unique<ofVideoDecoder>();
    ofVideoFrame first;
    std::string why;
    if (!decoder->open(path, maxSide, &cancel_)) {
        why = decoder->error();
    } else if (!decoder->readFrame(first) || first.rgba.empty()) {
        // A file whose header reads fine can still hold no picture that decodes.
        why = decoder->error().empty() ? "no picture could be decoded" : decoder->error();
    }
    double firstEnd = 0.0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!why.empty()) {
            error_ = why;
            state_ = State::Failed;
            return;
        }
        movieWidth_ = decoder->getWidth();
        movieHeight_ = decoder->getHeight();
        pictureWidth_ = first.width;
        pictureHeight_ = first.height;
        decoder_ = std::move(decoder);
        first.time = first.pts;
        firstEnd = first.pts + first.duration;
        ready_.push_back(std::move(first));
        state_ = State::Open;
    }
    run(firstEnd);
}

ofVideoDecodeThread::State ofVideoDecodeThread::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

std::string ofVideoDecodeThread::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

int ofVideoDecodeThread::movieWidth() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return movieWidth_;
}

int ofVideoDecodeThread::movieHeight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return movieHeight_;
}

int ofVideoDecodeThread::pictureWidth() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictureWidth_;
}

int ofVideoDecodeThread::pictureHeight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictureHeight_;
}

void ofVideoDecodeThread::setLooping(bool looping) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        looping_ = looping;
    }
    wake_.notify_all();
}

bool ofVideoDecodeThread::takeDueFrame(double now, ofVideoFrame& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t due = 0;
    while (due < ready_.size() && ready_[due].time <= now) ++due;
    if (due == 0) return false;

    std::swap(out, ready_[due - 1]);
    for (std::size_t i = 0; i < due; ++i) {
        spare_.push_back(std::move(ready_.front()));
        ready_.pop_front();
    }
    lock.unlock();
    wake_.notify_all();
    return true;
}

bool ofVideoDecodeThread::ended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_ && ready_.empty();
}

void ofVideoDecodeThread::run(double firstEnd) {
    // The first picture (handed in) opened the first pass.
    double passStart = 0.0;  // playback time at which the current pass began
    double passEnd = firstEnd;  // end of the latest picture of this pass, in stream time
    std::size_t picturesThisPass = 1;

    for (;;) {
        ofVideoFrame slot;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || (!ended_ && ready_.size() < queueLength_) || (ended_ && looping_ && !broken_); });
            if (stop_) return;
            if (ended_) ended_ = false;  // looping was switched on after the end: go on
            if (!spare_.empty()) {
                slot = std::move(spare_.back());
                spare_.pop_back();
            }
        }

        double pts = 0.0, duration = 0.0;
        bool got = decoder_->decodeNext(pts, duration);
        if (!got) {
            bool looping;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                looping = looping_;
            }
            // A pass that yielded nothing would only spin; stop there.
            if (looping && picturesThisPass > 0 && decoder_->rewind()) {
                const double passLength = passEnd > 0.0 ? passEnd : decoder_->getFrameDuration();
                passStart += passLength;
                // Whole passes that are already over (the caller was held up,
                // e.g. by a modal dialog) are skipped rather than decoded.
                const double now = clock_();
                if (now > passStart + passLength)
                    passStart += std::floor((now - passStart) / passLength) * passLength;
                passEnd = 0.0;
                picturesThisPass = 0;
                got = decoder_->decodeNext(pts, duration);
            }
            if (!got) {
                std::lock_guard<std::mutex> lock(mutex_);
                ended_ = true;
                broken_ = looping;  // looping was on, yet the stream could not start over
                spare_.push_back(std::move(slot));
                continue;
            }
        }
        ++picturesThisPass;
        if (pts + duration > passEnd) passEnd = pts + duration;

        // Dropping is safe only when another picture is sure to follow; the
        // last one of a movie that does not loop has to stay on screen.
        const double due = passStart + pts;
        if (due + duration <= clock_()) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (looping_) {
                spare_.push_back(std::move(slot));
                continue;
            }
        }
        decoder_->convertCurrent(slot);
        slot.pts = pts;
        slot.duration = duration;
        slot.time = due;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_.push_back(std::move(slot));
        }
    }
}
