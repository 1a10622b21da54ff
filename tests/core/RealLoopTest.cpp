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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofFileUtils.h"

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
        }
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
        std::fflush(stdout);
    }
    void keyPressed(int key) override { keys.push_back(key); }
    void keyReleased(int key) override { releases.push_back(key); }

    std::string mode;
    int setups = 0, updates = 0, exits = 0, updatesAfterExit = 0;
    std::vector<int> keys, releases;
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
        for (const char* prefix : {"setup=", "exit=", "destroyed", "returned=", "error="}) {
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
