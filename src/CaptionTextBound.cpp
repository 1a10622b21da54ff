#include "CaptionTextBound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ofTrueTypeFont.h"

namespace {

constexpr std::size_t kSampleSpacing = CaptionTextIndex::sampleSpacing;
constexpr std::size_t kLineStartSpacing = 64;
// Code points in a row that leave the pen where it stands and are kept.
constexpr std::size_t kStillMax = 8;
constexpr double kNoReach = -std::numeric_limits<double>::infinity();

// The byte of the line feed that ends the line starting at `start`, or the
// text's end.
std::size_t lineEnd(const std::string& text, std::size_t start) {
    const std::size_t found = text.find('\n', start);
    return found == std::string::npos ? text.size() : found;
}

std::size_t lineStart(const std::string& text, const CaptionTextIndex& index, std::size_t line) {
    std::size_t pos = index.lineStarts[line / kLineStartSpacing];
    for (std::size_t k = line % kLineStartSpacing; k > 0; --k) pos = lineEnd(text, pos) + 1;
    return pos;
}

using Sample = CaptionTextIndex::Sample;

// The pen's walk along one line, as drawing lays it out. It samples the
// line as it goes past the samples known so far, and can start at a sample
// or leap over samples that leave the pen where it stands.
struct LineWalk {
    const std::string& text;
    const CaptionTextAdvance& advance;
    CaptionTextIndex& index;
    std::size_t line;
    std::size_t start;
    std::size_t end;
    std::vector<Sample>* samples = nullptr;  // the line's, once it has any

    std::size_t byte;
    double pen = 0;
    double reach = kNoReach;
    std::uint32_t previous = 0;
    std::size_t count = 0;    // code points taken since the line's start
    bool sinceMoved = false;  // one taken since the last sample moved the pen

    // The code point at `byte`, where the one after it starts, and how far
    // it moves the pen: looked at, not taken yet.
    std::uint32_t code = 0;
    std::size_t after = 0;
    float move = 0;

    LineWalk(const std::string& t, const CaptionTextAdvance& a, CaptionTextIndex& i, std::size_t l, std::size_t s)
        : text(t), advance(a), index(i), line(l), start(s), end(lineEnd(t, s)), byte(s) {
        const auto found = index.samples.find(line);
        if (found != index.samples.end()) samples = &found->second;
    }

    void look() {
        after = byte;
        code = ofUTF8NextCodePoint(text, after);
        move = advance(previous, code);
    }
    void take() {
        reach = std::max(reach, std::max(pen, pen + move));
        pen += move;
        // Drawing skips control codes without forgetting the letter before.
        if (code >= 32) previous = code;
        byte = after;
        sinceMoved = sinceMoved || move != 0.0f;
        if (++count % kSampleSpacing == 0) sample();
        // Measured to its end, the line's last stretch is known too.
        if (byte == end && samples && count / kSampleSpacing == samples->size() - 1 &&
            samples->back().byte != end) {
            samples->back().moves = sinceMoved;
            samples->push_back({byte, pen, reach, previous, false});
        }
    }
    void sample() {
        if (!samples) {
            samples = &index.samples[line];
            samples->push_back({start, 0.0, kNoReach, 0, false});
        }
        if (count / kSampleSpacing == samples->size()) {
            samples->back().moves = sinceMoved;
            samples->push_back({byte, pen, reach, previous, false});
        }
        sinceMoved = false;
    }
    void jumpTo(std::size_t s) {
        const Sample& at = (*samples)[s];
        byte = at.byte;
        pen = at.pen;
        reach = at.reach;
        previous = at.previous;
        count = s * kSampleSpacing;
        sinceMoved = false;
    }
    // Goes past code points that leave the pen where it stands, up to the
    // next one that moves it (looked at) or the line's end.
    void passStill() {
        while (byte < end) {
            if (samples && count % kSampleSpacing == 0) {
                // The last sample is the line's end or where measuring
                // stopped: what follows it is not known.
                const std::size_t last = samples->size() - 1;
                std::size_t s = count / kSampleSpacing;
                if (s < last) {
                    while (s < last && !(*samples)[s].moves) ++s;
                    jumpTo(s);
                }
            }
            look();
            if (move != 0.0f) return;
            take();
        }
    }
};

std::size_t clampLine(double line, std::size_t lineCount) {
    if (!(line > 0.0)) return 0;
    if (line >= static_cast<double>(lineCount)) return lineCount;
    return static_cast<std::size_t>(line);
}

struct LineRange {
    std::size_t first, end;
};

// Lines stacked down from baseline 0 whose baselines come within two line
// heights of the reach from `top` to `bottom`, widened as across.
LineRange linesDown(double top, double bottom, double height, double lineHeight, std::size_t lineCount) {
    const double from = std::max(0.0, top - height);
    const double to = std::max(height, bottom);
    const double first = from > 0.0 ? std::floor(from / lineHeight) - 1.0 : 0.0;
    return {clampLine(first, lineCount), clampLine(std::floor(to / lineHeight) + 2.0, lineCount)};
}

}  // namespace

bool operator==(const CaptionTextView& a, const CaptionTextView& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.linesUpToo == b.linesUpToo;
}
bool operator!=(const CaptionTextView& a, const CaptionTextView& b) { return !(a == b); }

bool operator==(const CaptionTextLine& a, const CaptionTextLine& b) {
    return a.line == b.line && a.x == b.x && a.text == b.text;
}

CaptionTextIndex indexCaptionText(const std::string& text) {
    CaptionTextIndex index;
    std::size_t start = 0;
    for (std::size_t line = 0;; ++line) {
        if (line % kLineStartSpacing == 0) index.lineStarts.push_back(start);
        const std::size_t end = lineEnd(text, start);
        if (end == text.size()) {
            index.lineCount = line + 1;
            return index;
        }
        start = end + 1;
    }
}

CaptionTextBound boundCaptionText(const std::string& text, CaptionTextIndex& index, const CaptionTextView& view,
                                  float lineHeight, const CaptionTextAdvance& advance) {
    CaptionTextBound bound;
    bound.view = view;
    if (!(lineHeight > 0.0f) || !std::isfinite(lineHeight) || !(view.width >= 0.0f) || !(view.height >= 0.0f) ||
        !std::isfinite(view.width) || !std::isfinite(view.height)) {
        if (!text.empty()) bound.lines.push_back({0, 0.0f, text});
        bound.length = captionTextLength(text);
        return bound;
    }
    const double lh = lineHeight;
    const double width = view.width, height = view.height;
    // A caption at no place (a settings file may say so) is kept as at the
    // window's corner: bounded, and nothing of it is drawn anyway.
    const double left = std::isfinite(view.left) ? view.left : 0.0;
    const double top = std::isfinite(view.top) ? view.top : 0.0;

    const double keepFrom = std::max(0.0, left - width);
    const double keepTo = std::max(width, left + width) + lh;
    const double perLineLimit = std::ceil(8.0 * (width + std::clamp(left, 0.0, width)) / lh) + 1.0;
    const std::size_t perLine = perLineLimit < static_cast<double>(text.size())
                                    ? static_cast<std::size_t>(perLineLimit)
                                    : text.size() + 1;

    // The lines that may show: down from the first, and up when asked.
    std::vector<LineRange> ranges{linesDown(top, top + height, height, lh, index.lineCount)};
    if (view.linesUpToo) {
        const LineRange up = linesDown(-top - height, -top, height, lh, index.lineCount);
        if (up.end <= ranges[0].first) {
            ranges.insert(ranges.begin(), up);
        } else if (up.first >= ranges[0].end) {
            ranges.push_back(up);
        } else {
            ranges[0] = {std::min(up.first, ranges[0].first), std::max(up.end, ranges[0].end)};
        }
    }

    // Lines left out after kept ones count as cut when they hold more than
    // their line feeds; lines before the first kept one lie a window or more
    // out of sight toward the text's start, like code points before the
    // span's start: a text no longer than the window loses them too when
    // far enough out of sight.
    std::size_t doneLine = 0, doneByte = 0;
    bool walked = false;
    for (const LineRange& range : ranges) {
        if (range.first >= range.end) continue;
        std::size_t start = range.first == doneLine ? doneByte : lineStart(text, index, range.first);
        if (walked && start - doneByte > range.first - doneLine) bound.cut = true;
        walked = true;
        for (std::size_t line = range.first; line < range.end; ++line) {
            LineWalk walk(text, advance, index, line, start);
            if (walk.samples && keepFrom > 0.0) {
                // Leap to the last sample before which nothing comes near.
                const std::vector<Sample>& samples = *walk.samples;
                const auto past = std::partition_point(samples.begin(), samples.end(), [&](const Sample& s) {
                    return s.reach + lh <= keepFrom;
                });
                walk.jumpTo(static_cast<std::size_t>(past - samples.begin()) - 1);
            }
            while (walk.byte < walk.end) {
                walk.look();
                if (std::max(walk.pen, walk.pen + walk.move) + lh > keepFrom) break;
                walk.take();
            }

            CaptionTextLine kept{line, 0.0f, {}};
            std::size_t movers = 0, still = 0;
            bool stopped = false;
            while (walk.byte < walk.end) {
                walk.look();
                if (walk.pen >= keepTo) {
                    stopped = true;
                    break;
                }
                if (walk.move != 0.0f) {
                    if (movers == perLine) {
                        stopped = true;
                        break;
                    }
                    ++movers;
                    still = 0;
                } else if (still == kStillMax) {
                    walk.passStill();
                    continue;
                } else {
                    ++still;
                }
                if (kept.text.empty())
                    kept.x = static_cast<float>(walk.pen + walk.move - advance(0, walk.code));
                kept.text += ofUTF8FromCodePoint(walk.code);
                ++bound.length;
                walk.take();
            }
            if (stopped) {
                walk.passStill();
                if (walk.byte < walk.end) bound.cut = true;
            }
            if (!kept.text.empty()) bound.lines.push_back(std::move(kept));
            start = walk.end + 1;
        }
        doneLine = range.end;
        doneByte = start;
    }
    if (walked && doneLine < index.lineCount && text.size() - doneByte > index.lineCount - 1 - doneLine)
        bound.cut = true;
    return bound;
}

std::string captionTextShown(const CaptionTextBound& bound) {
    std::string shown;
    std::size_t line = 0;
    for (const CaptionTextLine& kept : bound.lines) {
        shown.append(kept.line - line, '\n');
        shown += kept.text;
        line = kept.line;
    }
    return shown;
}

std::size_t captionTextLength(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}
