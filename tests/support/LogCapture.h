#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofLog.h"

// Installs a logger channel that keeps every line, and puts the previous
// channel and level back when it goes out of scope.
class LogCapture {
public:
    struct Line {
        ofLogLevel level;
        std::string module;
        std::string message;
    };

    explicit LogCapture(ofLogLevel level = OF_LOG_NOTICE);
    ~LogCapture();

    const std::vector<Line>& lines() const;
    // Lines as the console would print them: "[  error] ofXml: ...".
    std::vector<std::string> formatted() const;
    bool contains(const std::string& module, const std::string& message) const;
    void clear();

private:
    class Channel;
    std::shared_ptr<Channel> channel_;
    std::shared_ptr<ofBaseLoggerChannel> previous_;
    ofLogLevel previousLevel_;
};
