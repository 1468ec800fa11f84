#pragma once

#include "monitors/MonitorSupport.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;
class SerialTransport;

namespace monitors {

// CommSetup, a small program's port picker ("Open Communication Port"): the
// drop-down list SelectPort of the ports that open ("Serial Port n"), Cancel
// and Connect (OpenPort). Connect hands the chosen port's number and path to
// the program, which opens its monitor window; closing the picker before
// that ends the program.
class CommSetup : public QDialog {
    Q_OBJECT
public:
    using Connect = std::function<void(int32_t number, const QString &path)>;

    // trial: the hidden port control the ports are tried on.
    CommSetup(Prompts &prompts, PortTable ports, SerialTransport &trial, PickerRules rules, Connect onConnect,
              QWidget *owner = nullptr);

    // The window's Load: tries the ports and fills the list. showFirst: the
    // picker shows itself and lets itself paint before it tries them (the
    // TK40 monitor's); otherwise it shows once the list is filled.
    void Form_Load(bool showFirst = true);

    QComboBox *SelectPort = nullptr;
    QPushButton *Cancel = nullptr;
    QPushButton *OpenPort = nullptr;
    const PortPicker &picker() const { return m_picker; }

private:
    void OpenPort_Click();

    PortPicker m_picker;
    SerialTransport &m_trial;
    Connect m_onConnect;
};

} // namespace monitors
