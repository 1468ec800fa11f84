#pragma once

#include "comms/QtSerialTransport.h"
#include "reflash/MeterUpgrader.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace reflash {

// KmUpgrader's one window ("KN60/KM60 Upgrader"): the port list
// SerialPortCombo ("Serial Port 1" to "Serial Port 4" and one entry for each
// "--port" path beyond them, which the user may also type into), Upgrade
// Firmware (ReFlashFirmware), Close (CloseBtn) and the caption ProgressText.
// While a reflash runs the window refuses to close and the button takes no
// second click.
class KmUpgraderForm : public QWidget, public KmUpgraderView {
    Q_OBJECT
public:
    // folder: where "KM60code.hex" is looked for (the current folder).
    KmUpgraderForm(const Services &services, PortTable ports, PauseTimer &pause, const QString &folder,
                   QWidget *parent = nullptr);

    void setProgressText(const QString &text) override;
    void setCloseEnabled(bool enabled) override;
    void setUpgradeEnabled(bool enabled) override;
    const MeterUpgrader &upgrader() const { return m_upgrader; }

    QComboBox *SerialPortCombo = nullptr;
    QPushButton *ReFlashFirmware = nullptr;
    QPushButton *CloseBtn = nullptr;
    QLabel *ProgressText = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QtSerialTransport m_port; // MSComm1
    MeterUpgrader m_upgrader;
};

} // namespace reflash
