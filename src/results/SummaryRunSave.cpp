// Saving one summary run to a summary run file, and deleting one from the list.

#include "results/SummaryExplorer.h"

#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "results/SummaryRecord.h"
#include "runfiles/FileOpSupport.h"
#include "runfiles/RunFileFormat.h"

namespace results {

void SummaryExplorer::SaveSummaryRun_Click()
{
    trapErrors(m_ctx, "SaveSummaryRun_Click", [&] {
        m_ctx.DebugLog(QStringLiteral("save a run to file"));
        const QString key = m_view.selectedKey();
        const int32_t run = isRunNodeKey(key) ? runOfKey(key) : 0;
        if (run == 0) {
            NormOkOnly(m_ctx, QStringLiteral("Please select a run to save"));
            return;
        }
        m_ctx.DebugLog(QStringLiteral("--------------saving summary run to disk-----------------"));
        // The record from its index 0, as the loader reads it back.
        BoundedArray<uint8_t> record;
        const QByteArray bytes = SummaryRecord::of(m_ctx.store.SummaryRunList[size_t(run)]).bytes();
        record.items.assign(bytes.begin(), bytes.end());
        const QByteArray file = runfile::encodeSummaryRunFile(record);

        for (;;) {
            m_ctx.DebugLog(QStringLiteral("Opening Save Dialog"));
            FileDialogSpec dialog;
            dialog.title = QStringLiteral("Save Raw Summary Run Data");
            dialog.folder = GetConfigString(m_ctx, m_ctx.paths.AnalysisCfgPath, QStringLiteral("RunPath"));
            dialog.filter = QStringLiteral("Summary Run Data Files (*.run);;Show All Files (*)");
            dialog.confirmOverwrite = true;
            // No suffix of its own: the file is named as the user types it.
            QString name = m_ctx.prompts().saveFile(dialog);
            if (name.isEmpty()) {
                m_ctx.DebugLog(QStringLiteral("save was cancelled"));
                return;
            }
            m_ctx.DebugLog(QStringLiteral("Data to be saved to : ") + name);
            if (!FileWriteable(m_ctx, name)) {
                NormOkOnly(m_ctx, kLocked);
                continue;
            }
            m_ctx.DebugLog(QStringLiteral("All is well, so write the file"));
            m_ctx.DebugLog(QStringLiteral("Save file header"));
            // Whole or nothing: an older, longer file does not keep its tail.
            const kv::FileResult written = kv::writeFileWhole(name, file);
            m_ctx.DebugLog(QStringLiteral("close the file"));
            if (written.ok)
                return;
            m_ctx.DebugLog(name + QStringLiteral(" could not be written: ") + written.error);
            NormOkOnly(m_ctx, kLocked);
        }
    });
}

void SummaryExplorer::DeleteSummaryRun_Click()
{
    trapErrors(m_ctx, "DeleteSummaryRun_Click", [&] {
        const QString key = m_view.selectedKey();
        const int32_t run = isRunNodeKey(key) ? runOfKey(key) : 0;
        if (run == 0) {
            NormOkOnly(m_ctx, QStringLiteral("Please select a run to delete"));
            return;
        }
        // The later runs move down with their notes.
        std::vector<SummaryRun> &list = m_ctx.store.SummaryRunList;
        list.erase(list.begin() + run);
        RefreshRunTree();
    });
}

} // namespace results
