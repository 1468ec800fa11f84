#pragma once

#include "runfiles/RunManager.h"

#include <QDialog>
#include <vector>

class AppContext;
class QLabel;
class QPushButton;

// The run manager (Data > Run Manager, the toolbar's "RM"): a modal dialog
// with one row per run, its controls placed in twips as the run manager's
// rows are laid out, the work done by RunManager.
class frmRunManager : public QDialog, private RunManagerView {
    Q_OBJECT
public:
    explicit frmRunManager(AppContext &ctx, QWidget *owner = nullptr);

    // Shows the dialog modally, unless it closed itself while loading (no run).
    int exec() override;

    RunManager &model() { return m_model; }

    // One row's controls (element k of each control array: run k + 1).
    struct Row {
        QLabel *RunName = nullptr;
        QLabel *CarFileLabel = nullptr;
        QLabel *RunLength = nullptr;
        QPushButton *ChangeRunName = nullptr;
        QPushButton *DeleteRunBtn = nullptr;
        QPushButton *ExportRun = nullptr;
        QPushButton *TrimRun = nullptr;
        QPushButton *ReProcessRun = nullptr;
        QPushButton *SaveRunButton = nullptr;
        QPushButton *ReadRunDetails = nullptr;
        QPushButton *SetAmbient = nullptr;
        QPushButton *ChangeCarFile = nullptr;
    };
    std::vector<Row> rows;
    QPushButton *CloseButton = nullptr;

private:
    Row makeRow(int32_t k);
    void destroyRow(Row &row);
    void placeRow(const Row &row, const RunManagerRow &place);
    QList<QWidget *> controlsOf(const Row &row) const;
    // Each button calls its handler with its row's element index.
    void connectRow(const Row &row, int32_t k);

    // RunManagerView
    void HideManager() override;
    void ShowManager() override;
    void showRows() override;
    void closeManager() override;
    void showTrimRun(int32_t run) override;
    void showRunDetails(int32_t run) override;
    void showSetAmbientConditions(int32_t run) override;
    void showSelectKm60Car() override;

    AppContext &m_ctx;
    RunManager m_model;
    bool m_closed = false;
};
