#pragma once

#include "comms/CommSetup.h"
#include "core/WindowRegistry.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QPushButton;

// The serial port dialog ("Open Serial Port"): the ports the system lists,
// or a path typed into the list's box; Ok stores the choice for every later
// connection.
class frmCommSetup : public QDialog, public ManagedWindow {
    Q_OBJECT
public:
    frmCommSetup(AppContext &ctx, PortTable ports, QWidget *owner = nullptr);
    ~frmCommSetup() override;

    void closeWindow() override { reject(); }

    QComboBox *SelectPort = nullptr;
    QPushButton *OpenPort = nullptr;
    QPushButton *Cancel = nullptr;

    void OpenPort_Click();

private:
    void updateOk();

    AppContext &m_ctx;
    CommSetup m_setup;
};
