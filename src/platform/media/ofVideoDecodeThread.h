#pragma once

#include <atomic>
#include <chrono>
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
    // Seconds on the playback clock now; called from the decoding thread,
    // possibly after this object is gone (see the destructor), so it must
    // own what it reads.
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
    // Stops the thread: an open or a read under way gives up at once. Waits
    // for it at most `stopWait`; a thread held longer (a file system that
    // does not answer, one long picture) is left to end on its own, with
    // everything it uses.
    ~ofVideoDecodeThread();
    static constexpr std::chrono::milliseconds stopWait{200};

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
    // What the thread works with; it shares it, so a thread that outlives
    // this object still has it.
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
