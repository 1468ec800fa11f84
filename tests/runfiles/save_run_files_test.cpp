#include "runfiles/SaveDataOps.h"

#include "RunFileFixtures.h"
#include "runfiles/LoadDataOps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace fixture;

namespace {

const QString kLocked = QStringLiteral("File has been locked by another program or is otherwise inaccessible");

// Loads files given on the command line, unprocessed.
void load(LoadContext &t, const QString &path)
{
    LoadDataFromFile(t.ctx(), path);
    t.prompts().shown.clear();
    t.menus.clear();
}

} // namespace

// Each family's raw file, loaded as the second run and saved again, is the
// same file to the byte; the saved file loads back to the same raw data.
TEST(SaveRawRuns, SaveAndLoadBackByteIdentical)
{
    for (Family f : {Family::TK40, Family::KM60, Family::TK7, Family::KW60}) {
        for (int32_t size : {1, 17, 20'000}) {
            SCOPED_TRACE(testing::Message() << familyPrefix(f).toStdString() << ", size " << size);
            LoadContext t(f);
            const QByteArray original = rawFile(f, size, 5);
            load(t, t.file("first.run", rawFile(f, 33, 1)));
            load(t, t.file("second.run", original));
            ASSERT_EQ(t.ctx().store.NumRuns, 2);

            const QString saved = t.file("saved.run", {});
            ASSERT_TRUE(SaveRawDataToFile(t.ctx(), 2, saved));
            EXPECT_EQ(TempDir::read(saved), original);
            EXPECT_EQ(t.menus, (QStringList{"disable", "enable"}));

            load(t, saved);
            const RunStore &s = t.ctx().store;
            ASSERT_EQ(s.NumRuns, 3);
            EXPECT_EQ(s.run(3).Name, "saved");
            EXPECT_EQ(s.run(3).RawHeader, s.run(2).RawHeader);
            EXPECT_EQ(s.run(3).RawEnd - s.run(3).RawStart, s.run(2).RawEnd - s.run(2).RawStart);
            const int64_t unit = s.RawData.layout() == RawLayout::Records ? 8 : 1;
            const auto bytesOf = [&](const RunRecord &r) {
                return QByteArray(reinterpret_cast<const char *>(s.RawData.data()) + unit * r.RawStart,
                                  static_cast<qsizetype>(unit * (r.RawEnd - r.RawStart + 1)));
            };
            EXPECT_EQ(bytesOf(s.run(3)), bytesOf(s.run(2)));
        }
    }
}

TEST(SaveRawRuns, CodeIsTheBuildsNotTheSourceFiles)
{
    LoadContext t(Family::KM60);
    load(t, t.file("old.run", recordFile(runfile::TK40Raw, 10, 2)));
    const QString saved = t.file("saved.run", {});
    ASSERT_TRUE(SaveRawDataToFile(t.ctx(), 1, saved));
    EXPECT_EQ(TempDir::read(saved), recordFile(runfile::KM60Raw, 10, 2));
}

TEST(SaveRawRuns, ShorterRunLeavesNoBytesOfTheOldFile)
{
    LoadContext t(Family::TK7);
    load(t, t.file("short.run", streamFile(runfile::TK7Raw, 10)));
    const QString target = t.file("target.run", streamFile(runfile::TK7Raw, 5000, 3));
    ASSERT_TRUE(SaveRawDataToFile(t.ctx(), 1, target));
    EXPECT_EQ(TempDir::read(target), streamFile(runfile::TK7Raw, 10));
}

// A path that opens for appending but whose whole-file write fails (the
// temporary file's name is too long for the folder): reported, never a
// success, and the old file stays.
TEST(SaveRawRuns, FailedWriteIsReportedAndKeepsTheOldFile)
{
    LoadContext t(Family::TK40);
    load(t, t.file("run.run", recordFile(runfile::TK40Raw, 10)));
    const QString longName = QString(250, 'n') + ".run";
    const QString existing = t.file(longName, "old bytes");
    ASSERT_TRUE(QFileInfo::exists(existing));

    EXPECT_FALSE(SaveRawDataToFile(t.ctx(), 1, existing));
    EXPECT_EQ(TempDir::read(existing), "old bytes");
    EXPECT_EQ(t.prompts().texts(), QStringList{kLocked});
    EXPECT_EQ(t.menus, (QStringList{"disable", "enable"}));

    // A path that cannot be made is reported and nothing is left behind.
    const QString fresh = t.root() + "/no-such-folder/run.run";
    EXPECT_FALSE(SaveRawDataToFile(t.ctx(), 1, fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(t.prompts().texts(), (QStringList{kLocked, kLocked}));
}

TEST(SaveRawRuns, RefusesRunsNotInTheStore)
{
    LoadContext t(Family::TK40);
    load(t, t.file("run.run", recordFile(runfile::TK40Raw, 10)));
    const QString target = t.root() + "/runs/none.run";
    EXPECT_FALSE(SaveRawDataToFile(t.ctx(), 2, target));
    EXPECT_FALSE(SaveRawDataToFile(t.ctx(), 0, target));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(SaveDataToFile, DialogCancelLockedPathsAndRunsBeyondTheStore)
{
    LoadContext t(Family::TK40);
    load(t, t.file("run.run", recordFile(runfile::TK40Raw, 10)));

    SaveDataToFile(t.ctx(), 2); // beyond NumRuns: nothing at all
    EXPECT_TRUE(t.prompts().shown.isEmpty());

    SaveDataToFile(t.ctx(), 1); // cancelled
    EXPECT_EQ(t.prompts().shown, QStringList{"save: Save Run Data"});

    // A read-only file is refused and the dialog asked again.
    t.prompts().shown.clear();
    const QString readOnly = t.file("ro.run", "keep");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    const QString good = t.root() + "/runs/good.run";
    t.prompts().saveResults = {readOnly, good};
    SaveDataToFile(t.ctx(), 1);
    EXPECT_EQ(t.prompts().shown, (QStringList{"save: Save Run Data", "notice: " + kLocked, "save: Save Run Data"}));
    EXPECT_EQ(TempDir::read(readOnly), "keep");
    EXPECT_EQ(TempDir::read(good), recordFile(runfile::TK40Raw, 10));
}

TEST(SaveDataToFile, EverythingGoesToTheAnalysisFileWriter)
{
    LoadContext t(Family::TK40);
    load(t, t.file("run.run", recordFile(runfile::TK40Raw, 10)));
    const QString target = t.root() + "/runs/all.run";

    // Without the writer: a notice, and no empty file left behind.
    t.prompts().saveResults = {target};
    SaveDataToFile(t.ctx(), -1);
    EXPECT_EQ(t.prompts().texts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(target));

    QStringList written;
    t.ctx().hooks.SaveAnalysisFile = [&](AppContext &, const QString &path) {
        written << path;
        return true;
    };
    t.prompts().saveResults = {target};
    SaveDataToFile(t.ctx(), 0);
    EXPECT_EQ(written, QStringList{target});
}

// The "*.run" filter would hide a file saved without the suffix.
TEST(SaveDataToFile, NameTypedWithoutSuffixGetsRun)
{
    LoadContext t(Family::TK40);
    load(t, t.file("run.run", recordFile(runfile::TK40Raw, 10)));
    t.prompts().saveResults = {t.root() + "/runs/lap", t.root() + "/runs/lap.old"};
    ASSERT_TRUE(SaveDataToFile(t.ctx(), 1));
    ASSERT_TRUE(SaveDataToFile(t.ctx(), 1));
    EXPECT_TRUE(QFileInfo::exists(t.root() + "/runs/lap.run"));
    EXPECT_TRUE(QFileInfo::exists(t.root() + "/runs/lap.old"));
    EXPECT_FALSE(QFileInfo::exists(t.root() + "/runs/lap"));
}
