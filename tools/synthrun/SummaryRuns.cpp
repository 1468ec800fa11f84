/*
 * Writes synthetic summary-run files. Each timed run from timedRuns(seed) is encoded as a record
 * and wrapped into a summary run file, and a key=value truth text can be written beside it.
 * TruthLines builds that text one line at a time. It picks its unit suffixes once from the run's
 * Units, so every speed, distance and power line of a run uses the same units. truthText writes a
 * fixed header, then the fields of the one result kind the run holds, then the peak values.
 * writeSummaryRuns creates the output directory first and stops at the first file that fails to
 * write.
 */
#include "SummaryRuns.h"

#include "Truth.h"
#include "common/SafeFile.h"
#include "runfiles/RunFileFormat.h"

#include <QDir>
#include <QFileInfo>

namespace synth::summary {

namespace {

// Collects truth lines in m_out. The three suffix pointers are chosen once in the constructor, so
// the per-field helpers need no Units.
class TruthLines {
public:
    // The distance flag chooses between metres and feet. It never chooses kilometres, even when
    // distanceInKm is set.
    explicit TruthLines(const Units &u)
        : speed(u.speedInKph ? " kph" : " mph"), distance(u.distanceInKm ? " m" : " ft"),
          power(u.powerInKw ? " kW" : " hp")
    {
    }

    void text(const QByteArray &key, const QByteArray &value) { m_out += key + '=' + value + '\n'; }
    // formatFixed writes the digits into buf and returns the end pointer, so the text length is
    // that pointer minus buf. For example, key "Cda", decimals 2 and unit " m2" give a line of the
    // form "Cda=<value with two decimals> m2".
    void number(const QByteArray &key, double v, int decimals, const char *unit = "")
    {
        char buf[48];
        m_out += key + '=' + QByteArray(buf, int(formatFixed(buf, v, decimals) - buf)) + unit + '\n';
    }

    void time(const QByteArray &key, double v) { number(key, v, 2, " s"); }
    void g(const QByteArray &key, double v) { number(key, v, 2, " g"); }
    void speedOf(const QByteArray &key, double v) { number(key, v, 1, speed); }
    void distanceOf(const QByteArray &key, double v) { number(key, v, 0, distance); }
    void powerOf(const QByteArray &key, double v) { number(key, v, 0, power); }

    // Sub-keys are appended with a dot, so stage("Stage4", s) yields Stage4.G, Stage4.Time and
    // Stage4.Speed lines.
    void stage(const QByteArray &key, const StageResult &s)
    {
        g(key + ".G", s.g);
        time(key + ".Time", s.time);
        speedOf(key + ".Speed", s.speed);
    }
    void speedStage(const QByteArray &key, const SpeedStageResult &s)
    {
        g(key + ".G", s.g);
        time(key + ".Time", s.time);
        distanceOf(key + ".Distance", s.distance);
    }
    void peaks(const PeakValues &p)
    {
        powerOf("PeakPower", p.power);
        speedOf("PeakPowerSpeed", p.powerSpeed);
        time("PeakPowerTime", p.powerTime);
        distanceOf("PeakPowerDistance", p.powerDistance);
        g("PeakG", p.g);
        speedOf("PeakGSpeed", p.gSpeed);
        time("PeakGTime", p.gTime);
        distanceOf("PeakGDistance", p.gDistance);
    }

    // Moves the accumulated text out. Call it once, after every line has been added.
    QByteArray take() { return std::move(m_out); }

private:
    const char *speed, *distance, *power;
    QByteArray m_out;
};

} // namespace

QByteArray truthText(const TimedRun &run, const QString &fileName, uint64_t seed)
{
    const SummaryResult &r = run.result;
    const MeterVehicle &v = r.vehicle;
    TruthLines t(r.units);
    t.text("file", fileName.toUtf8());
    // The type code and record size are written as whole numbers through the same number path as
    // measured values.
    t.number("type_code", runfile::KM60Summary, 0);
    t.number("record_bytes", kRecordBytes, 0);
    t.number("seed", double(seed), 0);
    t.number("TestKind", int(r.kind), 0);
    t.text("CarName", run.carName.trimmed().toUtf8());
    t.number("VehicleMass", v.mass, 0, " kg");
    t.number("RollFactor", v.rollFactor, 3);
    t.number("TiltFactor", v.tiltFactor, 3);
    t.number("Cda", v.cda, 2, " m2");
    t.number("RollingResistance", v.rollingResistance, 3);
    t.number("SmoothingFactor", v.smoothingFactor, 3);
    // The unit flags are written both packed and as the three separate 0/1 values.
    t.number("UnitFlags", r.units.flags(), 0);
    t.number("PowerInKw", r.units.powerInKw, 0);
    t.number("SpeedInKph", r.units.speedInKph, 0);
    t.number("DistanceInKm", r.units.distanceInKm, 0);
    // Only the member matching r.kind is written; the other result structs are ignored.
    switch (r.kind) {
    case TestKind::QuarterMile: {
        const QuarterMile &q = r.quarterMile;
        t.time("ReactionTime", q.reactionTime);
        t.stage("RollOut", q.rollOut);
        t.stage("Stage1", q.stage1);
        t.stage("Stage2", q.stage2);
        t.stage("Stage3", q.stage3);
        t.stage("Stage4", q.stage4);
        t.speedStage("SpeedStage1", q.speedStage1);
        t.speedStage("SpeedStage2", q.speedStage2);
        break;
    }
    case TestKind::BetweenSpeeds: {
        const BetweenSpeeds &b = r.betweenSpeeds;
        t.time("TotalTime", b.totalTime);
        t.speedOf("StartSpeed", b.startSpeed);
        t.speedOf("EndSpeed", b.endSpeed);
        // Steps beyond kMaxSteps are dropped, and StepCount reports how many blocks were actually
        // written.
        const int n = std::min(int(b.steps.size()), kMaxSteps);
        t.number("StepCount", n, 0);
        // Block keys count from 1, so StepBlock1 describes steps[0].
        for (int i = 1; i <= n; ++i) {
            const StepResult &s = b.steps[size_t(i - 1)];
            const QByteArray key = "StepBlock" + QByteArray::number(i);
            t.g(key + ".G", s.g);
            t.time(key + ".Time", s.time);
            t.distanceOf(key + ".Distance", s.distance);
            t.speedOf(key + ".Speed", s.speed);
            t.powerOf(key + ".Power", s.power);
        }
        break;
    }
    case TestKind::OverDistance: {
        const OverDistance &o = r.overDistance;
        t.distanceOf("TargetDistance", o.targetDistance);
        t.speedOf("FinalSpeed", o.finalSpeed);
        t.time("TimeTaken", o.timeTaken);
        t.time("ReactionTime", o.reactionTime);
        break;
    }
    }
    t.peaks(r.peaks);
    return t.take();
}

SynthResult writeSummaryRuns(const SummaryRequest &request)
{
    SynthResult result;
    // Without the directory every later write would fail, so the function returns before encoding
    // anything.
    if (!QDir().mkpath(request.outDir)) {
        result.ok = false;
        result.error = QStringLiteral("cannot create %1").arg(request.outDir);
        return result;
    }
    for (const TimedRun &run : timedRuns(request.seed)) {
        // The base name is request.name, an underscore and the run's key, so the default name
        // gives km60_<key>.
        const QString base = QDir(request.outDir).filePath(request.name + '_' + QString::fromLatin1(run.key));
        const QByteArray record = encodeSummaryRecord(run.result);
        const BoundedArray<uint8_t> data{0, std::vector<uint8_t>(record.begin(), record.end()), true};
        std::vector<std::pair<QString, QByteArray>> files{{base + ".run", runfile::encodeSummaryRunFile(data)}};
        if (request.writeTruth)
            files.push_back({base + ".truth.txt", truthText(run, QFileInfo(base).fileName() + ".run", request.seed)});
        // The run file is written before its truth. On a failure, files already written stay on
        // disk and remain listed in result.files.
        for (const auto &[path, bytes] : files) {
            const kv::FileResult w = kv::writeFileWhole(path, bytes);
            if (!w.ok) {
                result.ok = false;
                result.error = path + ": " + w.error;
                return result;
            }
            result.files << path;
        }
    }
    return result;
}

} // namespace synth::summary
