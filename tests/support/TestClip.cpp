#include "TestClip.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

bool makeTestClip(const std::string& path, const TestClip& clip) { return makeTestClips({{path, clip}}).empty(); }

// One ffmpeg run for all of them, each clip from a generated input of its
// own to an output of its own: starting ffmpeg costs more than a small clip.
std::vector<std::string> makeTestClips(const std::vector<std::pair<std::string, TestClip>>& clips) {
    std::ostringstream command;
    command << "ffmpeg -nostdin -loglevel error -y";
    for (const auto& [path, clip] : clips) {
        // The source's own options, if any, come first: "color=c=red:size=...".
        const char* joint = clip.source.find('=') == std::string::npos ? "=" : ":";
        command << " -f lavfi -i " << clip.source << joint << "size=" << clip.width << "x" << clip.height
                << ":rate=" << clip.rate << ":duration=" << clip.seconds;
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        command << " -map " << i << " " << clips[i].second.encoding << " '" << clips[i].first << "'";
    }
    command << " </dev/null";
    const bool ran = std::system(command.str().c_str()) == 0;
    std::vector<std::string> failed;
    for (const auto& [path, clip] : clips) {
        if (!ran || !std::filesystem::exists(path)) failed.push_back(path);
    }
    return failed;
}
