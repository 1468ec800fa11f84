#pragma once

#include "common/drawing/PrintableWindow.h"
#include "core/WindowRegistry.h"
#include "core/TableGrid.h"
#include "track/TrackMeasurements.h"

#include <QWidget>

class AppContext;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class TableGridView;

// The measurement table window ("Measurements"): the buttons along its top
// and the grid BPGrid below them, over the logic of track::TrackMeasurements.
// A single child window of the main window, registered while it exists; the
// refresh hook rebuilds it and the analysis file keeps its place. It prints
// its grid on one page (File > Print and Print All).
class frmTrackMeasurements : public QWidget,
                             public ManagedWindow,
                             public draw::PrintableWindow,
                             private track::TrackMeasurementsView {
    Q_OBJECT
public:
    // keepSelections: opened by an analysis file, whose marked cells are
    // already in the store. requester: where Graph and Highlight send the
    // marked cells; without one both buttons are disabled.
    explicit frmTrackMeasurements(AppContext &ctx, QWidget *parent = nullptr, bool keepSelections = false,
                                  track::GraphRequester *requester = nullptr);
    ~frmTrackMeasurements() override;

    track::TrackMeasurements &logic() { return m_logic; }
    TableGridView *BPGrid = nullptr;
    QPushButton *ReprocessStats = nullptr;
    QPushButton *ClearAllMeasurements = nullptr;
    QPushButton *ClearSelections = nullptr;
    QPushButton *GenerateGraph = nullptr;
    QPushButton *HighLightOnMap = nullptr;
    QFrame *GeneratingGraphsFrame = nullptr;
    QLabel *GenGraphsLbl = nullptr;
    QMenu *mnuResults = nullptr;

    // The designed size; at least the buttons across, and the buttons, the
    // header and the first two rows down.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // ManagedWindow
    void refresh() override { m_logic.ReprocessStats_Click(); }
    void closeWindow() override;
    std::any viewState() const override;
    void applyViewState(const std::any &state) override;

    // PrintableWindow: the grid on one page; ends the document itself.
    void GenerateHardcopy(draw::PrintDocument &printer) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // TrackMeasurementsView
    void gridChanged() override;
    void showGeneratingFrame(bool shown) override;
    void popUpResultsMenu() override;
    bool showAddMeasurement(int32_t column) override;
    void setClipboardText(const QString &text) override;

    void Form_Unload();

    AppContext &m_ctx;
    kv::TableGrid m_grid;
    track::TrackMeasurements m_logic;
    bool m_unloaded = false;
};
