#include "RunToolHarness.h"

#include "runfiles/AnalysisFile.h"
#include "runfiles/CsvExports.h"
#include "runfiles/RunStartTime.h"
#include "support/FileSizeLimit.h"
#include "support/TestContext.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

// runtool --export and --export-raw write what the export functions write
// in the C locale: the analysis saved in the same call, loaded again and
// exported by the functions, gives the same bytes. Opened as a spreadsheet
// would, the example run at 0.05 s is a line per five rows, each with its
// time of day.
TEST(RunToolExport, ExampleRunAsTheFunctionsWriteIt)
{
    TempDir dir;
    const QString example = QStringLiteral(VELMORA_EXAMPLES "/tk40_seed1.run");
    const QString out = dir.write("lap.csv", "an older file"), raw = dir.file("raw.csv"), saved = dir.file("all.run");
    const RunToolResult r = runRunTool({"--build", "<tk40>", "--export", "1", out, "--sample-time", "0.05",
                                        "--export-raw", raw, "--save", saved, example});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    TestContext t(Family::TK40);
    t.services().clock.fixedNow = QDateTime::currentDateTime();
    ASSERT_TRUE(LoadProcessedDataFromFile(t.ctx(), saved));
    const QString expected = dir.file("expected.csv"), expectedRaw = dir.file("expected-raw.csv");
    ASSERT_TRUE(runfile::exportRunToFile(t.ctx(), 1, 5, QLocale::c(), expected).ok);
    ASSERT_TRUE(runfile::exportRawToFile(t.ctx(), QLocale::c(), expectedRaw).ok);
    const QByteArray text = TempDir::read(out);
    EXPECT_TRUE(text == TempDir::read(expected));
    EXPECT_TRUE(TempDir::read(raw) == TempDir::read(expectedRaw));

    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 2 + (25431 + 4) / 5 + 1);
    EXPECT_TRUE(lines[0].startsWith("Data Output From Velmora Data Logging System "));
    EXPECT_TRUE(lines[1].startsWith("Time [s],"));
    const int fields = int(lines[1].count(',')) + 1; // the time of day has no name
    double previous = -1;
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        ASSERT_EQ(lines[i].count(','), fields) << i;
        ASSERT_TRUE(lines[i].endsWith(",\r")) << i;
        const double seconds = Time2Seconds(lines[i].left(lines[i].indexOf(',')).toDouble());
        if (previous >= 0)
            ASSERT_NEAR(seconds - previous, 0.05, 1e-6) << i;
        previous = seconds;
    }
    // The run's first sample at 10:15:00.04 UTC; its GPS sentences carry
    // whole seconds, nine fixes a second, so the time lies within a second.
    EXPECT_NEAR(Time2Seconds(lines[2].left(lines[2].indexOf(',')).toDouble()), 36900.043, 1.0);
}

// A disk that fills part way through the file (here the file size limit,
// which a disk fills the same way): each CSV output is refused with the
// system's reason, and none is left behind.
TEST(RunToolExport, DiskThatFillsGivesTheSystemsReason)
{
    TempDir dir;
    const QString a = tk40Run(dir, "a.run", 3000);
    const QString out = dir.file("out.csv");
    const QStringList options[] = {{"--csv", out}, {"--export", "1", out}, {"--export-raw", out}};
    for (const QStringList &option : options) {
        SCOPED_TRACE(option.first().toStdString());
        RunToolResult r;
        {
            const FileSizeLimit limit(16 * 1024);
            r = runRunTool(QStringList{"--build", "<tk40>"} + option + QStringList{a});
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(("runtool: cannot write " + out + ": File too large\n").toUtf8()))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST(RunToolExport, RefusesWhatItCannotWrite)
{
    TempDir dir;
    const QString a = tk40Run(dir, "a.run", 300);
    const RunToolResult missing = runRunTool({"--build", "<tk40>", "--export", "2", dir.file("x.csv"), a});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("runtool: --export: run 2 is not loaded (1 runs are)")) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("x.csv")));

    for (const char *option : {"--export", "--export-raw"}) {
        QStringList args{"--build", "<tk40>", option};
        if (QByteArray(option) == "--export")
            args << "1";
        const RunToolResult full = runRunTool(args << "/dev/full" << a);
        EXPECT_EQ(full.status, 1) << option;
        EXPECT_TRUE(full.err.contains("runtool: cannot write /dev/full: ")) << full.err.toStdString();
    }
    const RunToolResult noStep =
        runRunTool({"--build", "<tk40>", "--export", "1", dir.file("x.csv"), "--sample-time", "0.001", a});
    EXPECT_EQ(noStep.status, 2);
    EXPECT_TRUE(noStep.err.contains("--sample-time 0.001 gives no rows to export"));
}
