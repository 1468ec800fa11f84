/*
 * Builds the port picker dialog and wires its two buttons: Cancel closes it, and Connect asks the
 * PortPicker to accept the combo box's current text; on a number it passes that number and its
 * path to the onConnect callback, then closes. Form_Load must run before Connect is useful. It
 * loads the picker against the trial transport, fills SelectPort from the picker's entries with
 * each entry's path as a tooltip, and selects the picker's chosen index. The dialog deletes itself
 * once closed.
 */
#include "monitors/ui/PortPickerWindow.h"

#include "common/SupportFunctions.h"
#include "monitors/ui/MonitorBanner.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace monitors {

CommSetup::CommSetup(Prompts &prompts, PortTable ports, SerialTransport &trial, PickerRules rules,
                     Connect onConnect, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_picker(prompts, std::move(ports), rules), m_trial(trial), m_onConnect(std::move(onConnect))
{
    setObjectName(QStringLiteral("CommSetup"));
    setWindowTitle(QStringLiteral("Open Communication Port"));
    // Every close, whether from Cancel, Connect or the title bar, destroys the dialog, so the
    // program classes hold it in a QPointer that clears itself.
    setAttribute(Qt::WA_DeleteOnClose);

    SelectPort = new QComboBox(this);
    SelectPort->setObjectName(QStringLiteral("SelectPort"));
    SelectPort->setEditable(false);
    SelectPort->setMinimumWidth(220);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    OpenPort = new QPushButton(QStringLiteral("Connect"), this);
    OpenPort->setObjectName(QStringLiteral("OpenPort"));
    OpenPort->setDefault(true);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(OpenPort, &QPushButton::clicked, this, &CommSetup::OpenPort_Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Cancel);
    buttons->addWidget(OpenPort);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SelectPort);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CommSetup::Form_Load(bool showFirst)
{
    centreOnScreen(this);
    if (showFirst) {
        show();
        // Lets the shown dialog paint before the port trial runs; user input is held back, so
        // neither button can be pressed while the list is still empty.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_picker.load(m_trial);
    SelectPort->clear();
    const QStringList entries = m_picker.entries();
    SelectPort->addItems(entries);
    for (int i = 0; i < entries.size(); ++i)
        SelectPort->setItemData(i, m_picker.pathOf(int32_t(kv::TextToNumber(entries[i]))), Qt::ToolTipRole);
    SelectPort->setCurrentIndex(m_picker.selected());
    show();
}

void CommSetup::OpenPort_Click()
{
    const std::optional<int32_t> number = m_picker.connect(SelectPort->currentText());
    // When the picker accepts no number, the dialog stays open for another choice.
    if (!number)
        return;
    // The callback runs before close(), so the monitor window opens while the picker is still
    // shown and the program never stands without a window.
    if (m_onConnect)
        m_onConnect(*number, m_picker.pathOf(*number));
    close();
}

} // namespace monitors
