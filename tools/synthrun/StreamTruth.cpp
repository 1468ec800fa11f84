#include "StreamTruth.h"

#include "GpsFrame.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

constexpr float kNone = NAN;

// Columns that the sample-and-hold step carries into a new row when 0 there.
// Time is written by the stamp itself; the GPS accuracy and time-of-week
// columns are claimed at fix rows only, so their other rows are not modelled.
bool held(StreamTruth::Column c)
{
    return c != StreamTruth::Time && c != StreamTruth::SpeedAccuracy && c != StreamTruth::PosAccuracy &&
           c != StreamTruth::TimeOfWeek;
}

float initialValue(StreamTruth::Column c, bool kw60)
{
    switch (c) {
    case StreamTruth::SpeedMph:
    case StreamTruth::SpeedKph:
        // What clearing a run's rows leaves in the speed channels for the GPS
        // speed step; no such step follows a KW60's decoder, which starts
        // them at 0 like every other channel (and so holds them alike).
        return kw60 ? 0 : -1;
    case StreamTruth::SpeedAccuracy:
    case StreamTruth::PosAccuracy:
    case StreamTruth::TimeOfWeek:
        return kNone;
    default:
        return 0;
    }
}

} // namespace

StreamTruth::StreamTruth(bool kw60, double ignitionPulsesPerRev, int32_t expectedRows,
                         const std::array<bool, ColumnCount> &kept)
    : m_kw60(kw60), m_pulsesPerRev(std::clamp(ignitionPulsesPerRev, 0.1, 20.0)), m_kept(kept)
{
    m_kept[Time] = true;
    ensure(std::max(expectedRows, 1) + 63);
}

void StreamTruth::ensure(int32_t row)
{
    if (row < m_size)
        return;
    // Grow in steps: rows arrive one at a time.
    const int32_t size = std::max(row + 1, m_size + m_size / 2 + 1024);
    for (int c = 0; c < ColumnCount; ++c)
        if (m_kept[c])
            m_cols[c].resize(size_t(size), initialValue(Column(c), m_kw60));
    m_size = size;
}

float &StreamTruth::at(Column c, int32_t row)
{
    ensure(row);
    return m_kept[c] ? m_cols[c][size_t(row)] : m_dropped;
}

void StreamTruth::timeStamp(uint32_t value)
{
    if (m_firstStamp) {
        m_firstStamp = false;
        m_index = -1;
        m_t0 = value;
    }
    ++m_index;
    const int64_t d = int64_t(value) - m_t0;
    // The next row, with its time and what it lacks from the row before. A
    // sample 10 or more ahead of the count takes it too (the gap closes up).
    auto nextRow = [&] {
        m_row = int32_t(m_index);
        at(Time, m_row) = float(m_index / 100.0);
        holds(m_row, d);
        if (m_row > 0)
            for (int c = 0; c < ColumnCount; ++c)
                if (m_kept[c] && held(Column(c)) && m_cols[c][size_t(m_row)] == 0)
                    m_cols[c][size_t(m_row)] = m_cols[c][size_t(m_row) - 1];
    };
    if (d == m_index) {
        nextRow();
    } else if (d > m_index) {
        if (d - m_index >= 10) {
            nextRow();
        } else {
            for (int64_t r = m_index; r <= d; ++r) {
                at(Time, int32_t(r)) = float(r / 100.0);
                holds(int32_t(r), r);
            }
            m_index = d;
            m_row = int32_t(d);
        }
    } else if (d - m_index > -10) {
        m_index = d;
        m_row = int32_t(std::max<int64_t>(d, 0));
        holds(m_row, d);
    }
    m_lastIndex = std::max(m_lastIndex, m_row);
}

void StreamTruth::holds(int32_t row, int64_t sample)
{
    if (row < 0)
        return;
    if (size_t(row) >= m_samples.size())
        m_samples.resize(std::max(size_t(row) + 1, m_samples.size() * 3 / 2 + 1024), -1);
    m_samples[size_t(row)] = int32_t(sample);
}

void StreamTruth::set(Column c, double value)
{
    at(c, m_row) = float(value);
}

void StreamTruth::engineFrequency(double hz)
{
    set(EngineSpeed, hz * 60 / m_pulsesPerRev);
}

void StreamTruth::wheelSpeed(double kph)
{
    set(SpeedKph, kph);
    set(SpeedMph, kph * 0.621371192);
}

void StreamTruth::timePulse(bool on)
{
    // Rows are numbered from the run's first row, which the store numbers 1.
    if (!m_pulse && on && m_row + 1 > 1)
        m_marker = m_row;
    m_pulse = on;
}

int32_t StreamTruth::fixRow() const
{
    if (m_marker < 0)
        return -1;
    const int32_t behind = m_row - m_marker;
    return behind >= 1 && behind <= 39 ? m_marker : -1;
}

void StreamTruth::position(double latitude, double longitude, double accuracy)
{
    const int32_t r = fixRow();
    if (r < 0)
        return;
    at(PosAccuracy, r) = float(accuracy);
    if (accuracy < 150) {
        if (!m_haveOrigin) {
            m_haveOrigin = true;
            m_originLat = latitude;
            m_originLon = longitude;
        }
        double x, y;
        mapXY(latitude, longitude, m_originLat, m_originLon, x, y);
        at(PositionX, r) = float(x);
        at(PositionY, r) = float(y);
        at(PosAccuracy, r) = float(std::min(accuracy / 2, 1000.0));
    }
    m_fixRows.push_back(r);
}

void StreamTruth::gpsSpeed(double metresPerSecond, double accuracy)
{
    const int32_t r = fixRow();
    if (r < 0)
        return;
    at(SpeedAccuracy, r) = float(std::min(accuracy, 1000.0));
    if (!m_kw60 && accuracy < 1.8)
        at(SpeedKph, r) = at(SpeedMph, r) = float(metresPerSecond * 3.6);
    m_fixRows.push_back(r);
}

void StreamTruth::timeOfWeek(double ms)
{
    const int32_t r = fixRow();
    if (r < 0)
        return;
    at(TimeOfWeek, r) = float(ms);
    m_fixRows.push_back(r);
}

void StreamTruth::finish()
{
    const int32_t end = std::max(m_lastIndex, 0);
    for (int32_t r = m_row + 1; r <= end; ++r) {
        at(Time, r) = float(r / 100.0);
        holds(r, r);
    }
    ensure(end);
    m_samples.resize(size_t(end) + 1, -1);
    for (int c = 0; c < ColumnCount; ++c)
        if (m_kept[c])
            m_cols[c].resize(size_t(end) + 1);
    m_size = end + 1;
}

} // namespace synth
