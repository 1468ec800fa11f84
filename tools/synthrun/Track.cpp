#include "Track.h"

#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace synth {

namespace {

constexpr double kPi = M_PI;
constexpr double kMinStraight = 30.0; // shortest straight left between two corners, m
constexpr double kMinTurn = 20.0 * kPi / 180.0;
constexpr double kMaxTurn = 140.0 * kPi / 180.0;

double wrapAngle(double a)
{
    while (a > kPi)
        a -= 2 * kPi;
    while (a <= -kPi)
        a += 2 * kPi;
    return a;
}

struct Vertex {
    double x, y;
    double turn = 0;   // signed heading change at the corner, radians
    double radius = 0; // m
    double tangent() const { return radius * std::tan(std::fabs(turn) / 2); }
};

// A star-shaped polygon around the origin with its corners rounded off: its
// vertices at rising bearings, one or two of its edges bent in towards the
// origin so that the circuit turns both ways. Returns false when this draw
// does not make a usable circuit.
bool drawPolygon(Rng &rng, std::vector<Vertex> &v)
{
    const int corners = rng.range(5, 7);
    const bool clockwise = rng.uniform() < 0.5;
    v.clear();
    for (int i = 0; i < corners; ++i) {
        const double bearing = 2 * kPi * (i + rng.uniform(-0.25, 0.25)) / corners;
        const double dist = rng.uniform(130.0, 300.0);
        v.push_back({dist * std::sin(bearing), dist * std::cos(bearing)});
    }
    for (int bends = rng.range(1, 2); bends > 0; --bends) {
        const int i = rng.range(0, int(v.size()) - 1);
        const Vertex &a = v[size_t(i)], &b = v[(size_t(i) + 1) % v.size()];
        const double keep = rng.uniform(0.55, 0.75);
        v.insert(v.begin() + i + 1, Vertex{(a.x + b.x) / 2 * keep, (a.y + b.y) / 2 * keep});
    }
    if (!clockwise)
        std::reverse(v.begin(), v.end());
    const int n = int(v.size());
    for (int i = 0; i < n; ++i) {
        const Vertex &a = v[(i + n - 1) % n], &b = v[i], &c = v[(i + 1) % n];
        const double in = std::atan2(b.x - a.x, b.y - a.y);
        const double out = std::atan2(c.x - b.x, c.y - b.y);
        v[i].turn = wrapAngle(out - in);
        if (std::fabs(v[i].turn) < kMinTurn || std::fabs(v[i].turn) > kMaxTurn)
            return false;
        v[i].radius = rng.uniform(Track::kMinRadius, Track::kMaxRadius);
    }
    // Shrink the radii where two corners' tangents do not fit on their edge.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < n; ++i) {
            Vertex &a = v[i], &b = v[(i + 1) % n];
            const double edge = std::hypot(b.x - a.x, b.y - a.y);
            const double need = a.tangent() + b.tangent();
            const double room = edge - kMinStraight;
            if (room <= 0)
                return false;
            if (need > room) {
                const double f = room / need;
                a.radius *= f;
                b.radius *= f;
            }
        }
    }
    return std::all_of(v.begin(), v.end(), [](const Vertex &x) { return x.radius >= Track::kMinRadius; });
}

} // namespace

TrackPose Track::poseOn(const TrackSegment &s, double along)
{
    TrackPose p;
    p.curvature = s.curvature;
    if (s.curvature == 0.0) {
        p.heading = s.heading;
        p.x = s.x + along * std::sin(s.heading);
        p.y = s.y + along * std::cos(s.heading);
    } else {
        // Heading grows with curvature; integrating (sin h, cos h) over the arc.
        p.heading = s.heading + s.curvature * along;
        p.x = s.x + (std::cos(s.heading) - std::cos(p.heading)) / s.curvature;
        p.y = s.y + (std::sin(p.heading) - std::sin(s.heading)) / s.curvature;
    }
    return p;
}

Track Track::generate(Rng &rng)
{
    std::vector<Vertex> v;
    int attempts = 0;
    while (!drawPolygon(rng, v)) {
        if (++attempts > 10000)
            throw std::runtime_error("no circuit could be drawn");
    }
    const int n = int(v.size());

    // Pieces in driving order, starting after the corner at vertex 0: the
    // straight from vertex i's corner exit to vertex i+1's entry, then that corner.
    struct Piece {
        double length, curvature;
    };
    std::vector<Piece> pieces;
    double startX = 0, startY = 0, startHeading = 0;
    for (int i = 0; i < n; ++i) {
        const Vertex &a = v[i], &b = v[(i + 1) % n];
        const double edge = std::hypot(b.x - a.x, b.y - a.y);
        const double heading = std::atan2(b.x - a.x, b.y - a.y);
        if (i == 0) {
            startX = a.x + a.tangent() * std::sin(heading);
            startY = a.y + a.tangent() * std::cos(heading);
            startHeading = heading;
        }
        pieces.push_back({edge - a.tangent() - b.tangent(), 0.0});
        const double sign = b.turn > 0 ? 1.0 : -1.0;
        pieces.push_back({b.radius * std::fabs(b.turn), sign / b.radius});
    }

    // Start the lap in the middle of the longest straight: split it in two and
    // rotate the list so its second half comes first.
    int longest = 0;
    for (int i = 0; i < int(pieces.size()); i += 2)
        if (pieces[i].length > pieces[longest].length)
            longest = i;
    std::vector<Piece> ordered;
    ordered.push_back({pieces[longest].length / 2, 0.0});
    for (int k = 1; k < int(pieces.size()); ++k)
        ordered.push_back(pieces[(longest + k) % pieces.size()]);
    ordered.push_back({pieces[longest].length / 2, 0.0});

    // Walk the pieces from the polygon's start point to find the start line.
    TrackSegment walker{0, 0, 0, startX, startY, startHeading};
    for (int k = 0; k < longest; ++k) {
        walker.length = pieces[k].length;
        walker.curvature = pieces[k].curvature;
        const TrackPose end = poseOn(walker, walker.length);
        walker.x = end.x;
        walker.y = end.y;
        walker.heading = end.heading;
    }
    walker.length = pieces[longest].length / 2;
    walker.curvature = 0;
    const TrackPose line = poseOn(walker, walker.length);

    Track t;
    TrackSegment seg{0, 0, 0, line.x, line.y, line.heading};
    for (const Piece &p : ordered) {
        seg.length = p.length;
        seg.curvature = p.curvature;
        t.m_segments.push_back(seg);
        const TrackPose end = poseOn(seg, seg.length);
        seg.start += seg.length;
        seg.x = end.x;
        seg.y = end.y;
        seg.heading = end.heading;
    }
    t.m_length = seg.start;
    return t;
}

int Track::segmentAt(double d) const
{
    auto it = std::upper_bound(m_segments.begin(), m_segments.end(), d,
                               [](double value, const TrackSegment &s) { return value < s.start; });
    return std::max(0, int(it - m_segments.begin()) - 1);
}

namespace {
double wrapDistance(double d, double length)
{
    d = std::fmod(d, length);
    return d < 0 ? d + length : d;
}
} // namespace

TrackPose Track::at(double distance) const
{
    const double d = wrapDistance(distance, m_length);
    const TrackSegment &s = m_segments[segmentAt(d)];
    return poseOn(s, d - s.start);
}

double Track::curvatureAt(double distance) const
{
    return m_segments[segmentAt(wrapDistance(distance, m_length))].curvature;
}

} // namespace synth
