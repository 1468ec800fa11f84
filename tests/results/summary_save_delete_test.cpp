/*
 * Tests saving one summary run to its own file and deleting a run from the list. Both go through
 * the explorer's click handlers, and the prompts are answered from queued results in the test
 * context. A further test sends notes through an analysis file and back. Each SaveAndDelete test
 * selects a tree key and clicks. It then checks the prompts shown, the bytes written, the run list
 * and the rebuilt tree.
 */
#include "ExplorerFakes.h"
#include "SummaryRuns.h"
#include "core/ConfigFiles.h"
#include "runfiles/AnalysisFile.h"
#include "runfiles/LoadDataOps.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace results;

namespace {

// This notice is expected once for each target that cannot be written, each time followed by the
// dialog again.
const QString kLocked = QStringLiteral("File has been locked by another program or is otherwise inaccessible");
const QString kDialog = QStringLiteral("save: Save Raw Summary Run Data");

class SaveAndDelete : public ExplorerTest {
protected:
    // This sets the key the click handlers read as the selected tree node.
    void select(const QString &key) { view.selected = key; }
    QString folder(const QString &name) const
    {
        // The folder is created under the test root so that the save dialog's folder and the
        // targets have a real place.
        const QString path = t.root() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
};

// A record of 1025 bytes (U = 1024) with a byte pattern.
QByteArray longRecord()
{
    // From byte 96 on, each byte is i * 7 cut to a char, so a shifted or truncated copy would not
    // compare equal. At 1025 bytes, U = size - 1 = 1024.
    QByteArray r = quarterMile();
    r.resize(1025);
    for (int i = 96; i < r.size(); ++i)
        r[i] = char(i * 7);
    return r;
}

} // namespace

// The file: 7576, 101, U, then the U + 1 bytes; it loads back as the same
// record with empty notes at the end of the list and the tree. An older,
// longer file ends with the new one.
TEST_F(SaveAndDelete, SavedRunLoadsBackWithoutItsNotes)
{
    // summaryList puts an empty entry at index 0, so the run keyed QM Run0 is list()[1]. Loading
    // the file adds list()[3].
    load(summaryList({summaryRun(longRecord(), "my notes"), summaryRun(overDistance())}));
    const QString runs = folder("runs");
    ASSERT_TRUE(SetConfigString(t.ctx(), t.ctx().paths.AnalysisCfgPath, "RunPath", runs));
    // The 2000-byte file already at the target shows that saving truncates it: the result is 1037
    // bytes.
    const QString target = t.write("runs/saved", QByteArray(2000, 'x'));

    select("QM Run0");
    t.prompts().saveResults = {target};
    logic.SaveSummaryRun_Click();
    EXPECT_EQ(t.prompts().shown, QStringList{kDialog});
    const FileDialogSpec &dialog = t.prompts().saveDialogs.back();
    EXPECT_EQ(dialog.folder, runs);
    EXPECT_EQ(dialog.filter, "Summary Run Data Files (*.run);;Show All Files (*)");
    EXPECT_TRUE(dialog.defaultSuffix.isEmpty()) << "the name is taken as typed";
    EXPECT_TRUE(dialog.confirmOverwrite);

    const QByteArray file = TempDir::read(target);
    ASSERT_EQ(file.size(), 1037) << "12 + U + 1 bytes, the old file's tail gone";
    // Three 4-byte integers, each read low first: 0x1D98 = 7576, 0x65 = 101, 0x400 = 1024 = U.
    // With the record, 12 + 1025 = 1037.
    EXPECT_EQ(file.left(12), QByteArray::fromHex("981D0000" "65000000" "00040000"));
    EXPECT_EQ(file.mid(12), longRecord());

    ASSERT_TRUE(LoadSummaryRunDataFromFile(t.ctx(), target));
    ASSERT_EQ(list().size(), 4u);
    EXPECT_EQ(list()[3].Name, "");
    EXPECT_EQ(list()[3].Data, list()[1].Data);
    logic.RefreshRunTree();
    // The loaded entry has list index 3, so its nodes are keyed 2 and come last in the tree.
    EXPECT_EQ(logic.tree().back().key, "Notes2");
    EXPECT_EQ(logic.tree().back().parent, "QM Run2");
    EXPECT_EQ(list()[1].Name, "my notes") << "saving changes nothing in memory";
}

// No run node selected: the notice and no dialog.
TEST_F(SaveAndDelete, OnlyARunNodeIsSavedOrDeleted)
{
    load(summaryList({summaryRun(quarterMile())}));
    // The keys tried are leaves, a header, the empty key and QM Run5, which names no loaded run.
    // Each one gives both notices, and the list keeps its 2 entries.
    for (const char *key : {"Data0", "CarDetails0", "Notes0", "QMile", "", "QM Run5"}) {
        t.prompts().shown.clear();
        select(key);
        logic.SaveSummaryRun_Click();
        logic.DeleteSummaryRun_Click();
        EXPECT_EQ(t.prompts().shown, (QStringList{"notice: Please select a run to save",
                                                  "notice: Please select a run to delete"}))
            << key;
    }
    EXPECT_EQ(list().size(), 2u);
}

// A target that cannot be written gives the notice and the dialog again;
// Cancel then ends the save with nothing written.
TEST_F(SaveAndDelete, UnwritableTargetAsksAgainAndCancelWritesNothing)
{
    load(summaryList({summaryRun(quarterMile())}));
    const QString readOnlyFile = t.write("locked.run", "keep");
    QFile::setPermissions(readOnlyFile, QFileDevice::ReadOwner);
    // The targets cover a missing folder, a read-only file and, unless running as root, a folder
    // without write permission.
    QStringList targets = {t.root() + "/no/such/folder/a.run", readOnlyFile};
    // Permissions do not hold a privileged process back from a folder.
    if (geteuid() != 0) {
        const QString closed = folder("closed");
        QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        targets << closed + "/a.run";
    }
    select("QM Run0");
    t.prompts().saveResults = {targets.begin(), targets.end()};
    // An empty answer stands for Cancel. The dialog is shown once, and once more after each failed
    // target.
    t.prompts().saveResults.push_back(QString()); // Cancel
    logic.SaveSummaryRun_Click();
    QStringList expected{kDialog};
    for (qsizetype i = 0; i < targets.size(); ++i)
        expected << "notice: " + kLocked << kDialog;
    EXPECT_EQ(t.prompts().shown, expected);
    EXPECT_EQ(TempDir::read(readOnlyFile), "keep");
    for (const QString &target : targets)
        if (target != readOnlyFile)
            EXPECT_FALSE(QFileInfo::exists(target)) << target.toStdString();
    // Only locked.run is left, so no temporary or partial file remains.
    EXPECT_EQ(QDir(t.root()).entryList({"*.run"}, QDir::Files), QStringList{"locked.run"})
        << "no temporary or empty file is left";
}

TEST_F(SaveAndDelete, DeletingTheOnlyRunLeavesTheEmptyEntry)
{
    load(summaryList({summaryRun(quarterMile(), "gone")}));
    select("QM Run0");
    logic.DeleteSummaryRun_Click();
    ASSERT_EQ(list().size(), 1u);
    // The list keeps one default entry, and the tree is left with only its three headers.
    EXPECT_EQ(list()[0], SummaryRun{});
    EXPECT_EQ(logic.tree().size(), 3u);
    EXPECT_EQ(logic.tree()[0].text, "Quarter Mile (0)");
    EXPECT_TRUE(t.prompts().shown.isEmpty()) << "no question before the delete";
}

// Run 3 of 3 moves down with its notes; its keys end in 1 after the rebuild.
TEST_F(SaveAndDelete, LaterRunsMoveDownWithTheirNotes)
{
    load(summaryList({summaryRun(quarterMile(), "one"), summaryRun(betweenSpeeds(), "two"),
                      summaryRun(overDistance(), "three")}));
    // The notes of the run about to be deleted are shown first. After the delete, the area is
    // hidden and notesRun is 0.
    view.pick("Notes1");
    select("BS Run1");
    logic.DeleteSummaryRun_Click();
    ASSERT_EQ(list().size(), 3u);
    // Entry 3 moves to index 2 unchanged, so its nodes are now keyed 1.
    EXPECT_EQ(list()[2], summaryRun(overDistance(), "three"));
    EXPECT_EQ(view.area, ResultsArea::Hidden);
    EXPECT_EQ(logic.notesRun(), 0);
    ASSERT_NE(findNode(logic.tree(), "OD Run1"), nullptr);
    EXPECT_EQ(findNode(logic.tree(), "Notes1")->parent, "OD Run1");
    EXPECT_EQ(findNode(logic.tree(), "BSpeeds")->text, "Betweeen Speeds (0)");
}

// Notes in any characters, up to the longest the explorer takes, come back
// whole from an analysis file.
TEST(SummaryNotes, RoundTripThroughAnalysisFiles)
{
    // The notes are multi-byte text with CR LF, a character outside the Basic Multilingual Plane,
    // kMaxNotesBytes single-byte characters, and empty text.
    const QString notes[] = {QStringLiteral("Caf\u00E9, 20\u00B0C \u20AC\r\nsecond line"),
                             QStringLiteral("\u65E5\u672C\u8A9E \U0001F3CE \u0141\u00F3d\u017A"),
                             QString(int(kMaxNotesBytes), QLatin1Char('n')), QString()};
    TestContext t1(Family::KM60);
    for (const QString &n : notes)
        t1.ctx().store.SummaryRunList.push_back(summaryRun(quarterMile(), n));
    const QString path = t1.root() + "/analysis.run";
    ASSERT_TRUE(SaveAllDataToFile(t1.ctx(), path));

    TestContext t2(Family::KM60);
    // The file is loaded into a fresh context of the same family, so every entry, including the
    // empty entry 0, must come back equal.
    ASSERT_TRUE(LoadProcessedDataFromFile(t2.ctx(), path));
    EXPECT_EQ(t2.ctx().store.SummaryRunList, t1.ctx().store.SummaryRunList);
}
