/*
 * Builds the TK40 monitor window and connects it to its Tk40Monitor model, which drives the window
 * back through calls such as showReadouts, showGps and updateDash. The constructor wires up the
 * model's view and port adapter, lays out a grid of read-outs, bars, a digital lamp and GPS rows,
 * adds the Setup and Help menus, fixes the window's size and creates the display timer. Form_Load
 * shows and paints the window before the model connects, then starts the timer and the stream. The
 * window also owns the dashboard and About windows it creates, toggling the dashboard from the
 * menu and closing both when it closes. The close event stops the timer and unloads the model
 * before accepting.
 */
#include "monitors/ui/MonitorDisplay.h"

#include "core/ui/ReadoutFont.h"
#include "core/ui/ScreenTwips.h"
#include "monitors/ui/Dash.h"
#include "monitors/ui/MonitorBanner.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

namespace monitors {

namespace {

constexpr double kWidthTwips = 7485;
constexpr double kHeightTwips = 5205;
// The bars show 0 to 1 in thousandths.
constexpr int kBarSteps = 1000;

// Bold captions are headings, so they go on the left; every other caption sits right-aligned next
// to its value.
QLabel *caption(const QString &text, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(bold ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A read-out: green on black in the read-out font, "Waiting..." until its
// first value.
QLabel *readout(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("Waiting..."), parent);
    l->setObjectName(name);
    QFont f = readoutFont(14.25);
    f.setBold(true);
    l->setFont(f);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, QColor(0, 192, 0));
    l->setPalette(p);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setContentsMargins(4, 0, 4, 0);
    // The margins keep the text off the edges of the black background.
    return l;
}

QProgressBar *bar(const QString &name, QWidget *parent)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(name);
    b->setRange(0, kBarSteps);
    b->setValue(0);
    b->setTextVisible(false);
    return b;
}

// Clamps to 0 to 1 and scales to thousandths: 0.4567 becomes 457, -0.2 becomes 0 and 1.5 becomes
// 1000.
int barValue(float fraction) { return int(std::lround(std::clamp(fraction, 0.0f, 1.0f) * kBarSteps)); }

} // namespace

MonitorDisplay::MonitorDisplay(const Services &services, const QString &helpFile, QWidget *owner)
    : QMainWindow(owner), m_model(MSComm1, services, helpFile)
{
    setObjectName(QStringLiteral("MonitorDisplay"));
    setWindowTitle(QStringLiteral("TK40 Monitor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_model.setView(this);
    // Attached before the timer or the stream can start, so no received data arrives at an
    // unattached adapter.
    m_model.adapter().attach(&MSComm1.device());
    buildControls();
    buildMenus();
    setFixedSize(twipsToPixelsX(this, kWidthTwips), twipsToPixelsY(this, kHeightTwips));

    UpdateDisplayTimer = new QTimer(this);
    UpdateDisplayTimer->setObjectName(QStringLiteral("UpdateDisplayTimer"));
    UpdateDisplayTimer->setInterval(Tk40Monitor::kTimerMs);
    connect(UpdateDisplayTimer, &QTimer::timeout, this, [this] { m_model.UpdateDisplayTimer_Timer(); });
}

// The model keeps no view pointer to a deleted window.
MonitorDisplay::~MonitorDisplay() { m_model.setView(nullptr); }

void MonitorDisplay::buildControls()
{
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    AccelDataLabel = {readout(QStringLiteral("AccelDataLabel(0)"), central),
                      readout(QStringLiteral("AccelDataLabel(1)"), central),
                      readout(QStringLiteral("AccelDataLabel(2)"), central),
                      readout(QStringLiteral("AccelDataLabel(3)"), central)};
    AccelBar = {bar(QStringLiteral("AccelBar(0)"), central), bar(QStringLiteral("AccelBar(1)"), central)};
    AnalogueLabel = {readout(QStringLiteral("AnalogueLabel(0)"), central),
                     readout(QStringLiteral("AnalogueLabel(1)"), central)};
    VoltageBar = {bar(QStringLiteral("VoltageBar(0)"), central), bar(QStringLiteral("VoltageBar(1)"), central)};
    SpeedLabel = {readout(QStringLiteral("SpeedLabel(0)"), central), readout(QStringLiteral("SpeedLabel(1)"), central)};
    for (int i = 0; i < 6; ++i)
        GpsDataLabel[size_t(i)] = readout(QStringLiteral("GpsDataLabel(%1)").arg(i), central);
    DigitalOption = new QRadioButton(central);
    DigitalOption->setObjectName(QStringLiteral("DigitalOption"));
    // A lamp: it shows the input, the user cannot change it.
    DigitalOption->setAttribute(Qt::WA_TransparentForMouseEvents);
    DigitalOption->setFocusPolicy(Qt::NoFocus);

    // row counts grid rows as the put calls add them. The angle heading takes row 0 on its own,
    // over column 3.
    int row = 0;
    auto *angleHead = caption(QStringLiteral("Angle [°]"), central);
    angleHead->setAlignment(Qt::AlignCenter);
    grid->addWidget(angleHead, row++, 3);
    // Puts a caption in column 0, then the value, bar and second widget in columns 1 to 3,
    // skipping any that are null. Each call takes exactly one row.
    const auto put = [&](const QString &text, QWidget *value, QWidget *barWidget = nullptr, QWidget *second = nullptr) {
        grid->addWidget(caption(text, central), row, 0);
        if (value)
            grid->addWidget(value, row, 1);
        if (barWidget)
            grid->addWidget(barWidget, row, 2);
        if (second)
            grid->addWidget(second, row, 3);
        ++row;
    };
    put(QStringLiteral("Lateral [g]"), AccelDataLabel[0], AccelBar[0], AccelDataLabel[2]);
    put(QStringLiteral("Longitudinal [g]"), AccelDataLabel[1], AccelBar[1], AccelDataLabel[3]);
    put(QStringLiteral("Analogue 1 [V]"), AnalogueLabel[0], VoltageBar[0]);
    put(QStringLiteral("Analogue 2 [V]"), AnalogueLabel[1], VoltageBar[1]);
    put(QStringLiteral("Digital [-]"), DigitalOption);
    // The speeds read in the right-hand column.
    put(QStringLiteral("Engine speed [rpm]"), nullptr, nullptr, SpeedLabel[0]);
    put(QStringLiteral("Wheel speed [kph]"), nullptr, nullptr, SpeedLabel[1]);
    // The GPS heading is bold and left-aligned, and takes a row of its own.
    grid->addWidget(caption(QStringLiteral("GPS data"), central, true), row++, 0);
    const QStringList gps{QStringLiteral("GMT time"),     QStringLiteral("Longitude [°]"),
                          QStringLiteral("Latitude  [°]"), QStringLiteral("Speed [kph]"),
                          QStringLiteral("Satellites in view [-]"), QStringLiteral("Total DOP [-]")};
    for (int i = 0; i < 6; ++i)
        put(gps[i], GpsDataLabel[size_t(i)]);

    SaveLogFileCheck = new QCheckBox(QStringLiteral("Save logger data to file"), central);
    SaveLogFileCheck->setObjectName(QStringLiteral("SaveLogFileCheck"));
    // row - 1 is the last GPS row, Total DOP. The box spans the bar and angle columns beside it,
    // pushed to the bottom right.
    grid->addWidget(SaveLogFileCheck, row - 1, 2, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(2, 1);
    // The empty row after the last one takes any extra height, so the rows stay packed at the top.
    grid->setRowStretch(row, 1);
    // Clearing the box from the handler is not a click: clicked() only.
    connect(SaveLogFileCheck, &QCheckBox::clicked, this, [this] { m_model.SaveLogFileCheck_Click(); });
    setCentralWidget(central);
}

void MonitorDisplay::buildMenus()
{
    QMenu *setup = menuBar()->addMenu(QStringLiteral("Setup"));
    // The handler is generic so each lambda connects directly. Passing this as the context drops
    // the connections when the window is destroyed.
    const auto item = [this](QMenu *menu, QAction *&action, const QString &name, const QString &text,
                             auto handler) {
        action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
    };
    item(setup, SetupRpmMnu, QStringLiteral("SetupRpmMnu"), QStringLiteral("Setup Rpm"),
         [this] { m_model.SetupRpmMnu_Click(); });
    item(setup, SetupWheelSpeedMnu, QStringLiteral("SetupWheelSpeedMnu"), QStringLiteral("Setup Wheel Speed"),
         [this] { m_model.SetupWheelSpeedMnu_Click(); });
    item(setup, SaveDataNameMnu, QStringLiteral("SaveDataNameMnu"), QStringLiteral("SetProcessed Data File Name..."),
         [this] { m_model.SaveDataNameMnu_Click(); });
    item(setup, DisplayDashboardmnu, QStringLiteral("DisplayDashboardmnu"), QStringLiteral("Display Dashboard"),
         [this] { DisplayDashboardmnu_Click(); });
    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    item(help, AboutUsMnu, QStringLiteral("AboutUsMnu"), QStringLiteral("About Us"), [this] { m_model.AboutUsMnu_Click(); });
    item(help, HelpContentsMnu, QStringLiteral("HelpContentsMnu"), QStringLiteral("Help Contents"),
         [this] { m_model.HelpContentsMnu_Click(); });
    item(help, HelpIndexMnu, QStringLiteral("HelpIndexMnu"), QStringLiteral("Help Index"),
         [this] { m_model.HelpIndexMnu_Click(); });
}

bool MonitorDisplay::Form_Load(const QString &portPath)
{
    // The window is shown and its labels are repainted at once, so "Waiting..." is on the screen
    // before the model's Form_Load runs. Only non-input events are processed, so the user cannot
    // act on the window yet.
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (QLabel *l : findChildren<QLabel *>())
        l->repaint();
    // On failure the window is closed, and WA_DeleteOnClose deletes it, so the caller must not
    // keep using it.
    if (!m_model.Form_Load(portPath)) {
        close();
        return false;
    }
    UpdateDisplayTimer->start();
    m_model.StartStream();
    return true;
}

void MonitorDisplay::showReadouts(const MonitorReadouts &r)
{
    for (size_t i = 0; i < 4; ++i)
        AccelDataLabel[i]->setText(r.AccelDataLabel[i]);
    for (size_t i = 0; i < 2; ++i) {
        AccelBar[i]->setValue(barValue(r.AccelBar[i]));
        AnalogueLabel[i]->setText(r.AnalogueLabel[i]);
        VoltageBar[i]->setValue(barValue(r.VoltageBar[i]));
        SpeedLabel[i]->setText(r.SpeedLabel[i]);
    }
    DigitalOption->setChecked(r.DigitalOption);
}

void MonitorDisplay::showGps(const QStringList &texts)
{
    for (size_t i = 0; i < GpsDataLabel.size(); ++i)
        GpsDataLabel[i]->setText(texts.value(qsizetype(i)));
}

void MonitorDisplay::setLogChecked(bool on) { SaveLogFileCheck->setChecked(on); }

bool MonitorDisplay::dashShown() const { return m_dash && m_dash->isVisible(); }

void MonitorDisplay::updateDash(float rpm, float kph)
{
    // Without an open dashboard the needle values are dropped.
    if (m_dash)
        m_dash->UpdateDash(rpm, kph);
}

void MonitorDisplay::showAbout()
{
    // One About dialog is reused while it exists. raise brings it to the front if it is already
    // open.
    if (!m_about)
        m_about = new frmAbout(this);
    m_about->show();
    m_about->raise();
}

void MonitorDisplay::closeMonitor() { close(); }

void MonitorDisplay::DisplayDashboardmnu_Click()
{
    // The menu item works as a toggle: a visible dashboard is closed, otherwise one is shown.
    if (dashShown()) {
        m_dash->close();
        return;
    }
    if (!m_dash)
        m_dash = new Dash(this);
    m_dash->show();
    // The faces are drawn again after show, at the size the window actually got.
    m_dash->ReDrawDash();
}

void MonitorDisplay::closeEvent(QCloseEvent *event)
{
    // Stops the timer before the model unloads, then closes the child windows so none outlives the
    // monitor.
    UpdateDisplayTimer->stop();
    m_model.Form_Unload();
    if (m_dash)
        m_dash->close();
    if (m_about)
        m_about->close();
    event->accept();
}

} // namespace monitors
