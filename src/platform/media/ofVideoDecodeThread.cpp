/*
 * Keeps a short queue of decoded, converted pictures filled on a worker thread, each stamped with
 * the time it is due on the playback clock, for the caller to collect with takeDueFrame.
 * Everything both threads touch lives in Shared, under one mutex. `wake` tells the worker that
 * room has appeared, that looping changed or that it must stop. `done` tells the destructor that
 * the worker has returned. The worker either starts from a picture handed to it or opens the file
 * itself, then runs the same loop; buffers the caller gives back go to `spare` and are reused for
 * later pictures.
 */
#include "ofVideoDecodeThread.h"

#include <cmath>
#include <utility>

// Owned jointly by the object and its thread through shared_ptr, so a detached thread keeps every
// member alive until it returns.
struct ofVideoDecodeThread::Shared {
    Shared(Clock clock, std::size_t queueLength, bool looping)
        : clock(std::move(clock)), queueLength(queueLength < 1 ? 1 : queueLength), looping(looping) {}

    void open(const std::string& path, int maxSide);
    void run(double firstEnd);
    // The thread's last step: whoever stops it may stop waiting.
    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
    }

    // Atomic and read without the mutex: the decoder polls it inside open and read calls, so the
    // destructor can interrupt work that holds no lock.
    std::atomic<bool> cancel{false};
    std::unique_ptr<ofVideoDecoder> decoder;
    // Called by the worker without the mutex held, so it must own what it reads.
    const Clock clock;
    const std::size_t queueLength;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<ofVideoFrame> ready;
    // Buffers of pictures already shown or dropped, handed back to the worker so converting can
    // reuse their memory.
    std::vector<ofVideoFrame> spare;
    bool looping;
    bool stop = false;
    // `ended` is set when the stream ran out. `broken` records that looping was on yet rewinding
    // failed; while both hold, the wait in run() does not try the stream again.
    bool ended = false;
    bool broken = false;
    bool finished = false;
    // Open suits the constructor that is handed a first picture; the path constructor switches
    // this to Opening before its thread starts.
    State state = State::Open;
    std::string error;
    int movieWidth = 0, movieHeight = 0, pictureWidth = 0, pictureHeight = 0;
};

ofVideoDecodeThread::ofVideoDecodeThread(std::unique_ptr<ofVideoDecoder> decoder, ofVideoFrame first, Clock clock,
                                         bool looping, std::size_t queueLength)
    : shared_(std::make_shared<Shared>(std::move(clock), queueLength, looping)) {
    // No lock is needed here, because the thread that could share these members does not exist
    // yet.
    Shared& s = *shared_;
    s.decoder = std::move(decoder);
    s.movieWidth = s.decoder->getWidth();
    s.movieHeight = s.decoder->getHeight();
    s.pictureWidth = first.width;
    s.pictureHeight = first.height;
    // The first pass starts at playback time 0, so the first picture is due at its own stream
    // time.
    first.time = first.pts;
    const double firstEnd = first.pts + first.duration;
    s.ready.push_back(std::move(first));
    // The lambda holds its own copy of the shared_ptr, not `this`, so it stays valid after the
    // thread is detached.
    thread_ = std::thread([shared = shared_, firstEnd] {
        shared->run(firstEnd);
        shared->finish();
    });
}

ofVideoDecodeThread::ofVideoDecodeThread(const std::string& path, int maxSide, Clock clock, bool looping,
                                         std::size_t queueLength)
    : shared_(std::make_shared<Shared>(std::move(clock), queueLength, looping)) {
    shared_->state = State::Opening;
    thread_ = std::thread([shared = shared_, path, maxSide] {
        shared->open(path, maxSide);
        shared->finish();
    });
}

ofVideoDecodeThread::~ofVideoDecodeThread() {
    // Set before taking the mutex so that a decoder blocked in a read or an open sees it at once,
    // since it holds no lock there.
    shared_->cancel = true;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // Wakes a worker waiting for room, so its wait predicate sees `stop` and it returns.
    shared_->stop = true;
    shared_->wake.notify_all();
    // Closing a movie must never hang the window or the program's exit on
    // a thread that cannot be reached.
    if (shared_->done.wait_for(lock, stopWait, [this] { return shared_->finished; })) {
        // The worker has already called finish(), so the join is about to return.
        lock.unlock();
        thread_.join();
    } else {
        lock.unlock();
        thread_.detach();
    }
}

// Opening and the first decode happen without the lock, so state() and the size accessors answer
// (Opening, zeros) while a slow file is read.
void ofVideoDecodeThread::Shared::open(const std::string& path, int maxSide) {
    auto opened = std::make_unique<ofVideoDecoder>();
    ofVideoFrame first;
    std::string why;
    if (!opened->open(path, maxSide, &cancel)) {
        why = opened->error();
    } else if (!opened->readFrame(first) || first.rgba.empty()) {
        // A file whose header reads fine can still hold no picture that decodes.
        why = opened->error().empty() ? "no picture could be decoded" : opened->error();
    }
    double firstEnd = 0.0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!why.empty()) {
            error = why;
            state = State::Failed;
            // finish() still runs after this return, in the thread's lambda, so the destructor's
            // wait is released on failure too.
            return;
        }
        movieWidth = opened->getWidth();
        movieHeight = opened->getHeight();
        pictureWidth = first.width;
        pictureHeight = first.height;
        // The decoder is published under the lock together with the state change, so no reader
        // sees Open without a decoder.
        decoder = std::move(opened);
        first.time = first.pts;
        firstEnd = first.pts + first.duration;
        ready.push_back(std::move(first));
        state = State::Open;
    }
    // Starts decoding outside the lock, exactly as when the first picture was handed to the
    // constructor.
    run(firstEnd);
}

ofVideoDecodeThread::State ofVideoDecodeThread::state() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->state;
}

std::string ofVideoDecodeThread::error() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->error;
}

int ofVideoDecodeThread::movieWidth() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->movieWidth;
}

int ofVideoDecodeThread::movieHeight() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->movieHeight;
}

int ofVideoDecodeThread::pictureWidth() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->pictureWidth;
}

int ofVideoDecodeThread::pictureHeight() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->pictureHeight;
}

void ofVideoDecodeThread::setLooping(bool looping) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->looping = looping;
    }
    shared_->wake.notify_all();
}

bool ofVideoDecodeThread::takeDueFrame(double now, ofVideoFrame& out) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    std::size_t due = 0;
    while (due < shared_->ready.size() && shared_->ready[due].time <= now) ++due;
    if (due == 0) return false;

    // The newest due picture goes to `out`, and out's old buffer takes its place in the queue. The
    // loop below then moves that buffer and the older pictures into `spare`.
    std::swap(out, shared_->ready[due - 1]);
    for (std::size_t i = 0; i < due; ++i) {
        shared_->spare.push_back(std::move(shared_->ready.front()));
        shared_->ready.pop_front();
    }
    lock.unlock();
    // Taking pictures freed room in the queue, which may be what the worker is waiting for.
    shared_->wake.notify_all();
    return true;
}

bool ofVideoDecodeThread::ended() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // True only once the caller has also taken every queued picture, so the last one has been
    // handed out before the end is reported.
    return shared_->ended && shared_->ready.empty();
}

void ofVideoDecodeThread::Shared::run(double firstEnd) {
    // The first picture (handed in) opened the first pass.
    double passStart = 0.0;  // playback time at which the current pass began
    double passEnd = firstEnd;  // end of the latest picture of this pass, in stream time
    std::size_t picturesThisPass = 1;

    for (;;) {
        ofVideoFrame slot;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The worker goes on when it is told to stop, when the queue has room before the end,
            // or when a stream that ended may start over because looping is on and rewinding has
            // not failed.
            wake.wait(lock, [&] { return stop || (!ended && ready.size() < queueLength) || (ended && looping && !broken); });
            if (stop) return;
            if (ended) ended = false;  // looping was switched on after the end: go on
            // With no spare buffer, `slot` starts empty and convertCurrent allocates its rows.
            if (!spare.empty()) {
                slot = std::move(spare.back());
                spare.pop_back();
            }
        }

        double pts = 0.0, duration = 0.0;
        // Decoding runs without the lock, so the caller's takeDueFrame never waits for it.
        bool got = decoder->decodeNext(pts, duration);
        if (!got) {
            bool loops;
            {
                std::lock_guard<std::mutex> lock(mutex);
                loops = looping;
            }
            // A pass that yielded nothing would only spin; stop there.
            if (loops && picturesThisPass > 0 && decoder->rewind()) {
                // Example: a pass ending at stream time 10 s moves passStart from 0 to 10. If the
                // clock already reads 35, then 35 > 20, floor((35 - 10) / 10) = 2, and passStart
                // becomes 30, so the new pass spans 30 to 40 and covers now.
                const double passLength = passEnd > 0.0 ? passEnd : decoder->getFrameDuration();
                passStart += passLength;
                // Whole passes that are already over (the caller was held up,
                // e.g. by a modal dialog) are skipped rather than decoded.
                const double now = clock();
                if (now > passStart + passLength)
                    passStart += std::floor((now - passStart) / passLength) * passLength;
                // The new pass has produced no picture yet; if it yields none before the stream
                // ends again, picturesThisPass stays 0 and the looping stops.
                passEnd = 0.0;
                picturesThisPass = 0;
                got = decoder->decodeNext(pts, duration);
            }
            if (!got) {
                std::lock_guard<std::mutex> lock(mutex);
                ended = true;
                broken = loops;  // looping was on, yet the stream could not start over
                // Returns the unused buffer so it is not lost when the worker waits again.
                spare.push_back(std::move(slot));
                continue;
            }
        }
        ++picturesThisPass;
        // passEnd keeps the latest end seen, because pictures need not come out in time order.
        if (pts + duration > passEnd) passEnd = pts + duration;

        // Dropping is safe only when another picture is sure to follow; the
        // last one of a movie that does not loop has to stay on screen.
        const double due = passStart + pts;
        // Example: a picture due at 1.00 s lasting 0.04 s is already over when the clock reads
        // 1.10, so a looping stream drops it before converting it.
        if (due + duration <= clock()) {
            std::lock_guard<std::mutex> lock(mutex);
            if (looping) {
                spare.push_back(std::move(slot));
                continue;
            }
        }
        // Conversion, the costly step, also runs outside the lock.
        decoder->convertCurrent(slot);
        slot.pts = pts;
        slot.duration = duration;
        // `time` is the playback clock's time, while `pts` stays in stream time, so takeDueFrame
        // compares against the caller's clock directly.
        slot.time = due;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ready.push_back(std::move(slot));
        }
    }
}
