#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class AppContext;
struct RunRecord;

// The logic of the run manager frmRunManager: one row per run in memory with
// its name, vehicle and length, and the buttons that work on that run. The
// window (runfiles/ui) creates the rows this model lists and forwards each
// button's click with its row's element index k (run k + 1).

// What the logic asks of the window.
class RunManagerView {
public:
    virtual ~RunManagerView() = default;
    // HideManager and ShowManager: every control disabled, or enabled and
    // shown (rows just created start hidden).
    virtual void HideManager() = 0;
    virtual void ShowManager() = 0;
    // The rows now listed by rows(): the elements above 0 of the row
    // controls are destroyed and made again, the captions set.
    virtual void showRows() = 0;
    virtual void closeManager() = 0;
    // The dialogs the rows open, each modal over the run manager and given
    // the run's number (the meter vehicle choice answers in SelectedVehicle).
    virtual void showTrimRun(int32_t run) = 0;
    virtual void showRunDetails(int32_t run) = 0;
    virtual void showSetAmbientConditions(int32_t run) = 0;
    virtual void showSelectKm60Car() = 0;
};

// One row's captions and places (twips from the window's top).
struct RunManagerRow {
    QString RunName;
    QString CarFileLabel;
    QString RunLength;
    int32_t labelTop = 0;
    int32_t buttonTop = 0;
};

// The per-row control arrays, in the order a row's elements are created.
extern const char *const kRunManagerRowControls[12];

// What a row shows of its run's vehicle: in the KM60 build the meter
// vehicle's name from the vehicle options file ("Car" + CarFile + "Name",
// "Car0Name" for a run without one); otherwise the car file's name from its
// last "\" or "/" on, the separator included, or "default options".
QString carFileLabel(const AppContext &ctx, const RunRecord &run);
// A run's length in seconds (rows / 100), shortest form, user's decimal point.
QString runLengthText(int32_t rows);

class RunManager {
public:
    RunManager(AppContext &ctx, RunManagerView &view) : m_ctx(ctx), m_view(view) {}

    // The window's height for the runs in memory (rows 500 twips apart under
    // 2000 of header and footer), set once when it loads, and the Close
    // button's top; then the rows. With no run the window closes itself and
    // tells the user so.
    void Form_Load();
    int32_t windowHeight() const { return m_height; }
    int32_t closeButtonTop() const { return m_height - 800; }

    // Rebuilds the rows from the run store.
    void ResetControls();
    const std::vector<RunManagerRow> &rows() const { return m_rows; }

    // The buttons of row k (run k + 1).
    void ChangeRunName_Click(int32_t k);
    void DeleteRunBtn_Click(int32_t k);
    void ExportRun_Click(int32_t k);
    void TrimRun_Click(int32_t k);
    void ReProcessRun_Click(int32_t k);
    void SaveRunButton_Click(int32_t k);
    void ReadRunDetails_Click(int32_t k);
    void SetAmbient_Click(int32_t k);
    void ChangeCarFile_Click(int32_t k);

    // The meter vehicle the choice dialog hands back: -1 while it is open and
    // when it was closed without "Ok", else 0..3.
    int32_t SelectedVehicle = -1;

private:
    void hideManager();
    void showManager();

    AppContext &m_ctx;
    RunManagerView &m_view;
    std::vector<RunManagerRow> m_rows;
    int32_t m_height = 2000;
};
