#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofEvents.h"
#include "ofFboReadback.h"

class ofFbo;

// What became of one queued frame.
struct FrameExportResult {
    std::string path;
    bool written = false;
    int tag = 0;  // as given to submit()
    std::string failure;  // why it was not written
};

// Writes layers as image files off the main thread. The main thread queues a
// frame with submit(): the layer is read back into a reused pixel buffer and
// later handed to a worker that turns it into straight-alpha rows top first,
// encodes and writes it. Only a few frames are in flight; when the writer
// falls behind, submit() waits for it rather than dropping a frame or
// holding more memory. Results are reported, in submission order, on the
// main thread through the callback given at construction, from submit(),
// collect() and finish(). Where the test driver steps a frame without the
// real loop's wait for the frame deadline, it raises the settle event, and
// the queue then finishes its writes as the real loop would while waiting.
class FrameExport {
public:
    using Report = std::function<void(const FrameExportResult&)>;

    explicit FrameExport(Report report, std::size_t framesInFlight = 3);
    // Writes what is still queued, then stops the worker.
    ~FrameExport();
    FrameExport(const FrameExport&) = delete;
    FrameExport& operator=(const FrameExport&) = delete;

    // Sets up the read-back buffers for layers like this one ahead of the
    // first frame: the first reads of a fresh buffer can take a few frames'
    // time (the GL driver prepares its copy path), which a render should not
    // spend on its first frames. Once; later calls do nothing.
    void prepare(const ofFbo& layer);
    // Queues the layer as it is now, to be written to `path`.
    void submit(const ofFbo& layer, const std::string& path, int tag);
    // Hands finished read-backs to the worker and reports finished writes,
    // without waiting.
    void collect();
    // Waits until every queued frame is written, reporting each.
    void finish();
    bool idle() const;

private:
    struct Frame {
        int slot = -1;
        std::string path;
        int tag = 0;
        const unsigned char* bytes = nullptr;
        int width = 0, height = 0;
    };

    void pump();
    void onSettle(ofEventArgs&);
    void worker();

    Report report_;
    bool prepared_ = false;
    ofFboReadback readback_;
    std::deque<Frame> reading_;  // read issued, not yet handed over (main thread only)

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame> queue_;                 // handed over, waiting for the worker
    std::vector<int> copiedSlots_;            // the worker is done with their bytes
    std::deque<FrameExportResult> results_;   // written or failed, not yet reported
    std::size_t inFlight_ = 0;                // submitted and not yet reported
    bool stopping_ = false;
    std::thread thread_;
};
