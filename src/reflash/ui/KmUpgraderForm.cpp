/*
 * Builds the upgrader window and ties it to a MeterUpgrader, which drives the reflash and reports
 * back through this form's view methods: the progress caption and whether Close and Upgrade
 * Firmware are enabled. Clicking Upgrade Firmware hands the combo's current text, chosen or typed,
 * to the upgrader. Both the Close button and the window's close box go through closeEvent, which
 * refuses while the upgrader reports a run.
 */
#include "reflash/ui/KmUpgraderForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace reflash {

// The upgrader keeps a reference to m_port. The header declares m_port before m_upgrader, so the
// port is constructed first; reordering those members would hand the upgrader an unbuilt port.
KmUpgraderForm::KmUpgraderForm(const Services &services, PortTable ports, PauseTimer &pause, const QString &folder,
                               QWidget *parent)
    : QWidget(parent, Qt::Window), m_upgrader(services, std::move(ports), m_port, pause, *this, folder)
{
    setObjectName(QStringLiteral("KmUpgraderForm"));
    setWindowTitle(QStringLiteral("KN60/KM60 Upgrader"));
    // Once a close is accepted, the widget deletes itself. Nothing should keep a pointer to the
    // form after that.
    setAttribute(Qt::WA_DeleteOnClose);

    SerialPortCombo = new QComboBox(this);
    SerialPortCombo->setObjectName(QStringLiteral("SerialPortCombo"));
    SerialPortCombo->setEditable(true);
    SerialPortCombo->addItems(MeterUpgrader::portEntries(m_upgrader.ports()));
    SerialPortCombo->setCurrentIndex(0);
    ReFlashFirmware = new QPushButton(QStringLiteral("Upgrade Firmware"), this);
    ReFlashFirmware->setObjectName(QStringLiteral("ReFlashFirmware"));
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    ProgressText = new QLabel(this);
    ProgressText->setObjectName(QStringLiteral("ProgressText"));
    ProgressText->setAlignment(Qt::AlignCenter);
    // Gives the caption room for two text lines, so a two-line message does not resize the
    // fixed-size window.
    ProgressText->setMinimumHeight(ProgressText->fontMetrics().height() * 2);

    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(ReFlashFirmware, &QPushButton::clicked, this,
            [this] { m_upgrader.ReFlashFirmware_Click(SerialPortCombo->currentText()); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ReFlashFirmware);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SerialPortCombo);
    layout->addLayout(buttons);
    layout->addWidget(ProgressText);
    setFixedSize(320, 140);
}

void KmUpgraderForm::setProgressText(const QString &text) { ProgressText->setText(text); }

void KmUpgraderForm::setCloseEnabled(bool enabled) { CloseBtn->setEnabled(enabled); }

void KmUpgraderForm::setUpgradeEnabled(bool enabled) { ReFlashFirmware->setEnabled(enabled); }

void KmUpgraderForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open while the upgrader is running. Both CloseBtn and
    // the close box are refused this way.
    if (m_upgrader.running())
        event->ignore();
    else
        event->accept();
}

} // namespace reflash
