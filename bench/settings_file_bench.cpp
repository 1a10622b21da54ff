// Start-up load and exit save of the settings file for the worst files the
// program accepts and for files it refuses: each must take well under a
// second. Prints the median of several runs of each.
//   ./build/bench/settings_file_bench

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SettingsTextLimits.h"
#include "ofLog.h"
#include "ofParameter.h"
#include "ofXml.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The panel's fourteen saved values and five buttons, as the file sees them.
struct Panel {
    ofParameter<int> fps{"FPS", 30};
    ofParameter<ofVec2f> position{"Position", ofVec2f(0, 0)};
    ofParameter<int> in{"In Interval", 1000};
    ofParameter<int> show{"Show Interval", 5000};
    ofParameter<int> out{"Out Interval", 1000};
    ofParameter<bool> loop{"Loop", true};
    ofParameter<std::string> name{"Name", "Orvek Manstrel"};
    ofParameter<std::string> affiliation{"Affiliation", "Pellimar Studio\nDepartment of Vostrel"};
    ofParameter<int> record{"Record Frame", 0};
    ofParameter<int> timeline{"timeline", 0};
    ofParameter<ofColor> main{"Main Color", ofColor(255, 255, 255, 255)};
    ofParameter<ofColor> logo1{"logo Color 1", ofColor(255, 255, 255, 255)};
    ofParameter<ofColor> logo2{"logo Color 2", ofColor(255, 255, 255, 255)};
    ofParameter<ofColor> background{"Background Color", ofColor(55, 55, 55, 255)};
    ofParameterGroup group;
    Panel() {
        for (ofAbstractParameter* p : std::initializer_list<ofAbstractParameter*>{
                 &fps, &position, &in, &show, &out, &loop, &name, &affiliation, &record, &timeline, &main, &logo1,
                 &logo2, &background}) {
            group.add(*p);
        }
    }
};

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// `prepare` runs before each timed run, outside the time.
double medianMs(const std::function<void()>& work, int runs, const std::function<void()>& prepare) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto t0 = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main() {
    ofSetLogLevel(OF_LOG_SILENT);
    std::string root = (fs::temp_directory_path() / "quorlex-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) return 1;
    const std::string path = root + "/settings.xml";

    // Just inside the size limit: one long token of each kind the parser
    // scans slowly, and the most elements a file can hold.
    const std::size_t room = kSettingsMaxBytes - 64;
    struct File {
        const char* name;
        std::string bytes;
    };
    // Attributes of one-letter names, the most a text can hold; the same
    // as defaults of a document type, up to what the size limit lets in;
    // and the many defaults that once made a small file take seconds and a
    // gigabyte.
    std::string letters;
    for (char c = 'a'; c <= 'z'; ++c) letters += c;
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    std::string attributes;
    std::string defaults;
    for (char c : letters) {
        attributes += std::string(" ") + c + "=\"\"";
        defaults += std::string(" ") + c + " CDATA \"\"";
    }
    const std::string manyAttributes = "<e" + attributes + "/>";
    std::string defaults450;
    for (int i = 0; i < 450; ++i) defaults450 += " a" + std::to_string(i) + " CDATA \"\"";
    // Distinct three-letter names, which the XML library's name pool hashes
    // close together.
    std::string names;
    for (std::size_t i = 0; i < kSettingsMaxNames - 1; ++i) {
        names += "<";
        names += letters[i / (52 * 52)];
        names += letters[i / 52 % 52];
        names += letters[i % 52];
        names += "/>";
    }
    const File files[] = {
        {"first save of the program", ""},
        {"1 MiB comment", "<group><!--" + std::string(room, 'x') + "--></group>"},
        {"1 MiB attribute", "<group a=\"" + std::string(room, 'x') + "\"/>"},
        {"1 MiB element name", "<group><" + std::string(room, 'x') + "/></group>"},
        {"1 MiB text", "<group><Name>" + std::string(room, 'x') + "</Name></group>"},
        {"1 MiB of empty elements", "<group>" + repeat("<a/>", room / 4) + "</group>"},
        {"1 MiB of empty attributes", "<group>" + repeat(manyAttributes, room / manyAttributes.size()) + "</group>"},
        {"defaults up to the limit",
         "<!DOCTYPE group [<!ATTLIST e" + defaults + ">]><group>" + repeat("<e/>", kSettingsMaxBytes / 270) + "</group>"},
        {"4096 three-letter names", "<group>" + names + "</group>"},
        {"256 levels", "<group>" + repeat("<a>", 255) + repeat("</a>", 255) + "</group>"},
        {"50,000 levels (refused)", "<group>" + repeat("<a>", 50000) + repeat("</a>", 50000) + "</group>"},
        {"50 MB token (refused)", "<group><!--" + std::string(50000000, 'x') + "--></group>"},
        {"450 defaults x 20,000 (refused)",
         "<!DOCTYPE group [<!ATTLIST e" + defaults450 + ">]><group>" + repeat("<e/>", 20000) + "</group>"},
    };
    std::printf("settings_file_bench: median of 5 runs (limit: under 1000 ms each)\n");
    for (const File& file : files) {
        auto reset = [&] {
            fs::remove(path);
            for (auto& entry : fs::directory_iterator(root)) fs::remove(entry.path());
            if (!file.bytes.empty()) std::ofstream(path, std::ios::binary) << file.bytes;
        };
        reset();
        Panel panel;
        ofXml xml;
        const double startUp = medianMs(
            [&] {
                xml.load(path);
                xml.deserialize(panel.group);
            },
            5, [] {});
        const double exitSave = medianMs(
            [&] {
                xml.load(path);
                xml.serialize(panel.group);
                xml.save(path);
            },
            5, reset);
        const std::string refused = xml.loadProblem();
        std::printf("  %-32s start-up %8.1f ms   exit %8.1f ms%s%s\n", file.name, startUp, exitSave,
                    refused.empty() ? "" : "   ", refused.c_str());
    }
    fs::remove_all(root);
    return 0;
}
