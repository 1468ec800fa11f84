#include "processing/Decoders.h"

#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/RunStore.h"
#include "processing/DecoderSupport.h"
#include "processing/GpsMaths.h"
#include "processing/Tk40Decoder.h"

#include <algorithm>

// The KM60 meter's record: 8 bytes standing for 1 to 20 rows of 10 ms (the
// first header byte), offsets 0 to 7.
//   sample record: 0 bit 2 GPS block flag (the next three records are a
//   fix); 1 bit 2 GPS time pulse, whose rising edge marks the fix's record;
//   3 and 4 longitudinal and lateral acceleration with their whole g and
//   sign bits in 7, as in the TK40 record.
//   GPS record: 0 and 1 bits 3..0 the high and low nibble of one byte;
//   3 and 4 one byte each.
// A fix, records G0 to G2, most significant byte first: speed = nibble byte
// of G0 in 0.8 mph; latitude = G0[4] G0[3] G1[4] G1[3]; longitude = nibble
// byte of G1, G2[4], G2[3], nibble byte of G2; both signed, 1e-7 degree.
namespace {

constexpr int kGpsRecords = 3;
constexpr int64_t kMaxFixLag = 10; // records between the time pulse and its fix

uint8_t nibbleByte(const uint8_t *rec) { return uint8_t((rec[0] & 15) << 4 | (rec[1] & 15)); }

double degrees(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    const uint32_t v = uint32_t(b0) << 24 | uint32_t(b1) << 16 | uint32_t(b2) << 8 | b3;
    return double(int32_t(v)) * 1e-7;
}

bool pulse(const uint8_t *rec) { return rec[1] & 4; }
bool blockFlag(const uint8_t *rec) { return rec[0] & 4; }

class Km60Run {
public:
    Km60Run(AppContext &ctx, int32_t r) : ctx(ctx), runNo(r), run(ctx.store.run(r)), raw(ctx.store.RawData) {}
    void decode();

private:
    void ProcessGps();
    void ProcessNorm();

    AppContext &ctx;
    int32_t runNo;
    RunRecord &run;
    const RawBytes &raw;

    int64_t R = 0;
    int64_t row = 0; // from RunStart
    int64_t last = 0;
    int64_t marker = -1;
    bool originSet = false;
    int64_t dropped = 0;
    ChannelOut time, accLong, accLat; // from the run's first row
    FixChannels fix;
};

void Km60Run::ProcessNorm()
{
    trapErrors(ctx, "ProcessNorm", [&] {
        if (row > last) {
            ++dropped;
            return;
        }
        if (time.active)
            time.col[row] = static_cast<float>(row / 100.0);
        if (accLat.active) {
            accLat.col[row] = tk40::ExtractLatAccel(raw, R);
            accLong.col[row] = tk40::ExtractLongAccel(raw, R);
        }
    });
}

void Km60Run::ProcessGps()
{
    trapErrors(ctx, "ProcessGps", [&] {
        const uint8_t *g0 = raw.record(R), *g1 = raw.record(R + 1), *g2 = raw.record(R + 2);
        const float kmh = static_cast<float>(nibbleByte(g0) * 0.8 * 1.609344);
        const double lat = degrees(g0[4], g0[3], g1[4], g1[3]);
        const double lon = degrees(nibbleByte(g1), g2[4], g2[3], nibbleByte(g2));
        GpsOriginPoint &origin = ctx.store.GpsOrigin;
        if (!originSet) {
            originSet = true;
            origin = {lon, lat};
        }
        // The offset counts records but is taken as rows, whatever the
        // samples per record.
        const int64_t offset = marker != -1 && R - marker < kMaxFixLag ? R - marker : 0;
        const int64_t fixRow = row - offset;
        if (ctx.logging())
            ctx.DebugLog(QStringLiteral("GPS fix: offset=") + QString::number(offset) + QStringLiteral(" speed=") +
                         QString::number(kmh) + QStringLiteral(" lat=") + QString::number(lat, 'f', 7) +
                         QStringLiteral(" lon=") + QString::number(lon, 'f', 7));
        if (fixRow < 0 || fixRow > last) {
            ++dropped;
            return;
        }
        fix.putSpeed(fixRow, kmh);
        double x = 0, y = 0;
        GpsCoord_FractDegree(lat, lon, origin.Latitude, origin.Longitude, x, y);
        fix.putPosition(fixRow, x, y);
    });
}

void Km60Run::decode()
{
    RunStore &s = ctx.store;
    run.Notes.clear();
    s.SavedGpsOrigin = s.GpsOrigin;
    int samples = run.RawHeader[0];
    if (samples == 0 || samples > 20)
        samples = 1;
    if (run.Length < 1 || run.RunStart < 1 || run.RunEnd > s.RunData.lastRow()) {
        ctx.DebugLog(QStringLiteral("Run ") + QString::number(runNo) + QStringLiteral(" has no rows to decode into"));
        return;
    }
    time = ChannelOut::bind(ctx, ch::Time, run.RunStart);
    accLong = ChannelOut::bind(ctx, ch::AccelLong, run.RunStart);
    accLat = ChannelOut::bind(ctx, ch::AccelLat, run.RunStart);
    fix = FixChannels(ctx, run.RunStart);
    last = int64_t(run.RunEnd) - run.RunStart;
    const DecodeProgress progress(run.Length);

    // The first two and the last four records give no rows; the row count
    // of AllocateRunArray follows the same rule.
    const int64_t start = run.RawStart;
    const int64_t end = std::min<int64_t>(run.RawEnd, raw.upper());
    for (R = start; R <= end; ++R) {
        progress.show(ctx, R - start);
        if (!(R > start + 1 && R < end - 3))
            continue;
        if (!pulse(raw.record(R - 1)) && pulse(raw.record(R)))
            marker = R;
        if (blockFlag(raw.record(R - 1))) {
            ProcessGps();
            R += kGpsRecords;
        }
        for (int k = 0; k < samples; ++k, ++row)
            ProcessNorm();
    }
    if (dropped > 0)
        ctx.DebugLog(QString::number(dropped) + QStringLiteral(" rows and fixes of run ") + QString::number(runNo) +
                     QStringLiteral(" fell outside its rows and were dropped"));
    run.Notes = QStringLiteral("Data Downloaded from Velmora's Performance Meter");
}

} // namespace

void ConvertRawToRunData_KM60(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "ConvertRawToRunData_KM60", [&] { Km60Run(ctx, r).decode(); });
}
