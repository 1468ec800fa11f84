/*
 * Tests the user channels editor model over a temporary build: each Editor writes a definitions
 * file, makes the available variables, installs hooks that count reprocesses and dialog closes,
 * and opens the model. The tests then drive the model as the dialog would, by setting the current
 * row, queueing scripted prompt answers and calling its event methods. They check the rows, the
 * constants and existing-variable lists, the menu, and what OK writes to the definitions file, the
 * analysis keys and the channel table. Failure paths check that nothing is stored when OK cannot
 * complete.
 */
#include "processing/UserChannelsModel.h"

#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"
#include "processing/ProcessDriver.h"
#include "support/TestContext.h"
#include "Tk40Runs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// The question OK shows before storing anything; tests compare the last shown prompt with it to
// tell whether OK got that far.
const QString kQuestion =
    "ask: To change the variables available, all the runs will need reprocessing, do you wish to continue?";

// The editor as it opens over a build whose definitions file holds `defs`,
// with a hook counting reprocesses.
struct Editor {
    // Members initialise in declaration order, so `t` is built before `model` takes its context;
    // the file is written and the variables set before Form_Activate so the rows come from `defs`.
    explicit Editor(const std::vector<UserVarDefinition> &defs = {}, Family family = Family::TK40)
        : t(family), model(t.ctx())
    {
        writeDefs(userVarsBytes(defs));
        SetAvailableVars(t.ctx());
        // Replaces the reprocess step with a counter, so tests see whether OK asked for a
        // reprocess without one running.
        t.ctx().hooks.ReprocessAllRuns = [this](AppContext &) { ++reprocesses; };
        model.closeDialog = [this] { closed = true; };
        model.Form_Activate();
    }
    // The test context writes paths below its root, so the root's length plus one strips the root
    // and its separator from the absolute path.
    void writeDefs(const QByteArray &bytes) { t.write(defsFile().mid(t.root().size() + 1), bytes); }
    QString defsFile() { return t.ctx().paths.UserVarsCfgPath; }
    QString cfg() { return t.ctx().paths.AnalysisCfgPath; }
    // Reads back what OK stored, independent of the model's rows.
    std::vector<UserVarDefinition> saved() { return parseUserVars(TempDir::read(defsFile())); }
    QStringList names() const
    {
        QStringList out;
        for (const auto &r : model.rows)
            out << r.name;
        return out;
    }
    // Selects a row as a click in the grid does.
    void at(int32_t row) { model.Row = row; }
    // Must be called before OkayBtn_Click, which takes its answer from the queued list.
    void okInQuestion() { t.prompts().answers = {Answer::Ok}; }

    TestContext t;
    UserChannelsModel model;
    int reprocesses = 0;
    bool closed = false;
};

UserVarDefinition def(const char *name, const char *formula) { return {name, formula, false}; }

} // namespace

TEST(UserChannelsEditor, FillsFromTheFileWithOneEmptyRowCurrentAtTheEnd)
{
    // With no definitions the model still holds one empty row, and it is current.
    Editor none;
    EXPECT_EQ(none.names(), QStringList{""});
    EXPECT_EQ(none.model.Row, 0);

    // A record with an empty name is skipped, and gone after the next save.
    Editor e({def("A", "VAR_08"), def("", "1"), def("B", "2")});
    // Row 2 is the index of the trailing empty row among three rows.
    EXPECT_EQ(e.names(), (QStringList{"A", "B", ""}));
    EXPECT_EQ(e.model.rows[0].formula, "VAR_08");
    EXPECT_EQ(e.model.Row, 2);
    e.okInQuestion();
    ASSERT_TRUE(e.model.OkayBtn_Click());
    EXPECT_EQ(TempDir::read(e.defsFile()), userVarsBytes({def("A", "VAR_08"), def("B", "2")}));
}

TEST(UserChannelsEditor, ConstantsAndExistingVariables)
{
    Editor tk40({def("Slip", "1")});
    // Sixteen constants: six named ones, then CAR_1 to CAR_10 at indexes 6 to 15.
    ASSERT_EQ(tk40.model.constants.size(), 16u);
    EXPECT_EQ(tk40.model.constants[0], (UserChannelsModel::TextRow{"CdA", "Aerodynamic Resistance [m2]"}));
    EXPECT_EQ(tk40.model.constants[5], (UserChannelsModel::TextRow{"Humid", "Ambient Humidity [%]"}));
    EXPECT_EQ(tk40.model.constants[6], (UserChannelsModel::TextRow{"CAR_1", "Car Constant 1 [-]"}));
    EXPECT_EQ(tk40.model.constants[15], (UserChannelsModel::TextRow{"CAR_10", "Car Constant 10 [-]"}));
    Editor km60({}, Family::KM60);
    EXPECT_EQ(km60.model.constants[4].first, "Press");
    // On KM60 the car constant slots stay but are blank.
    for (size_t r = 6; r < 16; ++r)
        EXPECT_EQ(km60.model.constants[r], UserChannelsModel::TextRow{}) << r;

    // Available channels 1 to 99 with two-digit numbers, then the editor's
    // rows as they stand, saved or not.
    const auto &existing = tk40.model.existing;
    EXPECT_EQ(existing.front(), (UserChannelsModel::TextRow{"VAR_01", "Time [s]"}));
    EXPECT_EQ(existing.back(), (UserChannelsModel::TextRow{"VAR_100", "U:Slip"}));
    for (const auto &row : existing)
        EXPECT_NE(row.second, "Wheel Speed [kph]") << "never available";
    // Inserting at row 0 puts New first, so it takes VAR_100 and Slip moves on to VAR_101: user
    // rows are numbered by position.
    tk40.at(0);
    tk40.t.prompts().inputs = {QString("New")};
    tk40.model.InsertChannel();
    EXPECT_EQ(tk40.model.existing.back(), (UserChannelsModel::TextRow{"VAR_101", "U:Slip"}));
    EXPECT_EQ(tk40.model.existing[tk40.model.existing.size() - 2], (UserChannelsModel::TextRow{"VAR_100", "U:New"}));
}

TEST(UserChannelsEditor, InsertEditAndDeleteOnTheCurrentRow)
{
    Editor e({def("A", "1"), def("B", "2")});
    ScriptedPrompts &p = e.t.prompts();

    // Insert above the first row: the new last row becomes current.
    e.at(0);
    p.inputs = {QString("X")};
    e.model.InsertChannel();
    EXPECT_EQ(e.names(), (QStringList{"X", "A", "B", ""}));
    EXPECT_EQ(e.model.rows[0].formula, "");
    EXPECT_EQ(e.model.rows[1].formula, "1");
    EXPECT_EQ(e.model.Row, 3);
    EXPECT_EQ(p.shown.last(), "input: Please input a name for the new user variable");
    QStringList numbered;
    for (const auto &row : e.model.existing)
        if (row.second.startsWith("U:"))
            numbered << row.first + "=" + row.second;
    // Only rows starting "U:" are kept, so this checks the user block's numbering from VAR_100 in
    // row order.
    EXPECT_EQ(numbered, (QStringList{"VAR_100=U:X", "VAR_101=U:A", "VAR_102=U:B"}));

    // Empty answers and Cancel change nothing.
    e.at(1);
    // Two inserts then two edits each take one input; an empty string and nullopt (Cancel)
    // alternate, and none of them changes the rows.
    p.inputs = {QString(""), std::nullopt, QString(""), std::nullopt};
    e.model.InsertChannel();
    e.model.InsertChannel();
    e.model.EditChannel();
    e.model.EditChannel();
    EXPECT_EQ(e.names(), (QStringList{"X", "A", "B", ""}));

    // Edit renames; the formula stays.
    p.inputs = {QString("Ratio")};
    e.model.EditChannel();
    EXPECT_EQ(e.names(), (QStringList{"X", "Ratio", "B", ""}));
    EXPECT_EQ(e.model.rows[1].formula, "1");
    EXPECT_EQ(p.shown.last(), "input: Please input a new name for the new user variable");
    // The existing list is rebuilt from current rows, so the last user entry is still B after the
    // rename of row 1.
    EXPECT_EQ(e.model.existing.back().second, "U:B");

    // Delete needs no answer; the last row stays current when it was.
    e.model.DeleteChannel();
    EXPECT_EQ(e.names(), (QStringList{"X", "B", ""}));
    e.at(2);
    e.model.DeleteChannel();
    EXPECT_EQ(e.names(), (QStringList{"X", "B"}));
    EXPECT_EQ(e.model.Row, 1);

    // The only definition deleted leaves the single empty row, which stays.
    Editor one({def("A", "1")});
    one.at(0);
    one.model.DeleteChannel();
    EXPECT_EQ(one.names(), QStringList{""});
    // A second delete on the single empty row leaves it in place.
    one.model.DeleteChannel();
    EXPECT_EQ(one.names(), QStringList{""});
}

TEST(UserChannelsEditor, MenuAndFormulaEditorFollowTheClick)
{
    using M = UserChannelsModel;
    const QString edit = M::editItem(), insert = M::insertItem(), del = M::deleteItem();
    Editor e({def("A", "1")});
    // The x coordinate splits the grid: 2500 or less opens the user menu, above 2500 opens the
    // formula editor on a named row and does nothing on the empty row.
    const struct {
        int32_t row;
        double x;
        M::MouseUp action;
        QStringList items;
    } cases[] = {
        {0, 2500, M::MouseUp::UserMenu, {edit, insert, del}},
        {1, 2500, M::MouseUp::UserMenu, {insert, del}}, // the empty row
        {1, 0, M::MouseUp::UserMenu, {insert, del}},
        {0, 2501, M::MouseUp::EditFormula, {edit, insert, del}},
        {1, 2501, M::MouseUp::Nothing, {insert, del}}, // a name must come first
    };
    for (const auto &c : cases) {
        e.at(c.row);
        EXPECT_EQ(e.model.MsGridUserChannels_MouseUp(c.x), c.action) << c.row << " at " << c.x;
        EXPECT_EQ(e.model.userMenuItems(), c.items) << c.row << " at " << c.x;
    }
    Editor none;
    // Edit only appears on a named row, and Delete needs more than one row.
    EXPECT_EQ(none.model.userMenuItems(), QStringList{insert}) << "one row: no Delete, no Edit";

    e.at(0);
    e.model.NumberEditTxtBox_Change("VAR_08 * 3.6");
    EXPECT_EQ(e.model.rows[0].formula, "VAR_08 * 3.6");
}

TEST(UserChannelsEditor, OkWritesTheFileThenTheKeysAndRebuildsTheTable)
{
    Editor e;
    SetConfig(e.t.ctx(), e.cfg(), "U:Old", -1);
    SetConfig(e.t.ctx(), e.cfg(), "Gear [-]", -1);
    // Three inputs for three inserts: Second into the empty row's place, First above it, then
    // Second again above the empty row, giving First, Second, Second, empty.
    e.t.prompts().inputs = {QString("Second"), QString("First"), QString("Second")};
    e.model.InsertChannel();
    e.at(0);
    e.model.InsertChannel();
    e.at(2);
    e.model.InsertChannel(); // the same name again
    e.at(1);
    // Row 1 is the first Second, so only it gets a formula; the others are saved as "0".
    e.model.NumberEditTxtBox_Change("VAR_08*2");
    e.okInQuestion();
    ASSERT_TRUE(e.model.OkayBtn_Click());

    EXPECT_TRUE(e.closed);
    EXPECT_EQ(e.t.prompts().shown.last(), kQuestion);
    // Three definitions, the formula typed and two empty ones stored as "0".
    const QByteArray file = TempDir::read(e.defsFile());
    // Each definition takes three 128-byte records, so three definitions make 1152 bytes.
    EXPECT_EQ(file.size(), 3 * 384);
    const auto saved = e.saved();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].Name, "First");
    EXPECT_EQ(saved[0].Formula, "0");
    EXPECT_EQ(saved[1].Formula, "VAR_08*2");
    EXPECT_EQ(saved[2].Name, "Second");
    // Record 4 is the second definition's formula: its length, little-endian,
    // the text and zero padding.
    EXPECT_EQ(file.mid(4 * 128, 10), QByteArray("\x08\x00VAR_08*2", 10));
    EXPECT_EQ(file.mid(4 * 128 + 10, 118), QByteArray(118, '\0'));

    EXPECT_EQ(GetConfig(e.t.ctx(), e.cfg(), "U:First"), -1);
    EXPECT_EQ(GetConfig(e.t.ctx(), e.cfg(), "U:Second"), -1);
    EXPECT_EQ(GetConfig(e.t.ctx(), e.cfg(), "Gear [-]"), -1);
    const QByteArray keys = TempDir::read(e.cfg());
    EXPECT_FALSE(keys.contains("U:Old"));
    // Two rows named Second give one key, while each row still gets its own channel at 100 to 102.
    EXPECT_EQ(keys.count("\"U:Second\""), 1);

    // Both names become channels; no run loaded, nothing reprocessed.
    const ChannelTable &v = e.t.ctx().vars;
    EXPECT_EQ(v.entry(100).Name, "U:First");
    EXPECT_EQ(v.entry(101).Name, "U:Second");
    EXPECT_EQ(v.entry(102).Name, "U:Second");
    EXPECT_TRUE(v.active(102));
    EXPECT_EQ(e.reprocesses, 0);

    // Nothing defined: an empty file and no "U:" key; loaded runs reprocessed.
    Editor empty({def("A", "1")});
    SetConfig(empty.t.ctx(), empty.cfg(), "U:A", -1);
    empty.at(0);
    empty.model.DeleteChannel();
    // Pretending a run is loaded makes OK ask for the reprocess that the hook counts.
    empty.t.ctx().store.NumRuns = 1;
    empty.okInQuestion();
    ASSERT_TRUE(empty.model.OkayBtn_Click());
    EXPECT_EQ(TempDir::read(empty.defsFile()), QByteArray());
    EXPECT_FALSE(TempDir::read(empty.cfg()).contains("U:"));
    EXPECT_EQ(empty.reprocesses, 1);
}

// Whatever stops OK leaves the definitions file and every key as they were.
TEST(UserChannelsEditor, OkThatCannotStoreLeavesFileAndKeysAlone)
{
    const QString notWritten = "notice: The configuration files cannot be written, your changes have not been saved";
    // `asked` says whether the question was reached; `refilled` whether a notice made the model
    // reread the file, dropping the unsaved row B.
    const struct {
        const char *why;
        std::function<void(Editor &)> block;
        std::function<void(Editor &)> unblock;
        bool asked;
        bool refilled;
    } cases[] = {
        {"question cancelled", [](Editor &e) { e.t.prompts().answers = {Answer::Cancel}; }, [](Editor &) {}, true,
         false},
        {"read-only definitions file",
         [](Editor &e) { QFile::setPermissions(e.defsFile(), QFileDevice::ReadOwner); },
         [](Editor &e) { QFile::setPermissions(e.defsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner); }, true,
         true},
        {"analysis file read-only",
         [](Editor &e) { QFile::setPermissions(e.cfg(), QFileDevice::ReadOwner); },
         [](Editor &e) { QFile::setPermissions(e.cfg(), QFileDevice::ReadOwner | QFileDevice::WriteOwner); }, true,
         true},
        {"formula too long", [](Editor &e) { e.model.rows[0].formula = QString(127, 'x'); }, [](Editor &) {}, false,
         false},
        {"read-only folder",
         [](Editor &e) {
             QFile::setPermissions(QFileInfo(e.defsFile()).path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         [](Editor &e) {
             QFile::setPermissions(QFileInfo(e.defsFile()).path(),
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
         },
         true, true},
    };
    for (const auto &c : cases) {
        // Permissions do not hold a privileged process back from a folder.
        if (QString(c.why) == "read-only folder" && geteuid() == 0)
            continue;
        Editor e({def("A", "1")});
        SetConfig(e.t.ctx(), e.cfg(), "U:A", -1);
        const QByteArray defsBefore = TempDir::read(e.defsFile()), keysBefore = TempDir::read(e.cfg());
        e.at(0);
        e.t.prompts().inputs = {QString("B")};
        e.model.InsertChannel();
        e.t.prompts().shown.clear();
        e.okInQuestion();
        // The block comes after the answer is queued so only the storing step fails; unblock
        // restores write access before the files are compared.
        c.block(e);
        EXPECT_FALSE(e.model.OkayBtn_Click()) << c.why;
        c.unblock(e);
        EXPECT_FALSE(e.closed) << c.why;
        EXPECT_EQ(TempDir::read(e.defsFile()), defsBefore) << c.why;
        EXPECT_EQ(TempDir::read(e.cfg()), keysBefore) << c.why;
        EXPECT_EQ(e.t.prompts().shown.contains(kQuestion), c.asked) << c.why;
        // After a notice the dialog shows the file again: the unsaved row is gone.
        EXPECT_EQ(e.names(), c.refilled ? QStringList({"A", ""}) : QStringList({"B", "A", ""})) << c.why;
        EXPECT_EQ(e.reprocesses, 0) << c.why;
    }

    // The system's notice for a definitions file that cannot be read or
    // replaced (here a folder, which nobody can read as a file, and a folder
    // that does not exist).
    for (const char *where : {"defs-is-a-folder", "missing/TK40_UserVars.cfg"}) {
        Editor e;
        AppContext &ctx = e.t.ctx();
        ctx.paths.UserVarsCfgPath = e.t.root() + "/" + where;
        if (QString(where).startsWith("defs"))
            QDir().mkpath(ctx.paths.UserVarsCfgPath);
        e.model.Form_Activate();
        EXPECT_EQ(e.names(), QStringList{""}) << "an unreadable file lists nothing";
        const QByteArray keysBefore = TempDir::read(e.cfg());
        e.okInQuestion();
        EXPECT_FALSE(e.model.OkayBtn_Click()) << where;
        // Checks the notice text as the model produces it, spelling included.
        EXPECT_EQ(e.t.prompts().texts().last(), "system file " + ctx.paths.UserVarsCfgPath +
                                                    " is inaccessible, the user variable data connot be saved");
        EXPECT_EQ(TempDir::read(e.cfg()), keysBefore) << where;
    }
    // With no rows to store, a read-only analysis file still stops OK with the general notice.
    Editor guard;
    QFile::setPermissions(guard.cfg(), QFileDevice::ReadOwner);
    guard.okInQuestion();
    EXPECT_FALSE(guard.model.OkayBtn_Click());
    QFile::setPermissions(guard.cfg(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(guard.t.prompts().shown.last(), notWritten);
}

TEST(UserChannelsEditor, NamesAndFormulasLongerThanTheirRecordAreRefused)
{
    const QString tooLong = "message: The name or formula of a user variable is limited to 126 characters";
    Editor e;
    // The name limit is 126 because a 128-byte record spends two bytes on the length: the first
    // input (127) is refused, the second (126) accepted.
    e.t.prompts().inputs = {QString(127, 'n'), QString(126, 'n')};
    e.model.InsertChannel();
    EXPECT_EQ(e.names(), QStringList{""});
    EXPECT_EQ(e.t.prompts().shown.last(), tooLong);
    e.model.InsertChannel();
    EXPECT_EQ(e.model.rows[0].name.size(), 126);
    e.at(0);
    e.t.prompts().inputs = {QString(127, 'm')};
    // An edit with a name over the limit is refused and the old name stays.
    e.model.EditChannel();
    EXPECT_EQ(e.model.rows[0].name, QString(126, 'n'));

    e.model.NumberEditTxtBox_Change(QString(126, 'f'));
    e.okInQuestion();
    ASSERT_TRUE(e.model.OkayBtn_Click());
    EXPECT_EQ(e.saved()[0].Formula, QString(126, 'f'));
}

// A user channel defined with a run loaded is computed at once and is there
// when the editor opens again.
TEST(UserChannelsEditor, DoubleSpeedIsComputedForTheLoadedRun)
{
    Editor e;
    AppContext &ctx = e.t.ctx();
    installProcessingHooks(ctx);
    Records recs = plainRecords(600);
    for (size_t f : {50, 150, 250, 350, 450})
        putGpsBlock(recs, f, gpsSentence("5130.2500", "N", "00007.5000", "W", "8", "20.0"));
    appendRun(ctx, recs);
    // The run's data must exist before OK, so saving computes the new channel for it.
    ConvertRawToRunData(ctx, 1);

    e.t.prompts().inputs = {QString("Double Speed")};
    e.model.InsertChannel();
    e.at(0);
    e.model.NumberEditTxtBox_Change("VAR_08*2");
    e.okInQuestion();
    ASSERT_TRUE(e.model.OkayBtn_Click());

    const int channel = ctx.vars.FindVar("U:Double Speed");
    ASSERT_EQ(channel, 100);
    ASSERT_TRUE(ctx.vars.active(channel));
    const RunRecord &run = ctx.store.run(1);
    int moving = 0;
    for (int32_t row = run.RunStart; row <= run.RunEnd; ++row) {
        const float speed = value(ctx, ch::SpeedKph, row);
        // Exact equality: the stored channel must be the speed times two with no rounding
        // difference.
        ASSERT_EQ(value(ctx, channel, row), speed * 2) << row;
        moving += speed > 30;
    }
    // Over 100 rows faster than 30 show the check was not made on zeros alone.
    EXPECT_GT(moving, 100);

    UserChannelsModel reopened(ctx);
    reopened.Form_Activate();
    // A fresh model reads the saved file: the definition plus the trailing empty row.
    ASSERT_EQ(reopened.rows.size(), 2u);
    EXPECT_EQ(reopened.rows[0].name, "Double Speed");
    EXPECT_EQ(reopened.rows[0].formula, "VAR_08*2");
}
