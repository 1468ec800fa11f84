/*
 * Builds the KM60 window and forwards its timer, button and close to the Km60Monitor model, which
 * drives the window back through the Km60DisplayView calls. MSComm1 is declared before m_model, so
 * it already exists when the model is built around it. The constructor sets the model's view and
 * attaches the model's adapter to the port device before any controls or timer exist. Form_Load
 * shows the window only once the model reports a connection of 1 or more. The close event stops
 * the timer before the model unloads, and the destructor clears the model's view pointer so the
 * model cannot call into a deleted window.
 */
#include "monitors/ui/Km60MonitorDisplay.h"

#include "core/ui/ReadoutFont.h"
#include "core/ui/ScreenTwips.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace monitors {

namespace {

constexpr double kWidthTwips = 9345;
constexpr double kHeightTwips = 1425;

QLabel *caption(const QString &text, QWidget *parent, Qt::Alignment align)
{
    // Small caption text, sized in points and aligned as the caller asks, always vertically
    // centred.
    auto *l = new QLabel(text, parent);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    l->setFont(f);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

Km60MonitorDisplay::Km60MonitorDisplay(const Services &services, QWidget *owner)
    : QMainWindow(owner), m_model(MSComm1, services)
{
    setObjectName(QStringLiteral("MonitorDisplay"));
    setWindowTitle(QStringLiteral("KM60 Live Monitor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_model.setView(this);
    m_model.adapter().attach(&MSComm1.device());
    buildControls();
    setFixedSize(twipsToPixelsX(this, kWidthTwips), twipsToPixelsY(this, kHeightTwips));

    UpdateDisplayTimer = new QTimer(this);
    UpdateDisplayTimer->setObjectName(QStringLiteral("UpdateDisplayTimer"));
    UpdateDisplayTimer->setInterval(Km60Monitor::kTimerMs);
    connect(UpdateDisplayTimer, &QTimer::timeout, this, [this] { m_model.UpdateDisplayTimer_Timer(); });
}

// After this the model has no view, and any later callback from it reaches no widget.
Km60MonitorDisplay::~Km60MonitorDisplay() { m_model.setView(nullptr); }

void Km60MonitorDisplay::buildControls()
{
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    for (int i = 0; i < 6; ++i) {
        // The angle read-outs (2 and 3) start with a shorter placeholder than the acceleration and
        // smoothed read-outs.
        auto *l = new QLabel(i == 2 || i == 3 ? QStringLiteral("Wait") : QStringLiteral("Waiting..."), central);
        l->setObjectName(QStringLiteral("AccelDataLabel(%1)").arg(i));
        l->setFont(readoutFont(12));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // As wide as its first text, so the columns keep their places.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text()) + 8);
        AccelDataLabel[size_t(i)] = l;
    }
    for (int i = 0; i < 2; ++i) {
        auto *b = new QProgressBar(central);
        b->setObjectName(QStringLiteral("AccelBar(%1)").arg(i));
        b->setRange(0, 100);
        b->setValue(0);
        b->setTextVisible(false);
        b->setMaximumHeight(16);
        AccelBar[size_t(i)] = b;
    }
    // Columns: caption, raw read-out, bar, smoothed, angle.
    grid->addWidget(caption(QStringLiteral("Smoothed"), central, Qt::AlignRight), 0, 3);
    grid->addWidget(caption(QStringLiteral("Angle [°]"), central, Qt::AlignRight), 0, 4);
    const QStringList rows{QStringLiteral("Lateral [g]"), QStringLiteral("Longitudinal [g]")};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(caption(rows[r], central, Qt::AlignLeft), r + 1, 0);
        grid->addWidget(AccelDataLabel[size_t(r)], r + 1, 1);
        grid->addWidget(AccelBar[size_t(r)], r + 1, 2);
        // Label r + 4 is the smoothed value and r + 2 the angle, so lateral uses labels 0, 4 and
        // 2, and longitudinal uses 1, 5 and 3.
        grid->addWidget(AccelDataLabel[size_t(r + 4)], r + 1, 3);
        grid->addWidget(AccelDataLabel[size_t(r + 2)], r + 1, 4);
    }
    StartStopSaveButton = new QPushButton(QStringLiteral("Stream to Memory"), central);
    StartStopSaveButton->setObjectName(QStringLiteral("StartStopSaveButton"));
    connect(StartStopSaveButton, &QPushButton::clicked, this, [this] { m_model.StartStopSaveButton_Click(); });
    // The button sits in row 3, under the smoothed and angle columns, spanning both.
    grid->addWidget(StartStopSaveButton, 3, 3, 1, 2);
    // Only the bar column takes extra width.
    grid->setColumnStretch(2, 1);
    setCentralWidget(central);
}

int Km60MonitorDisplay::Form_Load(const QString &portPath)
{
    // Below 1 the window is closed without ever being shown. WA_DeleteOnClose then deletes it, so
    // the caller must not use it after a failed return.
    const int connected = m_model.Form_Load(portPath);
    if (connected < 1) {
        close();
        return connected;
    }
    show();
    // The timer is already running when the stream is started.
    UpdateDisplayTimer->start();
    m_model.StartStream();
    return connected;
}

void Km60MonitorDisplay::showReadouts(const Km60Readouts &r)
{
    for (size_t i = 0; i < r.AccelDataLabel.size(); ++i)
        AccelDataLabel[i]->setText(r.AccelDataLabel[i]);
    for (size_t i = 0; i < 2; ++i)
        AccelBar[i]->setValue(int(std::lround(std::clamp(r.AccelBar[i], 0.0f, 100.0f))));
}

void Km60MonitorDisplay::setButtonCaption(const QString &caption) { StartStopSaveButton->setText(caption); }

void Km60MonitorDisplay::setTimerRunning(bool on)
{
    if (on)
        UpdateDisplayTimer->start();
    else
        UpdateDisplayTimer->stop();
}

void Km60MonitorDisplay::closeMonitor() { close(); }

void Km60MonitorDisplay::closeEvent(QCloseEvent *event)
{
    // The timer is stopped first so that no tick reaches a model that has already unloaded.
    UpdateDisplayTimer->stop();
    m_model.Form_Unload();
    event->accept();
}

} // namespace monitors
