#include "RunToolHarness.h"

#include "common/MathRoutines.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "runfiles/AnalysisFile.h"
#include "support/TestContext.h"
#include "track/LapSectorTimes.h"
#include "track/SectorsAndLaps.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A Configuration folder asking for the map positions, the automatic lap
// marker and three sectors, and the time slip channels.
QString lapConfiguration(const TempDir &dir)
{
    const QString cfg = dir.file("cfg");
    QDir().mkpath(cfg);
    dir.write("cfg/TK40_Analysis.cfg", "\"AutoPlaceLaps\",\"1\"\r\n\"AutoPlaceSectors\",\"1\"\r\n"
                                       "\"NumOfAutoSectorsTxt\",\"3\"\r\n\"MarkerLengthTxt\",\"30\"\r\n"
                                       "\"Position X [m]\",\"-1\"\r\n\"Position Y [m]\",\"-1\"\r\n"
                                       "\"Time Slip [s]\",\"-1\"\r\n\"Rate of Time Slip [%]\",\"-1\"\r\n");
    return cfg;
}

} // namespace

// The example run processed with its automatic lap marker and sectors: a
// line per lap of the lap and sector times table, each number the value
// behind the window's cell (its text is the window's text of that number)
// and each lap's time the time between its rows.
TEST(RunTool, LapsGivesTheLapAndSectorTimesTable)
{
    TempDir dir;
    const QString laps = dir.file("laps.csv"), saved = dir.file("all.run");
    const RunToolResult r = runRunTool({"--build", "<tk40>", "--config", lapConfiguration(dir), "--laps", laps,
                                        "--save", saved, "--csv", "-", QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("Run,")) << "the channels as well";
    EXPECT_TRUE(r.out.left(r.out.indexOf('\n')).contains("\"Time Slip [s]\""));

    // The window's table over the analysis runtool saved.
    TestContext t;
    AppContext &ctx = t.ctx();
    ASSERT_TRUE(LoadProcessedDataFromFile(ctx, saved));
    kv::TableGrid grid;
    track::LapSectorTimes window(ctx, grid);
    window.Update_Table();
    const float *T = ctx.store.RunData.column(ctx.vars.column(ch::Time));

    const QList<QByteArray> lines = TempDir::read(laps).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1 + 3) << "a header and the three timed laps";
    EXPECT_EQ(lines[0], "Run,Lap,First Row,Last Row,Time [s],\"Sector 1\",\"Sector 2\",\"Sector 3\"");
    for (int k = 1; k < lines.size(); ++k) {
        SCOPED_TRACE(lines[k].toStdString());
        const QList<QByteArray> f = lines[k].split(',');
        ASSERT_EQ(f.size(), 8);
        EXPECT_EQ(f[0], "1");
        EXPECT_EQ(f[1].toInt(), k);
        const int32_t first = f[2].toInt(), last = f[3].toInt();
        const float seconds = f[4].toFloat();
        EXPECT_EQ(seconds, T[last] - T[first]);
        const QString label = grid.text(1 + k, 0);
        EXPECT_TRUE(label.startsWith(QStringLiteral("Lap %1, %2s").arg(k).arg(double(seconds), 0, 'f', 2))) << label.toStdString();
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(kv::FormToSD(f[5 + c].toFloat(), 4), grid.text(1 + k, 90 + c)) << "sector " << c + 1;
    }
}

// Without a lap marker the table has no lap rows: the header alone.
TEST(RunTool, LapsWithoutALapMarkerIsTheHeaderAlone)
{
    TempDir dir;
    const RunToolResult r = runRunTool({"--build", "<tk40>", "--laps", "-", QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Run,Lap,First Row,Last Row,Time [s],\"\"\n");
}
