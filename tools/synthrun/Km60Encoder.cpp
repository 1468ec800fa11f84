/*
 * Turns a simulated scenario into a KM60 raw run file and the truth table that decoding it should
 * give. The km60 helpers pack sample records, the header and the three-record GPS block.
 * encodeKm60 first plans which locked fixes get a time pulse and a block, then writes the lead,
 * sample, block and tail records through encodeRecordRun. Last, it fills the truth rows, the fix
 * rows and the summary from the same plan and the same per-record acceleration averages, so the
 * file and its truth stay in step.
 */
#include "Km60Encoder.h"

#include "GpsFrame.h"
#include "Rng.h"
#include "RunSummary.h"
#include "Scenario.h"
#include "runfiles/RunFileFormat.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace km60 {

namespace {

// Speed codes count in steps of 0.8 mph, given here in km/h.
constexpr double kSpeedUnit = 0.8 * 1.609344; // km/h

// Splits one byte over bytes 0 and 1 of a record, high nibble first.
void putNibbles(Record &r, uint8_t b)
{
    r[0] = uint8_t(b >> 4);
    r[1] = uint8_t(b & 0x0F);
}

} // namespace

Record sampleRecord(const Sample &s)
{
    Record r{};
    r[0] = s.gpsFollows ? 0x04 : 0;
    r[1] = s.timePulse ? 0x04 : 0;
    tk40::putAccelerations(r, s.accelLong, s.accelLat);
    return r;
}

// The speed is rounded to the nearest step and held to 0 to 255: 100 kph divided by 1.2874752 is
// 77.67, which gives code 78.
uint8_t speedCode(double kph)
{
    return uint8_t(std::clamp(std::lround(kph / kSpeedUnit), 0L, 255L));
}

// Latitude and longitude become units of 1e-7 degree as 32-bit two's complement. They are spread,
// most significant part first, over bytes 4 and 3 and the nibble pairs of the three records, with
// the speed code in the nibbles of the first record.
std::array<Record, 3> gpsBlock(const Fix &f)
{
    const uint32_t lat = uint32_t(int32_t(std::llround(f.latitude * 1e7)));
    const uint32_t lon = uint32_t(int32_t(std::llround(f.longitude * 1e7)));
    std::array<Record, 3> b{};
    putNibbles(b[0], speedCode(f.kph));
    b[0][4] = uint8_t(lat >> 24);
    b[0][3] = uint8_t(lat >> 16);
    b[1][4] = uint8_t(lat >> 8);
    b[1][3] = uint8_t(lat);
    putNibbles(b[1], uint8_t(lon >> 24));
    b[2][4] = uint8_t(lon >> 16);
    b[2][3] = uint8_t(lon >> 8);
    putNibbles(b[2], uint8_t(lon));
    return b;
}

Record header(int samplesPerRecord)
{
    Record r{};
    r[0] = uint8_t(samplesPerRecord);
    return r;
}

} // namespace km60

namespace {

constexpr int kLeadRecords = 2; // the first two records of a run give no rows
constexpr int kTailRecords = 4; // nor do the last four

struct PlannedBlock {
    const GpsFix *fix;
    int32_t marker; // sample record of the time pulse
    int32_t delay;  // records from the pulse to the block
};

} // namespace

EncodedRun encodeKm60(const Scenario &sc, const Km60Options &options)
{
    // Samples past the last whole record are dropped by the integer division.
    const int s = std::clamp(options.samplesPerRecord, 1, 20);
    const int32_t q = sc.rows / s; // sample records
    Rng rng(sc.options.seed, 7);

    // Each fix: the pulse rises in the record of the fix and stays up to the
    // flagged record; the block follows 1 to 6 records after the pulse. A fix
    // too close behind the previous block is dropped; none near the end.
    std::vector<PlannedBlock> plan;
    int32_t free = 1; // first record that may carry a new pulse
    // At 10 Hz and 2 samples per record there are 5 records between fixes, so delays run 1 to 3.
    // The delay is never above 6 or below 1.
    const int periodRecords = int(std::floor(100.0 / sc.gpsHz / s));
    const int maxDelay = std::clamp(periodRecords - 2, 1, 6);
    for (const GpsFix &f : sc.fixes) {
        if (!f.lock)
            continue;
        const int32_t marker = f.row / s;
        // The delay is drawn before the fix can be dropped, so every locked fix advances the
        // random stream and reordering these steps changes later delays.
        const int32_t delay = rng.range(1, maxDelay);
        // A pulse may not start inside the previous pulse or block, and marker plus delay must
        // stay within q - 3, which keeps each block clear of the last sample records.
        if (marker < free || marker + delay > q - 3)
            continue;
        plan.push_back({&f, marker, delay});
        free = marker + delay + 1;
    }

    // Accelerations averaged over the samples of each record.
    auto averaged = [&](const Rows<float> &v, int32_t rec) {
        double sum = 0;
        for (int k = 0; k < s; ++k)
            sum += v[size_t(rec) * s + k];
        return sum / s;
    };

    Rows<uint8_t> records;
    // Each record is 8 bytes: the lead records, one per sample record, three per block, and the
    // tail records.
    records.reserve(size_t(kLeadRecords + q + 3 * plan.size() + kTailRecords) * 8);
    auto put = [&records](const km60::Record &r) { records.insert(records.end(), r.begin(), r.end()); };
    auto plain = [&](int32_t rec) {
        km60::Sample m;
        m.accelLong = averaged(sc.sensorLong, rec);
        m.accelLat = averaged(sc.sensorLat, rec);
        return m;
    };
    for (int i = 0; i < kLeadRecords; ++i)
        put(km60::sampleRecord(plain(0)));
    size_t next = 0;
    for (int32_t rec = 0; rec < q; ++rec) {
        km60::Sample m = plain(rec);
        // Skips plans whose flagged record is already behind. With marker 10 and delay 3, records
        // 10 to 12 carry the pulse, record 12 is flagged and the block follows it.
        while (next < plan.size() && plan[next].marker + plan[next].delay <= rec)
            ++next;
        const bool planned = next < plan.size() && rec >= plan[next].marker;
        m.timePulse = planned;
        m.gpsFollows = planned && rec == plan[next].marker + plan[next].delay - 1;
        put(km60::sampleRecord(m));
        if (m.gpsFollows) {
            const GpsFix &f = *plan[next].fix;
            for (const km60::Record &r : km60::gpsBlock({f.speed * 3.6, f.latitude, f.longitude}))
                put(r);
        }
    }
    for (int i = 0; i < kTailRecords; ++i)
        put(km60::sampleRecord(plain(std::max(q - 1, 0))));
    const int32_t recordCount = int32_t(records.size() / 8);

    EncodedRun out;
    out.file = runfile::encodeRecordRun(runfile::KM60Raw, km60::header(s), records.data(), recordCount);

    Truth &t = out.truth;
    // The truth accelerations are held to ±511/256 g.
    const double maxG = 511.0 / 256;
    const int cTime = t.addColumn("Time [s]", 2, 0.001, 0);
    const int cLong = t.addColumn("Accel Longitudinal [g]", 4, 0.0025, 0);
    const int cLat = t.addColumn("Accel Lateral [g]", 4, 0.0025, 0);
    const int cMph = t.addColumn("Speed [mph]", 3, 0.65, 0, -1);
    const int cKph = t.addColumn("Speed [kph]", 3, 0.65, 0, -1);
    const int cX = t.addColumn("Position X [m]", 3, 0.02, 0, 0);
    const int cY = t.addColumn("Position Y [m]", 3, 0.02, 0, 0);
    const int32_t rows = q * s;
    t.setRows(rows);
    // Every row of a record gets that record's average, since the file holds one value per record.
    for (int32_t rec = 0; rec < q; ++rec) {
        const float lon = float(std::clamp(averaged(sc.sensorLong, rec), -maxG, maxG));
        const float lat = float(std::clamp(averaged(sc.sensorLat, rec), -maxG, maxG));
        for (int k = 0; k < s; ++k) {
            const int32_t r = rec * s + k;
            t.values(cTime)[r] = float(r / 100.0);
            t.values(cLong)[r] = lon;
            t.values(cLat)[r] = lat;
        }
    }
    // A fix lands as many rows before the row being filled as its block came
    // records after the pulse, whatever the samples per record.
    for (size_t i = 0; i < plan.size(); ++i) {
        const GpsFix &f = *plan[i].fix;
        const GpsFix &origin = *plan.front().fix;
        // With 2 samples per record, marker 10 and delay 3, the row is 13 × 2 − 3 = 23. With one
        // sample per record, the row is the marker itself.
        const int32_t row = (plan[i].marker + plan[i].delay) * s - plan[i].delay;
        t.values(cKph)[row] = t.values(cMph)[row] = float(f.speed * 3.6);
        double x, y;
        // Positions are metres from the first planned fix, which therefore sits at 0, 0.
        mapXY(f.latitude, f.longitude, origin.latitude, origin.longitude, x, y);
        t.values(cX)[row] = float(x);
        t.values(cY)[row] = float(y);
        t.markRow(row);
    }

    t.add("family", QByteArray("KM60"));
    t.add("type_code", int64_t(runfile::KM60Raw));
    t.add("rows", int64_t(rows));
    t.add("records", int64_t(recordCount));
    t.add("samples_per_record", int64_t(s));
    t.add("gps_blocks", int64_t(plan.size()));
    // The origin fields are written only when some block was planned, since plan.front needs a
    // planned fix.
    if (!plan.empty()) {
        t.add("gps_origin_latitude", plan.front().fix->latitude, 7);
        t.add("gps_origin_longitude", plan.front().fix->longitude, 7);
    }
    addScenarioSummary(t, sc);
    addVehicleOptions(t, carOptions(sc, Family::KM60));
    return out;
}

} // namespace synth
