/*
 * Builds the TK7 live monitor window and binds it to its Tk7Monitor model, which takes this window
 * as its view and reads the serial transport MSComm1. The constructor fixes the window size from
 * twips, lays out the side picture and the read-out labels, and connects the buttons and the
 * filter option to the model. Form_Load then opens the port through the model, selects the medium
 * rate and starts Timer1, whose ticks call the model's Timer1_Timer. The model pushes text back
 * through showReadouts, setCaption and setButtonCaption. Closing stops the timer before the
 * model's Form_Unload, and destruction detaches the view.
 */
#include "monitors/ui/Tk7MonitorDisplay.h"

#include "core/ui/Artwork.h"
#include "core/ui/ScreenTwips.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

namespace monitors {

namespace {

// The client size in twips, turned into pixels by the screen's twip scale in the constructor.
constexpr double kWidthTwips = 6120;
constexpr double kHeightTwips = 10500;
// The width in pixels of the picture column; the label is fixed to it and the picture is rendered
// at it.
constexpr int kPictureWidth = 96;

// Captions use the plain font and read-outs the bold one, both at 8.25 pt.
QFont sansSerif(bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

// The rows of a frame: a caption and the read-out of a slot, in the order
// the captions read.
struct Row {
    const char *caption;
    // Index into DataOutputLbl, so it must be below kTk7Readouts.
    int slot;
};

const Row kAccelerometerRows[] = {
    {"Lateral Acceleration [g]", tk7slot::Lateral},
    {"Longitudinal Acceleration [g]", tk7slot::Longitudinal},
};
// Slots do not follow caption order here: Analogue Channel 2 shows slot 3 and Channel 3 shows slot
// 2, Channels 6 and 7 likewise swap to slots 7 and 6, and Frequency 1 to 4 use slots 22, 19, 20
// and 21.
const Row kInputRows[] = {
    {"Analogue Channel 1 [V]", 1}, {"Analogue Channel 2 [V]", 3}, {"Analogue Channel 3 [V]", 2},
    {"Analogue Channel 4 [V]", 4}, {"Analogue Channel 5 [V]", 5}, {"Analogue Channel 6 [V]", 7},
    {"Analogue Channel 7 [V]", 6}, {"Power Supply [V]", tk7slot::PowerSupply},
    {"Frequency 1 [Hz]", 22},      {"Frequency 2 [Hz]", 19},     {"Frequency 3 [Hz]", 20},
    {"Frequency 4 [Hz]", 21},      {"RPM Input [Hz]", 23},       {"Lap Beacon [-]", tk7slot::Beacon},
};
const Row kGpsRows[] = {
    {"Longitude [degrees]", tk7slot::Longitude},
    {"Latitude [degrees]", tk7slot::Latitude},
    {"Positional Accuracy [m]", tk7slot::Accuracy},
    {"Position X [m]", tk7slot::X},
    {"Position Y [m]", tk7slot::Y},
    {"Speed [m/s]", tk7slot::Speed},
    {"Speed Accuracy [m/s]", tk7slot::SpeedAccuracy},
    {"Time Pulse [-]", tk7slot::TimePulse},
};

// The decoration down the left side: the program's banner picture turned
// on its side.
QPixmap sidePicture(int width, int height)
{
    // The banner is rendered with width and height swapped and then turned a quarter turn
    // anticlockwise. For a 700-pixel-high window, a 700 by 96 picture becomes an upright 96 by 700
    // column.
    return bannerPicture(QSize(height, width)).transformed(QTransform().rotate(-90));
}

} // namespace

// MSComm1 is declared before m_model, so the transport exists when the model is given a reference
// to it.
Tk7MonitorDisplay::Tk7MonitorDisplay(const Services &services, QWidget *owner)
    : QMainWindow(owner), m_model(MSComm1, services)
{
    setObjectName(QStringLiteral("MonitorDisplay"));
    setWindowTitle(m_model.caption());
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The model gets this window as its view here, and the destructor clears it again.
    m_model.setView(this);
    buildControls();
    setFixedSize(twipsToPixelsX(this, kWidthTwips), twipsToPixelsY(this, kHeightTwips));
    // height() is read only after setFixedSize, so the picture matches the final window height.
    Image1->setPixmap(sidePicture(kPictureWidth, height()));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 runs only once Form_Load starts it, and its interval comes from
    // ScreenUpdateOption_Click.
    connect(Timer1, &QTimer::timeout, this, [this] { m_model.Timer1_Timer(); });
}

// Detaches the view so the model, which is destroyed after this body, cannot call back into a
// half-destroyed window.
Tk7MonitorDisplay::~Tk7MonitorDisplay() { m_model.setView(nullptr); }

void Tk7MonitorDisplay::buildControls()
{
    auto *central = new QWidget(this);
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 6, 6);
    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedWidth(kPictureWidth);
    Image1->setAlignment(Qt::AlignTop);
    outer->addWidget(Image1);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 6, 0, 0);
    outer->addLayout(right, 1);

    // All labels are made first, showing n/a, so that the row tables below can place them by slot
    // number.
    for (int i = 0; i < kTk7Readouts; ++i) {
        auto *l = new QLabel(QStringLiteral("n/a"), central);
        l->setObjectName(QStringLiteral("DataOutputLbl(%1)").arg(i));
        l->setFont(sansSerif(true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(96);
        DataOutputLbl[size_t(i)] = l;
    }
    const auto rows = [this](QWidget *frame, const auto &table) {
        auto *grid = new QGridLayout(frame);
        grid->setVerticalSpacing(1);
        int r = 0;
        for (const Row &row : table) {
            auto *c = new QLabel(QString::fromLatin1(row.caption), frame);
            c->setFont(sansSerif(false));
            grid->addWidget(c, r, 0);
            // Moves the label from central into this frame; DataOutputLbl keeps indexing it by
            // slot, whichever frame holds it.
            DataOutputLbl[size_t(row.slot)]->setParent(frame);
            grid->addWidget(DataOutputLbl[size_t(row.slot)], r, 1);
            ++r;
        }
        grid->setColumnStretch(0, 1);
        return grid;
    };

    auto *accel = new QGroupBox(QStringLiteral("Accelerometer Output"), central);
    rows(accel, kAccelerometerRows);
    right->addWidget(accel);
    auto *inputs = new QFrame(central);
    inputs->setFrameShape(QFrame::NoFrame);
    rows(inputs, kInputRows)->setContentsMargins(10, 0, 10, 0);
    right->addWidget(inputs);
    auto *gps = new QGroupBox(QStringLiteral("GPS output"), central);
    QGridLayout *gpsGrid = rows(gps, kGpsRows);
    ResetGpsOriginBtn = new QPushButton(QStringLiteral("Reset Origin"), gps);
    ResetGpsOriginBtn->setObjectName(QStringLiteral("ResetGpsOriginBtn"));
    // rowCount() is one past the last caption row, so the button sits below the read-out column.
    gpsGrid->addWidget(ResetGpsOriginBtn, gpsGrid->rowCount(), 1);
    connect(ResetGpsOriginBtn, &QPushButton::clicked, this, [this] { m_model.ResetGpsOriginBtn_Click(); });
    right->addWidget(gps);
    right->addStretch(1);

    StartStopSaveButton = new QPushButton(QStringLiteral("Stream to Memory"), central);
    StartStopSaveButton->setObjectName(QStringLiteral("StartStopSaveButton"));
    connect(StartStopSaveButton, &QPushButton::clicked, this, [this] { m_model.StartStopSaveButton_Click(); });
    right->addWidget(StartStopSaveButton);

    auto *bottom = new QHBoxLayout;
    auto *filter = new QGroupBox(QStringLiteral("Filter Data"), central);
    auto *filterLayout = new QVBoxLayout(filter);
    // The group with ids 0 and 1 keeps On and Off exclusive.
    auto *filterGroup = new QButtonGroup(this);
    const QStringList filterTexts{QStringLiteral("On"), QStringLiteral("Off")};
    for (int i = 0; i < 2; ++i) {
        FilterOption[size_t(i)] = new QRadioButton(filterTexts[i], filter);
        FilterOption[size_t(i)]->setObjectName(QStringLiteral("FilterOption(%1)").arg(i));
        filterGroup->addButton(FilterOption[size_t(i)], i);
        filterLayout->addWidget(FilterOption[size_t(i)]);
    }
    // Off is checked before the handler is connected, so the starting state sends nothing to the
    // model.
    FilterOption[1]->setChecked(true);
    // Only On's toggled is watched; choosing Off unchecks On, which sends false.
    connect(FilterOption[0], &QRadioButton::toggled, this, [this](bool on) { m_model.FilterOn = on; });
    filterLayout->addStretch(1);
    bottom->addWidget(filter);

    auto *update = new QGroupBox(QStringLiteral("Screen Update"), central);
    auto *updateLayout = new QVBoxLayout(update);
    auto *updateGroup = new QButtonGroup(this);
    const QStringList updateTexts{QStringLiteral("Fast (50Hz)"), QStringLiteral("Medium (20Hz)"),
                                  QStringLiteral("Slow (5Hz)")};
    for (int i = 0; i < 3; ++i) {
        ScreenUpdateOption[size_t(i)] = new QRadioButton(updateTexts[i], update);
        ScreenUpdateOption[size_t(i)]->setObjectName(QStringLiteral("ScreenUpdateOption(%1)").arg(i));
        updateGroup->addButton(ScreenUpdateOption[size_t(i)], i);
        updateLayout->addWidget(ScreenUpdateOption[size_t(i)]);
    }
    // idClicked passes the button id, 0 to 2, which Tk7Monitor::intervalOf turns into Timer1's
    // interval; it fires only on clicks, not on setChecked.
    connect(updateGroup, &QButtonGroup::idClicked, this, &Tk7MonitorDisplay::ScreenUpdateOption_Click);
    bottom->addWidget(update, 1);
    right->addLayout(bottom);
    setCentralWidget(central);
}

bool Tk7MonitorDisplay::Form_Load(const QString &portPath)
{
    show();
    // The window paints, with user input held back, before the model opens the port.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!m_model.Form_Load(portPath)) {
        // close() runs closeEvent, which stops the timer and unloads the model, and then deletes
        // the window.
        close();
        return false;
    }
    ScreenUpdateOption[1]->setChecked(true);
    // setChecked emits no idClicked, so the handler is called directly to set the interval for
    // index 1, the medium rate.
    ScreenUpdateOption_Click(1);
    Timer1->start();
    return true;
}

void Tk7MonitorDisplay::ScreenUpdateOption_Click(int index) { Timer1->setInterval(Tk7Monitor::intervalOf(index)); }

void Tk7MonitorDisplay::setCaption(const QString &caption) { setWindowTitle(caption); }

void Tk7MonitorDisplay::setButtonCaption(const QString &caption) { StartStopSaveButton->setText(caption); }

void Tk7MonitorDisplay::showReadouts(const std::array<QString, kTk7Readouts> &texts)
{
    // texts and DataOutputLbl both hold kTk7Readouts entries, so index i is the slot.
    for (size_t i = 0; i < texts.size(); ++i)
        DataOutputLbl[i]->setText(texts[i]);
}

void Tk7MonitorDisplay::closeEvent(QCloseEvent *event)
{
    // The timer stops first so that no tick reaches the model after Form_Unload.
    Timer1->stop();
    m_model.Form_Unload();
    event->accept();
}

} // namespace monitors
