// The logger's line format, level filter and the console's two streams.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "ofLog.h"

namespace {

// Points file descriptors 1 and 2 at temporary files while alive, so that
// what the console channel really writes can be read back.
class ConsoleCapture {
public:
    // Pending stdio output is flushed first so text buffered before the capture does not land in
    // the temporary files. The real descriptors are then saved with dup so restore can put them
    // back.
    ConsoleCapture() {
        std::fflush(stdout);
        std::fflush(stderr);
        out_ = std::tmpfile();
        err_ = std::tmpfile();
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        // From here on, everything written to descriptors 1 and 2, through stdio or directly,
        // lands in the temporary files.
        dup2(fileno(out_), 1);
        dup2(fileno(err_), 2);
    }
    ~ConsoleCapture() {
        // This does something only if the test did not already call restore, because a finished
        // restore sets the saved descriptors to -1.
        restore();
        std::fclose(out_);
        std::fclose(err_);
    }
    // Flushing before swapping back sends buffered log output into the capture files rather than
    // the real console.
    void restore() {
        if (savedOut_ < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        savedOut_ = savedErr_ = -1;
    }
    std::string out() { return read(out_); }
    std::string err() { return read(err_); }

private:
    // Rewinding after the flush reads the file from its start whatever position earlier writes
    // left, so each call returns the whole text so far.
    static std::string read(FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
        return text;
    }
    FILE* out_;
    FILE* err_;
    int savedOut_ = -1, savedErr_ = -1;
};

}  // namespace

// Requires the default level NOTICE, which hides verbose messages. Notices and warnings go to
// stdout and errors and fatal errors go to stderr, each as a bracketed level, the module, a colon
// and the message, ending with a newline.
TEST(Log, ConsoleWritesEachLevelToItsStreamAndHidesVerboseByDefault) {
    ASSERT_EQ(ofGetLogLevel(), OF_LOG_NOTICE);
    ofSetLoggerChannel(nullptr);  // the console channel
    ConsoleCapture console;
    ofLogVerbose("ofXml") << "hidden";
    // Streamed pieces are joined into one line, with the number formatted in place.
    ofLogNotice("ofxGui") << "loaded " << 3 << " fonts";
    // The two-argument form passes the message directly instead of streaming it.
    ofLogWarning("ofXml", "no element");
    ofLogError("ofParameter") << "Trying to serialize non-serializable parameter";
    ofLogFatalError("ofXml") << "gone";
    // Restoring before reading flushes both streams, so every line has reached the files.
    console.restore();
    EXPECT_EQ(console.out(), "[ notice] ofxGui: loaded 3 fonts\n[warning] ofXml: no element\n");
    EXPECT_EQ(console.err(),
              "[  error] ofParameter: Trying to serialize non-serializable parameter\n[  fatal] ofXml: gone\n");
}

// Every level name is left-padded to seven characters so the bracketed prefixes line up in the
// output.
TEST(Log, LevelFilterAndSevenCharacterNames) {
    struct Case {
        ofLogLevel level;
        const char* name;
    };
    const Case cases[] = {{OF_LOG_VERBOSE, "verbose"},
                          {OF_LOG_NOTICE, " notice"},
                          {OF_LOG_WARNING, "warning"},
                          {OF_LOG_ERROR, "  error"},
                          {OF_LOG_FATAL_ERROR, "  fatal"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ofGetLogLevelName(c.level), c.name);
        EXPECT_EQ(ofGetLogLevelName(c.level).size(), 7u);
        EXPECT_EQ(ofFormatLogLine(c.level, "ofXml", "m"), std::string("[") + c.name + "] ofXml: m");
    }

    // With the capture opened at VERBOSE, the verbose line is kept. ofSetLogLevel then filters
    // what follows: ERROR drops the warning, and SILENT drops even a fatal error, which leaves two
    // lines.
    LogCapture capture(OF_LOG_VERBOSE);
    ofLogVerbose("a") << "shown at verbose";
    ofSetLogLevel(OF_LOG_ERROR);
    ofLogWarning("a") << "filtered";
    ofLogError("a") << "kept";
    ofSetLogLevel(OF_LOG_SILENT);
    ofLogFatalError("a") << "silenced";
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.formatted()[0], "[verbose] a: shown at verbose");
    EXPECT_EQ(capture.formatted()[1], "[  error] a: kept");
}

// The reasons a loader logs reach the operator through a collector: it keeps
// the warnings and errors (or, asked to, the notices too) of its own thread,
// once per repeat, and every line still reaches the channel in place, which
// is back when it goes.
TEST(Log, CollectorKeepsItsThreadsWarningsAndErrorsAndPassesEveryLineOn) {
    LogCapture capture;
    std::vector<std::string> inner, outer, noticed;
    {
        // This collector keeps only this thread's warnings and errors and one copy of a repeated
        // message. The capture still receives every line, including both identical errors, the
        // notice and the worker's message.
        ofLogCollector collector;
        ofLogNotice("ofImage") << "scaled down";
        ofLogError("ofImage") << "couldn't load image";
        ofLogError("ofImage") << "couldn't load image";
        // A message logged on another thread reaches the channel but not this thread's collector.
        std::thread([] { ofLogError("ofPngWriter") << "from a worker"; }).join();
        {
            // The nested collector and the outer one both receive "odd size", so collectors stack
            // rather than replace one another.
            ofLogCollector nested;
            ofLogWarning("ofVideoPlayer") << "odd size";
            inner = nested.messages();
        }
        {
            // One that keeps notices too, for a notice the operator should see.
            ofLogCollector withNotices(OF_LOG_NOTICE);
            ofLogNotice("ofImage") << "scaled down to fit";
            // Verbose is below the default NOTICE level, so it reaches neither the collector nor
            // the channel.
            ofLogVerbose("ofImage") << "not printed at the default level";
            noticed = withNotices.messages();
        }
        ofLogFatalError("ofTrueTypeFont") << "no font";
        outer = collector.messages();
    }
    // Logged after the collector has gone, this line still reaches the capture.
    ofLogError("ofImage") << "after";

    EXPECT_EQ(inner, std::vector<std::string>{"odd size"});
    EXPECT_EQ(noticed, std::vector<std::string>{"scaled down to fit"});
    EXPECT_EQ(outer, (std::vector<std::string>{"couldn't load image", "odd size", "no font"}));
    EXPECT_EQ(capture.formatted(),
              (std::vector<std::string>{"[ notice] ofImage: scaled down", "[  error] ofImage: couldn't load image",
                                        "[  error] ofImage: couldn't load image",
                                        "[  error] ofPngWriter: from a worker", "[warning] ofVideoPlayer: odd size",
                                        "[ notice] ofImage: scaled down to fit",
                                        "[  fatal] ofTrueTypeFont: no font", "[  error] ofImage: after"}));
}
