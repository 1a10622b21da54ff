/*
 * Each list is a function-local static built on first use and returned by reference; matching is
 * case-sensitive, so only the spellings listed here are accepted.
 */
#include "DropTypes.h"

const std::vector<std::string>& backgroundImageExtensions() {
    static const std::vector<std::string> list{".jpg", ".JPG", ".PNG", ".png", ".GIF", ".gif"};
    return list;
}

const std::vector<std::string>& backgroundVideoExtensions() {
    static const std::vector<std::string> list{".mov", ".mp4", ".MOV", ".m4v", ".M4V", ".MP4"};
    return list;
}

const std::vector<std::string>& captionFontExtensions() {
    static const std::vector<std::string> list{".ttf", ".otf"};
    return list;
}
