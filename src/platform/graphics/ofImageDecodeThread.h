#pragma once

#include <memory>
#include <string>
#include <thread>

#include "ofImage.h"

// Decodes one picture file on a thread of its own (see
// of_detail::decodeImageFile), so that whoever waits for it can go on
// drawing frames. The result is handed over once the decode is done; the
// thread touches neither the GL nor the logger.
class ofImageDecodeThread {
public:
    // `path` resolved already; pictures wider or taller than `maxSide`
    // (> 0) are scaled down to fit.
    ofImageDecodeThread(std::string path, int maxSide);
    // Tells the decode to stop and returns at once. A decode still under
    // way ends on its own soon after (a JPEG's decoder runs to the end of
    // its picture first); the process waits for it only when it exits, so
    // the image library is never shut down beneath it.
    ~ofImageDecodeThread();
    ofImageDecodeThread(const ofImageDecodeThread&) = delete;
    ofImageDecodeThread& operator=(const ofImageDecodeThread&) = delete;

    // Never blocks.
    bool done() const;
    // Once done: what the decode gave (its pixels are moved out).
    of_detail::ImageDecodeResult take();

private:
    struct Job;
    std::shared_ptr<Job> job_;  // shared with the thread, which may outlive this object
    std::thread thread_;
};
