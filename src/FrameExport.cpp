/*
 * Exports layers as image files through a three-stage pipeline shared by the main thread and one
 * worker. submit() issues a read into a free read-back slot and parks the frame in reading_;
 * pump() maps parked reads and hands them to queue_, releases slots the worker reports in
 * copiedSlots_, and reports what reached results_. The worker copies each mapped frame into its
 * pixel buffer, returns the slot, then encodes and writes the file. mutex_ guards the shared
 * lists, inFlight_ and stopping_; readback_ is called only from the main thread.
 */
#include "FrameExport.h"

#include "ofEvents.h"
#include "ofFbo.h"
#include "ofImage.h"
#include "ofPixels.h"

namespace {
const char* const kNotReadBack = "the layer could not be read back";
}  // namespace

FrameExport::FrameExport(Report report, std::size_t framesInFlight)
    : report_(std::move(report)), readback_(framesInFlight), thread_([this] { worker(); }) {
    ofAddListener(ofEvents().settle, this, &FrameExport::onSettle);
}

FrameExport::~FrameExport() {
    ofRemoveListener(ofEvents().settle, this, &FrameExport::onSettle);
    // Pending reads must be pumped to the worker before it is told to stop.
    if (!idle()) finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool FrameExport::idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_ == 0;
}

void FrameExport::prepare(const ofFbo& layer) {
    // It claims every free slot with a throwaway read, then maps and releases each, so it runs
    // only when no frame holds a slot.
    if (prepared_ || !idle() || !reading_.empty()) return;
    prepared_ = true;
    std::vector<int> slots;
    for (int slot; (slot = readback_.read(layer)) >= 0;) slots.push_back(slot);
    for (int slot : slots) {
        readback_.map(slot);
        readback_.release(slot);
    }
}

void FrameExport::submit(const ofFbo& layer, const std::string& path, int tag) {
    pump();
    // Bounded: with every buffer in use, wait for the worker to free one.
    while (readback_.freeSlots() == 0) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !copiedSlots_.empty() || !results_.empty(); });
        }
        pump();
    }
    Frame frame;
    // A negative slot is a failed read: the frame still counts as in flight, and its failure is
    // reported by pump like any other.
    frame.slot = readback_.read(layer);
    frame.path = path;
    frame.tag = tag;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++inFlight_;
        if (frame.slot < 0) results_.push_back({path, false, tag, kNotReadBack});
    }
    if (frame.slot >= 0) reading_.push_back(std::move(frame));
}

void FrameExport::collect() { pump(); }

void FrameExport::finish() {
    pump();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (inFlight_ == 0) return;
            changed_.wait(lock, [this] { return !copiedSlots_.empty() || !results_.empty(); });
        }
        pump();
    }
}

void FrameExport::onSettle(ofEventArgs&) { finish(); }

void FrameExport::pump() {
    std::vector<int> copied;
    std::deque<FrameExportResult> results;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        copied.swap(copiedSlots_);
        results.swap(results_);
    }
    // Slots are released here because only the main thread calls readback_; the worker just lists
    // the ones whose bytes it has copied.
    for (int slot : copied) readback_.release(slot);

    // Reads issued before this call have had time to land; mapping them now
    // rarely waits.
    while (!reading_.empty()) {
        Frame frame = std::move(reading_.front());
        reading_.pop_front();
        frame.bytes = readback_.map(frame.slot);
        frame.width = readback_.width(frame.slot);
        frame.height = readback_.height(frame.slot);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!frame.bytes) {
            readback_.release(frame.slot);
            results.push_back({frame.path, false, frame.tag, kNotReadBack});
        } else {
            queue_.push_back(std::move(frame));
        }
    }
    changed_.notify_all();

    for (const FrameExportResult& r : results) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --inFlight_;
        }
        if (report_) report_(r);
    }
}

void FrameExport::worker() {
    ofPixels pixels;  // reused from frame to frame
    // Transparent rows are not cleared in `pixels`; the writer is told which
    // they are, so it neither reads the stale bytes there nor scans again.
    std::vector<unsigned char> emptyRows;
    for (;;) {
        Frame frame;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Stopping takes effect only once the queue is empty, so frames already handed over
            // are still written.
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            frame = std::move(queue_.front());
            queue_.pop_front();
        }
        if (pixels.getWidth() != static_cast<std::size_t>(frame.width) ||
            pixels.getHeight() != static_cast<std::size_t>(frame.height)) {
            pixels.allocate(frame.width, frame.height, OF_IMAGE_COLOR_ALPHA);
        }
        ofCopyReadbackToPixels(frame.bytes, pixels.getWidth(), pixels.getHeight(), pixels.getData(), emptyRows);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The slot is handed back before the slow encode and write, so submit can reuse it
            // sooner.
            copiedSlots_.push_back(frame.slot);
        }
        changed_.notify_all();

        std::string failure;
        const bool written = ofSaveImage(pixels, emptyRows, frame.path, OF_IMAGE_QUALITY_BEST, failure);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            results_.push_back({frame.path, written, frame.tag, std::move(failure)});
        }
        changed_.notify_all();
    }
}
