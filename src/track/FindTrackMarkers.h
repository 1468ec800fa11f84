#pragma once

#include <cstdint>
#include <vector>

class AppContext;

// Beacon passes and laps of a run mapped without GPS.
//
// A beacon pass is a row whose "Track Side Beacon [-]" is exactly 1 while the
// row before is not; the passes of a run are numbered from 0. The distance
// driven between two passes ("Distance [km]", in metres) is a section. The
// passes are matched against a lap of reference sections (BeaconsPerLap of
// them, the last closing the lap), allowing for missed and spurious passes,
// and filed into a BeaconTable lap by lap.
namespace track {

// The sample row of each beacon pass of each lap: lap entries 0..LapCount-1,
// beacons 0..BeaconsPerLap-1 of each; 0 where no pass was filed. Beacon 0 of
// a lap is the pass where the lap's first reference section begins.
struct BeaconTable {
    int32_t LapCount = 0; // 0: a table without laps
    int32_t BeaconsPerLap = 0;
    std::vector<int32_t> Rows;

    // The row of beacon k of the lap, where k = BeaconsPerLap means beacon 0
    // of the next lap; 0 for a lap entry beyond the table.
    int32_t row(int32_t lap, int32_t k) const;
    // Files a pass; a lap entry beyond the table takes none.
    void set(int32_t lap, int32_t k, int32_t sampleRow);
    int32_t lastLap() const { return LapCount - 1; }
    void reset(int32_t laps, int32_t beacons);
};

// True when the test length lies within 3 % and 20 m of the reference length
// (both bounds strict). The tolerance scales with the first argument.
bool TestLapDistance(float refLength, float testLength);

// Finds the passes of run r, chooses the pass from which the passes best
// follow the reference sections (refLengths when useRef, otherwise each
// candidate's own next sections), and builds the table from there. The table
// has no laps when the run has fewer than BeaconsPerLap + 3 passes, when
// BeaconsPerLap (the reference lap's) is below 2, when the distance does not
// grow from the first pass to the last, or when useRef is set and
// refLengths does not hold BeaconsPerLap sections.
void ExtractValidMarkers(AppContext &ctx, int32_t r, BeaconTable &table, const std::vector<float> &refLengths,
                         bool useRef);

// Files the passes of run r lap by lap against the reference sections (one
// per beacon of a lap), from the first section that matches the first
// reference section: a too short section is joined to the next, a too long
// one spans as many reference sections as it covers.
void BuildBeaconTable(AppContext &ctx, BeaconTable &table, const std::vector<float> &refSections, int32_t r);

// The first and last row of run r; false when the run has no rows inside
// the sample matrix (row 0 belongs to no run).
bool runRowsInMatrix(const AppContext &ctx, int32_t r, int32_t &first, int32_t &last);

// The beacon passes of run r (rows), at most BeaconsPerLap * 500 + 1 of them;
// later passes are ignored.
std::vector<int32_t> findBeaconPasses(const AppContext &ctx, int32_t r, int32_t beaconsPerLap);

} // namespace track
