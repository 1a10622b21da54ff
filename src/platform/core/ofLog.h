#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

enum ofLogLevel {
    OF_LOG_VERBOSE = 0,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT,
};

// Where log lines go. The console channel writes verbose, notice and warning
// lines to standard output and error and fatal lines to standard error;
// tests install a channel of their own to read what was logged.
class ofBaseLoggerChannel {
public:
    virtual ~ofBaseLoggerChannel() = default;
    virtual void log(ofLogLevel level, const std::string& module, const std::string& message) = 0;
};

class ofConsoleLoggerChannel : public ofBaseLoggerChannel {
public:
    void log(ofLogLevel level, const std::string& module, const std::string& message) override;
};

// Keeps the messages of the warning and error lines that the thread which
// made it logs while it lives, for showing them to the operator too (a
// loader says only in the log why it refused a file). Every line still goes
// to the channel that was in place, which comes back when the collector
// goes; lines of other threads are not kept. Collectors nest. One made with
// a lower `least` level keeps those lines too (a notice that a picture was
// scaled down).
class ofLogCollector {
public:
    explicit ofLogCollector(ofLogLevel least = OF_LOG_WARNING);
    ~ofLogCollector();
    ofLogCollector(const ofLogCollector&) = delete;
    ofLogCollector& operator=(const ofLogCollector&) = delete;

    // The messages so far, without level or module, in order; a message
    // equal to the one before it is kept once.
    std::vector<std::string> messages() const;

private:
    class Channel;
    std::shared_ptr<Channel> channel_;
};

// The seven-character level name of a line: "verbose", " notice", "warning",
// "  error", "  fatal".
std::string ofGetLogLevelName(ofLogLevel level);
// "[" + level name + "] " + module + ": " + message (no module: "[level] message").
std::string ofFormatLogLine(ofLogLevel level, const std::string& module, const std::string& message);

void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();
void ofSetLoggerChannel(std::shared_ptr<ofBaseLoggerChannel> channel);
std::shared_ptr<ofBaseLoggerChannel> ofGetLoggerChannel();

// A log message built by streaming; it is sent when the object is destroyed,
// so `ofLogError("ofXml") << "parse error: " << reason;` is one line.
class ofLog {
public:
    ofLog();
    explicit ofLog(ofLogLevel level);
    ofLog(ofLogLevel level, const std::string& message);
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;
    virtual ~ofLog();

    template <typename T>
    ofLog& operator<<(const T& value) {
        stream_ << value;
        return *this;
    }

protected:
    ofLog(ofLogLevel level, const std::string& module, bool);

private:
    ofLogLevel level_;
    std::string module_;
    std::ostringstream stream_;
};

class ofLogVerbose : public ofLog {
public:
    explicit ofLogVerbose(const std::string& module = "") : ofLog(OF_LOG_VERBOSE, module, true) {}
    ofLogVerbose(const std::string& module, const std::string& message) : ofLogVerbose(module) { *this << message; }
};
class ofLogNotice : public ofLog {
public:
    explicit ofLogNotice(const std::string& module = "") : ofLog(OF_LOG_NOTICE, module, true) {}
    ofLogNotice(const std::string& module, const std::string& message) : ofLogNotice(module) { *this << message; }
};
class ofLogWarning : public ofLog {
public:
    explicit ofLogWarning(const std::string& module = "") : ofLog(OF_LOG_WARNING, module, true) {}
    ofLogWarning(const std::string& module, const std::string& message) : ofLogWarning(module) { *this << message; }
};
class ofLogError : public ofLog {
public:
    explicit ofLogError(const std::string& module = "") : ofLog(OF_LOG_ERROR, module, true) {}
    ofLogError(const std::string& module, const std::string& message) : ofLogError(module) { *this << message; }
};
class ofLogFatalError : public ofLog {
public:
    explicit ofLogFatalError(const std::string& module = "") : ofLog(OF_LOG_FATAL_ERROR, module, true) {}
    ofLogFatalError(const std::string& module, const std::string& message) : ofLogFatalError(module) {
        *this << message;
    }
};
