/*
 * Holds the channel-selection dialog's state: fill() lists the available channels from the channel
 * table, the select and clear buttons change only the local entries, and Okay_Click turns the
 * entries into configuration keys and rebuilds the table.
 */
#include "core/SelectVariables.h"

#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/Notices.h"
#include "core/OptionWrites.h"

namespace {

// These five channels are never offered, so they cannot be switched off here.
bool alwaysOn(int c)
{
    return c == ch::Time || c == ch::AccelLong || c == ch::AccelLat || c == ch::SpeedKph || c == ch::DistanceKm;
}

} // namespace

void SelectVariablesModel::fill(AppContext &ctx)
{
    entries.clear();
    ChannelTable &vars = ctx.vars;
    SetAlwaysOnVars(vars);
    for (int c = 1; c < ch::Count; ++c) {
        const VarTableEntry &e = vars.entry(c);
        if (e.Available && !alwaysOn(c))
            entries.push_back({e.Name, false});
    }
    // Entries start unselected and take the table's Active flags here.
    RefreshVarList(ctx);
}

void SelectVariablesModel::RefreshVarList(const AppContext &ctx)
{
    for (Entry &e : entries)
        e.selected = ctx.vars.active(ctx.vars.FindVar(e.name));
}

void SelectVariablesModel::setAll(bool on)
{
    for (Entry &e : entries)
        e.selected = on;
}

bool SelectVariablesModel::Okay_Click(AppContext &ctx)
{
    // Whether runs exist is read once, before the table is rebuilt.
    const bool runs = ctx.store.NumRuns > 0;
    // Nothing could be stored: say so rather than ask about reprocessing.
    if (!ConfigWritesAllowed(ctx)) {
        TellConfigNotWritten(ctx);
        return false;
    }
    if (runs &&
        ctx.prompts().ask(QStringLiteral("To change the variables available, all the runs will need reprocessing, do "
                                         "you wish to continue?"),
                          QStringLiteral("Reprocess"), Buttons::OkCancel, Icon::Question) != Answer::Ok)
        return false;

    ShowPleaseWait(ctx, QStringLiteral("Updating variable list"));
    std::vector<ConfigSetting> keys;
    keys.reserve(entries.size());
    for (const Entry &e : entries)
        keys.push_back({e.name, e.selected ? -1.0f : 0.0f});
    const bool written = SetConfigs(ctx, ctx.paths.AnalysisCfgPath, keys);
    HidePleaseWait(ctx);
    if (!written) {
        TellConfigNotWritten(ctx);
        return false;
    }
    if (closeDialog)
        closeDialog();

    SetAvailableVars(ctx);
    // Runs are reprocessed only when some exist and the hook is set.
    if (runs && ctx.hooks.ReprocessAllRuns)
        ctx.hooks.ReprocessAllRuns(ctx);
    return true;
}
