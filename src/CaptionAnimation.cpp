#include "CaptionAnimation.h"

#include <climits>
#include <cmath>

int truncToInt(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is exactly representable; anything at or beyond it saturates.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

int effectiveInterval(int interval) { return interval < 1 ? 1 : interval; }

int traceTimeline(int revealed, int total, int interval) {
    if (total == 0) return 0;
    float q = static_cast<float>(revealed) / static_cast<float>(total);
    return truncToInt(q * static_cast<float>(effectiveInterval(interval)));
}

int fadeAlpha(int timeline, int interval) {
    float q = static_cast<float>(timeline) / static_cast<float>(effectiveInterval(interval));
    return truncToInt(q * 255.0f);
}

int traceStep(int total, int interval) {
    float q = static_cast<float>(total) / static_cast<float>(effectiveInterval(interval));
    return truncToInt(q * static_cast<float>(kTimelineUnitsPerFrame));
}

int clampAlpha(int alpha) { return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha); }

// A tracing frame, In or Out alike: the timeline follows the points
// revealed so far and the text fades with it. Returns the points the next
// frame moves on by.
static int traceFrame(CaptionState& state, int total, int interval, CaptionFrame& frame) {
    state.timeline = traceTimeline(state.revealed, total, interval);
    frame.content = CaptionFrame::Outlines;
    frame.textAlpha = fadeAlpha(state.timeline, interval);
    frame.revealedIndex = state.revealed;
    return traceStep(total, interval);
}

CaptionFrame stepCaption(CaptionState& state, const CaptionTimings& timings, int drawnPoints) {
    CaptionFrame frame;
    const int total = timings.totalPoints;
    switch (state.phase) {
        case CAPTION_PHASE_IN: {
            state.revealed += traceFrame(state, total, timings.in, frame);
            if (state.revealed > drawnPoints) {
                state.revealed = 0;
                state.phase = CAPTION_PHASE_SHOW;
                state.timeline = 0;
            }
            break;
        }
        case CAPTION_PHASE_SHOW:
            frame.content = CaptionFrame::FilledText;
            frame.textAlpha = 255;
            // A timeline loaded from an edited settings file may sit at the
            // top of the int range; the count stops there instead of wrapping.
            state.timeline = state.timeline > INT_MAX - kTimelineUnitsPerFrame ? INT_MAX
                                                                        : state.timeline + kTimelineUnitsPerFrame;
            if (state.timeline > effectiveInterval(timings.show)) {
                state.phase = CAPTION_PHASE_OUT;
                state.revealed = total;
            }
            break;
        case CAPTION_PHASE_OUT: {
            state.revealed -= traceFrame(state, total, timings.out, frame);
            if (state.revealed < 0) {
                state.revealed = 0;
                state.phase = timings.loop ? CAPTION_PHASE_IN : CAPTION_PHASE_HIDDEN;
            }
            break;
        }
        default:  // Hidden, and any unknown value, draw nothing and stay.
            break;
    }
    return frame;
}

void stepPhaseBySpaceKey(int& phase, int& revealed, int totalPoints) {
    switch (phase) {
        case CAPTION_PHASE_IN:
            phase = CAPTION_PHASE_SHOW;
            break;
        case CAPTION_PHASE_OUT:
            phase = CAPTION_PHASE_HIDDEN;
            break;
        case CAPTION_PHASE_SHOW:
            phase = CAPTION_PHASE_OUT;
            revealed = totalPoints;
            break;
        case CAPTION_PHASE_HIDDEN:
            phase = CAPTION_PHASE_IN;
            revealed = 0;
            break;
        default:
            break;
    }
}
