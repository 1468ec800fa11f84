/*
 * Builds the two-tab vehicle data dialog and mirrors its controls to a LocalKm60CarOptions model.
 * Text boxes are stored in m_boxes with the model field each one mirrors. takeFields copies the
 * boxes and the reverse check into the model, and showFields copies everything back with tab and
 * list signals blocked. Button and list actions run through handle (take the edits, run the model
 * handler, show the result), and the model's changed callback redraws the dialog partway through
 * long operations. The constructor loads the model and shows it before registering the window, and
 * Cancel and the close box are refused while the model is busy.
 */
#include "comms/ui/frmLocalKM60CarOptions.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/ui/DialogButtons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

frmLocalKM60CarOptions::frmLocalKM60CarOptions(SerialLink &link, QWidget *owner)
    : QDialog(owner), m_ctx(link.ctx()), m_model(link)
{
    setObjectName(QStringLiteral("frmLocalKM60CarOptions"));
    setWindowTitle(QStringLiteral("Vehicle Data"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto *details = new QWidget(SSTab1);
    SSTab1->addTab(details, QStringLiteral("Car Details"));
    CarNumberCmbo = new DropDownList(details);
    CarNumberCmbo->setObjectName(QStringLiteral("CarNumberCmbo"));
    Frame2 = new QGroupBox(details);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // These boxes are parented to the frame as they are created, and textBox records each one with
    // the model field it mirrors.
    CarNameTxt = textBox("CarNameTxt", &LocalKm60CarOptions::CarNameTxt, Frame2);
    CarMassTxt = textBox("CarMassTxt", &LocalKm60CarOptions::CarMassTxt, Frame2);
    CarCdaTxt = textBox("CarCdaTxt", &LocalKm60CarOptions::CarCdaTxt, Frame2);
    CarRollingTxt = textBox("CarRollingTxt", &LocalKm60CarOptions::CarRollingTxt, Frame2);
    RollFactorTxt = textBox("RollFactorTxt", &LocalKm60CarOptions::RollFactorTxt, Frame2);
    TiltFactorTxt = textBox("TiltFactorTxt", &LocalKm60CarOptions::TiltFactorTxt, Frame2);
    auto *vehicle = new QFormLayout(Frame2);
    vehicle->addRow(QStringLiteral("Car name (upto 16 characters)"), CarNameTxt);
    vehicle->addRow(QStringLiteral("Car mass (0 to 65535) [kg]"), CarMassTxt);
    vehicle->addRow(QStringLiteral("CdA (0 to 65.535) [m2]"), CarCdaTxt);
    vehicle->addRow(QStringLiteral("Rolling resistance (0 to 0.255)"), CarRollingTxt);
    vehicle->addRow(QStringLiteral("Roll factor"), RollFactorTxt);
    vehicle->addRow(QStringLiteral("Tilt factor"), TiltFactorTxt);
    UpdateFromMeterBtn = new QPushButton(QStringLiteral("Update From Meter"), details);
    UpdateFromMeterBtn->setObjectName(QStringLiteral("UpdateFromMeterBtn"));
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->addWidget(CarNumberCmbo);
    detailsLayout->addWidget(Frame2);
    auto *meterRow = new QHBoxLayout;
    meterRow->addStretch(1);
    meterRow->addWidget(UpdateFromMeterBtn);
    detailsLayout->addLayout(meterRow);
    detailsLayout->addStretch(1);

    auto *accels = new QWidget(SSTab1);
    SSTab1->addTab(accels, QStringLiteral("Accelerometer Options"));
    Frame5 = new QGroupBox(QStringLiteral("Accelerometer Configuration"), accels);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    // The reverse state is read into the model by takeFields. Whether the offset boxes are enabled
    // comes only from the model's OffsetsEnabled.
    ReverseAccels =
        new QCheckBox(QStringLiteral("Reverse accelerometers (only use if meter was mounted 'backwards')"), Frame5);
    ReverseAccels->setObjectName(QStringLiteral("ReverseAccels"));
    LongAccelOffset = textBox("LongAccelOffset", &LocalKm60CarOptions::LongAccelOffset, Frame5);
    LatAccelOffset = textBox("LatAccelOffset", &LocalKm60CarOptions::LatAccelOffset, Frame5);
    auto *offsets = new QFormLayout;
    offsets->addRow(QStringLiteral("Longitudinal Offset Angle [Degrees]"), LongAccelOffset);
    offsets->addRow(QStringLiteral("Lateral Offset Angle [Degrees]"), LatAccelOffset);
    auto *frameLayout = new QVBoxLayout(Frame5);
    frameLayout->addWidget(ReverseAccels);
    frameLayout->addLayout(offsets);
    auto *accelsLayout = new QVBoxLayout(accels);
    accelsLayout->addWidget(Frame5);
    accelsLayout->addStretch(1);

    const OkCancelButtons buttons = layOutOverOkCancel(this, SSTab1);
    OkayBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    // The dialog accepts only when the model's Okaybtn_Click returns true; otherwise it stays open
    // with the edits already written into the model.
    connect(OkayBtn, &QPushButton::clicked, this, [this] {
        bool close = false;
        handle([&] { close = m_model.Okaybtn_Click(); });
        if (close)
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &frmLocalKM60CarOptions::reject);
    connect(UpdateFromMeterBtn, &QPushButton::clicked, this,
            [this] { handle([&] { m_model.UpdateFromMeterBtn_Click(); }); });
    // Before the list drops down, the edits are written into the model; no showFields follows
    // here, unlike handle.
    CarNumberCmbo->onDropDown = [this] {
        takeFields();
        m_model.CarNumberCmbo_DropDown();
    };
    connect(CarNumberCmbo, &QComboBox::activated, this,
            [this](int index) { handle([&] { m_model.CarNumberCmbo_Click(index); }); });
    // A tab change only records the index, so the next showFields keeps the user's tab instead of
    // jumping back.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { m_model.Tab = tab; });
    m_model.changed = [this] {
        showFields();
        repaint();
    };

    // The model is loaded and shown before the window is registered, so the controls never show
    // their empty start state once the dialog can be reached.
    m_model.Form_Load();
    showFields();
    m_ctx.windows.registerWindow(QStringLiteral("frmLocalKM60CarOptions"), this);
}

frmLocalKM60CarOptions::~frmLocalKM60CarOptions()
{
    m_ctx.windows.unregisterWindow(QStringLiteral("frmLocalKM60CarOptions"), this);
}

QLineEdit *frmLocalKM60CarOptions::textBox(const char *name, QString LocalKm60CarOptions::*field, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(140);
    m_boxes.push_back({box, field});
    return box;
}

template <class Handler>
void frmLocalKM60CarOptions::handle(Handler &&handler)
{
    takeFields();
    handler();
    showFields();
}

void frmLocalKM60CarOptions::takeFields()
{
    // ReverseAccels is the only control besides the boxes that is read back. OffsetsEnabled, the
    // items and the index are set by the model and flow one way only.
    for (const auto &[box, field] : m_boxes)
        m_model.*field = box->text();
    m_model.ReverseAccels = ReverseAccels->isChecked();
}

void frmLocalKM60CarOptions::showFields()
{
    const LocalKm60CarOptions &m = m_model;
    const QSignalBlocker tabs(SSTab1);
    const QSignalBlocker list(CarNumberCmbo);
    // Skipping unchanged texts keeps the cursor and undo history of boxes the model did not touch.
    for (const auto &[box, field] : m_boxes)
        if (box->text() != m.*field)
            box->setText(m.*field);
    ReverseAccels->setChecked(m.ReverseAccels);
    LongAccelOffset->setEnabled(m.OffsetsEnabled);
    LatAccelOffset->setEnabled(m.OffsetsEnabled);
    QStringList items;
    for (int i = 0; i < CarNumberCmbo->count(); ++i)
        items << CarNumberCmbo->itemText(i);
    // The list is rebuilt only when its items differ, because clear would lose the current item.
    if (items != m.CarNumberItems) {
        CarNumberCmbo->clear();
        CarNumberCmbo->addItems(m.CarNumberItems);
    }
    CarNumberCmbo->setCurrentIndex(m.CarNumberIndex);
    // Unlike the meter set-up dialog, the car list here is also locked while the model is busy.
    CarNumberCmbo->setEnabled(m.CarNumberEnabled && !m.busy());
    SSTab1->setCurrentIndex(m.Tab);
    // While busy, all three buttons are disabled; reject and closeEvent also refuse to close the
    // dialog, which blocks Escape and the close box.
    for (QWidget *w : {static_cast<QWidget *>(UpdateFromMeterBtn), static_cast<QWidget *>(OkayBtn),
                       static_cast<QWidget *>(CancelBtn)})
        w->setEnabled(!m.busy());
}

void frmLocalKM60CarOptions::reject()
{
    // Returning while busy keeps Cancel and Escape from closing the dialog during Update From
    // Meter.
    if (m_model.busy())
        return;
    QDialog::reject();
}

void frmLocalKM60CarOptions::closeEvent(QCloseEvent *event)
{
    if (m_model.busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
