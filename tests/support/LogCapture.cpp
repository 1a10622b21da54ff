/*
 * Sends every log line into a vector held by a private channel, which the constructor installs in
 * place of the current one. The destructor puts back the previous channel and level, so nested
 * captures must end in reverse order. lines, formatted, contains and clear all read or empty that
 * same vector.
 */
#include "LogCapture.h"

class LogCapture::Channel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel level, const std::string& module, const std::string& message) override {
        lines.push_back({level, module, message});
    }
    std::vector<LogCapture::Line> lines;
};

LogCapture::LogCapture(ofLogLevel level)
    : channel_(std::make_shared<Channel>()), previous_(ofGetLoggerChannel()), previousLevel_(ofGetLogLevel()) {
    ofSetLoggerChannel(channel_);
    ofSetLogLevel(level);
}

LogCapture::~LogCapture() {
    ofSetLoggerChannel(previous_);
    ofSetLogLevel(previousLevel_);
}

const std::vector<LogCapture::Line>& LogCapture::lines() const { return channel_->lines; }

std::vector<std::string> LogCapture::formatted() const {
    std::vector<std::string> out;
    for (auto& l : channel_->lines) out.push_back(ofFormatLogLine(l.level, l.module, l.message));
    return out;
}

bool LogCapture::contains(const std::string& module, const std::string& message) const {
    for (auto& l : channel_->lines) {
        if (l.module == module && l.message == message) return true;
    }
    return false;
}

void LogCapture::clear() { channel_->lines.clear(); }
