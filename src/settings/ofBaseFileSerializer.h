#pragma once

#include <string>

#include "ofBaseSerializer.h"

// A serializer whose stored form lives in a file. A relative path is taken
// relative to the data folder; both answer true on success.
class ofBaseFileSerializer : public ofBaseSerializer {
public:
    virtual bool load(const std::string& path) = 0;
    virtual bool save(const std::string& path) = 0;
};
