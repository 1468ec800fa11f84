#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// The records that the run store keeps and the analysis file stores. Field
// order is the order in which the files hold them.

// One run: its rows in the sample matrix, its range of raw data and its
// descriptions.
struct RunRecord {
    QString Name;
    int32_t RunStart = 0;   // first row in RunData
    int32_t RunEnd = 0;     // last row in RunData
    int32_t RawStart = 0;   // first record (record layout) or byte (stream layout)
    int32_t RawEnd = 0;     // last record or byte
    int32_t Length = 0;     // rows: RunEnd - RunStart + 1
    QString Reserved;       // always empty
    QString CarFile;        // car file path, empty for the current vehicle options, or "0".."3" (KM60)
    QString Notes;          // written during processing
    QString UserComments;
    std::array<uint8_t, 8> RawHeader{}; // header row of a record-layout run
    float AmbientPressure = 0;    // kPa, 0 = unset
    float AmbientTemperature = 0; // deg C, 0 = unset
    float AmbientHumidity = 0;    // %, 0 = unset

    bool operator==(const RunRecord &) const = default;
};

// One entry of the channel table.
struct VarTableEntry {
    QString Name;       // with its unit in brackets, e.g. "Speed [kph]"
    bool Active = false;
    int32_t Column = 0; // column of RunData
    bool Available = false;

    bool operator==(const VarTableEntry &) const = default;
};

// A growable array of the analysis file: elements with their lower bound.
// An array "without storage" has no elements and hasStorage false.
template <class T>
struct BoundedArray {
    int32_t lowerBound = 0;
    std::vector<T> items;
    bool hasStorage = true;

    bool operator==(const BoundedArray &) const = default;
};

// A summary run of the KM60 meter: its name and the meter's summary record.
struct SummaryRun {
    QString Name;
    BoundedArray<uint8_t> Data{0, {}, false};

    bool operator==(const SummaryRun &) const = default;
};

// The crossings of one track marker by one run: rows 1..Count of Samples.
struct TrackMarkerCrossing {
    int32_t Count = 0;
    BoundedArray<int32_t> Samples{0, {0}, true};

    bool operator==(const TrackMarkerCrossing &) const = default;
};

// A line across the track in map metres. An empty Name marks a free slot;
// a leading "#" marks the lap marker. Crossings has one list per run 0..NumRuns.
struct TrackMarker {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    QString Name;
    BoundedArray<TrackMarkerCrossing> Crossings{0, {}, false};

    bool operator==(const TrackMarker &) const = default;
};

// A measurement (entries 1..89) or sector (90..100) definition.
struct MeasurementDef {
    QString Kind;        // kind of measurement, or the sector's name
    QString Variable;    // channel name
    QString StartMarker; // track marker names
    QString EndMarker;

    bool operator==(const MeasurementDef &) const = default;
};

// A stretch of one run drawn wide on the track map.
struct HighlightedSection {
    bool Active = false;
    int32_t Run = 0;
    int32_t FirstSample = 0;
    int32_t LastSample = 0;

    bool operator==(const HighlightedSection &) const = default;
};

// The longitude and latitude about which GPS positions become map metres
// (ddmm.mmmm in TK40 builds, decimal degrees otherwise).
struct GpsOriginPoint {
    double Longitude = 0;
    double Latitude = 0;

    bool operator==(const GpsOriginPoint &) const = default;
};

// The reference lap of the map built without GPS.
struct ReferenceLapRecord {
    int32_t Run = 1;
    int32_t PointCount = 0;
    std::vector<float> X{0.0f};
    std::vector<float> Y{0.0f};
    float Length = 0;
    int32_t BeaconsPerLap = 0;
    std::vector<float> SectionLengths{0.0f};
};
