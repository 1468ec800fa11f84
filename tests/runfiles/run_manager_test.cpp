#include "runfiles/RunManager.h"

#include "RunFileFixtures.h"
#include "common/NumberText.h"
#include "core/ConfigFiles.h"
#include "runfiles/LoadDataOps.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

// What the user and the windows meet, in one list and in order.
class LoggingPrompts : public ScriptedPrompts {
public:
    explicit LoggingPrompts(QStringList &log) : m_log(log) {}
    void notice(const QString &text) override
    {
        m_log << QStringLiteral("notice: ") + text;
        ScriptedPrompts::notice(text);
    }
    Answer ask(const QString &text, const QString &title, Buttons b, Icon i) override
    {
        m_log << QStringLiteral("ask: ") + text;
        return ScriptedPrompts::ask(text, title, b, i);
    }
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &text) override
    {
        m_log << QStringLiteral("input: ") + prompt + QStringLiteral(" [") + title + QStringLiteral("] ") + text;
        return ScriptedPrompts::input(prompt, title, text);
    }
    QStringList openFiles(const FileDialogSpec &dialog) override
    {
        m_log << QStringLiteral("open: ") + dialog.title + QStringLiteral(" in ") + dialog.folder;
        return ScriptedPrompts::openFiles(dialog);
    }
    QString saveFile(const FileDialogSpec &dialog) override
    {
        m_log << QStringLiteral("save: ") + dialog.title;
        return ScriptedPrompts::saveFile(dialog);
    }

private:
    QStringList &m_log;
};

class FakeView : public RunManagerView {
public:
    explicit FakeView(QStringList &log) : m_log(log) {}
    void HideManager() override { m_log << "hide"; }
    void ShowManager() override { m_log << "show"; }
    void showRows() override { m_log << QStringLiteral("rows %1").arg(manager->rows().size()); }
    void closeManager() override { m_log << "close"; }
    void showTrimRun(int32_t run) override
    {
        m_log << QStringLiteral("trim %1").arg(run);
        if (trim)
            trim(run);
    }
    void showRunDetails(int32_t run) override { m_log << QStringLiteral("details %1").arg(run); }
    void showSetAmbientConditions(int32_t run) override { m_log << QStringLiteral("ambient %1").arg(run); }
    void showSelectKm60Car() override
    {
        m_log << "select";
        manager->SelectedVehicle = chosenVehicle;
    }

    RunManager *manager = nullptr;
    std::function<void(int32_t)> trim;
    int32_t chosenVehicle = -1;

private:
    QStringList &m_log;
};

class CountingWindow : public ManagedWindow {
public:
    explicit CountingWindow(QStringList &log) : m_log(log) {}
    void refresh() override { m_log << "refresh"; }
    void closeWindow() override {}

private:
    QStringList &m_log;
};

struct PromptsFirst {
    QStringList log;
    LoggingPrompts logged{log};
};

// A build with runs loaded (unprocessed), the run manager over a fake
// window, an open track map counting refreshes, processing recorded.
class ManagerContext : public PromptsFirst, public TestContext {
public:
    explicit ManagerContext(Family f, int runs = 2) : TestContext(logged, f), view(log), manager(ctx(), view), map(log)
    {
        view.manager = &manager;
        ClearCurrentRun(ctx(), true);
        ctx().hooks.streamLastSampleIndex = [](AppContext &c, int32_t r) -> int64_t {
            return (int64_t(c.store.run(r).RawEnd) - c.store.run(r).RawStart) / 4;
        };
        if (runs > 0) {
            QStringList files;
            for (int k = 1; k <= runs; ++k)
                files << write(QStringLiteral("runs/run%1.run").arg(k), rawFile(f, 300 + 100 * k, k));
            logged.openResults = {files};
            logged.answers = {Answer::No};
            LoadDataFromFile(ctx(), QString());
        }
        ctx().hooks.ConvertRawToRunData = [this](AppContext &, int32_t r) { log << QStringLiteral("process %1").arg(r); };
        ctx().windows.registerWindow(QStringLiteral("frmTrackMap"), &map);
        log.clear();
        logged.shown.clear();
    }
    ~ManagerContext() { ctx().windows.unregisterWindow(QStringLiteral("frmTrackMap"), &map); }

    FakeView view;
    RunManager manager;
    CountingWindow map;
};

} // namespace

// What a row shows of its run's vehicle, per build.
TEST(RunManager, VehicleLabels)
{
    struct Case {
        Family family;
        QString carFile;
        QString label;
    };
    const Case cases[] = {
        {Family::KM60, "", "Club Racer"},           {Family::KM60, "2", "Track Day"},
        {Family::KM60, "3", ""},                    {Family::TK40, "", "default options"},
        {Family::TK7, "C:\\Cars\\Club.car", "\\Club.car"}, {Family::TK40, "/home/u/Club.car", "/Club.car"},
        {Family::KW60, "Club.car", "Club.car"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.carFile.toStdString());
        TestContext t(c.family);
        AppContext &ctx = t.ctx();
        SetConfigString(ctx, ctx.paths.CarCfgPath, "Car0Name", "Club Racer");
        SetConfigString(ctx, ctx.paths.CarCfgPath, "Car2Name", "Track Day");
        RunRecord run;
        run.CarFile = c.carFile;
        EXPECT_EQ(carFileLabel(ctx, run), c.label);
    }
}

// The rows: captions from the records, labels 60 twips below the buttons'
// tops, rows 500 twips apart from 540; the window 2000 twips taller than
// the rows, its Close button 800 from its foot.
TEST(RunManager, RowsShowEachRunAndTheWindowFitsThem)
{
    ManagerContext t(Family::TK40);
    t.ctx().store.run(2).CarFile = "C:\\Cars\\Club.car";
    t.manager.Form_Load();
    EXPECT_EQ(t.manager.windowHeight(), 3000);
    EXPECT_EQ(t.manager.closeButtonTop(), 2200);
    const auto &rows = t.manager.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].RunName, "run1");
    EXPECT_EQ(rows[0].CarFileLabel, "default options");
    EXPECT_EQ(rows[1].CarFileLabel, "\\Club.car");
    EXPECT_EQ(rows[0].RunLength, runLengthText(t.ctx().store.run(1).Length));
    EXPECT_EQ(runLengthText(1801), QStringLiteral("18") + kv::userDecimalPoint() + "01");
    EXPECT_EQ(runLengthText(500), "5");
    EXPECT_EQ(rows[0].buttonTop, 540);
    EXPECT_EQ(rows[0].labelTop, 600);
    EXPECT_EQ(rows[1].buttonTop, 1040);
    EXPECT_EQ(t.log, (QStringList{"hide", "rows 2", "show"}));
}

// Without a run the window closes itself and says so.
TEST(RunManager, NoRunsClosesWithTheNotice)
{
    ManagerContext t(Family::TK40, 0);
    t.manager.Form_Load();
    EXPECT_EQ(t.log, (QStringList{"hide", "rows 0", "show", "close", "notice: There are no runs loaded"}));
}

// A new name replaces the old unless it is empty or cancelled; names may
// repeat. The refresh hook and the rows follow every answer.
TEST(RunManager, RenameKeepsTheOldNameForAnEmptyAnswer)
{
    ManagerContext t(Family::TK7);
    t.manager.Form_Load();
    t.logged.inputs = {QStringLiteral("Brands"), QString(), std::nullopt, QStringLiteral("run2")};
    t.log.clear();
    t.manager.ChangeRunName_Click(0);
    EXPECT_EQ(t.log, (QStringList{"hide", "input: Please Enter A Name For run1 [New Run Name] run1", "refresh",
                                  "hide", "rows 2", "show"}));
    t.manager.ChangeRunName_Click(0);
    t.manager.ChangeRunName_Click(0);
    EXPECT_EQ(t.ctx().store.run(1).Name, "Brands");
    t.manager.ChangeRunName_Click(0);
    EXPECT_EQ(t.ctx().store.run(1).Name, "run2");
    EXPECT_EQ(t.manager.rows()[0].RunName, "run2");
    EXPECT_EQ(t.manager.rows()[1].RunName, "run2");
}

// The trim asks whether to process the run again only when raw data went
// (the last run's RawEnd moved); the rows and the refresh follow either way.
TEST(RunManager, TrimAsksToReprocessOnlyWhenRawDataWasRemoved)
{
    ManagerContext t(Family::TK40, 3);
    t.manager.Form_Load();
    t.log.clear();
    t.manager.TrimRun_Click(1);
    EXPECT_EQ(t.log, (QStringList{"hide", "trim 2", "hide", "rows 3", "show", "refresh"}));

    t.view.trim = [&](int32_t) { t.ctx().store.run(3).RawEnd -= 10; };
    t.logged.answers = {Answer::No, Answer::Yes};
    t.log.clear();
    t.manager.TrimRun_Click(1);
    EXPECT_EQ(t.log, (QStringList{"hide", "trim 2", "ask: Do you want to process data now ?", "hide", "rows 3",
                                  "show", "refresh"}));
    t.log.clear();
    t.manager.TrimRun_Click(1);
    EXPECT_EQ(t.log, (QStringList{"hide", "trim 2", "ask: Do you want to process data now ?", "process 2", "hide",
                                  "rows 3", "show", "refresh"}));
}

// Delete asks first; No changes nothing. Deleting the only run left closes
// the window with the notice and then runs the refresh.
TEST(RunManager, DeleteAsksThenRemovesTheRunAndRefreshes)
{
    ManagerContext t(Family::TK40);
    t.manager.Form_Load();
    t.logged.answers = {Answer::No, Answer::Yes, Answer::Yes};
    t.log.clear();
    t.manager.DeleteRunBtn_Click(0);
    EXPECT_EQ(t.log, (QStringList{"hide", "ask: Are you sure you wish to delete this run", "show"}));
    EXPECT_EQ(t.ctx().store.NumRuns, 2);

    t.log.clear();
    t.manager.DeleteRunBtn_Click(0);
    EXPECT_EQ(t.log, (QStringList{"hide", "ask: Are you sure you wish to delete this run", "show", "hide", "rows 1",
                                  "show", "refresh"}));
    ASSERT_EQ(t.ctx().store.NumRuns, 1);
    EXPECT_EQ(t.ctx().store.run(1).Name, "run2");
    EXPECT_TRUE(t.services().progress.events.contains("wait: Deleting Run"));

    t.log.clear();
    t.manager.DeleteRunBtn_Click(0);
    EXPECT_EQ(t.log, (QStringList{"hide", "ask: Are you sure you wish to delete this run", "show", "hide", "rows 0",
                                  "show", "close", "notice: There are no runs loaded", "refresh"}));
    EXPECT_EQ(t.ctx().store.NumRuns, 0);
    EXPECT_EQ(storeFault(t.ctx()), QString());
}

// The car file is chosen in the CarPath folder; a file that does not exist
// is told and the dialog comes again; Cancel changes nothing.
TEST(RunManager, ChangeVehicleTakesAnExistingCarFile)
{
    ManagerContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    SetConfigString(ctx, ctx.paths.AnalysisCfgPath, "CarPath", t.root() + "/cars");
    const QString car = t.write("cars/Club.car", "\"Mass\",\"900\"\r\n");
    t.manager.Form_Load();
    t.logged.openResults = {{t.root() + "/cars/none.car"}, {car}, {}};
    t.log.clear();
    t.manager.ChangeCarFile_Click(1);
    const QString open = "open: Select Car Options File From Disk in " + t.root() + "/cars";
    EXPECT_EQ(t.log, (QStringList{"hide", open, "notice: The specified file cannot be found", open, "hide", "rows 2",
                                  "show"}));
    EXPECT_EQ(ctx.store.run(2).CarFile, car);
    EXPECT_EQ(t.manager.rows()[1].CarFileLabel, "/Club.car");

    t.log.clear();
    t.manager.ChangeCarFile_Click(1);
    EXPECT_EQ(t.log, (QStringList{"hide", open, "show"}));
    EXPECT_EQ(ctx.store.run(2).CarFile, car);
}

// KM60: the meter vehicle chosen with "Ok" becomes the run's; a choice
// closed any other way (-1) leaves the vehicle and its label.
TEST(RunManager, MeterVehicleChoiceChangesTheRunOnlyOnOk)
{
    ManagerContext t(Family::KM60);
    AppContext &ctx = t.ctx();
    SetConfigString(ctx, ctx.paths.CarCfgPath, "Car0Name", "Club Racer");
    SetConfigString(ctx, ctx.paths.CarCfgPath, "Car2Name", "Track Day");
    t.manager.Form_Load();
    EXPECT_EQ(t.manager.rows()[0].CarFileLabel, "Club Racer");
    t.view.chosenVehicle = 2;
    t.manager.ChangeCarFile_Click(0);
    EXPECT_EQ(ctx.store.run(1).CarFile, "2");
    EXPECT_EQ(t.manager.rows()[0].CarFileLabel, "Track Day");
    t.view.chosenVehicle = -1;
    t.log.clear();
    t.manager.ChangeCarFile_Click(0);
    EXPECT_EQ(t.log, (QStringList{"hide", "select", "hide", "rows 2", "show"}));
    EXPECT_EQ(ctx.store.run(1).CarFile, "2");
}

// The other buttons: each hands its run to its operation between hiding and
// showing the controls (Set Ambient keeps them enabled).
TEST(RunManager, ButtonsHandTheirRunToTheirOperation)
{
    ManagerContext t(Family::TK40, 3);
    t.manager.Form_Load();
    t.log.clear();
    t.manager.ReProcessRun_Click(2);
    t.manager.ReadRunDetails_Click(1);
    t.manager.SetAmbient_Click(0);
    t.manager.SaveRunButton_Click(2); // the save dialog cancelled
    t.manager.ExportRun_Click(1);     // the export dialog cancelled
    EXPECT_EQ(t.log, (QStringList{"hide", "process 3", "show", "hide", "details 2", "show", "ambient 1", "hide",
                                  "save: Save Run Data", "show", "hide", "save: Export Data To CSV Format File", "show"}));
}
