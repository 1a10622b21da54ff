#include "ofPolylineStroke.h"

#include <algorithm>
#include <cmath>

namespace {

struct V2 {
    float x, y;
};

V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }

// Points closer than this are one point; far below a pixel.
constexpr float kSamePoint = 1e-4f;
// Points closer than this to the line through their neighbours add nothing
// one could see to a stroke; dropping them saves most of the triangles of a
// densely resampled line.
constexpr float kStraightEnough = 0.05f;
// Mitres longer than this many half-widths become bevels.
constexpr float kMiterLimit = 4.0f;

// Builds the mesh one cross-section at a time: two vertices on the outer
// edges of the fringe, each with how far across the stroke it lies.
class Builder {
public:
    Builder(ofStrokeMesh& mesh, float outer) : mesh_(mesh), outer_(outer) {}

    // A section through `at`: its +normal side at `plus` times the outer
    // half-width, the other side at -`minus` times it (offsets scaled as
    // mitres are), each side pulled in by its share (1: not at all).
    void section(V2 at, V2 plus, float plusShare, V2 minus, float minusShare, float alpha = 1.0f) {
        const V2 a = at + plus * (outer_ * plusShare);
        const V2 b = at - minus * (outer_ * minusShare);
        const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
        mesh_.vertices.push_back({a.x, a.y, 0.5f - 0.5f * plusShare, alpha});
        mesh_.vertices.push_back({b.x, b.y, 0.5f + 0.5f * minusShare, alpha});
        if (count_ > 0) connect(previous_, base);
        else first_ = base;
        previous_ = base;
        ++count_;
    }
    void section(V2 at, V2 offset, float alpha = 1.0f) { section(at, offset, 1.0f, offset, 1.0f, alpha); }

    // Joins the last section back to the first.
    void close() {
        if (count_ > 2) connect(previous_, first_);
    }

private:
    void connect(std::uint32_t s, std::uint32_t t) { mesh_.indices.insert(mesh_.indices.end(), {s, s + 1, t + 1, s, t + 1, t}); }

    ofStrokeMesh& mesh_;
    float outer_;
    std::uint32_t previous_ = 0, first_ = 0;
    int count_ = 0;
};

// Keeps the points that take the line further than kStraightEnough from the
// chord between kept points (Douglas-Peucker, without recursion); the ends
// stay.
std::vector<V2> straightened(const std::vector<V2>& p) {
    if (p.size() < 3) return p;
    std::vector<char> keep(p.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<std::size_t, std::size_t>> runs{{0, p.size() - 1}};
    while (!runs.empty()) {
        const auto [first, last] = runs.back();
        runs.pop_back();
        if (last <= first + 1) continue;
        const V2 chord = p[last] - p[first];
        const float length = std::sqrt(dot(chord, chord));
        float worst = -1.0f;
        std::size_t worstAt = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const V2 off = p[i] - p[first];
            const float d = length > 0.0f ? std::fabs(chord.x * off.y - chord.y * off.x) / length
                                          : std::sqrt(dot(off, off));
            if (d > worst) {
                worst = d;
                worstAt = i;
            }
        }
        if (worst > kStraightEnough) {
            keep[worstAt] = 1;
            runs.push_back({first, worstAt});
            runs.push_back({worstAt, last});
        }
    }
    std::vector<V2> out;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (keep[i]) out.push_back(p[i]);
    return out;
}

template <class T>
void reserveMore(std::vector<T>& v, std::size_t extra) {
    const std::size_t needed = v.size() + extra;
    if (needed > v.capacity()) v.reserve(std::max(needed, 2 * v.capacity()));
}

}  // namespace

float ofStrokeCoverageAcross(float across, float width, float fringe) {
    const float outer = (width + fringe) * 0.5f;
    const float fromEdge = (0.5f - std::fabs(across - 0.5f)) * 2.0f * outer;  // pixels in from the outer edge
    if (!(fringe > 0.0f)) return fromEdge > 0.0f ? 1.0f : 0.0f;
    return std::clamp(fromEdge / fringe, 0.0f, 1.0f);
}

void ofAppendStroke(const std::vector<ofPoint>& points, bool closed, float width, float fringe, ofStrokeMesh& mesh) {
    if (!(width > 0.0f) || !std::isfinite(width)) return;
    if (!(fringe >= 0.0f) || !std::isfinite(fringe)) fringe = 0.0f;

    std::vector<V2> p;
    p.reserve(points.size());
    for (const ofPoint& q : points) {
        const V2 v{q.x, q.y};
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        if (!p.empty() && std::fabs(v.x - p.back().x) <= kSamePoint && std::fabs(v.y - p.back().y) <= kSamePoint)
            continue;
        p.push_back(v);
    }
    // A line that comes back to its start is a loop: joined there, not capped.
    if (p.size() > 2 && std::fabs(p.front().x - p.back().x) <= kSamePoint &&
        std::fabs(p.front().y - p.back().y) <= kSamePoint) {
        p.pop_back();
        closed = true;
    }
    p = straightened(p);
    const std::size_t n = p.size();
    if (n < 2) return;
    if (n == 2) closed = false;

    // A line thinner than the fringe keeps the fringe's width and gives up
    // coverage instead, so thin lines fade rather than break up.
    float core = 1.0f;
    if (width < fringe) {
        core = width / fringe;
        width = fringe;
    }
    mesh.width = width;
    mesh.fringe = fringe;
    mesh.strength = core;
    const float outer = (width + fringe) * 0.5f;

    // Unit direction and length of each segment (segment i runs from p[i]).
    const std::size_t segments = closed ? n : n - 1;
    std::vector<V2> dir(segments);
    std::vector<float> len(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        const V2 d = p[(i + 1) % n] - p[i];
        len[i] = std::sqrt(dot(d, d));
        dir[i] = d * (1.0f / len[i]);
    }
    const auto normal = [](V2 d) { return V2{d.y, -d.x}; };

    // One mesh takes every contour of a text: an exact reserve per contour
    // would copy the whole mesh each time, so growth stays geometric.
    reserveMore(mesh.vertices, 2 * (n + 4));
    reserveMore(mesh.indices, 6 * (n + 4));
    Builder b(mesh, outer);

    for (std::size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i == n - 1)) {
            // Butt end: solid up to the point, the fringe beyond it.
            const V2 d = i == 0 ? dir[0] : dir[segments - 1];
            const V2 nm = normal(d);
            const V2 beyond = i == 0 ? p[i] - d * fringe : p[i] + d * fringe;
            if (i == 0) {
                if (fringe > 0.0f) b.section(beyond, nm, 0.0f);
                b.section(p[i], nm);
            } else {
                b.section(p[i], nm);
                if (fringe > 0.0f) b.section(beyond, nm, 0.0f);
            }
            continue;
        }
        const std::size_t in = i == 0 ? segments - 1 : i - 1;
        const V2 d0 = dir[in], d1 = dir[i % segments];
        const V2 n0 = normal(d0), n1 = normal(d1);
        V2 miter = (n0 + n1) * 0.5f;
        const float m2 = dot(miter, miter);  // cos² of half the turn
        if (m2 > 1e-6f) miter = miter * (1.0f / m2);  // reaches the offset lines
        // Beyond the limit the mitre would stick out: bevel the outside.
        const bool bevel = m2 * kMiterLimit * kMiterLimit < 1.0f;
        // The inside keeps its mitre, pulled towards the point where it would
        // reach past half of a neighbouring segment: the sections on either
        // side of a segment then never fold over each other, however short
        // it is.
        float inside = 0.0f;
        if (m2 > 1e-6f) {
            const float reach = outer * std::sqrt(std::max(0.0f, 1.0f / m2 - 1.0f));
            const float room = 0.5f * std::min(len[in], len[i % segments]);
            inside = reach > room ? room / reach : 1.0f;
        }
        // Turning towards -normal puts the +normal side outside.
        const bool plusOutside = d0.x * d1.y - d0.y * d1.x > 0.0f;
        if (!bevel) {
            if (plusOutside) b.section(p[i], miter, 1.0f, miter, inside);
            else b.section(p[i], miter, inside, miter, 1.0f);
            continue;
        }
        if (plusOutside) {
            b.section(p[i], n0, 1.0f, miter, inside);
            b.section(p[i], n1, 1.0f, miter, inside);
        } else {
            b.section(p[i], miter, inside, n0, 1.0f);
            b.section(p[i], miter, inside, n1, 1.0f);
        }
    }
    if (closed) b.close();
}
