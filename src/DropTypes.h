#pragma once

#include <string>
#include <vector>

// Extensions that decide what a dropped file becomes, each with its dot and
// matched case-sensitively (see doesIncludeExtensions).
const std::vector<std::string>& backgroundImageExtensions();
const std::vector<std::string>& backgroundVideoExtensions();
const std::vector<std::string>& captionFontExtensions();
