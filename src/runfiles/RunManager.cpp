/*
 * Builds and drives the run manager: one row of labels and buttons per run in the store, and one
 * click handler per button. Each handler takes the row's zero-based index k and acts on run k + 1.
 * ResetControls rebuilds every row from the store and shows the view, so handlers that change a
 * run call it afterwards. Most handlers hide the manager while they work and show it again when
 * done. Every handler runs inside trapErrors under its own name.
 */
#include "runfiles/RunManager.h"

#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "core/Refresh.h"
#include "core/RunStore.h"
#include "runfiles/CsvExports.h"
#include "runfiles/DeleteRun.h"
#include "runfiles/SaveDataOps.h"

// ResetControls logs one unloading line for each of these names for every old row.
const char *const kRunManagerRowControls[12] = {"CarFileLabel", "RunLength",      "ChangeCarFile", "SetAmbient",
                                                "TrimRun",      "DeleteRunBtn",   "ReadRunDetails", "ReProcessRun",
                                                "ExportRun",    "ChangeRunName",  "RunName",        "SaveRunButton"};

QString carFileLabel(const AppContext &ctx, const RunRecord &run)
{
    // KM60 builds keep a vehicle index in CarFile and show that vehicle's name: an empty CarFile
    // reads Car0Name, and "2" reads Car2Name.
    if (ctx.flags.HardwareKM60) {
        const QString key = run.CarFile.isEmpty() ? QStringLiteral("Car0Name")
                                                  : QStringLiteral("Car") + run.CarFile + QStringLiteral("Name");
        return GetConfigString(ctx, ctx.paths.CarCfgPath, key);
    }
    if (run.CarFile.isEmpty())
        return QStringLiteral("default options");
    // Other builds keep a path and show what follows the last slash or backslash, separator
    // included. "C:\cars\a.car" shows "\a.car"; a path without either separator is shown whole.
    const qsizetype cut = std::max(run.CarFile.lastIndexOf(QLatin1Char('\\')), run.CarFile.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? run.CarFile : run.CarFile.mid(cut);
}

QString runLengthText(int32_t rows)
{
    // Rows are divided by 100, so 1234 rows become 12.34. The '.' is then swapped for the user's
    // decimal point, for example giving "12,34".
    QString text = kv::configNumber(rows / 100.0, 15);
    return text.replace(QLatin1Char('.'), kv::userDecimalPoint());
}

void RunManager::hideManager() { m_view.HideManager(); }

void RunManager::showManager() { m_view.ShowManager(); }

void RunManager::Form_Load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        // Grows with the run count: 3 runs give 3 * 500 + 2000 = 3500, matching the 500 spacing of
        // the rows.
        m_height = m_ctx.store.NumRuns * 500 + 2000;
        ResetControls();
    });
}

void RunManager::ResetControls()
{
    trapErrors(m_ctx, "ResetControls", [&] {
        hideManager();
        // Logged only when logging is on, and before m_rows is cleared, so it names the old rows
        // from index 1 upward.
        if (m_ctx.logging()) {
            for (size_t k = 1; k < m_rows.size(); ++k)
                for (const char *control : kRunManagerRowControls)
                    m_ctx.DebugLog(QStringLiteral("Unloading ") + QLatin1String(control) + QLatin1Char(':') +
                                   QString::number(k));
        }
        const RunStore &s = m_ctx.store;
        m_rows.clear();
        for (int32_t n = 1; n <= s.NumRuns; ++n) {
            const RunRecord &run = s.run(n);
            RunManagerRow row;
            row.RunName = run.Name;
            row.CarFileLabel = carFileLabel(m_ctx, run);
            row.RunLength = runLengthText(run.Length);
            // Row n sits 500n down: run 2 puts its labels at 1100 and its buttons at 1040.
            row.labelTop = 500 * n + 100;
            row.buttonTop = 500 * n + 40;
            m_rows.push_back(row);
        }
        m_view.showRows();
        showManager();
        // With no runs, the manager is closed right after being shown and the user is told why.
        if (s.NumRuns == 0) {
            m_view.closeManager();
            NormOkOnly(m_ctx, QStringLiteral("There are no runs loaded"));
        }
    });
}

void RunManager::ChangeRunName_Click(int32_t k)
{
    trapErrors(m_ctx, "ChangeRunName_Click", [&] {
        hideManager();
        // Rows count from 0 and store runs from 1.
        RunRecord &run = m_ctx.store.run(k + 1);
        const std::optional<QString> name = m_ctx.prompts().input(
            QStringLiteral("Please Enter A Name For ") + run.Name, QStringLiteral("New Run Name"), run.Name);
        // A cancelled prompt or an empty name leaves the name unchanged; the validity check and
        // rebuild still run.
        if (name && !name->isEmpty())
            run.Name = *name;
        CheckInternalDataStillValid(m_ctx);
        ResetControls();
    });
}

void RunManager::DeleteRunBtn_Click(int32_t k)
{
    trapErrors(m_ctx, "DeleteRunBtn_Click", [&] {
        hideManager();
        // Any answer but Yes shows the manager again and leaves the run untouched.
        if (m_ctx.prompts().ask(QStringLiteral("Are you sure you wish to delete this run"),
                                QStringLiteral("Delete run"), Buttons::YesNo, Icon::Question) != Answer::Yes) {
            showManager();
            return;
        }
        ShowPleaseWait(m_ctx, QStringLiteral("Deleting Run"));
        DeleteRun(m_ctx, k + 1);
        HidePleaseWait(m_ctx);
        showManager();
        // The rows are rebuilt so they follow the store after the deletion.
        ResetControls();
        CheckInternalDataStillValid(m_ctx);
    });
}

void RunManager::ExportRun_Click(int32_t k)
{
    trapErrors(m_ctx, "ExportRun_Click", [&] {
        hideManager();
        ExportDataToFileWithTimeStamp(m_ctx, k + 1);
        showManager();
    });
}

void RunManager::TrimRun_Click(int32_t k)
{
    trapErrors(m_ctx, "TrimRun_Click", [&] {
        hideManager();
        const int32_t n = k + 1;
        RunStore &s = m_ctx.store;
        m_ctx.DebugLog(QStringLiteral("trim run ") + QString::number(n));
        // The trim dialog's effect is detected by comparing the last run's RawEnd before and after
        // it. The reprocess question is asked only when that value changed.
        const int32_t rawEndBefore = s.run(s.NumRuns).RawEnd;
        m_view.showTrimRun(n);
        // Raw data was removed: the run's channels hold the kept rows as they
        // were processed until it is processed again.
        if (s.run(s.NumRuns).RawEnd != rawEndBefore && ReprocessQuestion(m_ctx)) {
            m_ctx.DebugLog(QStringLiteral("Reprocess run ") + QString::number(n));
            // With no hook set, nothing is reprocessed and no error is raised.
            if (m_ctx.hooks.ConvertRawToRunData)
                m_ctx.hooks.ConvertRawToRunData(m_ctx, n);
        }
        ResetControls();
        CheckInternalDataStillValid(m_ctx);
    });
}

void RunManager::ReProcessRun_Click(int32_t k)
{
    trapErrors(m_ctx, "ReProcessRun_Click", [&] {
        hideManager();
        if (m_ctx.hooks.ConvertRawToRunData)
            m_ctx.hooks.ConvertRawToRunData(m_ctx, k + 1);
        showManager();
    });
}

void RunManager::SaveRunButton_Click(int32_t k)
{
    trapErrors(m_ctx, "SaveRunButton_Click", [&] {
        hideManager();
        SaveDataToFile(m_ctx, k + 1);
        showManager();
    });
}

void RunManager::ReadRunDetails_Click(int32_t k)
{
    trapErrors(m_ctx, "ReadRunDetails_Click", [&] {
        hideManager();
        m_view.showRunDetails(k + 1);
        showManager();
    });
}

void RunManager::SetAmbient_Click(int32_t k)
{
    // Neither hides the manager nor rebuilds the rows; no row shows the ambient values.
    trapErrors(m_ctx, "SetAmbient_Click", [&] { m_view.showSetAmbientConditions(k + 1); });
}

void RunManager::ChangeCarFile_Click(int32_t k)
{
    trapErrors(m_ctx, "ChangeCarFile_Click", [&] {
        hideManager();
        const int32_t n = k + 1;
        RunRecord &run = m_ctx.store.run(n);
        if (m_ctx.flags.HardwareKM60) {
            m_view.showSelectKm60Car();
            // The dialog writes SelectedVehicle through its reference. -1 (no OK) or any value
            // outside 0 to 3 leaves CarFile unchanged, while 2 stores "2", which carFileLabel
            // turns into Car2Name.
            if (SelectedVehicle >= 0 && SelectedVehicle <= 3)
                run.CarFile = QString::number(SelectedVehicle);
        } else {
            FileDialogSpec dialog;
            dialog.title = QStringLiteral("Select Car Options File From Disk");
            dialog.filter = QStringLiteral("Car Data File (*.car)");
            dialog.folder = GetConfigString(m_ctx, m_ctx.paths.AnalysisCfgPath, QStringLiteral("CarPath"));
            // Reopens the file dialog until an existing file is chosen. An empty choice counts as
            // cancel and returns without rebuilding the rows; a missing file gives a notice and
            // another try.
            for (;;) {
                const QStringList chosen = m_ctx.prompts().openFiles(dialog);
                QString file = chosen.isEmpty() ? QString() : chosen.first();
                if (file.isEmpty()) {
                    showManager();
                    return;
                }
                if (FileExists(m_ctx, file)) {
                    run.CarFile = file;
                    break;
                }
                NormOkOnly(m_ctx, QStringLiteral("The specified file cannot be found"));
            }
        }
        // Runs after both branches so the row's label shows the new car.
        ResetControls();
    });
}
