// fuzz_seeds <folder>: writes the first inputs of each target into
// <folder>/<target>/: short synthetic runs of every family (raw_run_file),
// analysis files saved from them (analysis_file), configuration files and
// build options (config_file), user channel definitions (user_channels),
// summary records of each kind (summary_record), the hex files of the tests
// (hex_file), graph definitions files (user_graphs), summary templates
// (summary_template), numbers (number_text), UBX frames among NMEA text
// (ubx_frames), stretches of the example TK7 run's packet stream
// (tk7_live_packets) and meter frames (km60_frames). A leading byte picks a
// target's chunk size or grids where it takes one.
// scripts/fuzz adds the example runs and vehicle options.
#include "FuzzSupport.h"

#include "SynthRun.h"
#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"
#include "gpsconfig/UbxTransport.h"
#include "graphs/UserGraphs.h"
#include "runfiles/ViewBlocks.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/LoadDataOps.h"
#include "runfiles/RunFileFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An analysis of the given raw run files, processed, as the program saves it.
QByteArray analysisOf(Family family, const QStringList &runs)
{
    fuzz::Context c(family);
    for (const QString &run : runs)
        LoadDataFromFile(c.ctx(), run);
    const QString path = fuzz::writeFile(QStringLiteral("seed-analysis.run"), {});
    SaveAllDataToFile(c.ctx(), path);
    return fuzz::readFile(path);
}

QByteArray withLead(uint8_t lead, const QByteArray &bytes) { return QByteArray(1, char(lead)) + bytes; }

QByteArray ubxFrame(uint8_t cls, uint8_t id, const QByteArray &payload)
{
    QByteArray frame = makeUbxFrame(cls, id, payload);
    frame[0] = char(0xB5);
    frame[1] = char(0x62);
    AddUbxChecksum(frame);
    return frame;
}

// A meter frame: the flags byte, the two fractions and the carriage return.
QByteArray meterFrame(float longitudinal, float lateral)
{
    const auto fraction = [](float g) { return char(int(std::fabs(g) * 256) % 256); };
    uint8_t flags = 0;
    if (std::fabs(longitudinal) >= 1)
        flags |= 0x10;
    if (std::fabs(lateral) >= 1)
        flags |= 0x20;
    if (lateral > 0)
        flags |= 0x40;
    if (longitudinal < 0)
        flags |= 0x80;
    return QByteArray(1, char(flags)) + fraction(longitudinal) + fraction(lateral) + '\r';
}

// The seeds of the readers of hex files, graph definitions, templates,
// numbers and the devices' frames.
bool writeReaderSeeds(const QString &out)
{
    bool ok = true;
    const QString source = QStringLiteral(VELMORA_SOURCE_DIR);
    const auto put = [&](const char *target, const char *name, const QByteArray &bytes) {
        ok = ok && ::put(out + QLatin1Char('/') + QLatin1String(target) + QLatin1Char('/') + QLatin1String(name), bytes);
    };

    // Hex files: the tests' fixture, with LF line ends, and damaged.
    const QByteArray hex = fuzz::readFile(source + QStringLiteral("/tests/fixtures/reflash/small.hex"));
    ok = ok && !hex.isEmpty();
    put("hex_file", "small.hex", hex);
    put("hex_file", "small-lf.hex", QByteArray(hex).replace("\r\n", "\n"));
    put("hex_file", "damaged.hex", ":0100000001FE\n:0100000001FF\n:020000021000EC\n:00000001FF\n:00000001FF\n");

    // Graph definitions: an XY graph and a bar chart; a graph named as the
    // start marker; a file cut inside a graph.
    const QByteArray xy = graphs::graphRecords(graphs::kUserGraphXY, QStringLiteral("Speed"),
                                               runfile::graphBlockValues({}));
    const QByteArray bars = graphs::graphRecords(graphs::kUserGraphBarChart, QStringLiteral("Gears"),
                                                 runfile::barChartBlockValues({}));
    const QByteArray marker = graphs::graphRecords(graphs::kUserGraphXY, graphs::kGraphStartMarker,
                                                   runfile::graphBlockValues({}));
    put("user_graphs", "two.cfg", xy + bars);
    put("user_graphs", "named-as-marker.cfg", marker + xy);
    put("user_graphs", "cut.cfg", xy.left(5 * graphs::kGraphDefRecordBytes + 17));

    // Templates over grids of 4 x 4 and 4 x 4 (lead byte 0xFF).
    put("summary_template", "tags", withLead(0xFF, "0-30: <a,3,1> s\r\n30-0: <d,1,3> m\r\n<a,+2.9, 1>|<b,x,->|<a,9,9>"));
    put("summary_template", "lines", withLead(0xFF, QByteArray("one\rtwo\nthree\r\n<a,1\r,1> open <a,1,") + "\x80\xe9"));

    // Numbers: singles (1.5E-05, 0.026, -1E+20, 3.402823E+38, a subnormal)
    // and sample times typed.
    QByteArray singles;
    for (float v : {1.5e-5f, 0.026f, -1e20f, 3.4028235e38f, 1e-40f, 1234567.5f, -0.0f}) {
        char b[4];
        std::memcpy(b, &v, 4);
        singles.append(b, 4);
    }
    put("number_text", "singles", singles);
    put("number_text", "sample-time", "0.026");
    put("number_text", "sample-time-comma", "  1,5 s");

    // UBX: a poll's answer (CFG-RATE) among NMEA text and an acknowledgement,
    // waited for as class 06 id 08 in chunks of 7.
    const QByteArray rate = ubxFrame(0x06, 0x08, QByteArray("\xC8\x00\x01\x00\x01\x00", 6));
    const QByteArray ack = ubxFrame(0x05, 0x01, QByteArray("\x06\x08", 2));
    const QByteArray nmea = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    put("ubx_frames", "answer", QByteArray("\x06\x06\x08", 3) + nmea + ack + rate.left(9) + nmea + rate + nmea);

    // TK7 packets: stretches of the example run's stream (after its 12-byte
    // header), in chunks of 64 and 1.
    const QByteArray tk7 = fuzz::readFile(source + QStringLiteral("/examples/tk7_seed1.run"));
    ok = ok && tk7.size() > 12 + 3000;
    put("tk7_live_packets", "start", withLead(0x7F, tk7.mid(12, 1500)));
    put("tk7_live_packets", "middle", withLead(0x01, tk7.mid(tk7.size() / 2, 1500)));

    // Meter frames: a second of them, after a cut frame, in chunks of 5.
    QByteArray frames = meterFrame(0.5f, -0.25f).left(2);
    for (int k = 0; k < 100; ++k)
        frames += meterFrame(1.9f * float(std::sin(k / 10.0)), 1.5f * float(std::cos(k / 7.0)));
    put("km60_frames", "second", withLead(4, frames));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;

    // Twelve seconds of the same drive by every family, the streams with their faults.
    synth::SynthRequest request;
    request.scenario.minutes = 0.2;
    request.families = {Family::TK40, Family::TK7, Family::KW60, Family::KM60};
    const QTemporaryDir synthrun;
    request.outDir = synthrun.path();
    request.writeTruth = false;
    synth::parseFaults(QStringLiteral("all"), request.faults, nullptr);
    const synth::SynthResult runs = synth::writeRuns(request);
    ok = ok && runs.ok;
    for (const QString &file : runs.files) {
        const QFileInfo info(file);
        const QString target = info.suffix() == QLatin1String("run") ? QStringLiteral("raw_run_file")
                                                                     : QStringLiteral("config_file");
        ok = ok && put(out + QLatin1Char('/') + target + QLatin1Char('/') + info.fileName(), fuzz::readFile(file));
        if (info.suffix() == QLatin1String("run")) {
            const Family family = fuzz::familyOfFile(fuzz::readFile(file), Family::TK40);
            ok = ok && put(out + QStringLiteral("/analysis_file/") + info.fileName(), analysisOf(family, {file}));
        }
    }

    // An empty analysis, and one holding a run without rows beside a real one.
    ok = ok && put(out + QStringLiteral("/analysis_file/empty.run"), analysisOf(Family::TK7, {}));
    const QString real = fuzz::writeFile(QStringLiteral("real.run"), fuzz::smallRawRun(Family::KM60));
    const uint8_t four[32] = {};
    const QString tiny =
        fuzz::writeFile(QStringLiteral("tiny.run"), runfile::encodeRecordRun(runfile::KM60Raw, {1}, four, 4));
    ok = ok && put(out + QStringLiteral("/analysis_file/no-rows.run"), analysisOf(Family::KM60, {real, tiny}));

    // Configuration files as the writers leave them, and as hands edit them.
    const QByteArray odd = "\"RunPath\",\"C:\\runs, old\"\r\nMass , 750.5\r\ne\"\re\ne\r\n\"Big\",\"100000000000000000000\"\r\n"
                           "\"Small\",\"0.0000000000000000001\"\r\n\"U:Ratio\",\"-1\"\r\n\"\",\"stray\"\r\n"
                           "\"Path\",\"/home/\xc5\x81ukasz\"\r\n\"open,\"never closed";
    ok = ok && put(out + QStringLiteral("/config_file/odd.cfg"), odd);
    ok = ok && put(out + QStringLiteral("/config_file/BuildOptions.cfg"), "0,0,0");
    ok = ok && put(out + QStringLiteral("/config_file/BuildOptions-lines.cfg"), "2\r\n3\r\n1\r\n");

    // User channel definitions.
    const std::vector<UserVarDefinition> defs = {
        {QStringLiteral("Ratio"), QStringLiteral("VAR_06/(VAR_10+1)"), false},
        {QStringLiteral("Drag"), QStringLiteral("0.5*CdA*VAR_08^2+Roll*Mass*9.81"), false},
        {QStringLiteral("Mix"), QStringLiteral("if(VAR_02>0,sin(VAR_04),CAR_1)+Temp*Press/Humid"), true},
        {QStringLiteral("Empty"), QString(), false},
    };
    ok = ok && put(out + QStringLiteral("/user_channels/four.cfg"), userVarsBytes(defs));
    ok = ok && put(out + QStringLiteral("/user_channels/one.cfg"), userVarsBytes({defs[0]}));

    // Summary records: a quarter mile, 30 to 70 mph in four steps, a metric
    // time over 402 m, and a meter's erased record.
    auto summary = [](int size, std::initializer_list<std::pair<int, QByteArray>> parts) {
        QByteArray r(size, '\0');
        for (const auto &[at, bytes] : parts)
            r.replace(at, bytes.size(), bytes);
        return r;
    };
    const QByteArray quarterMile = summary(96, {{0, "\x03"}, {45, QByteArray("\x2D\x00", 2)},
                                                {59, "\x28\xD2\x04\x04\x53"}, {81, "\x01\x2C\x02\x58"}});
    const QByteArray betweenSpeeds = summary(128, {{0, "\x05"}, {34, "\xC8\x01"}, {40, "\x01\x2C\x02\xBC"},
                                                   {58, "\x01\x90"}, {74, "\x01\xF4"}, {90, "\x02\x58"},
                                                   {106, "\x02\xBC"}});
    const QByteArray overDistance = summary(64, {{0, "\x07"}, {32, "\x60\x01\x92\x03\xE8\x05\x3F"}});
    ok = ok && put(out + QStringLiteral("/summary_record/quarter-mile"), quarterMile);
    ok = ok && put(out + QStringLiteral("/summary_record/between-speeds"), betweenSpeeds);
    ok = ok && put(out + QStringLiteral("/summary_record/over-distance"), overDistance);
    ok = ok && put(out + QStringLiteral("/summary_record/erased"), QByteArray(1025, '\xFF'));

    ok = ok && writeReaderSeeds(out);

    if (!ok)
        std::fprintf(stderr, "fuzz_seeds: could not write every seed into %s\n", argv[1]);
    return ok ? 0 : 1;
}
