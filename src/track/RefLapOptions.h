#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class AppContext;

namespace track {

// The reference lap options dialog (frmRefLapOptions) without its window:
// the run the map without GPS takes its reference lap from
// (ReferenceLap.Run, kept in memory only) and the number of beacons on a lap
// (ReferenceLap.BeaconsPerLap and the analysis key NumOfBeacons). The window
// binds the three fields to its controls; nothing is stored before OK.
class RefLapOptions {
public:
    explicit RefLapOptions(AppContext &ctx) : m_ctx(ctx) {}

    QStringList runNames;    // RunNameRefLapCbo: position i - 1 is run i
    int32_t selected = -1;   // the list position chosen, -1 for none
    QString beaconsText;     // NumLapBeaconsTxt
    // Closes the window; OK calls it before the runs are reprocessed.
    std::function<void()> closeDialog;

    // Fills the fields from the store: the loaded runs' names with the
    // reference run chosen, or "No Runs Loaded" alone and chosen.
    void form_load();
    // Stores the chosen run and beacon count. A change with runs loaded asks
    // whether every run may be reprocessed; No keeps the dialog open with
    // what was typed. A count outside 2 to 100 is refused, and so is a new
    // count the configuration file cannot take (the user is told; nothing is
    // stored). After Yes the runs are reprocessed, the chosen one first.
    void Okay_Click();
    void Cancel_Click();

    // The beacon count a text gives: its number, with "." or "," as the
    // decimal point, rounded down; 0 for text that is no number.
    static double beaconCount(const QString &text);

private:
    AppContext &m_ctx;
};

} // namespace track
