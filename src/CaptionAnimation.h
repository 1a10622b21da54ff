#pragma once

// The caption's In / Show / Out / Hidden phase machine, one frame at a time.
// All quotients and products are single-precision, evaluated in the order
// the names suggest, and truncated toward zero.

// Timeline units one frame advances: the trace step, the Show count and a
// render's length are all measured in them.
constexpr int kTimelineUnitsPerFrame = 30;

enum CaptionPhase {
    CAPTION_PHASE_IN = 1,
    CAPTION_PHASE_OUT = 2,
    CAPTION_PHASE_SHOW = 3,
    CAPTION_PHASE_HIDDEN = 4,
};

// Truncation toward zero that never hands the int an undefined conversion:
// NaN becomes 0 and values beyond the int range saturate.
int truncToInt(float value);

// Intervals come unclamped from an edited settings file; below 1 they would
// divide by zero or run backwards, so they count as 1.
int effectiveInterval(int interval);

// trunc(revealed / total * interval): the timeline position of a trace. With
// no outline points (total 0) the quotient has no value; 0 keeps the panel,
// the texts and the blobs' fades in range.
int traceTimeline(int revealed, int total, int interval);

// trunc(timeline / interval * 255); raw, so it may exceed 255 or go below 0.
int fadeAlpha(int timeline, int interval);

// trunc(total / interval * kTimelineUnitsPerFrame): outline points revealed or hidden per frame.
int traceStep(int total, int interval);

// Colour components given to the renderer are clamped to the displayable range.
int clampAlpha(int alpha);

struct CaptionState {
    int phase = CAPTION_PHASE_IN;
    int revealed = 0;  // outline points 0..revealed are drawn
    int timeline = 0;  // the "timeline" control's value
};

struct CaptionTimings {
    int totalPoints = 0;  // the name's outline point count
    int in = 1;
    int show = 1;
    int out = 1;
    bool loop = true;
};

// What one frame draws after the blobs.
struct CaptionFrame {
    enum Content { Nothing, Outlines, FilledText };
    Content content = Nothing;
    int textAlpha = 0;      // affiliation alpha for Outlines (raw), 255 for FilledText
    int revealedIndex = 0;  // Outlines: the last running point index drawn
};

// Runs one frame's phase step: writes the new timeline, advances the trace
// and decides the phase of the next frame. `drawnPoints` is the number of
// outline points the frame's outline drawing visits (the name's point count).
CaptionFrame stepCaption(CaptionState& state, const CaptionTimings& timings, int drawnPoints);

// The space key's step, independent of the frame-driven one: In -> Show ->
// Out -> Hidden -> In. Out untraces from the whole outline and In traces
// afresh; an unknown phase stays as it is.
void stepPhaseBySpaceKey(int& phase, int& revealed, int totalPoints);
