#include "ofImageDecodeThread.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

struct ofImageDecodeThread::Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    of_detail::ImageDecodeResult result;  // the thread's until done, then its owner's
};

namespace {

// Threads of decodes that were given up while still running. Each is
// joined once it has ended: the next time one is given up, and at the
// latest when the process exits, before the libraries it may still be in
// are shut down (their own exit handlers run after this one's).
class UnfinishedDecodes {
public:
    void add(std::thread thread, std::function<bool()> finished) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->finished()) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
        threads_.push_back({std::move(thread), std::move(finished)});
    }

    ~UnfinishedDecodes() {
        for (Entry& entry : threads_) entry.thread.join();
    }

private:
    struct Entry {
        std::thread thread;
        std::function<bool()> finished;
    };
    std::mutex mutex_;
    std::vector<Entry> threads_;
};

UnfinishedDecodes& unfinishedDecodes() {
    static UnfinishedDecodes decodes;
    return decodes;
}

}  // namespace

ofImageDecodeThread::ofImageDecodeThread(std::string path, int maxSide) : job_(std::make_shared<Job>()) {
    thread_ = std::thread([job = job_, path = std::move(path), maxSide] {
        job->result = of_detail::decodeImageFile(path, maxSide, &job->cancel);
        job->done.store(true, std::memory_order_release);
    });
}

ofImageDecodeThread::~ofImageDecodeThread() {
    job_->cancel = true;
    if (job_->done.load(std::memory_order_acquire)) {
        thread_.join();
        return;
    }
    unfinishedDecodes().add(std::move(thread_), [job = job_] { return job->done.load(std::memory_order_acquire); });
}

bool ofImageDecodeThread::done() const { return job_->done.load(std::memory_order_acquire); }

of_detail::ImageDecodeResult ofImageDecodeThread::take() {
    if (!done()) return {};
    return std::move(job_->result);
}
