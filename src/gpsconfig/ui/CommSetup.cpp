/*
 * Builds the GPS tool's main window from a port list, three frames of buttons set two by two, and
 * a status bar, and forwards each working button to GpsTool with the chosen port's text. A busy
 * flag, set around each forwarded call, disables the list and the working buttons and makes
 * closeEvent refuse a close by hand. m_unloadedByProgram tells the program's unload, which leaves
 * the tool's port open, apart from a close by the user, which closes it. The window deletes itself
 * on close, so the NMEA click checks that it still exists after its callback.
 */
#include "gpsconfig/ui/CommSetup.h"

#include "core/ui/DropDownList.h"
#include "gpsconfig/GpsTool.h"
#include "monitors/ui/MonitorBanner.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace gpsconfig {

namespace {

// The captions follow the order of Nav5Device's values, and the reflash and set-up frames both use
// them for buttons 0 to 3.
const QStringList &deviceCaptions()
{
    static const QStringList captions{QStringLiteral("NAV5 with TK40"), QStringLiteral("NAV5 with KM60"),
                                      QStringLiteral("TK7"), QStringLiteral("KW60")};
    return captions;
}

// A frame of buttons two by two, in the order given.
QGroupBox *buttonFrame(QWidget *owner, const QString &caption, const QString &name,
                       const std::vector<QPushButton *> &buttons)
{
    auto *frame = new QGroupBox(caption, owner);
    frame->setObjectName(name);
    auto *grid = new QGridLayout(frame);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Reparenting hands each button to the frame, and Qt's parent ownership then deletes it
        // along with the frame.
        buttons[i]->setParent(frame);
        buttons[i]->setMinimumWidth(150);
        grid->addWidget(buttons[i], int(i / 2), int(i % 2));
    }
    return frame;
}

QPushButton *button(const QString &caption, const QString &name, int index)
{
    auto *b = new QPushButton(caption);
    // The object name joins name and index, for example "SetAllOutputs_2".
    b->setObjectName(QStringLiteral("%1_%2").arg(name).arg(index));
    b->setAutoDefault(false);
    return b;
}

} // namespace

CommSetup::CommSetup(GpsTool &tool, std::function<void(int32_t)> onNmeaSetup, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_tool(tool), m_onNmeaSetup(std::move(onNmeaSetup))
{
    setObjectName(QStringLiteral("CommSetup"));
    setWindowTitle(QStringLiteral("GPS Configuration Tool"));
    // Once a close is accepted the widget is deleted, which is why SetNmeaOuputBtn_Click guards
    // its own pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    SelectPort = new DropDownList(this);
    SelectPort->setObjectName(QStringLiteral("SelectPort"));
    SelectPort->setEditable(false);
    // The ports are listed again on every drop-down. When none are found, the close is deferred to
    // the event loop rather than run from inside the list's callback.
    SelectPort->onDropDown = [this] {
        if (!listPorts())
            QTimer::singleShot(0, this, &QWidget::close);
    };

    std::vector<QPushButton *> reflash, outputs, nmea;
    // The reflash buttons get no click connection, so they have no action even if enabled.
    for (int i = 0; i < 4; ++i) {
        ReflashGpsBtn[size_t(i)] = button(deviceCaptions()[i], QStringLiteral("ReflashGpsBtn"), i);
        ReflashGpsBtn[size_t(i)]->setEnabled(false);
        reflash.push_back(ReflashGpsBtn[size_t(i)]);
        SetAllOutputs[size_t(i)] = button(deviceCaptions()[i], QStringLiteral("SetAllOutputs"), i);
        connect(SetAllOutputs[size_t(i)], &QPushButton::clicked, this, [this, i] { SetAllOutputs_Click(i); });
        outputs.push_back(SetAllOutputs[size_t(i)]);
    }
    // The NMEA buttons take indices 0, 1, 3 and 4, so element 2 of SetNmeaOuputBtn stays null.
    const std::pair<int, QString> nmeaButtons[] = {{0, QStringLiteral("NAV5 with TK40")},
                                                   {1, QStringLiteral("NAV5 with KM60")},
                                                   {3, QStringLiteral("TK7 external port")},
                                                   {4, QStringLiteral("KW60 external port")}};
    for (const auto &[i, caption] : nmeaButtons) {
        SetNmeaOuputBtn[size_t(i)] = button(caption, QStringLiteral("SetNmeaOuputBtn"), i);
        // The binding i is copied into the lambda by an init-capture, since C++17 lambdas cannot
        // capture structured bindings directly.
        connect(SetNmeaOuputBtn[size_t(i)], &QPushButton::clicked, this, [this, i = i] { SetNmeaOuputBtn_Click(i); });
        nmea.push_back(SetNmeaOuputBtn[size_t(i)]);
    }

    ReflashFrame = buttonFrame(this, QStringLiteral("Reflash GPS"), QStringLiteral("ReflashFrame"), reflash);
    QGroupBox *outputsFrame =
        buttonFrame(this, QStringLiteral("Set up GPS system for"), QStringLiteral("SetAllOutputsFrame"), outputs);
    QGroupBox *nmeaFrame =
        buttonFrame(this, QStringLiteral("Setup NMEA output"), QStringLiteral("SetNmeaOutputFrame"), nmea);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar->addWidget(StatusPanel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SelectPort);
    layout->addWidget(ReflashFrame);
    layout->addWidget(outputsFrame);
    layout->addWidget(nmeaFrame);
    layout->addWidget(StatusBar);
    // The window takes the layout's size hint as its fixed size, in line with the fixed-size
    // window hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool CommSetup::Form_Load()
{
    // The frame "Reflash GPS" is disabled as the window loads, and nothing
    // enables it: this tool starts no other program.
    for (QPushButton *b : ReflashGpsBtn)
        b->setEnabled(false);
    // On failure the close runs closeEvent with neither flag set, so the tool's port is closed as
    // well.
    if (!listPorts()) {
        close();
        return false;
    }
    monitors::centreOnScreen(this);
    show();
    return true;
}

bool CommSetup::listPorts()
{
    const QStringList entries = m_tool.ListSerialPorts();
    // Clearing first keeps repeated drop-downs from stacking duplicates; with no ports the list is
    // left empty.
    SelectPort->clear();
    SelectPort->addItems(entries);
    if (entries.isEmpty())
        return false;
    SelectPort->setCurrentIndex(0);
    return true;
}

void CommSetup::Unload()
{
    // The flag is set before the close, so closeEvent accepts even while busy and leaves the port
    // open.
    m_unloadedByProgram = true;
    close();
}

void CommSetup::closeEvent(QCloseEvent *event)
{
    // A close in the middle of an action would take the port from under it.
    if (m_busy && !m_unloadedByProgram) {
        event->ignore();
        return;
    }
    if (!m_unloadedByProgram)
        m_tool.closePort();
    event->accept();
}

void CommSetup::ShowStatus(const QString &text) { StatusPanel->setText(text); }

void CommSetup::ClearStatus() { StatusPanel->clear(); }

// ReflashGpsBtn is left alone, so those buttons stay disabled; element 2 of SetNmeaOuputBtn is
// null and is skipped.
void CommSetup::setBusy(bool busy)
{
    m_busy = busy;
    SelectPort->setEnabled(!busy);
    for (QPushButton *b : SetAllOutputs)
        b->setEnabled(!busy);
    for (QPushButton *b : SetNmeaOuputBtn)
        if (b)
            b->setEnabled(!busy);
}

void CommSetup::SetAllOutputs_Click(int32_t index)
{
    // A click that arrives while an action is running is dropped.
    if (m_busy)
        return;
    setBusy(true);
    m_tool.SetAllOutputs_Click(index, SelectPort->currentText());
    setBusy(false);
}

void CommSetup::SetNmeaOuputBtn_Click(int32_t index)
{
    if (m_busy)
        return;
    setBusy(true);
    const std::optional<int32_t> target = m_tool.SetNmeaOuputBtn_Click(index, SelectPort->currentText());
    // The NMEA window loads (reading the receiver) while this window still
    // stands, busy; the program then unloads this one.
    const QPointer<CommSetup> self(this);
    // If the callback unloads this window, deletion on close clears self, and the busy reset is
    // skipped so the freed widget is not touched.
    if (target && m_onNmeaSetup)
        m_onNmeaSetup(*target);
    if (self)
        setBusy(false);
}

} // namespace gpsconfig
