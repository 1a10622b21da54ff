#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofVideoDecoder.h"

// Keeps the next few pictures of a movie decoded and converted on a thread
// of its own, stamped with the time they are due on the playback clock. At
// the end of the stream it starts over from the first picture when looping,
// each pass continuing the clock where the last one ended. Pictures whose
// showing time is already over when they come out of a looping decoder are
// dropped unconverted, so a player that fell behind catches up instead of
// replaying the backlog.
class ofVideoDecodeThread {
public:
    // Seconds on the playback clock now; called from the decoding thread.
    using Clock = std::function<double()>;

    // `first` is the picture already decoded from `decoder` (due at 0).
    ofVideoDecodeThread(std::unique_ptr<ofVideoDecoder> decoder, ofVideoFrame first, Clock clock,
                        bool looping, std::size_t queueLength = 3);
    // Opens the movie at `path` (pictures scaled to `maxSide` as
    // ofVideoDecoder::open does) and decodes its first picture on the thread
    // itself, so whoever starts it never waits for a large or slow file.
    // state() tells when that is done and how it went.
    ofVideoDecodeThread(const std::string& path, int maxSide, Clock clock, bool looping,
                        std::size_t queueLength = 3);
    // Stops the thread; an open or a read under way gives up at once.
    ~ofVideoDecodeThread();

    enum class State { Opening, Open, Failed };
    State state() const;
    // Why the open failed (state Failed).
    std::string error() const;
    // The movie's own picture size once it is open (0 before), and the size
    // its pictures are converted to.
    int movieWidth() const;
    int movieHeight() const;
    int pictureWidth() const;
    int pictureHeight() const;
    ofVideoDecodeThread(const ofVideoDecodeThread&) = delete;
    ofVideoDecodeThread& operator=(const ofVideoDecodeThread&) = delete;

    void setLooping(bool looping);

    // Never blocks. When a picture due at `now` is ready, the newest such
    // replaces the contents of `out` (whose old buffer is recycled), the
    // older due ones are discarded, and the result is true.
    bool takeDueFrame(double now, ofVideoFrame& out);

    // A stream that does not loop has been played to its end.
    bool ended() const;

private:
    void open(const std::string& path, int maxSide);
    void run(double firstEnd);

    std::atomic<bool> cancel_{false};
    std::unique_ptr<ofVideoDecoder> decoder_;
    Clock clock_;
    const std::size_t queueLength_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ofVideoFrame> ready_;
    std::vector<ofVideoFrame> spare_;
    bool looping_;
    bool stop_ = false;
    bool ended_ = false;
    bool broken_ = false;
    State state_ = State::Open;
    std::string error_;
    int movieWidth_ = 0, movieHeight_ = 0, pictureWidth_ = 0, pictureHeight_ = 0;

    std::thread thread_;
};
