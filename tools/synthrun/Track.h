#pragma once

#include <cstdint>
#include <vector>

namespace synth {

class Rng;

// One stretch of the circuit: a straight (curvature 0) or a circular arc.
struct TrackSegment {
    double start = 0;     // lap distance where it begins, m
    double length = 0;    // m
    double curvature = 0; // 1/m; positive turns clockwise (the compass heading grows)
    double x = 0, y = 0;  // position where it begins, m east and north of the origin
    double heading = 0;   // compass heading where it begins, radians from north towards east
};

// Where the circuit is at one lap distance.
struct TrackPose {
    double x = 0, y = 0;
    double heading = 0;   // radians, compass
    double curvature = 0; // 1/m, signed as in TrackSegment
};

// A closed circuit of straights and corners around the origin (0, 0). Lap
// distance 0 is the start line, in the middle of the longest straight.
class Track {
public:
    // Every corner's radius lies in this range (m).
    static constexpr double kMinRadius = 25.0;
    static constexpr double kMaxRadius = 80.0;

    static Track generate(Rng &rng);

    double length() const { return m_length; }
    const std::vector<TrackSegment> &segments() const { return m_segments; }

    // The pose at a lap distance; any distance is taken modulo the lap.
    TrackPose at(double distance) const;
    // Curvature at a lap distance; any distance is taken modulo the lap.
    double curvatureAt(double distance) const;
    // The segment index holding a lap distance (already in [0, length)).
    int segmentAt(double lapDistance) const;
    static TrackPose poseOn(const TrackSegment &s, double along);

private:
    std::vector<TrackSegment> m_segments;
    double m_length = 0;
};

} // namespace synth
