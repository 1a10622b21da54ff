/*
 * Drives the caption state machine one frame at a time. run() calls stepCaption repeatedly and
 * records the phase each frame ran in, the timeline left afterwards and what the frame drew.
 * countRun() then measures how long each phase lasted. The cases derive frame counts from the
 * timings (total points, In, Show and Out intervals, loop). The last test checks how
 * revealedStripLengths splits one running index across contours of differing sizes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CaptionAnimation.h"
#include "CaptionOutline.h"

namespace {

// One recorded frame. Phase and timeline are taken at different moments, so a switching frame
// shows the old phase with the new phase's timeline.
struct FrameRecord {
    int phase;     // phase the frame ran in
    int timeline;  // timeline after the frame
    CaptionFrame drawn;
};

std::vector<FrameRecord> run(CaptionState& state, const CaptionTimings& timings, int frames) {
    std::vector<FrameRecord> out;
    for (int i = 0; i < frames; ++i) {
        // The phase is read before stepping because stepCaption may switch it.
        int phase = state.phase;
        CaptionFrame f = stepCaption(state, timings, timings.totalPoints);
        out.push_back({phase, state.timeline, f});
    }
    return out;
}

int countRun(const std::vector<FrameRecord>& frames, std::size_t from, int phase) {
    int n = 0;
    while (from + n < frames.size() && frames[from + n].phase == phase) ++n;
    return n;
}

}  // namespace

// With 2000 points and In = 1000, each frame reveals 2000 * 30 / 1000 = 60 points. 60 * 33 = 1980
// still fits, and the 34th step passes 2000. Show needs 5010 > 5000, which is 167 frames of 30.
TEST(CaptionAnimation, DefaultIntervalsGiveIn34Show167Out34Frames) {
    CaptionState state;
    CaptionTimings timings{2000, 1000, 5000, 1000, true};
    auto frames = run(state, timings, 34 + 167 + 34 + 2);

    ASSERT_EQ(countRun(frames, 0, CAPTION_PHASE_IN), 34);
    ASSERT_EQ(countRun(frames, 34, CAPTION_PHASE_SHOW), 167);
    ASSERT_EQ(countRun(frames, 201, CAPTION_PHASE_OUT), 34);
    EXPECT_EQ(frames[235].phase, CAPTION_PHASE_IN);  // looped

    // In: frame k draws points 0..60k, timeline 30k, fade trunc(t/1000*255).
    for (int k = 0; k < 33; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(frames[k].drawn.content, CaptionFrame::Outlines);
        EXPECT_EQ(frames[k].drawn.revealedIndex, 60 * k);
        EXPECT_EQ(frames[k].timeline, 30 * k);
    }
    // Worked values for the fade: frame 4 has timeline 120, and 120 / 1000 * 255 = 30.6, which
    // truncates to 30.
    const int inAlphas[][2] = {{0, 0}, {1, 7}, {2, 15}, {4, 30}, {32, 244}, {33, 252}};
    for (auto& a : inAlphas) EXPECT_EQ(frames[a[0]].drawn.textAlpha, a[1]) << "frame " << a[0];
    // The last In frame hands Show a timeline of 0.
    EXPECT_EQ(frames[33].drawn.revealedIndex, 1980);
    EXPECT_EQ(frames[33].timeline, 0);

    // Show counts 30, 60, ..., 5010 and switches on the 167th frame.
    for (int k = 0; k < 167; ++k) {
        EXPECT_EQ(frames[34 + k].drawn.content, CaptionFrame::FilledText);
        EXPECT_EQ(frames[34 + k].timeline, 30 * (k + 1));
    }

    // Out starts from the whole name and untraces 60 points a frame.
    for (int k = 0; k < 34; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(frames[201 + k].drawn.revealedIndex, 2000 - 60 * k);
        EXPECT_EQ(frames[201 + k].timeline, 1000 - 30 * k);
    }
    EXPECT_EQ(frames[201].drawn.textAlpha, 255);
    // Frame 235 draws 0 and leaves 60 revealed. Frame 236 leaves 120.
    EXPECT_EQ(state.revealed, 120);  // two frames into the next In
}

// Both cases give a per-frame step of 0. For example, 300 * 30 / 10000 = 0.9 truncates to 0, so
// revealing never advances and the phase never leaves In. The preset timeline of 777 is replaced
// by 0 on the first frame.
TEST(CaptionAnimation, StepTruncatingToZeroKeepsInForever) {
    struct Case {
        const char* what;
        int total;
        int in;
    } cases[] = {
        {"300 points over 10000 units (0.9 a frame)", 300, 10000},
        {"no outline points", 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CaptionState state;
        state.timeline = 777;
        auto frames = run(state, CaptionTimings{c.total, c.in, 5000, 1000, true}, 500);
        for (const auto& f : frames) {
            ASSERT_EQ(f.phase, CAPTION_PHASE_IN);
            ASSERT_EQ(f.timeline, 0);
            ASSERT_EQ(f.drawn.revealedIndex, 0);
            ASSERT_EQ(f.drawn.textAlpha, 0);
        }
    }
}

TEST(CaptionAnimation, OutWithoutPointsStaysOutWithZeroTimelineAndAlpha) {
    // Fields are phase, revealed, timeline: Out with 5 points still revealed and a timeline of
    // 5010.
    CaptionState state{CAPTION_PHASE_OUT, 5, 5010};  // name emptied while Out ran
    auto frames = run(state, CaptionTimings{0, 1000, 5000, 1000, true}, 50);
    for (const auto& f : frames) {
        ASSERT_EQ(f.phase, CAPTION_PHASE_OUT);
        ASSERT_EQ(f.timeline, 0);
        ASSERT_EQ(f.drawn.textAlpha, 0);
    }
}

TEST(CaptionAnimation, LoopOffEndsInHiddenKeepingLastOutTimeline) {
    // One Show frame takes the timeline from 4990 to 5020 > 5000 and switches to Out. Out then
    // runs 34 frames, from 2000 down to 2000 - 60 * 33 = 20 revealed, and traceTimeline(20, 2000,
    // 1000) = 10.
    CaptionState state{CAPTION_PHASE_SHOW, 0, 4990};
    auto frames = run(state, CaptionTimings{2000, 1000, 5000, 1000, false}, 1 + 34 + 10);
    ASSERT_EQ(frames[0].phase, CAPTION_PHASE_SHOW);
    ASSERT_EQ(countRun(frames, 1, CAPTION_PHASE_OUT), 34);
    for (std::size_t i = 35; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].phase, CAPTION_PHASE_HIDDEN);
        EXPECT_EQ(frames[i].drawn.content, CaptionFrame::Nothing);
        EXPECT_EQ(frames[i].timeline, 10);  // r = 20 at the last Out frame
    }
    EXPECT_EQ(state.revealed, 0);
}

TEST(CaptionAnimation, OutReachingExactlyZeroDrawsOneMoreFrame) {
    // 3000 points over 3000 units: 30 a frame, 3000 a multiple of it.
    CaptionState state{CAPTION_PHASE_OUT, 3000, 0};
    // The step is 3000 * 30 / 3000 = 30 points. Reaching 0 takes 100 frames, and the frame that
    // draws 0 is the 101st.
    auto frames = run(state, CaptionTimings{3000, 1000, 5000, 3000, true}, 102);
    ASSERT_EQ(countRun(frames, 0, CAPTION_PHASE_OUT), 101);
    EXPECT_EQ(frames[100].drawn.revealedIndex, 0);
    EXPECT_EQ(frames[100].drawn.textAlpha, 0);
    EXPECT_EQ(frames[101].phase, CAPTION_PHASE_IN);
}

TEST(CaptionAnimation, ShorterNameDuringInEndsInOnNextFrame) {
    CaptionState state{CAPTION_PHASE_IN, 1500, 0};
    // 1500 revealed already exceeds the 400 total, so this single frame draws index 1500 and hands
    // Show a cleared state.
    CaptionFrame f = stepCaption(state, CaptionTimings{400, 1000, 5000, 1000, true}, 400);
    EXPECT_EQ(f.revealedIndex, 1500);
    EXPECT_EQ(state.phase, CAPTION_PHASE_SHOW);
    EXPECT_EQ(state.revealed, 0);
    EXPECT_EQ(state.timeline, 0);
}

TEST(CaptionAnimation, IntervalsBelowOneCountAsOne) {
    EXPECT_EQ(traceStep(2000, 0), 60000);
    EXPECT_EQ(traceStep(2000, -5), 60000);
    EXPECT_EQ(traceTimeline(1000, 2000, 0), 0);  // trunc(0.5 * 1)
    EXPECT_EQ(fadeAlpha(1, -3), 255);
    CaptionState state;
    // Zero intervals count as 1, so each phase lasts one frame and the fourth frame has looped
    // back to In.
    auto frames = run(state, CaptionTimings{2000, 0, 0, 0, true}, 4);
    // In: one frame to r = 60000 > 2000; Show: 30 > 1; Out: one frame down.
    EXPECT_EQ(frames[0].phase, CAPTION_PHASE_IN);
    EXPECT_EQ(frames[1].phase, CAPTION_PHASE_SHOW);
    EXPECT_EQ(frames[2].phase, CAPTION_PHASE_OUT);
    EXPECT_EQ(frames[3].phase, CAPTION_PHASE_IN);
}

TEST(CaptionAnimation, ConversionsNeverOverflowAnInt) {
    EXPECT_EQ(truncToInt(-0.9f), 0);
    EXPECT_EQ(truncToInt(2.99f), 2);
    EXPECT_EQ(truncToInt(1e20f), 2147483647);
    EXPECT_EQ(truncToInt(-1e20f), -2147483647 - 1);
    // 2000000000 / 1 * 2000000000 exceeds the int range, so the result saturates at INT_MAX.
    EXPECT_EQ(traceTimeline(2000000000, 1, 2000000000), 2147483647);
    EXPECT_EQ(clampAlpha(1277), 255);
    EXPECT_EQ(clampAlpha(-4), 0);
}

TEST(CaptionAnimation, ShowCountNearTheIntLimitStopsThereAndEndsShow) {
    CaptionState state;
    state.phase = CAPTION_PHASE_SHOW;
    // Ten below INT_MAX, adding 30 saturates at the limit instead of wrapping. INT_MAX > 5000 ends
    // Show, and Out starts from all 200 points.
    state.timeline = 2147483647 - 10;
    CaptionTimings timings;
    timings.totalPoints = 200;
    timings.show = 5000;
    stepCaption(state, timings, timings.totalPoints);
    EXPECT_EQ(state.timeline, 2147483647);
    EXPECT_EQ(state.phase, CAPTION_PHASE_OUT);
    EXPECT_EQ(state.revealed, 200);
}

// Contour k's strip gets the points of the running index that fall inside it plus one vertex,
// capped at its size. An empty contour gets 0. For revealed 250, the third contour starts at 100 +
// 99 = 199, so 250 - 199 + 1 = 52.
TEST(CaptionOutline, OneRunningIndexCutsTheContourItFallsIn) {
    const std::vector<int> sizes{100, 99, 100, 0, 100};
    struct Case {
        int revealed;
        std::vector<int> lengths;
    } cases[] = {
        {0, {1, 1, 1, 0, 1}},          // one vertex each: nothing visible
        {50, {51, 1, 1, 0, 1}},
        {99, {100, 1, 1, 0, 1}},       // first contour whole
        {100, {100, 1, 1, 0, 1}},      // index 100 is the second's first point
        {101, {100, 2, 1, 0, 1}},
        {199, {100, 99, 1, 0, 1}},
        {250, {100, 99, 52, 0, 1}},
        {398, {100, 99, 100, 0, 100}},
        {100000, {100, 99, 100, 0, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(revealedStripLengths(sizes, c.revealed), c.lengths) << "revealed " << c.revealed;
    }
}
