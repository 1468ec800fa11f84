#pragma once

#include "comms/Km60Config.h"
#include "core/WindowRegistry.h"
#include "core/ui/DropDownList.h"

#include <QDialog>
#include <array>
#include <utility>
#include <vector>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class SerialLink;

// The meter set-up dialog ("Performance Meter Setup", Meter > Set-Up Meter in
// the KM60 build) over Km60Config. It reads the meter as it first shows and
// closes again when the read fails; Ok writes the image back. While the
// meter is read or written the close box and Escape do nothing.
class frmKM60Config : public QDialog, public ManagedWindow {
    Q_OBJECT
public:
    frmKM60Config(SerialLink &link, QWidget *owner = nullptr);
    ~frmKM60Config() override;

    Km60Config &model() { return m_model; }

    QTabWidget *SSTab1 = nullptr;
    QLineEdit *StartSpeedTxt = nullptr, *EndSpeedTxt = nullptr, *DistanceTxt = nullptr;
    QLineEdit *TrigValueTxt = nullptr, *SampleIntervalTxt = nullptr, *AutoPowerTxt = nullptr;
    std::array<QCheckBox *, kConfigOptions> ConfigurationChk{};
    QRadioButton *KphOption = nullptr, *MphOption = nullptr, *KmOption = nullptr, *FeetOption = nullptr;
    QRadioButton *KwOption = nullptr, *HpOption = nullptr, *KgOption = nullptr, *LbOption = nullptr;
    DropDownList *CarNumberCmbo = nullptr;
    QLineEdit *CarNameTxt = nullptr, *CarMassTxt = nullptr, *CarRollTxt = nullptr, *CarTiltTxt = nullptr;
    QLineEdit *CarCdaTxt = nullptr, *CarRollingTxt = nullptr, *CarSmoothingTxt = nullptr;
    QLabel *CarMassLbl = nullptr;
    QPushButton *OkayBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    void Form_activate();

    void closeWindow() override { reject(); }
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The controls into the model, before a handler.
    void takeFields();
    // The model into the controls, with their events off.
    void showFields();
    // A text box bound to a text of the model.
    QLineEdit *textBox(const char *name, QString Km60Config::*field);
    // takeFields, the handler, showFields.
    template <class Handler>
    void handle(Handler &&handler);

    AppContext &m_ctx;
    Km60Config m_model;
    bool m_shown = false;
    std::vector<std::pair<QLineEdit *, QString Km60Config::*>> m_boxes;
};
