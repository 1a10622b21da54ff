#pragma once

#include <string>

#include "CaptionAnimation.h"

// The state of a PNG-sequence render and the arithmetic around it: how long
// a render is, when it ends, what the progress overlay shows, and how many of
// its frames could not be written. Pure functions, no window needed.

// The overlay's progress bar at the full length, in pixels; it is centred
// in the window.
constexpr int kProgressBarWidth = 200;

// In + Show + Out, summed wide: values from an edited settings file may be
// anything.
long long renderLength(int in, int show, int out);

// Whether the render ends after the frame that brought "Record Frame" to
// `recordFrame`: once the frames counted cover the render's length.
bool renderEnds(int recordFrame, int in, int show, int out);

// "Record Frame" after one more frame. At the top of the int range it stays
// there (the value may come from an edited settings file), which ends the
// render rather than wrapping.
int nextRecordFrame(int recordFrame);

// What the overlay shows after `writtenFrames` frames.
struct RenderProgress {
    bool measurable = false;  // the length is above 0; otherwise 0% and no bar
    int percent = 0;
    float barWidth = 0.0f;  // kProgressBarWidth at the full length
};
RenderProgress renderProgress(int writtenFrames, int in, int show, int out);

// The line that reports a render's unwritten frames ("could not write 1
// frame", "could not write 3 frames").
std::string unwrittenFramesMessage(int count);

// A running render, as far as export is concerned: which render it is (a
// confirmed dialog mid-render starts a new one while frames of the old one
// may still be on their way to disk) and how many of its frames failed.
struct RenderState {
    int generation = 0;
    int failedFrames = 0;

    void start() {
        ++generation;
        failedFrames = 0;
    }
    // Counts a frame of render `frameGeneration` that could not be written;
    // frames of an earlier render no longer count.
    void frameFailed(int frameGeneration) {
        if (frameGeneration == generation) ++failedFrames;
    }
};
