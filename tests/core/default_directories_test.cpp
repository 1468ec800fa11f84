/*
 * Tests the folder chooser model and the default-directories dialog model over a test volume list
 * with a ready "card" volume holding two folders and an unready "dvd" volume. SelectDirectoryModel
 * opens on the volume and folder that a start path names and lists folders as a tree. It blanks an
 * unready volume and gives nothing for it. SetDefaultDirectoriesModel loads RunPath, ExportPath
 * and CarPath from the analysis config and asks for folders through its selectDirectory callback.
 * On OK it stores all three or refuses and stores nothing.
 */
#include "core/DefaultDirectories.h"

#include "core/ConfigFiles.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Two volumes on folders of the test tree: "card" is ready, "dvd" is not.
struct Folders {
    Folders()
    {
        for (const char *f : {"card/runs", "card/cars", "dvd"})
            QDir().mkpath(t.root() + "/" + f);
        // The card entry carries a label and is ready; the dvd entry has an empty label and is not
        // ready.
        t.services().system.volumeList = {{card(), "CARD", true}, {t.root() + "/dvd", "", false}};
    }
    QString card() const { return t.root() + "/card"; }
    QString cfg() { return t.ctx().paths.AnalysisCfgPath; }

    TestContext t;
};

} // namespace

TEST(SelectDirectory, AVolumeNotReadyIsBlankedAndGivesNothing)
{
    Folders f;
    SelectDirectoryModel chooser;
    chooser.Form_Load(f.t.ctx(), f.card() + "/runs");
    EXPECT_EQ(chooser.drive, 0);
    // driveText adds the label in brackets only when there is one.
    EXPECT_EQ(SelectDirectoryModel::driveText(chooser.volumes[0]), f.card() + " [CARD]");
    EXPECT_EQ(SelectDirectoryModel::driveText(chooser.volumes[1]), f.t.root() + "/dvd");
    EXPECT_TRUE(chooser.folderListEnabled);
    EXPECT_FALSE(chooser.blankingShown);
    EXPECT_EQ(chooser.folder, f.card() + "/runs") << "the volume opens on the folder the box names";
    // The list: the open folder under the folders above it, then its own.
    const auto list = [&] {
        QStringList out;
        for (const auto &e : chooser.folderEntries())
            out << QString(e.depth, '.') + (e.open ? "+" : "-") + e.name;
        return out;
    };
    EXPECT_EQ(list(), (QStringList{"+" + f.card(), ".+runs"}));
    chooser.Dir1_Change(f.card());
    EXPECT_EQ(list(), (QStringList{"+" + f.card(), ".-cars", ".-runs"}));
    EXPECT_EQ(chooser.folderEntries()[1].path, f.card() + "/cars");
    // The .. step is resolved, so OK still gives the plain cars path.
    chooser.Dir1_Change(f.card() + "/cars/../cars");
    EXPECT_EQ(chooser.OK_Click(), f.card() + "/cars");

    chooser.Drive1_Change(1);
    EXPECT_FALSE(chooser.folderListEnabled);
    EXPECT_TRUE(chooser.blankingShown);
    // While the folder list is blanked, OK gives an empty string.
    EXPECT_EQ(chooser.OK_Click(), "");
    EXPECT_TRUE(list().isEmpty());

    // Back to the ready volume: its folders again.
    chooser.Drive1_Change(0);
    EXPECT_FALSE(chooser.blankingShown);
    // Back on volume 0, OK gives the runs start folder again, not the cars folder chosen before
    // the switch.
    EXPECT_EQ(chooser.OK_Click(), f.card() + "/runs");
    EXPECT_EQ(chooser.Cancel_Click(), "");

    // A start folder on no volume, or one that does not exist: the first
    // volume's root.
    for (const QString &start : {QString("/nowhere/at/all"), f.card() + "/gone", QString()}) {
        SelectDirectoryModel other;
        other.Form_Load(f.t.ctx(), start);
        EXPECT_EQ(other.drive, 0) << start.toStdString();
        EXPECT_EQ(other.folder, f.card()) << start.toStdString();
    }
    // With no volumes at all, drive is -1 and OK gives nothing.
    f.t.services().system.volumeList.clear();
    SelectDirectoryModel none;
    none.Form_Load(f.t.ctx(), f.card());
    EXPECT_EQ(none.drive, -1);
    EXPECT_EQ(none.OK_Click(), "");
}

TEST(SetDefaultDirectories, ChangeAndOkStoreTheFoldersAsTyped)
{
    Folders f;
    AppContext &ctx = f.t.ctx();
    SetConfigString(ctx, f.cfg(), "RunPath", "C:\\Runs");
    SetConfigString(ctx, f.cfg(), "ExportPath", "/exports");
    SetDefaultDirectoriesModel dialog;
    bool closed = false;
    dialog.closeDialog = [&] { closed = true; };
    // The answers are handed out in order to the three Change clicks, and the empty one leaves its
    // box unchanged.
    QStringList answers = {f.card() + "/runs", "", f.card() + "/cars"};
    QStringList starts;
    dialog.selectDirectory = [&](const QString &start) {
        starts << start;
        return answers.takeFirst();
    };
    dialog.Form_Load(ctx);
    EXPECT_EQ(dialog.RunPath, "C:\\Runs");
    EXPECT_EQ(dialog.ExportPath, "/exports");
    EXPECT_EQ(dialog.CarPath, "") << "a missing key shows empty";

    dialog.ChangeRunPath_Click();
    dialog.ChangeExportPath_Click(); // cancelled or not ready: the box keeps its text
    dialog.ChangeCarPath_Click();
    // Each chooser opens on the box's current text, which is empty for CarPath.
    EXPECT_EQ(starts, (QStringList{"C:\\Runs", "/exports", ""}));
    EXPECT_EQ(dialog.RunPath, f.card() + "/runs");
    EXPECT_EQ(dialog.ExportPath, "/exports");
    // OK stores the text as typed, even a folder that does not exist and ends with a blank.
    dialog.ExportPath = "/no/such/folder/ ";
    EXPECT_TRUE(dialog.OK_Click(ctx));
    EXPECT_TRUE(closed);
    EXPECT_EQ(GetConfigString(ctx, f.cfg(), "RunPath"), f.card() + "/runs");
    EXPECT_EQ(GetConfigString(ctx, f.cfg(), "ExportPath"), "/no/such/folder/ ");
    EXPECT_EQ(GetConfigString(ctx, f.cfg(), "CarPath"), f.card() + "/cars");
    EXPECT_TRUE(f.t.prompts().shown.isEmpty());
}

TEST(SetDefaultDirectories, TextsTheFileCannotKeepAreRefusedWithNothingStored)
{
    Folders f;
    AppContext &ctx = f.t.ctx();
    SetConfigString(ctx, f.cfg(), "RunPath", "/runs");
    const QByteArray before = TempDir::read(f.cfg());
    // A quote, an LF or a CR in one box each makes OK fail. The dialog stays open and the file's
    // bytes do not change.
    for (const QString &bad : {QString("/a\"b"), QString("/a\nb"), QString("/a\rb")}) {
        SetDefaultDirectoriesModel dialog;
        bool closed = false;
        dialog.closeDialog = [&] { closed = true; };
        dialog.Form_Load(ctx);
        dialog.CarPath = "/cars";
        dialog.ExportPath = bad;
        EXPECT_FALSE(dialog.OK_Click(ctx));
        EXPECT_FALSE(closed);
        EXPECT_EQ(TempDir::read(f.cfg()), before);
    }
    // Nor while the configuration file cannot be written.
    QFile::setPermissions(f.cfg(), QFileDevice::ReadOwner);
    SetDefaultDirectoriesModel locked;
    locked.Form_Load(ctx);
    locked.CarPath = "/cars";
    EXPECT_FALSE(locked.OK_Click(ctx));
    QFile::setPermissions(f.cfg(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(TempDir::read(f.cfg()), before);
    // Three bad texts and one locked file make four refusals, and each shows the same message.
    EXPECT_EQ(f.t.prompts().texts(),
              QStringList(4, "The configuration files cannot be written, your changes have not been saved"));
}
