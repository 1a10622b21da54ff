#pragma once

class ofApp;

// The step that ends every ofApp::update while a render runs: names the
// frame just drawn into the caption layer and queues it to be written off the
// main thread, counts it, and ends the render once the frames cover In + Show
// + Out timeline units (30 a frame); then, with its last file on disk, it
// reports and opens the output folder.
void recordRenderFrame(ofApp& app);

// At quit: waits for the render's frames still on their way to disk and, as
// the render's end would, gives the total of those that could not be written.
void finishRenderOnExit(ofApp& app);
