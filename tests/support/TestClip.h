#pragma once

#include <string>
#include <utility>
#include <vector>

// A short movie written by the ffmpeg program from one of its generated
// sources, for the player, the decoder and the drop tests.
struct TestClip {
    std::string source = "testsrc";  // a generated source, e.g. "color=c=0xFF0000"
    int width = 160;
    int height = 120;
    int rate = 25;
    double seconds = 1.0;
    std::string encoding = "-c:v libx264 -pix_fmt yuv420p";  // codec and container options
};

// Writes `clip` to `path`; true when ffmpeg succeeded and the file exists.
bool makeTestClip(const std::string& path, const TestClip& clip = TestClip());

// Makes each (path, clip) of the list; the paths of those not made.
std::vector<std::string> makeTestClips(const std::vector<std::pair<std::string, TestClip>>& clips);
