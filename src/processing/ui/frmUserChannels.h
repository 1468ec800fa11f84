#pragma once

#include "processing/UserChannelsModel.h"

#include <QDialog>

class AppContext;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

// Data > User Defined Variables: the channels and constants a formula may
// name, and the user's definitions, edited through the "User" context menu
// of the name column and the in-grid editor of the formula column. The
// window shows UserChannelsModel and passes the user's actions to it.
class frmUserChannels : public QDialog {
    Q_OBJECT
public:
    frmUserChannels(AppContext &ctx, QWidget *owner = nullptr);

    QTableWidget *MSFlexGridVarNames = nullptr;
    QTableWidget *MSFlexGridConstants = nullptr;
    QTableWidget *MsGridUserChannels = nullptr;
    QLineEdit *NumberEditTxtBox = nullptr;
    QPushButton *OkayBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QMenu *MnuUserChannels = nullptr;

    UserChannelsModel &model() { return m_model; }

    // The context menu's targets, on the user grid's current row.
    void InsertChannel();
    void EditChannel();
    void DeleteChannel();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showModel();
    void showExisting();
    void gridMouseUp(double xPixels, const QPoint &globalPos);
    void editFormula();
    void endFormulaEdit();

    AppContext &m_ctx;
    UserChannelsModel m_model;
    bool m_filled = false;
};
