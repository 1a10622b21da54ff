// Runs an empty application through the real ofRunApp loop in a child
// process (the loop owns and finally destroys the one window, which the rest
// of this test process keeps for the test driver), ended by a real close
// request from the display server or by keys typed on the display.

#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofSystemUtils.h"

extern char** environ;

namespace {

const char* kModeVariable = "QUORLEX_LOOP_MODE";

// Asks the window to close the way a window manager's close button does.
void sendCloseRequest() {
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using SendEvent = Status (*)(Display*, Window, Bool, long, XEvent*);
    using Flush = int (*)(Display*);
    auto internAtom = reinterpret_cast<InternAtom>(dlsym(RTLD_DEFAULT, "XInternAtom"));
    auto sendEvent = reinterpret_cast<SendEvent>(dlsym(RTLD_DEFAULT, "XSendEvent"));
    auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "XFlush"));
    if (!internAtom || !sendEvent || !flush) {
        std::printf("error=no Xlib\n");
        return;
    }
    Display* display = glfwGetX11Display();
    Window window = glfwGetX11Window(of_detail::window());
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = internAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(internAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    sendEvent(display, window, False, NoEventMask, &event);
    flush(display);
}

// Starts a drag over the window the way a drag source does, from a window
// that is gone before the loop answers: the answer then meets a window the
// X server no longer knows (a real drag source that gave up while the
// program was busy loading).
void dragFromVanishedSource() {
    Display* other = XOpenDisplay(nullptr);
    if (!other) {
        std::printf("error=no display\n");
        return;
    }
    const Window target = glfwGetX11Window(of_detail::window());
    const Window source = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
        XEvent event;
        std::memset(&event, 0, sizeof(event));
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(other, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(other, target, False, NoEventMask, &event);
    };
    send("XdndEnter", 5L << 24, static_cast<long>(XInternAtom(other, "text/uri-list", False)), 0, 0);
    send("XdndPosition", 0, (100L << 16) | 100L, CurrentTime,
         static_cast<long>(XInternAtom(other, "XdndActionCopy", False)));
    XDestroyWindow(other, source);
    XCloseDisplay(other);
}

// A stand-in for a window manager on a connection of its own: asks the
// window to close while a dialog is open, then pings it and waits for the
// answer; then the dialog gets a name typed and Return. Says whether the
// ping was answered.
bool closeAndPingDuringDialog(unsigned long window) {
    const int found = std::system("xdotool search --sync --onlyvisible --class test_core >/dev/null 2>&1");
    if (found != 0) return false;
    Display* wm = XOpenDisplay(nullptr);
    if (!wm) return false;
    const Window root = DefaultRootWindow(wm);
    XSelectInput(wm, root, SubstructureNotifyMask);
    auto protocol = [&](const char* name, long stamp) {
        XEvent event;
        std::memset(&event, 0, sizeof(event));
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(wm, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(wm, name, False));
        event.xclient.data.l[1] = stamp;
        event.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(wm, window, False, NoEventMask, &event);
        XFlush(wm);
    };
    protocol("WM_DELETE_WINDOW", CurrentTime);
    const long stamp = 4242;
    protocol("_NET_WM_PING", stamp);
    const Atom ping = XInternAtom(wm, "_NET_WM_PING", False);
    bool answered = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!answered && std::chrono::steady_clock::now() < giveUp) {
        pollfd p{ConnectionNumber(wm), POLLIN, 0};
        if (XPending(wm) == 0) poll(&p, 1, 200);
        while (XPending(wm) > 0) {
            XEvent event;
            XNextEvent(wm, &event);
            answered = answered || (event.type == ClientMessage && event.xclient.window == root &&
                                    static_cast<Atom>(event.xclient.data.l[0]) == ping &&
                                    event.xclient.data.l[1] == stamp);
        }
    }
    XCloseDisplay(wm);
    const std::string dialog = "xdotool search --sync --onlyvisible --class test_core";
    std::system((dialog + " type --window %1 --delay 20 'Grace Hopper' >/dev/null 2>&1").c_str());
    std::system((dialog + " key --window %1 Return >/dev/null 2>&1").c_str());
    return answered;
}

std::string join(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}

class LoopApp : public ofBaseApp {
public:
    explicit LoopApp(std::string m) : mode(std::move(m)) {}
    ~LoopApp() override {
        std::printf("destroyed frames=%d afterExit=%d\n", updates, updatesAfterExit);
        std::fflush(stdout);
    }
    void setup() override {
        ++setups;
        std::printf("setup=%d cwd=%s size=%dx%d\n", setups, ofFilePath::getCurrentWorkingDirectory().c_str(),
                    ofGetWidth(), ofGetHeight());
        ofSetFrameRate(30);
        ofSetVerticalSync(false);
    }
    void update() override {
        ++updates;
        if (exits > 0) ++updatesAfterExit;
        if (updates == 3) {
            if (mode == "close") sendCloseRequest();
            if (mode == "keys") {
                // Sent to this window rather than the focused one: other test
                // programs may share the display.
                const unsigned long id = glfwGetX11Window(of_detail::window());
                const std::string command = "xdotool key --window " + std::to_string(id) +
                                            " --delay 20 shift+c c BackSpace Delete Up Escape";
                int rc = std::system(command.c_str());
                if (rc != 0) std::printf("error=xdotool %d\n", rc);
            }
            if (mode == "vanished-drag-source") dragFromVanishedSource();
            if (mode == "close-during-dialog") {
                const unsigned long id = glfwGetX11Window(of_detail::window());
                std::thread windowManager([this, id] { pingAnswered = closeAndPingDuringDialog(id); });
                answer = ofSystemTextBoxDialog("Set name", "");
                windowManager.join();
            }
        }
        if (mode == "vanished-drag-source" && updates == 30) ofExit();
        // Never hang a test run: give up after about ten seconds.
        if (updates == 300) {
            std::printf("error=gave up waiting\n");
            ofExit();
        }
    }
    void exit() override {
        ++exits;
        // The typing tool picks the order in which held keys come up.
        std::sort(releases.begin(), releases.end());
        std::printf("exit=%d keys=%s releases=%s\n", exits, join(keys).c_str(), join(releases).c_str());
        if (mode == "close-during-dialog") std::printf("dialog answer=%s pinged=%d\n", answer.c_str(), int(pingAnswered));
        std::fflush(stdout);
    }
    void keyPressed(int key) override { keys.push_back(key); }
    void keyReleased(int key) override { releases.push_back(key); }

    std::string mode;
    int setups = 0, updates = 0, exits = 0, updatesAfterExit = 0;
    std::vector<int> keys, releases;
    std::string answer = "none";
    std::atomic<bool> pingAnswered{false};
};

// Runs this test program again as a child, from the root folder, with only
// the child test enabled; gives back what it printed.
std::string runChild(const std::string& mode, int& exitStatus) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kModeVariable) + "=" + mode);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return "error=pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (chdir("/") != 0) _exit(126);
        execle("/proc/self/exe", "test_core", "--gtest_filter=RealLoopChild.DISABLED_Run",
               "--gtest_also_run_disabled_tests", "--gtest_brief=1", static_cast<char*>(nullptr), envp.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof(buffer));
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(pid, SIGKILL);
            out += "error=child timed out\n";
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The lines the loop app printed, in order.
std::vector<std::string> loopLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        for (const char* prefix : {"setup=", "exit=", "dialog ", "destroyed", "returned=", "error="}) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
    }
    return lines;
}

std::string executableFolder() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string path(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

}  // namespace

// The child's side: only runs when started by the tests below.
TEST(RealLoopChild, DISABLED_Run) {
    const char* mode = std::getenv(kModeVariable);
    if (!mode) GTEST_SKIP() << "runs only as a child of the real loop tests";
    ofSetupOpenGL(1920, 1080, OF_WINDOW);
    const int result = ofRunApp(new LoopApp(mode));
    std::printf("returned=%d\n", result);
    std::fflush(stdout);
    std::_Exit(0);
}

TEST(RealLoop, CloseRequestEndsTheLoopWithOneExitThenDestroysTheApp) {
    int status = -1;
    const std::string out = runChild("close", status);
    const auto lines = loopLines(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "setup=1 cwd=" + executableFolder() + " size=1920x1080");
    EXPECT_EQ(lines[1], "exit=1 keys= releases=");
    EXPECT_EQ(lines[2].rfind("destroyed ", 0), 0u);
    EXPECT_NE(lines[2].find("afterExit=0"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "returned=0");
    EXPECT_EQ(status, 0);
}

TEST(RealLoop, TypedKeysArriveAsKeyCodesAndEscapeExitsOnce) {
    int status = -1;
    const std::string out = runChild("keys", status);
    const auto lines = loopLines(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    // Shift, 'C', 'c', Backspace, forward Delete, Up, then Escape, which the
    // app sees before the toolkit ends the run.
    EXPECT_EQ(lines[1], "exit=1 keys=2048,67,99,127,8,357,27 releases=8,67,99,127,357,2048") << out;
    EXPECT_NE(lines[2].find("afterExit=0"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "returned=0");
    EXPECT_EQ(status, 0);
}

// An error the X server reports for another client's window (here a drag
// source gone before its drag was answered) is logged; the loop runs on and
// ends with its exit as usual, instead of Xlib ending the process.
TEST(RealLoop, ServerErrorFromAVanishedDragSourceIsLoggedAndTheLoopRunsOn) {
    int status = -1;
    const std::string out = runChild("vanished-drag-source", status);
    const auto lines = loopLines(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[1], "exit=1 keys= releases=");
    EXPECT_EQ(lines[3], "returned=0");
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("[  error] ofAppGLFWWindow: X server error ignored: BadWindow"), std::string::npos) << out;
}

// The window manager's close while a text dialog is open: the window still
// answers its ping meanwhile, and the exit comes after the dialog, so the
// application has its answer by then.
TEST(RealLoop, CloseDuringADialogWaitsForItsAnswerWhileTheWindowAnswersPings) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    int status = -1;
    const std::string out = runChild("close-during-dialog", status);
    const auto lines = loopLines(out);
    ASSERT_EQ(lines.size(), 5u) << out;
    EXPECT_EQ(lines[1], "exit=1 keys= releases=");
    EXPECT_EQ(lines[2], "dialog answer=Grace Hopper pinged=1");
    EXPECT_NE(lines[3].find("afterExit=0"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], "returned=0");
    EXPECT_EQ(status, 0);
}
