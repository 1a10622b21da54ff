#pragma once

// The built program run in a throw-away bundle on the current X display,
// driven by real X input through xdotool.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayQuery.h"
#include "PollUntil.h"
#include "TempBundle.h"

namespace e2e {


// Runs a shell command line (fixed text built by the test) and returns what
// it printed.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Polls `condition` until it holds or `seconds` pass; true when it held.
// Every condition is cheap to ask (a file, a process's state, a question to
// the X server on the test's own connection), so it is asked often.
inline bool waitFor(const std::function<bool()>& condition, double seconds) {
    return pollUntil(condition, std::chrono::milliseconds(static_cast<long long>(seconds * 1000)),
                     std::chrono::milliseconds(10));
}

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

class Program {
public:
    // Copies the program into the bundle's bin folder and starts it there,
    // its standard output and error going to files in the bundle. The folder
    // opener it finds on its PATH is a stand-in that writes down the folder
    // it was given: the desktop's own, with no desktop here, would only work
    // out through a dozen processes that it has nothing to start.
    explicit Program(const TempBundle& bundle) : bundle_(bundle) {
        namespace fs = std::filesystem;
        const std::string exe = bundle.binDir() + "/quorlex";
        fs::copy_file(QUORLEX_EXE, exe, fs::copy_options::overwrite_existing);
        fs::permissions(exe, fs::perms::owner_all, fs::perm_options::add);
        outPath_ = bundle.root() + "/stdout.txt";
        errPath_ = bundle.root() + "/stderr.txt";
        openedPath_ = bundle.root() + "/opened_folders.txt";
        const std::string standIns = bundle.root() + "/stand-ins";
        fs::create_directories(standIns);
        TempBundle::writeFile(standIns + "/xdg-open",
                              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " + e2e::quoted(openedPath_) + "\n");
        fs::permissions(standIns + "/xdg-open", fs::perms::owner_all, fs::perm_options::add);
        const char* path = std::getenv("PATH");
        const std::string pathEntry = "PATH=" + standIns + (path ? ":" + std::string(path) : "");
        std::vector<const char*> environment{pathEntry.c_str()};
        for (char** entry = environ; *entry; ++entry) {
            if (std::string(*entry).rfind("PATH=", 0) != 0) environment.push_back(*entry);
        }
        environment.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(bundle.binDir().c_str()) != 0) _exit(127);
            if (!freopen(outPath_.c_str(), "w", stdout) || !freopen(errPath_.c_str(), "w", stderr)) _exit(127);
            const char* const argv[] = {exe.c_str(), nullptr};
            execve(exe.c_str(), const_cast<char* const*>(argv), const_cast<char* const*>(environment.data()));
            _exit(127);
        }
    }

    ~Program() {
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool running() {
        if (exited_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
            return false;
        }
        return true;
    }

    bool waitForExit(double seconds) {
        return waitFor([this] { return !running(); }, seconds);
    }

    // Ended by returning 0 from main, not by a signal (a crash while shutting
    // down would lose nothing visible but is still a crash).
    bool exitedCleanly() const { return exited_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }

    std::vector<std::string> visibleWindows() { return display_.visibleWindowsOf(pid_); }

    // The program's window once it is shown.
    std::string waitForMainWindow(double seconds = 60) {
        waitFor([this] { return !visibleWindows().empty() || !running(); }, seconds);
        const auto windows = visibleWindows();
        mainWindow_ = windows.empty() ? "" : windows.front();
        return mainWindow_;
    }

    // A second window of the program (a dialog) once it is shown.
    std::string waitForDialog(double seconds = 60) {
        std::string found;
        waitFor(
            [&] {
                for (const auto& w : visibleWindows()) {
                    if (w != mainWindow_) found = w;
                }
                return !found.empty() || !running();
            },
            seconds);
        return found;
    }

    // The dialog off the screen and the keyboard back with the main window.
    // The program takes the keyboard back once it has thrown away what came
    // while the dialog was open; input sent before then may be thrown away
    // with it.
    bool waitForDialogGone(const std::string& dialog, double seconds = 30) {
        return waitFor(
            [&] {
                for (const auto& w : visibleWindows()) {
                    if (w == dialog) return false;
                }
                return focusedWindow() == mainWindow_;
            },
            seconds);
    }

    // Real key presses through the X server, into `window`.
    void key(const std::string& window, const std::string& keys) {
        run("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool key --clearmodifiers " + keys);
    }
    void type(const std::string& window, const std::string& text) {
        run("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool type --delay 20 " + quoted(text));
    }

    // Pointer input through the X server, as one xdotool command line
    // (for instance "mousemove 700 520 mousedown 1"): its steps reach the
    // server back to back, faster than a frame.
    void pointer(const std::string& steps) { run("xdotool " + steps); }
    std::string focusedWindow() { return display_.focusedWindow(); }

    std::string windowName(const std::string& window) {
        std::string name = run("xdotool getwindowname " + window + " 2>/dev/null");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    const std::string& mainWindow() const { return mainWindow_; }
    std::string standardOutput() const { return TempBundle::readFile(outPath_); }
    std::string standardError() const { return TempBundle::readFile(errPath_); }
    // The folders the program asked the folder opener to show, one a line.
    std::string openedFolders() const { return TempBundle::readFile(openedPath_); }

private:
    const TempBundle& bundle_;
    DisplayQuery display_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string mainWindow_;
    std::string outPath_;
    std::string errPath_;
    std::string openedPath_;
};

}  // namespace e2e
