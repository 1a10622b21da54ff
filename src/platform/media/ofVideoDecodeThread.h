#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
    ~ofVideoDecodeThread();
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
    void run(double firstEnd);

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

    std::thread thread_;
};
