#include "ofApp.h"

// PNG export and sequence rendering.

void ofApp::save() {}

void ofApp::startRecording() {}

std::string Replace(std::string text, std::string searched, std::string replacement) {
    ofStringReplace(text, searched, replacement);
    return text;
}
