#include "TestClip.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

bool makeTestClip(const std::string& path, const TestClip& clip) {
    // The source's own options, if any, come first: "color=c=red:size=...".
    const char* joint = clip.source.find('=') == std::string::npos ? "=" : ":";
    std::ostringstream command;
    command << "ffmpeg -nostdin -loglevel error -y -f lavfi -i " << clip.source << joint << "size=" << clip.width << "x"
            << clip.height << ":rate=" << clip.rate << ":duration=" << clip.seconds << " " << clip.encoding << " '"
            << path << "' </dev/null";
    return std::system(command.str().c_str()) == 0 && std::filesystem::exists(path);
}
