/*
 * Checks the render bookkeeping functions: when a render of the In, Show and Out intervals ends,
 * how the record frame counter saturates, the percent and bar figures for the overlay, and that
 * failed frames count only for the render generation they were written in.
 */
#include <gtest/gtest.h>

#include <climits>

#include "RenderState.h"

// The cases fit the rule "ends once recordFrame × 30 exceeds in + show + out". With defaults
// summing to 7000, frame 233 gives 6990, which has not ended, while 234 gives 7020, which has.
// With a sum of 7020, frame 234 equals the sum exactly and it takes 235 to end.
TEST(RenderState, LengthEndAndOverlayFollowTheIntervals) {
    struct Case {
        const char* name;
        int in, show, out;
        int recordFrame;  // after the frame just written
        bool ends;
    };
    const Case cases[] = {
        {"defaults, frame 0233 not yet the end", 1000, 5000, 1000, 233, false},
        {"defaults end after frame 0233", 1000, 5000, 1000, 234, true},
        {"a multiple of 30 needs one more", 1020, 5000, 1000, 234, false},
        {"...and ends after it", 1020, 5000, 1000, 235, true},
        {"Record Frame dragged to 300", 1000, 5000, 1000, 301, true},
        {"a sum beyond the int range does not wrap", INT_MAX, INT_MAX, INT_MAX, 100, false},
        {"a negative sum ends at once", -5000, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderEnds(c.recordFrame, c.in, c.show, c.out), c.ends);
    }
    // The length is summed wider than int: two INT_MAX intervals plus 1 do not wrap.
    EXPECT_EQ(renderLength(INT_MAX, INT_MAX, 1), 2LL * INT_MAX + 1);
}

// At INT_MAX the counter stays put instead of overflowing.
TEST(RenderState, RecordFrameSaturatesAtTheIntLimit) {
    EXPECT_EQ(nextRecordFrame(0), 1);
    EXPECT_EQ(nextRecordFrame(600), 601);
    EXPECT_EQ(nextRecordFrame(INT_MAX), INT_MAX);
}

// The cases fit percent = written × 3000 / length, truncated, and bar = written × 6000 / length.
// For example, 233 of 7000 gives 99.86, shown as 99, and 300 frames go past 100 to 128. A zero
// length is not measurable and gives zeros.
TEST(RenderState, ProgressMatchesTheOverlaysFigures) {
    struct Case {
        int written, in, show, out;
        bool measurable;
        int percent;
        float bar;
    };
    const Case cases[] = {
        {0, 1000, 5000, 1000, true, 0, 0.0f},
        {1, 1000, 5000, 1000, true, 0, 6000.0f / 7000.0f},
        {233, 1000, 5000, 1000, true, 99, 233.0f * 6000.0f / 7000.0f},
        {234, 1020, 5000, 1000, true, 100, 200.0f},
        {300, 1000, 5000, 1000, true, 128, 300.0f * 6000.0f / 7000.0f},
        {5, 0, 0, 0, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const RenderProgress p = renderProgress(c.written, c.in, c.show, c.out);
        EXPECT_EQ(p.measurable, c.measurable);
        EXPECT_EQ(p.percent, c.percent);
        EXPECT_FLOAT_EQ(p.barWidth, c.bar);
    }
}

// start() clears the count and moves to a new generation. The first render's failure before the
// restart is dropped, and so is its late one, leaving only the two failures of the current
// generation.
TEST(RenderState, FailuresCountOnlyForTheRenderTheyBelongTo) {
    RenderState state;
    state.start();
    const int first = state.generation;
    state.frameFailed(first);
    state.start();  // a confirmed dialog mid-render
    state.frameFailed(first);  // a frame of the first render, written late
    state.frameFailed(state.generation);
    state.frameFailed(state.generation);
    EXPECT_EQ(state.failedFrames, 2);
    // The noun is singular for exactly one frame.
    EXPECT_EQ(unwrittenFramesMessage(1), "could not write 1 frame");
    EXPECT_EQ(unwrittenFramesMessage(2), "could not write 2 frames");
}
