#pragma once

#include <QString>
#include <functional>
#include <vector>

class AppContext;

// The Select Variables dialog (frmSetActiveVariables) without its window:
// the channels offered, each with its proposed on/off state, and what OK
// stores. Nothing is stored before OK.
class SelectVariablesModel {
public:
    struct Entry {
        QString name;  // the channel's name as the channel table holds it
        bool selected; // the proposed Active flag
    };
    std::vector<Entry> entries;
    // Closes the window (OK closes it before the table is rebuilt).
    std::function<void()> closeDialog;

    // Fills the list: the always-on step applied to the table, then every
    // available channel 1..201 other than the always-on ones, in channel
    // order, selected when active.
    void fill(AppContext &ctx);
    // Sets each entry's selection from the channel table.
    void RefreshVarList(const AppContext &ctx);
    void SetAllVars_Click() { setAll(true); }
    void ReSetAllVars_Click() { setAll(false); }

    // OK: with runs in memory asks whether they may be reprocessed; then
    // writes one activation key per entry, rebuilds the channel table and
    // reprocesses every run. False when the dialog stays open (the question
    // was cancelled, or the keys could not be written and the user was told).
    bool Okay_Click(AppContext &ctx);

private:
    void setAll(bool on);
};
