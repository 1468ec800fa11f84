/*
 * Tests loading and saving car option files through the test prompt double. Each test queues
 * dialog picks and answers on t.prompts(), then calls LoadCarFile or SaveCarFile. It checks the
 * returned flag, the bytes of the vehicle options file and of the target, and the recorded order
 * of prompts.
 */
#include "runfiles/CarFiles.h"

#include "core/ConfigFiles.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The content mixes quoted and unquoted pairs with CRLF endings, so any rewriting during a copy
// would show in the byte comparisons.
const QByteArray kCarFile = "\"GearRatioVal1\",\"3.15\"\r\n\"WheelPulsesRev\",\"4\"\r\nCarMass, 1150\r\n";

struct CarFiles : ::testing::Test {
    TestContext t{Family::TK40};
    // This is the live vehicle options file: load overwrites it and save copies from it.
    QString car() { return t.ctx().paths.CarCfgPath; }
    QString folder() const { return t.root() + "/cars"; }
    void SetUp() override
    {
        QDir().mkpath(folder());
        // Every test starts with the cars folder existing and CarPath pointing at it.
        SetConfigString(t.ctx(), t.ctx().paths.AnalysisCfgPath, "CarPath", folder());
    }
};

} // namespace

TEST_F(CarFiles, LoadReplacesTheVehicleOptionsByteForByte)
{
    const QString chosen = t.write("cars/race.car", kCarFile);
    t.prompts().openResults = {{chosen}};
    EXPECT_TRUE(LoadCarFile(t.ctx()));
    EXPECT_EQ(TempDir::read(car()), kCarFile);
    EXPECT_EQ(t.prompts().shown, (QStringList{"open: Load Car Options From Disk"}));
}

TEST_F(CarFiles, LoadAsksAgainForAMissingNameAndCancelChangesNothing)
{
    SetConfig(t.ctx(), car(), "CarMass", 900);
    const QByteArray before = TempDir::read(car());
    // The first pick names a file that does not exist, which brings a notice and a second dialog.
    // The empty second result cancels, so the load returns false and the options stay as they
    // were.
    t.prompts().openResults = {{folder() + "/missing.car"}, {}};
    EXPECT_FALSE(LoadCarFile(t.ctx()));
    EXPECT_EQ(t.prompts().shown, (QStringList{"open: Load Car Options From Disk", "notice: File cannot be found",
                                              "open: Load Car Options From Disk"}));
    EXPECT_EQ(TempDir::read(car()), before);
}

TEST_F(CarFiles, LoadThatCannotCopySaysSoAndKeepsTheOptions)
{
    SetConfig(t.ctx(), car(), "CarMass", 900);
    const QByteArray before = TempDir::read(car());
    // A directory with a car file name passes the existence check but cannot be copied, which
    // gives the failure text instead of the missing-file notice.
    QDir().mkpath(folder() + "/odd.car"); // exists, but cannot be read as a file
    t.prompts().openResults = {{folder() + "/odd.car"}};
    EXPECT_FALSE(LoadCarFile(t.ctx()));
    EXPECT_EQ(t.prompts().texts(),
              (QStringList{"The car file could not be loaded, the vehicle options have not been changed"}));
    EXPECT_EQ(TempDir::read(car()), before);
}

TEST_F(CarFiles, SaveCopiesTheOptionsAndAsksBeforeReplacing)
{
    {
        QFile f(car());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kCarFile);
    }
    const QString target = folder() + "/club.car";
    t.prompts().saveResults = {target};
    EXPECT_TRUE(SaveCarFile(t.ctx()));
    EXPECT_EQ(TempDir::read(target), kCarFile);
    EXPECT_EQ(t.prompts().shown, (QStringList{"save: Save Car Details To Disk"}));

    // An existing file: No asks for a name again, Yes replaces it.
    t.prompts().shown.clear();
    t.write("cars/club.car", "old");
    // Two dialog rounds on the same target: No brings the dialog back, and Yes then replaces
    // "old". This is why four prompts are recorded.
    t.prompts().saveResults = {target, target};
    t.prompts().answers = {Answer::No, Answer::Yes};
    EXPECT_TRUE(SaveCarFile(t.ctx()));
    EXPECT_EQ(TempDir::read(target), kCarFile);
    const QString ask = "ask: The specified file will be over written, are you sure?";
    EXPECT_EQ(t.prompts().shown,
              (QStringList{"save: Save Car Details To Disk", ask, "save: Save Car Details To Disk", ask}));
    // That question is the only one: the save dialog asks none of its own.
    for (const FileDialogSpec &dialog : t.prompts().saveDialogs)
        EXPECT_FALSE(dialog.confirmOverwrite);
}

TEST_F(CarFiles, SaveToALockedFileAsksForAnotherName)
{
    const QString locked = t.write("cars/locked.car", "old");
    // With the file left read-only, Yes to the overwrite question still fails, so the locked
    // notice appears. The empty second pick then cancels.
    QFile(locked).setPermissions(QFileDevice::ReadOwner);
    t.prompts().saveResults = {locked, QString()};
    t.prompts().answers = {Answer::Yes};
    EXPECT_FALSE(SaveCarFile(t.ctx()));
    EXPECT_EQ(TempDir::read(locked), "old");
    EXPECT_EQ(t.prompts().texts(),
              (QStringList{"File has been locked by another program or is otherwise inaccessible"}));
    EXPECT_EQ(t.prompts().shown.filter("save: ").size(), 2);
}

// A copy that fails after the target was found writeable is told, and leaves
// no target behind.
TEST_F(CarFiles, SaveThatCannotCopySaysSo)
{
    QFile::remove(car());
    // A directory in place of the options file makes the source unreadable even though the target
    // folder can be written.
    QDir().mkpath(car()); // the vehicle options cannot be read as a file
    t.prompts().saveResults = {folder() + "/new.car"};
    EXPECT_FALSE(SaveCarFile(t.ctx()));
    EXPECT_EQ(t.prompts().texts(),
              (QStringList{"File has been locked by another program or is otherwise inaccessible"}));
    EXPECT_FALSE(QFile::exists(folder() + "/new.car"));
}
