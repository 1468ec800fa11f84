/*
 * Runs the run tool on one generated run with a configuration folder that defines four user
 * channels, switches three of them on and sets a car constant, then checks the CSV it writes to
 * standard output. The checks cover column order, one computed value per row, the zero written for
 * a refused definition, and the error notice on standard error.
 */
#include "RunToolHarness.h"

#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"

#include <gtest/gtest.h>

TEST(RunTool, UserChannelsOfTheConfigurationFolderGoIntoTheCsv)
{
    TempDir dir;
    // Only three of these four definitions are named in the analysis file below, so "Off" stays
    // inactive.
    dir.write("cfg/TK40_UserVars.cfg", userVarsBytes({{"Twice", "VAR_01 * CAR_1", false},
                                                      {"Air", "Press + Temp", false},
                                                      {"Bad", "VAR_5", false},
                                                      {"Off", "VAR_01 + 1", false}}));
    dir.write("cfg/TK40_Analysis.cfg", configText({{"U:Twice", "-1"}, {"U:Air", "-1"}, {"U:Bad", "-1"}}));
    dir.write("cfg/TK40_Car.cfg", configText({{"Car Constant1", "2.5"}}));
    const QString a = tk40Run(dir, "a.run", 300);

    const RunToolResult r = runRunTool({"--build", "<tk40><car>", "--config", dir.file("cfg"), "--csv", "-", a});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The refused definition is reported but does not fail the run, since status 0 is asserted
    // above.
    EXPECT_TRUE(r.err.contains("There is an error in the definition of user variable Bad")) << r.err.toStdString();

    const QList<QByteArray> lines = r.out.split('\n');
    const QList<QByteArray> header = lines[0].split(',');
    ASSERT_EQ(header.mid(header.size() - 3), (QList<QByteArray>{"\"U:Twice\"", "\"U:Air\"", "\"U:Bad\""}))
        << "active user channels follow the fixed ones; an inactive one is not written";
    ASSERT_EQ(header[1], "\"Time [s]\"");
    // Header, 300 data rows, and one empty element after the final newline.
    ASSERT_EQ(lines.size(), 1 + 300 + 1);
    for (int row = 1; row <= 300; ++row) {
        const QList<QByteArray> f = lines[row].split(',');
        const double time = f[1].toDouble();
        // Twice is expected to be the time column times the car constant, 2.5 (for example, time 2
        // gives 5).
        EXPECT_NEAR(f[f.size() - 3].toDouble(), time * 2.5, 1e-6) << "row " << row;
        // Press + Temp with both left unset is expected to give 101 + 30 = 131.
        EXPECT_EQ(f[f.size() - 2], "131") << "unset ambient conditions are 101 kPa and 30 degC by then";
        EXPECT_EQ(f[f.size() - 1], "0") << "a refused definition is zero";
    }
    EXPECT_GT(lines[300].split(',')[1].toDouble(), 2.9) << "time runs, so Twice is not trivially 0";
}
