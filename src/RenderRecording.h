#pragma once

class ofApp;

// The step that ends every ofApp::update while a render runs: writes the
// frame just drawn into the caption layer, counts it, and ends the render
// once the frames written cover In + Show + Out timeline units (30 a frame),
// then reports and opens the output folder.
void recordRenderFrame(ofApp& app);
