/*
 * Opens a folder in the desktop's file browser by starting xdg-open with the folder as its own
 * argument, or hands the folder to a hook set by ofSetOpenFolderHook instead. The argument list
 * comes from ofOpenFolderArguments, the child is not waited for, and a detached thread collects
 * its exit status.
 */
#include "ofFolderOpener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "ofLog.h"

extern char** environ;

namespace {

std::function<void(const std::string&)>& openerHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

void spawnDetached(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp looks argv[0] up on PATH and returns an error number instead of setting errno,
    // which is why rc goes to strerror.
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        ofLogError("ofOpenFolder") << "cannot start " << args[0] << ": " << std::strerror(rc);
        return;
    }
    // The browser launcher is not waited for, but its exit status is
    // collected so it does not linger as a zombie for the rest of the run.
    std::thread([pid] {
        int status = 0;
        // A wait interrupted by a signal is retried; any other failure ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

std::vector<std::string> ofOpenFolderArguments(const std::string& folder) {
    if (folder.empty()) return {};
    return {"xdg-open", folder};
}

void ofOpenFolder(const std::string& folder) {
    if (folder.empty()) return;
    if (openerHook()) {
        openerHook()(folder);
        return;
    }
    spawnDetached(ofOpenFolderArguments(folder));
}

void ofSetOpenFolderHook(std::function<void(const std::string&)> hook) { openerHook() = std::move(hook); }
