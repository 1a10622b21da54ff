/*
 * Routes log lines to a swappable channel. An ofLog gathers text in its stream and, when
 * destroyed, passes the line to the current channel if its level reaches the global threshold,
 * holding a process-wide recursive mutex while it does. ofLogCollector puts in a channel that
 * forwards every line to the channel before it and records messages from its creating thread, and
 * puts the old channel back when it goes. The console channel prints each line to stdout or
 * stderr.
 */
#include "ofLog.h"

#include <cstdio>
#include <mutex>
#include <thread>

namespace {

ofLogLevel& currentLevel() {
    // Lines whose level is below this in the enum's order are dropped by ~ofLog.
    static ofLogLevel level = OF_LOG_NOTICE;
    return level;
}

// Never destroyed: objects held in statics may still log while the program
// shuts down.
std::shared_ptr<ofBaseLoggerChannel>& currentChannel() {
    static auto* channel = new std::shared_ptr<ofBaseLoggerChannel>(std::make_shared<ofConsoleLoggerChannel>());
    return *channel;
}

// Lines may come from worker threads (files written off the main thread):
// one line at a time, and the channel is not swapped while one is written.
std::recursive_mutex& logMutex() {
    // Recursive, so a channel that logs or swaps channels from inside log on the same thread does
    // not deadlock.
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

}  // namespace

void ofConsoleLoggerChannel::log(ofLogLevel level, const std::string& module, const std::string& message) {
    // Levels from OF_LOG_ERROR up go to stderr.
    FILE* out = level >= OF_LOG_ERROR ? stderr : stdout;
    std::string line = ofFormatLogLine(level, module, message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
    // Flushed after each line so that it shows up even if the process stops soon after.
    std::fflush(out);
}

class ofLogCollector::Channel : public ofBaseLoggerChannel {
public:
    Channel(std::shared_ptr<ofBaseLoggerChannel> next, ofLogLevel least) : next_(std::move(next)), least_(least) {}

    // Called with the logger's lock held.
    void log(ofLogLevel level, const std::string& module, const std::string& message) override {
        // Forwards first, so the previous channel sees every line, including those this collector
        // skips.
        if (next_) next_->log(level, module, message);
        if (level < least_ || level == OF_LOG_SILENT || std::this_thread::get_id() != owner_) return;
        // Consecutive repeats collapse: "a", "a", "b", "a" is stored as a, b, a.
        if (messages_.empty() || messages_.back() != message) messages_.push_back(message);
    }

    std::shared_ptr<ofBaseLoggerChannel> next_;
    const ofLogLevel least_;
    const std::thread::id owner_ = std::this_thread::get_id();
    std::vector<std::string> messages_;  // only the owner's thread adds or reads
};

// Takes the current channel as its next before installing itself, so collectors can nest.
ofLogCollector::ofLogCollector(ofLogLevel least) : channel_(std::make_shared<Channel>(ofGetLoggerChannel(), least)) {
    ofSetLoggerChannel(channel_);
}

// Puts back the channel captured at construction.
ofLogCollector::~ofLogCollector() { ofSetLoggerChannel(channel_->next_); }

std::vector<std::string> ofLogCollector::messages() const { return channel_->messages_; }

std::string ofGetLogLevelName(ofLogLevel level) {
    switch (level) {
        case OF_LOG_VERBOSE: return "verbose";
        // The names are padded to seven characters so that messages line up.
        case OF_LOG_NOTICE: return " notice";
        case OF_LOG_WARNING: return "warning";
        case OF_LOG_ERROR: return "  error";
        case OF_LOG_FATAL_ERROR: return "  fatal";
        case OF_LOG_SILENT: return " silent";
    }
    return "unknown";
}

std::string ofFormatLogLine(ofLogLevel level, const std::string& module, const std::string& message) {
    // For example: "[warning] gui: text", or "[warning] text" when there is no module.
    std::string line = "[" + ofGetLogLevelName(level) + "] ";
    if (!module.empty()) line += module + ": ";
    return line + message;
}

void ofSetLogLevel(ofLogLevel level) { currentLevel() = level; }
ofLogLevel ofGetLogLevel() { return currentLevel(); }

void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    // A null channel becomes a new console channel, so the current channel is never null.
    currentChannel() = channel ? std::move(channel) : std::make_shared<ofConsoleLoggerChannel>();
}

std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel() {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    return currentChannel();
}

ofLog::ofLog() : level_(OF_LOG_NOTICE) {}
ofLog::ofLog(ofLogLevel level) : level_(level) {}
ofLog::ofLog(ofLogLevel level, const std::string& message) : level_(level) { stream_ << message; }
ofLog::ofLog(ofLogLevel level, const std::string& module, bool) : level_(level), module_(module) {}

ofLog::~ofLog() {
    // Checked before locking, so dropped lines never take the mutex.
    if (level_ < currentLevel() || level_ == OF_LOG_SILENT) return;
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    // Holding a reference keeps the channel alive for the call even if it replaces itself from
    // inside log.
    auto channel = currentChannel();
    if (channel) channel->log(level_, module_, stream_.str());
}
