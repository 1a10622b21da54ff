/*
 * Render arithmetic done in long long, so sums and products of int settings are formed wide before
 * they are compared or divided.
 */
#include "RenderState.h"

#include <climits>


long long renderLength(int in, int show, int out) {
    return static_cast<long long>(in) + static_cast<long long>(show) + static_cast<long long>(out);
}

bool renderEnds(int recordFrame, int in, int show, int out) {
    // The render ends only once the recorded frames exceed the length: with a length of 90 and 30
    // units a frame, frame 3 covers exactly 90 and does not end it, but frame 4 does.
    return static_cast<long long>(recordFrame) * kTimelineUnitsPerFrame > renderLength(in, show, out);
}

int nextRecordFrame(int recordFrame) { return recordFrame == INT_MAX ? recordFrame : recordFrame + 1; }

RenderProgress renderProgress(int writtenFrames, int in, int show, int out) {
    RenderProgress p;
    const long long length = renderLength(in, show, out);
    p.measurable = length > 0;
    if (!p.measurable) return p;
    const float total = static_cast<float>(length);
    const long long unitsWritten = static_cast<long long>(writtenFrames) * kTimelineUnitsPerFrame;
    p.percent = truncToInt(static_cast<float>(unitsWritten * 100) / total);
    p.barWidth = static_cast<float>(unitsWritten * kProgressBarWidth) / total;
    return p;
}

std::string unwrittenFramesMessage(int count) {
    return "could not write " + std::to_string(count) + (count == 1 ? " frame" : " frames");
}
