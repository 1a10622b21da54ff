/*
 * Opens a 1920 by 1080 OpenGL window and runs ofApp in it.
 */
#include "ofApp.h"
#include "ofMain.h"

int main() {
    ofSetupOpenGL(1920, 1080, OF_WINDOW);
    ofRunApp(new ofApp());
    return 0;
}
