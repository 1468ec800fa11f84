#pragma once

#include "Rows.h"

#include <array>
#include <cstdint>
#include <vector>

namespace synth {

// The rows a correct decoder of a TK7 or KW60 packet stream fills, driven by
// the packets as the logger sends them (their values, not their bytes) and
// by the rules that place them:
// - a time stamp starts a row at (stamp - first stamp) / 100 s; a stamp up to
//   9 samples ahead fills the skipped rows with their time only, one 10 or
//   more ahead takes the next row without reproducing the gap; a repeated or
//   earlier stamp (fewer than 10 back) moves back to its row, one further back
//   is ignored and its packets land in the current row;
// - on a stamp in step, every channel still 0 in the new row takes the value
//   of the row before (sample and hold);
// - GPS packets belong to the row of the last rising edge of the time pulse,
//   when that lies 1 to 39 rows before the current row;
// - rows left after the last stamp up to the run's end get their time.
// Rows count from 0 at the run's first row, the run being the first one loaded.
class StreamTruth {
public:
    enum Column {
        Time,
        AccelLong,
        AccelLat,
        EngineSpeed,
        SpeedMph,
        SpeedKph,
        PositionX,
        PositionY,
        Analogue1, Analogue2, Analogue3, Analogue4, Analogue5, Analogue6, Analogue7,
        PowerSupply,
        Frequency1,
        Beacon,
        SpeedAccuracy, // claimed at the rows of a GPS fix only
        PosAccuracy,   // claimed at the rows of a GPS fix only
        TimeOfWeek,    // claimed at the rows of a GPS fix only
        SerialBytes,
        ColumnCount
    };

    // kw60: GPS speed packets do not write the speed channels, and these
    // start at 0 rather than at the no-sample marker -1 (no GPS speed step
    // follows), so they hold from the row before as the other channels do.
    // ignitionPulsesPerRev: the vehicle option, limited as the decoder limits it.
    // Only the columns marked in `kept` are held; values for others are dropped.
    StreamTruth(bool kw60, double ignitionPulsesPerRev, int32_t expectedRows, const std::array<bool, ColumnCount> &kept);

    void timeStamp(uint32_t hundredths);
    // A channel value for the current row.
    void set(Column c, double value);
    void engineFrequency(double hz);
    void wheelSpeed(double kph); // the speed input: km/h and mph
    void timePulse(bool on);
    void position(double latitude, double longitude, double accuracy);
    void gpsSpeed(double metresPerSecond, double accuracy);
    void timeOfWeek(double ms);
    void serialBytes(int count) { set(SerialBytes, count); }

    // Closes the run: rows after the last stamp's, up to the furthest, get their time.
    void finish();

    int32_t row() const { return m_row; }
    // Rows of the run: the furthest row a time stamp reached, plus 1 (a stamp
    // going back at the end does not give up the rows already filled).
    int32_t rows() const { return m_lastIndex + 1; }
    // The row of the current GPS fix when a GPS packet now would be taken, else -1.
    int32_t fixRow() const;
    bool hasOrigin() const { return m_haveOrigin; }
    double originLatitude() const { return m_originLat; }
    double originLongitude() const { return m_originLon; }
    // A column's rows; after finish() exactly rows() of them.
    const Rows<float> &values(Column c) const { return m_cols[c]; }
    Rows<float> takeValues(Column c) { return std::move(m_cols[c]); }
    // Rows that received a GPS fix (position, speed or time of week).
    const std::vector<int32_t> &fixRows() const { return m_fixRows; }
    // The sample, counted from the first time stamp, that each row holds:
    // the one whose stamp started it, or for a row that got its time only,
    // the sample of that time. After finish() exactly rows() of them.
    const std::vector<int32_t> &samples() const { return m_samples; }

private:
    void ensure(int32_t row);
    float &at(Column c, int32_t row);

    bool m_kw60;
    double m_pulsesPerRev;
    std::array<bool, ColumnCount> m_kept;
    Rows<float> m_cols[ColumnCount];
    float m_dropped = 0;
    int32_t m_size = 0; // rows held, at least those reached

    bool m_firstStamp = true;
    int64_t m_t0 = 0;
    int64_t m_index = -1;
    int32_t m_row = 0;
    int32_t m_lastIndex = -1;

    int32_t m_marker = -1;
    bool m_pulse = false;
    bool m_haveOrigin = false;
    double m_originLat = 0, m_originLon = 0;
    std::vector<int32_t> m_fixRows;
    std::vector<int32_t> m_samples;

    void holds(int32_t row, int64_t sample);
};

} // namespace synth
