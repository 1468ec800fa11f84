/*
 * Drives writeRuns end to end into a temporary folder for all four families and checks the files
 * each one leaves. These are a .run file with a shared first 32-bit value and a per-family code, a
 * truth summary and CSV, a state CSV with as many lines as the truth CSV, and a .car file holding
 * the vehicle keys the processing reads. A second case checks that a folder that cannot be created
 * comes back as an error.
 */
#include "RecordRows.h"
#include "SynthRun.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace synth;

TEST(WriteRuns, EveryFamilyWithTruthAndVehicleOptions)
{
    TempDir dir;
    SynthRequest r;
    r.scenario.seed = 2;
    r.scenario.minutes = 1;
    r.families = {Family::TK40, Family::TK7, Family::KW60, Family::KM60};
    r.outDir = dir.file("out");
    r.faults = {{StreamFault::Serial, 30, 0}};
    // With only every fifth row in the truth CSV, the state CSV is later required to have the same
    // line count.
    r.truthEvery = 5;
    const SynthResult res = writeRuns(r);
    ASSERT_TRUE(res.ok) << res.error.toStdString();
    // There are five files for each of the four families: .run, .truth.txt, .truth.csv, .state.csv
    // and .car.
    EXPECT_EQ(res.files.size(), 20);

    struct Expect {
        const char *name;
        int32_t code;
    };
    for (const Expect &e : {Expect{"tk40_seed2", 1}, Expect{"tk7_seed2", 200}, Expect{"kw60_seed2", 201},
                            Expect{"km60_seed2", 202}}) {
        const QByteArray run = TempDir::read(dir.file(QStringLiteral("out/%1.run").arg(e.name)));
        ASSERT_GE(run.size(), 8) << e.name;
        // The first little-endian 32-bit word is 7576 in every family, and the second is the
        // family's code: 1, 200, 201 or 202.
        EXPECT_EQ(le32(run, 0), 7576) << e.name;
        EXPECT_EQ(le32(run, 4), e.code) << e.name;
        const QByteArray summary = TempDir::read(dir.file(QStringLiteral("out/%1.truth.txt").arg(e.name)));
        EXPECT_TRUE(summary.contains(QByteArray("\nfile=") + e.name + ".run\n")) << e.name;
        EXPECT_TRUE(summary.contains("\nlap=out,0.000,")) << e.name;
        const QByteArray csv = TempDir::read(dir.file(QStringLiteral("out/%1.truth.csv").arg(e.name)));
        EXPECT_TRUE(csv.startsWith("Row,Time [s],Accel Longitudinal [g],Accel Lateral [g],")) << e.name;
        const QByteArray state = TempDir::read(dir.file(QStringLiteral("out/%1.state.csv").arg(e.name)));
        EXPECT_TRUE(state.startsWith("Row,Time [s],Speed [kph],Distance [m],Gear [-],Heading [Deg],Corner Radius [m],"
                                     "Accel Longitudinal [g],Accel Lateral [g]\n"))
            << e.name;
        EXPECT_EQ(state.count('\n'), csv.count('\n')) << e.name << ": the truth's rows";
        // Only codes 1 and 202 are split into records here. tk40StoreRows or km60StoreRows counts
        // the rows the store would hold, and the summary's rows line must equal that count.
        if (e.code == 1 || e.code == 202) {
            const RecordFile f = splitRecordFile(run);
            const int32_t rows = e.code == 1 ? tk40StoreRows(f) : km60StoreRows(f);
            EXPECT_TRUE(summary.startsWith("family=")) << e.name;
            EXPECT_TRUE(summary.contains("\nrows=" + QByteArray::number(rows) + "\n")) << e.name;
        }
    }
    const QByteArray car = TempDir::read(dir.file("out/tk7_seed2.car"));
    EXPECT_TRUE(car.contains("\"IgntionPulsesRev\",\"2\"\r\n"));
    EXPECT_TRUE(car.contains("\"WheelSpeedFormula\",\"VAR_38/4*1.85*3.6\"\r\n"));
    EXPECT_TRUE(car.contains("\"LongAccelOffset\",\"2\"\r\n"));
    // Every key the processing reads: the gear's circumference in every
    // family, and the KM60's meter vehicle 0.
    for (const char *family : {"tk40", "tk7", "kw60"})
        EXPECT_TRUE(TempDir::read(dir.file(QStringLiteral("out/%1_seed2.car").arg(family)))
                        .contains("\"DrivenRollingCircVal\",\"1.85\"\r\n"))
            << family;
    const QByteArray meter = TempDir::read(dir.file("out/km60_seed2.car"));
    for (const char *line : {"\"Car0Mass\",\"1150\"\r\n", "\"Car0Cda\",\"0.65\"\r\n", "\"Car0RollRes\",\"0.015\"\r\n",
                             "\"Car0RollFactor\",\"0\"\r\n", "\"Car0TiltFactor\",\"0\"\r\n"})
        EXPECT_TRUE(meter.contains(line)) << line;
}

TEST(WriteRuns, ReportsAFolderThatCannotBeMade)
{
    TempDir dir;
    // A plain file named file stands where a folder is needed, so file/sub cannot be made and
    // writeRuns must return ok false with a message.
    dir.write("file", "x");
    SynthRequest r;
    r.scenario.minutes = 0.1;
    r.families = {Family::TK40};
    r.outDir = dir.file("file/sub");
    const SynthResult res = writeRuns(r);
    EXPECT_FALSE(res.ok);
    EXPECT_FALSE(res.error.isEmpty());
}
