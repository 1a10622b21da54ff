#include "ofApp.h"

// Keyboard, mouse, text dialogs and dropped files.

void ofApp::windowResized(int, int) {}
void ofApp::keyPressed(int) {}
void ofApp::keyReleased(int) {}
void ofApp::mouseMoved(int, int) {}
void ofApp::mouseDragged(int, int, int) {}
void ofApp::mousePressed(int, int, int) {}
void ofApp::mouseReleased(int, int, int) {}
void ofApp::mouseEntered(int, int) {}
void ofApp::mouseExited(int, int) {}
void ofApp::dragEvent(ofDragInfo) {}
void ofApp::gotMessage(ofMessage) {}
void ofApp::changeNameString() {}
void ofApp::changeAffiliationString() {}
void ofApp::deleteBackground() {}

bool doesIncludeExtensions(std::string, std::vector<std::string>) { return false; }
