/*
 * Checks the summary run files written by writeSummaryRuns and the plausibility of the drives
 * behind them. Each .run file is a 12-byte header of three little-endian words followed by one
 * record of kRecordBytes, and its .truth.txt holds key=value lines. fieldsOf gives, for each test
 * kind, the offset, width, byte order and scale of every truth key, so the first test can decode
 * each field from the record and compare it with the truth's number. The second test checks the
 * six timed runs from timedRuns directly, without files.
 */
#include "RecordRows.h"
#include "SummaryRuns.h"
#include "support/TempDir.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace synth::summary;

namespace {

// The truth's key=value lines; the number of each value, its unit apart.
QMap<QByteArray, QByteArray> truthLines(const QByteArray &text)
{
    QMap<QByteArray, QByteArray> m;
    // A line without '=' or beginning with it is skipped, and a repeated key keeps its last value
    // because QMap::insert replaces.
    for (const QByteArray &line : text.split('\n'))
        if (const int eq = line.indexOf('='); eq > 0)
            m.insert(line.left(eq), line.mid(eq + 1));
    return m;
}

double number(const QMap<QByteArray, QByteArray> &t, const QByteArray &key)
{
    bool ok = false;
    // Only the text before the first space is parsed, so "12.34 s" gives 12.34; a missing key
    // leaves ok false, fails the expectation and returns 0.
    const double v = t.value(key).split(' ').front().toDouble(&ok);
    EXPECT_TRUE(ok) << key.constData() << " missing";
    return v;
}

int word(const QByteArray &b, int at, bool highFirst)
{
    const int first = uint8_t(b[at]), second = uint8_t(b[at + 1]);
    // E.g. bytes 05 DC read as 1500 high first and as 56325 low first.
    return highFirst ? first * 256 + second : first + second * 256;
}

// Where a truth key's value lies in the record: offset, width (1 or 2
// bytes), byte order and scale.
struct Field {
    QByteArray key;
    int at, width;
    bool highFirst;
    int scale;
};

std::vector<Field> peakFields(int base)
{
    // Offsets start one past base, so the byte at base itself is never compared; PeakG alone is a
    // single byte.
    return {{"PeakPower", base + 1, 2, true, 1},        {"PeakPowerSpeed", base + 3, 2, true, 10},
            {"PeakPowerTime", base + 5, 2, true, 100},  {"PeakG", base + 7, 1, true, 100},
            {"PeakGSpeed", base + 8, 2, true, 10},      {"PeakGTime", base + 10, 2, true, 100},
            {"PeakGDistance", base + 12, 2, true, 1},   {"PeakPowerDistance", base + 14, 2, true, 1}};
}

std::vector<Field> fieldsOf(int kind, int steps)
{
    std::vector<Field> f = {{"TestKind", 0, 1, true, 1},       {"VehicleMass", 4, 2, true, 1},
                            {"RollFactor", 6, 1, true, 1000},   {"TiltFactor", 7, 1, true, 1000},
                            {"Cda", 8, 2, true, 100},           {"RollingResistance", 10, 1, true, 1000},
                            {"SmoothingFactor", 11, 1, true, 1000}, {"UnitFlags", 32, 1, true, 1}};
    auto add = [&f](std::vector<Field> more) { f.insert(f.end(), more.begin(), more.end()); };
    // Kind 3 is the quarter mile: five stages of five bytes each from offset 35, with the reaction
    // time at 45, low byte first, sitting between Stage1 and Stage2.
    if (kind == 3) {
        f.push_back({"ReactionTime", 45, 2, false, 100});
        for (const auto &[name, at] : {std::pair{"RollOut", 35}, {"Stage1", 40}, {"Stage2", 49}, {"Stage3", 54}, {"Stage4", 59}})
            add({{name + QByteArray(".G"), at, 1, true, 100},
                 {name + QByteArray(".Time"), at + 1, 2, false, 100},
                 {name + QByteArray(".Speed"), at + 3, 2, true, 10}});
        // Speed stages hold a whole distance in place of a speed, and the peaks start at 80.
        for (const auto &[name, at] : {std::pair{"SpeedStage1", 65}, {"SpeedStage2", 70}})
            add({{name + QByteArray(".G"), at, 1, true, 100},
                 {name + QByteArray(".Time"), at + 1, 2, false, 100},
                 {name + QByteArray(".Distance"), at + 3, 2, true, 1}});
        add(peakFields(80));
    } else if (kind == 5) {
        add({{"TotalTime", 34, 2, false, 100}, {"StartSpeed", 40, 2, true, 10}, {"EndSpeed", 42, 2, true, 10}});
        // Step blocks are 16 bytes at 32 + 16 i with i from 1, so the first is at 48; the peaks
        // follow the last block, at 112 for four steps and 144 for six.
        for (int i = 1; i <= steps; ++i) {
            const QByteArray k = "StepBlock" + QByteArray::number(i);
            const int at = 32 + 16 * i;
            add({{k + ".G", at + 1, 1, true, 100},
                 {k + ".Time", at + 2, 2, false, 100},
                 {k + ".Distance", at + 4, 2, true, 1},
                 {k + ".Speed", at + 10, 2, true, 10},
                 {k + ".Power", at + 12, 2, true, 1}});
        }
        add(peakFields(48 + 16 * steps));
    } else {
        // Any other kind takes the over-distance layout, every word high byte first, with the
        // peaks at 48.
        add({{"TargetDistance", 33, 2, true, 1},
             {"FinalSpeed", 35, 2, true, 10},
             {"TimeTaken", 37, 2, true, 100},
             {"ReactionTime", 39, 2, true, 100}});
        add(peakFields(48));
    }
    return f;
}

} // namespace

// The files a decoder's end-to-end test reads: a summary run file holding the
// 1025 bytes the host keeps, and a truth whose every value is what the
// record's bytes hold.
TEST(SummaryRuns, FilesAndTheirTruthAgree)
{
    TempDir dir;
    SummaryRequest request;
    request.outDir = dir.file("out");
    request.seed = 4;
    // One request writes six runs, each as a .run file and a .truth.txt, giving twelve files.
    const synth::SynthResult res = writeSummaryRuns(request);
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    ASSERT_EQ(res.files.size(), 12);

    struct Expect {
        const char *name;
        int kind, flags, steps;
        const char *carName;
    };
    for (const Expect &e : {Expect{"quarter_mile_imperial", 3, 0x00, 0, "Hatchback 2.0 GT"},
                            Expect{"quarter_mile_metric", 3, 0xE0, 0, "Coup\u00e9 \u2013 1.8 T"},
                            Expect{"between_speeds_imperial", 5, 0x00, 4, "Hatchback 2.0 GT"},
                            Expect{"between_speeds_metric", 5, 0xE0, 6, "Coup\u00e9 \u2013 1.8 T"},
                            Expect{"over_distance_imperial", 7, 0x00, 0, "Hatchback 2.0 GT"},
                            Expect{"over_distance_metric", 7, 0xE0, 0, "Coup\u00e9 \u2013 1.8 T"}}) {
        SCOPED_TRACE(e.name);
        const QByteArray file = TempDir::read(dir.file(QStringLiteral("out/km60_%1.run").arg(e.name)));
        // Twelve header bytes come before the record; le32 reads the three words little-endian,
        // and the third is the record length less one, 1024.
        ASSERT_EQ(file.size(), 12 + kRecordBytes);
        EXPECT_EQ(le32(file, 0), 7576);
        EXPECT_EQ(le32(file, 4), 101);
        EXPECT_EQ(le32(file, 8), kRecordBytes - 1);
        const QByteArray record = file.mid(12);
        // Byte 0 is the test kind and byte 32 the unit flags: 0xE0 for the metric runs and 0 for
        // the imperial ones.
        EXPECT_EQ(record[0], e.kind);
        EXPECT_EQ(uint8_t(record[32]), e.flags);
        EXPECT_EQ(record.mid(1017), QByteArray(8, '\0'));

        const auto truth = truthLines(TempDir::read(dir.file(QStringLiteral("out/km60_%1.truth.txt").arg(e.name))));
        EXPECT_EQ(truth.value("file"), "km60_" + QByteArray(e.name) + ".run");
        EXPECT_EQ(truth.value("seed"), "4");
        EXPECT_EQ(truth.value("CarName"), QByteArray(e.carName));
        if (e.kind == 5) {
            // StepCount sets how many step blocks fieldsOf expects: 4 for the imperial run and 6
            // for the metric one.
            EXPECT_EQ(number(truth, "StepCount"), e.steps);
        }
        const std::vector<Field> fields = fieldsOf(e.kind, e.steps);
        for (const Field &f : fields) {
            // A single byte is read unsigned and its byte order is ignored; e.g. PeakPower stored
            // as 00 D7 high first reads as 215 at scale 1.
            const int stored = f.width == 1 ? uint8_t(record[f.at]) : word(record, f.at, f.highFirst);
            // The tolerance is tiny, so each truth value must be exactly the stored integer over
            // its scale; e.g. a time word of 1234 at scale 100 must appear as 12.34.
            EXPECT_NEAR(number(truth, f.key), double(stored) / f.scale, 1e-9) << f.key.constData();
        }
        // Every value of the truth is a field of the record (the file facts,
        // the name, the flags' parts and the step count apart).
        EXPECT_EQ(truth.size(), qsizetype(fields.size()) + 4 + 1 + 3 + (e.kind == 5 ? 1 : 0))
            << "keys: " << truth.keys().join(' ').constData();
    }
}

// The drives behave like a car: each stage later and faster than the one
// before, the same quarter mile in either set-up, steps from the start speed
// onwards, peaks inside the test.
TEST(SummaryRuns, TimedTestsArePlausibleAndAgreeAcrossUnits)
{
    // Seed 1, with the runs in pairs, imperial then metric: quarter mile, between speeds, over
    // distance, as the indexing below relies on.
    const std::vector<TimedRun> runs = timedRuns(1);
    ASSERT_EQ(runs.size(), 6u);
    const QuarterMile &qi = runs[0].result.quarterMile, &qm = runs[1].result.quarterMile;
    for (const QuarterMile *q : {&qi, &qm}) {
        const StageResult stages[] = {q->rollOut, q->stage1, q->stage2, q->stage3, q->stage4};
        for (size_t i = 1; i < 5; ++i) {
            EXPECT_GT(stages[i].time, stages[i - 1].time) << i;
            EXPECT_GT(stages[i].speed, stages[i - 1].speed) << i;
        }
        EXPECT_GT(q->speedStage1.time, 3);
        EXPECT_LT(q->speedStage1.time, q->speedStage2.time);
        EXPECT_GT(q->reactionTime, 0.3);
        EXPECT_LT(q->reactionTime, 0.7);
    }
    // 1/4 mile is 402.3 m: nearly the same time, the speed in kph.
    EXPECT_NEAR(qi.stage4.time, qm.stage4.time, 0.05);
    // Uses 1.609344 km to the mile, within 1 kph.
    EXPECT_NEAR(qi.stage4.speed * 1.609344, qm.stage4.speed, 1);
    EXPECT_GT(qi.stage4.time, 11);
    EXPECT_LT(qi.stage4.time, 15);
    // 0-100 kph (62 mph) takes longer than 0-60 mph and further (feet to metres).
    EXPECT_GT(qm.speedStage1.time, qi.speedStage1.time);
    EXPECT_GT(qm.speedStage1.distance, qi.speedStage1.distance * 0.3048);

    for (const TimedRun *run : {&runs[2], &runs[3]}) {
        const BetweenSpeeds &b = run->result.betweenSpeeds;
        // One step for every 10 units between start and end speed, so 30 to 70 gives four steps.
        ASSERT_EQ(b.steps.size(), size_t((b.endSpeed - b.startSpeed) / 10)) << run->key.constData();
        for (size_t i = 0; i < b.steps.size(); ++i) {
            // Step i ends at start + 10 (i + 1), so from 30 the steps end at 40, 50, 60 and 70.
            EXPECT_DOUBLE_EQ(b.steps[i].speed, b.startSpeed + 10 * double(i + 1));
            EXPECT_GT(b.steps[i].time, i ? b.steps[i - 1].time : 0);
            EXPECT_GT(b.steps[i].distance, i ? b.steps[i - 1].distance : 0);
            EXPECT_GT(b.steps[i].power, 0);
        }
        // Exact equality: the total time must be the last step's time itself.
        EXPECT_EQ(b.totalTime, b.steps.back().time);
        const PeakValues &p = run->result.peaks;
        EXPECT_GE(p.powerSpeed, b.startSpeed);
        EXPECT_LE(p.powerSpeed, b.endSpeed);
        EXPECT_LE(p.powerTime, b.totalTime);
    }
    const PeakValues &hp = runs[2].result.peaks, &kw = runs[3].result.peaks;
    // Uses 0.7457 kW to the horsepower, within 2.
    EXPECT_NEAR(hp.power * 0.7457, kw.power, 2) << "the same car's power in hp and kW";

    for (const TimedRun *run : {&runs[4], &runs[5]}) {
        const OverDistance &o = run->result.overDistance;
        // The target is the same number, 1000, in both unit set-ups.
        EXPECT_EQ(o.targetDistance, 1000);
        EXPECT_GT(o.timeTaken, 5);
        EXPECT_GT(run->result.peaks.powerDistance, 0);
        EXPECT_LT(run->result.peaks.powerDistance, 1000);
    }
    // 1000 m takes longer than 1000 ft.
    EXPECT_GT(runs[5].result.overDistance.timeTaken, runs[4].result.overDistance.timeTaken + 5);
}
