#pragma once

#include "comms/LocalKm60CarOptions.h"
#include "core/WindowRegistry.h"
#include "core/ui/DropDownList.h"

#include <QDialog>
#include <utility>
#include <vector>

class AppContext;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SerialLink;

// The vehicle options dialog of the KM60 build ("Vehicle Data", Car > Edit
// Car Options) over LocalKm60CarOptions: the four meter vehicles and the
// accelerometer keys of the vehicle options file. While Update From Meter
// reads the meter the close box does nothing.
class frmLocalKM60CarOptions : public QDialog, public ManagedWindow {
    Q_OBJECT
public:
    frmLocalKM60CarOptions(SerialLink &link, QWidget *owner = nullptr);
    ~frmLocalKM60CarOptions() override;

    LocalKm60CarOptions &model() { return m_model; }

    QTabWidget *SSTab1 = nullptr;
    DropDownList *CarNumberCmbo = nullptr;
    QGroupBox *Frame2 = nullptr, *Frame5 = nullptr;
    QLineEdit *CarNameTxt = nullptr, *CarMassTxt = nullptr, *CarCdaTxt = nullptr, *CarRollingTxt = nullptr;
    QLineEdit *RollFactorTxt = nullptr, *TiltFactorTxt = nullptr;
    QPushButton *UpdateFromMeterBtn = nullptr;
    QCheckBox *ReverseAccels = nullptr;
    QLineEdit *LongAccelOffset = nullptr, *LatAccelOffset = nullptr;
    QPushButton *OkayBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void closeWindow() override { reject(); }
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void takeFields();
    void showFields();
    QLineEdit *textBox(const char *name, QString LocalKm60CarOptions::*field, QWidget *parent);
    template <class Handler>
    void handle(Handler &&handler);

    AppContext &m_ctx;
    LocalKm60CarOptions m_model;
    std::vector<std::pair<QLineEdit *, QString LocalKm60CarOptions::*>> m_boxes;
};
