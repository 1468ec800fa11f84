#include "runfiles/CsvExports.h"

#include "common/CsvWriter.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "support/TestContext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QString kLocked = QStringLiteral("File has been locked by another program or is otherwise inaccessible");

// A run of six rows in three channels ("Time [s]", the two accelerations),
// the only ones on, in a TK40 build whose clock says 1 January 2026; no GPS,
// so its time of day starts at 0. The default locale is en_US while it lives.
class ExportContext : public TestContext {
public:
    ExportContext()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppContext &c = ctx();
        ClearCurrentRun(c, true);
        for (VarTableEntry &e : c.vars.VarTable)
            e.Active = false;
        for (int channel : {ch::Time, ch::AccelLong, ch::AccelLat})
            c.vars.entry(channel).Active = true;
        c.vars.assignColumns();
        RunStore &s = c.store;
        s.NumRuns = 1;
        s.run(1) = RunRecord{QStringLiteral("Lap"), 1, 6, 0, 1, 6};
        EXPECT_TRUE(PreserveRunData(c, 6));
        const float values[3][6] = {{0, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f},
                                    {-1.5f, 2, 0.5f, 1e-5f, 12345678, -1e20f},
                                    {0.0001f, -0.0f, 3.4028235e38f, 1.0f / 3, 100, -2.5f}};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 6; ++i)
                s.RunData.at(i + 1, k) = values[k][i];
        SetConfigString(c, c.paths.AnalysisCfgPath, QStringLiteral("ExportPath"), m_dir.path());
    }
    ~ExportContext() { QLocale::setDefault(m_locale); }

    QString target(const QString &name) const { return m_dir.file(name); }
    // Chooses the file in the dialog and answers the sample time box.
    bool exportRun(const QString &file, std::optional<QString> sampleTime)
    {
        prompts().saveResults.push_back(file);
        prompts().inputs.push_back(sampleTime);
        return ExportDataToFileWithTimeStamp(ctx(), 1);
    }

private:
    QLocale m_locale;
    TempDir m_dir;
};

QByteArray exported(const AppContext &ctx, double start, int32_t step, const QLocale &locale)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    kv::CsvWriter csv(buffer);
    runfile::writeTimeStampedRunExport(ctx, 1, start, step, runfile::exportLocale(ctx, locale), csv);
    EXPECT_TRUE(csv.finish());
    return buffer.data();
}

// The first field of every line after the two header lines.
QList<QByteArray> rowTimes(const QByteArray &file)
{
    QList<QByteArray> times;
    const QList<QByteArray> lines = file.split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            times << lines[i].left(lines[i].indexOf(','));
    return times;
}

} // namespace

// The lines of the channel export byte for byte, in a "." and a ","
// locale: the date in the locale's short form, the names, then per row its
// time of day (09:05:03 as 90503.00) and each value in the print form.
TEST(ChannelExport, BytesInEitherDecimalSeparator)
{
    ExportContext t;
    const QByteArray point = "Data Output From Velmora Data Logging System 1/1/26\r\n"
                             "Time [s],Accel Longitudinal [g],Accel Lateral [g],\r\n"
                             "90503.00, 0 ,-1.5 , 0.0001 ,\r\n"
                             "90503.01, 0.01 , 2 , 0 ,\r\n"
                             "90503.02, 0.02 , 0.5 , 3.402823E+38 ,\r\n"
                             "90503.03, 0.03 , 1E-05 , 0.3333333 ,\r\n"
                             "90503.04, 0.04 , 1.234568E+07 , 100 ,\r\n"
                             "90503.05, 0.05 ,-1E+20 ,-2.5 ,\r\n";
    EXPECT_EQ(exported(t.ctx(), 90502.99, 1, QLocale(QLocale::English, QLocale::UnitedStates)), point);

    const QByteArray comma = "Data Output From Velmora Data Logging System 01.01.26\r\n"
                             "Time [s],Accel Longitudinal [g],Accel Lateral [g],\r\n"
                             "90503,00, 0 ,-1,5 , 0,0001 ,\r\n"
                             "90503,05, 0,05 ,-1E+20 ,-2,5 ,\r\n";
    EXPECT_EQ(exported(t.ctx(), 90502.99, 5, QLocale(QLocale::German, QLocale::Germany)), comma);
}

// A run of many rows is made in blocks: every step-th row comes once, in its
// order, with its own values, whatever the step.
TEST(ChannelExport, LongRunComesRowByRowAtAnyStep)
{
    ExportContext t;
    constexpr int32_t kRows = 100000;
    AppContext &c = t.ctx();
    c.store.run(1) = RunRecord{QStringLiteral("Long"), 1, kRows, 0, 1, kRows};
    ASSERT_TRUE(PreserveRunData(c, kRows));
    for (int32_t i = 1; i <= kRows; ++i) {
        c.store.RunData.at(i, 1) = float(i);
        c.store.RunData.at(i, 2) = -float(i) / 4;
    }
    for (int32_t step : {1, 7}) {
        SCOPED_TRACE(step);
        const QList<QByteArray> lines = exported(c, 0, step, QLocale::c()).split('\n');
        ASSERT_EQ(lines.size(), 2 + (kRows - 1) / step + 1 + 1);
        for (int32_t k = 0, i = 1; i <= kRows; ++k, i += step) {
            const QList<QByteArray> fields = lines[2 + k].split(',');
            ASSERT_EQ(fields.size(), 5) << i;
            ASSERT_EQ(fields[2].trimmed().toDouble(), double(i)) << lines[2 + k].toStdString();
            ASSERT_EQ(fields[3].trimmed().toDouble(), -double(i) / 4) << lines[2 + k].toStdString();
        }
    }
}

// The sample time as typed: every row, every second, third or fifth (the
// rows rounded to the nearest); a time too small for a row, no time or a
// cancelled box leave the chosen file empty; a negative one writes the
// header lines only.
TEST(ChannelExport, SampleTimeChoosesTheRows)
{
    const struct {
        std::optional<QString> typed;
        QList<QByteArray> times; // rows written, by their time of day
        bool header;
    } cases[] = {
        {QStringLiteral("0.01"), {"0.01", "0.02", "0.03", "0.04", "0.05", "0.06"}, true},
        {QStringLiteral("0.02"), {"0.01", "0.03", "0.05"}, true},
        {QStringLiteral("0.05"), {"0.01", "0.06"}, true},
        {QStringLiteral("0.026"), {"0.01", "0.04"}, true}, // 2.6 rows: every third
        {QStringLiteral("0,05"), {"0.01", "0.06"}, true},
        {QStringLiteral("-0.05"), {}, true},
        {QStringLiteral("0.001"), {}, false},
        {QStringLiteral("0"), {}, false},
        {QStringLiteral("fast"), {}, false},
        {std::nullopt, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.value_or(QStringLiteral("(cancelled)")).toStdString());
        ExportContext t;
        const QString file = t.target(QStringLiteral("lap.csv"));
        EXPECT_EQ(t.exportRun(file, c.typed), c.header);
        ASSERT_TRUE(QFile::exists(file)) << "the test open made the file";
        const QByteArray bytes = TempDir::read(file);
        EXPECT_EQ(bytes.startsWith("Data Output From"), c.header);
        EXPECT_EQ(rowTimes(bytes), c.times);
        EXPECT_EQ(t.prompts().shown.filter(QStringLiteral("input: Enter Sample Time Of Data To Be Exported\r\n"
                                                          "(Increments Of 0.01 Seconds)"))
                      .size(),
                  1);
        EXPECT_TRUE(t.prompts().texts().isEmpty());
    }
}

// The dialog: where it starts and what it offers; cancelled, nothing is
// written; No to the overwrite question and a file that cannot be opened
// bring the dialog back; Yes replaces the file.
TEST(ChannelExport, FileDialogAsksUntilAFileWillDo)
{
    ExportContext t;
    EXPECT_FALSE(ExportDataToFileWithTimeStamp(t.ctx(), 1));
    ASSERT_EQ(t.prompts().saveDialogs.size(), 1u);
    const FileDialogSpec &d = t.prompts().saveDialogs[0];
    EXPECT_EQ(d.title, QStringLiteral("Export Data To CSV Format File"));
    EXPECT_EQ(d.folder, QFileInfo(t.target("x")).absolutePath());
    EXPECT_EQ(d.filter, QStringLiteral("Comma Seperate Text File (*.csv);;Show All Files (*.*)"));
    EXPECT_TRUE(d.fileName.isEmpty());
    EXPECT_FALSE(d.confirmOverwrite);
    EXPECT_TRUE(t.prompts().shown.filter(QStringLiteral("input:")).isEmpty());

    const QString old = t.target(QStringLiteral("old.csv"));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    const QString folder = t.target(QStringLiteral("folder.csv"));
    QDir().mkpath(folder);

    t.prompts().saveResults = {old, folder};
    t.prompts().answers = {Answer::No, Answer::Yes};
    EXPECT_FALSE(ExportDataToFileWithTimeStamp(t.ctx(), 1)) << "cancelled the third time";
    EXPECT_EQ(TempDir::read(old), "keep me");
    EXPECT_EQ(t.prompts().shown.filter(QStringLiteral("ask: The specified file will be over written, are you sure?")).size(), 2);
    EXPECT_EQ(t.prompts().texts(), QStringList{kLocked});
    EXPECT_EQ(t.prompts().saveDialogs.size(), 4u);

    t.prompts().answers = {Answer::Yes};
    EXPECT_TRUE(t.exportRun(old, QStringLiteral("0.01")));
    EXPECT_TRUE(TempDir::read(old).startsWith("Data Output From Velmora Data Logging System 1/1/26\r\n"));
    EXPECT_FALSE(ExportDataToFileWithTimeStamp(t.ctx(), 2)) << "no run 2";
}

// A target whose writes fail (a full disk) is told, never taken for a
// written file.
TEST(Exports, FailedWritesAreTold)
{
    ExportContext t;
    t.setDebug(true);
    t.prompts().defaultAnswer = Answer::Yes; // the device exists
    const QString full = QStringLiteral("/dev/full");
    EXPECT_FALSE(t.exportRun(full, QStringLiteral("0.01")));
    EXPECT_EQ(t.prompts().texts(), QStringList{kLocked});
    EXPECT_TRUE(t.debugLog().contains("Export to /dev/full failed: "));

    t.prompts().saveResults.push_back(full);
    EXPECT_FALSE(ExportRawDataToFile(t.ctx()));
    EXPECT_EQ(t.prompts().texts(), (QStringList{kLocked, kLocked}));
    EXPECT_FALSE(runfile::exportRunToFile(t.ctx(), 1, 1, QLocale::c(), full).ok);
    EXPECT_FALSE(QFileInfo(full).isFile());
}

// Raw records as eight print-form numbers, raw bytes with their index,
// decimal and hexadecimal value; every run under its name.
TEST(RawExport, RecordsAndBytesOfEveryRun)
{
    {
        ExportContext t;
        RunStore &s = t.ctx().store;
        s.NumRuns = 2;
        s.run(1).RawEnd = 0;
        s.run(2) = RunRecord{QStringLiteral("Second"), 7, 6, 1, 2, 0};
        ASSERT_TRUE(PreserveRawData(t.ctx(), 2));
        const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 255};
        std::copy(first, first + 8, s.RawData.record(0));
        s.RawData.record(2)[7] = 16;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        kv::CsvWriter csv(buffer);
        runfile::writeRawExport(t.ctx(), runfile::exportLocale(t.ctx(), QLocale()), csv);
        ASSERT_TRUE(csv.finish());
        EXPECT_EQ(buffer.data(), "Raw Data Output From Velmora Data Logging System 1/1/26\r\n"
                                 "Run Name: Lap\r\n"
                                 " 1 , 2 , 3 , 4 , 5 , 6 , 7 , 255 ,\r\n"
                                 "Run Name: Second\r\n"
                                 " 0 , 0 , 0 , 0 , 0 , 0 , 0 , 0 ,\r\n"
                                 " 0 , 0 , 0 , 0 , 0 , 0 , 0 , 16 ,\r\n");
    }
    TestContext t(Family::TK7);
    QLocale::setDefault(QLocale::c());
    ClearCurrentRun(t.ctx(), true);
    RunStore &s = t.ctx().store;
    s.NumRuns = 2;
    s.run(1) = RunRecord{QStringLiteral("One"), 1, 0, 0, 1000, 0};
    s.run(2) = RunRecord{QStringLiteral("Two"), 1, 0, 1001, 1100, 0};
    ASSERT_TRUE(PreserveRawData(t.ctx(), 1100));
    s.RawData.byte(15) = 15;
    s.RawData.byte(1024) = 171;
    s.RawData.byte(1100) = 16;
    const QString file = t.write(QStringLiteral("raw.csv"), {});
    t.prompts().saveResults.push_back(file);
    t.prompts().defaultAnswer = Answer::Yes;
    ASSERT_TRUE(ExportRawDataToFile(t.ctx()));
    const QList<QByteArray> lines = TempDir::read(file).split('\n');
    ASSERT_EQ(lines.size(), 1 + 1 + 1001 + 1 + 100 + 1);
    EXPECT_EQ(lines[0], "Raw Data Output From Velmora Data Logging System 1 Jan 2026\r");
    EXPECT_EQ(lines[1], "Run Name: One\r");
    EXPECT_EQ(lines[2], "0 -> 0 : 0\r");
    EXPECT_EQ(lines[17], "15 -> 15 : F\r");
    EXPECT_EQ(lines[1003], "Run Name: Two\r");
    EXPECT_EQ(lines[1003 + 24], "1024 -> 171 : AB\r");
    EXPECT_EQ(lines[1003 + 100], "1100 -> 16 : 10\r");
    EXPECT_EQ(t.prompts().shown.filter(QStringLiteral("ask: The specified file will be over written")).size(), 1);
    EXPECT_TRUE(t.prompts().saveDialogs[0].folder.isEmpty()) << "the dialog opens where it was last";
    EXPECT_EQ(t.prompts().saveDialogs[0].title, QStringLiteral("Export Raw Data To CSV Format File"));

    ClearCurrentRun(t.ctx(), true);
    ASSERT_TRUE(runfile::exportRawToFile(t.ctx(), QLocale::c(), file).ok);
    EXPECT_EQ(TempDir::read(file), "Raw Data Output From Velmora Data Logging System 1 Jan 2026\r\n") << "no runs";
}

// A file the raw export may not write gets its own notice and the dialog
// again.
TEST(RawExport, LockedFileIsRefused)
{
    ExportContext t;
    const QString file = t.target(QStringLiteral("locked.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner));
    t.prompts().saveResults.push_back(file);
    t.prompts().defaultAnswer = Answer::Yes;
    EXPECT_FALSE(ExportRawDataToFile(t.ctx()));
    EXPECT_EQ(t.prompts().texts(), QStringList{QStringLiteral("The file appears to be locked by another application")});
    EXPECT_EQ(t.prompts().saveDialogs.size(), 2u);
    EXPECT_EQ(TempDir::read(file), "");
}
