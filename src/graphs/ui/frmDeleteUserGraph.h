#pragma once

#include "core/WindowRegistry.h"
#include "graphs/UserGraphs.h"

#include <QDialog>
#include <vector>

class AppContext;
class QLabel;
class QPushButton;
class QScrollArea;
struct MainWindowParts;

// "Delete User Graphs" (Results > Remove User Graph): one row per stored
// graph, its name and a "Delete" button that removes it from the file and
// closes the dialog; Cancel changes nothing. The rows are read as the dialog
// is made; with none stored the notice shows there and exec() returns at
// once without showing the dialog. Places are the dialog's twips. The rows
// lie in a list that scrolls when the dialog at its full height would not
// fit the screen's free area; the dialog is then cut to that area.
class frmDeleteUserGraph : public QDialog, public ManagedWindow {
    Q_OBJECT
public:
    explicit frmDeleteUserGraph(AppContext &ctx, QWidget *owner = nullptr);
    ~frmDeleteUserGraph() override;

    graphs::DeleteUserGraph &model() { return m_model; }
    // Rows listed (N).
    int rows() const { return static_cast<int>(UserGraphNameLbl.size()) - 1; }

    int exec() override;
    void DeleteUserGraphBtn_Click(int index);
    void CancelBtn_Click();

    void closeWindow() override { reject(); }

    // Control arrays: element 0 is the hidden template, element n row n.
    std::vector<QLabel *> UserGraphNameLbl;
    std::vector<QPushButton *> DeleteUserGraphBtn;
    QPushButton *CancelBtn = nullptr;
    // The rows' scrolling list.
    QScrollArea *RowList = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void place(QWidget *w, int left, int top, int width, int height);
    // The dialog's outer height for its rows, within the screen's free area.
    void setOuterHeight();

    AppContext &m_ctx;
    graphs::DeleteUserGraph m_model;
    bool m_listed = false;
};

// Makes the user graphs known to the program: the hooks of Define User Graph,
// the menu list and opening a stored graph, and the remove dialog behind
// Results > Remove User Graph.
void installUserGraphs(AppContext &ctx, MainWindowParts &parts);
