#pragma once

#include <string>
#include <vector>

#include "ofBaseSerializer.h"

// A serializer whose stored form lives in a file. A relative path is taken
// relative to the data folder; both answer true on success.
class ofBaseFileSerializer : public ofBaseSerializer {
public:
    virtual bool load(const std::string& path) = 0;
    virtual bool save(const std::string& path) = 0;

    // For the operator's reports; a serializer that keeps no reasons has
    // these answers. What the last load found wrong with a file that
    // exists; empty when nothing was wrong.
    virtual std::string loadProblem() const { return {}; }
    // Why the last save, which answered false, wrote nothing.
    virtual std::string saveProblem() const { return "the file could not be written"; }
    // Where the last save kept a file it replaced; empty when it kept none.
    virtual std::string keptAs() const { return {}; }
    // What the last load, or the last save, found of a save that was cut
    // short and did about it (a text put back, a copy left as it is), one
    // line each, to follow "settings file <name>: ".
    virtual std::vector<std::string> interruptedSaveReports() const { return {}; }
};
