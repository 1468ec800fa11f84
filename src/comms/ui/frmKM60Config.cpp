/*
 * Builds the six-tab meter set-up dialog and keeps its controls in step with a Km60Config model.
 * Each text box is stored in m_boxes with a pointer to the model field it mirrors, so takeFields
 * copies every box, check box and unit choice into the model and showFields copies them all back.
 * User actions go through handle, which runs takeFields, then the model's handler, then
 * showFields, so the model always works on the current edits and its results reach the screen. The
 * model's changed callback also runs showFields, so a long model operation can update the dialog
 * partway through. The first meter read starts once, just after the first show, and Cancel, Escape
 * and the close box are refused while the model is busy.
 */
#include "comms/ui/frmKM60Config.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"
#include "core/ui/DialogButtons.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The button is only named and captioned here; unitsFrame later moves it into its pair's frame.
QRadioButton *optionButton(const char *name, const char *caption, QWidget *parent)
{
    auto *button = new QRadioButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// One frame of UnitsFrm: a unit pair.
QGroupBox *unitsFrame(const char *caption, QRadioButton *first, QRadioButton *second, QWidget *parent)
{
    auto *frame = new QGroupBox(QString::fromLatin1(caption), parent);
    frame->setObjectName(QStringLiteral("UnitsFrm"));
    auto *layout = new QVBoxLayout(frame);
    // Reparenting puts each pair under its own frame, and auto-exclusive radio buttons only
    // exclude siblings with the same parent, so choosing mph does not clear the km/Feet choice.
    first->setParent(frame);
    second->setParent(frame);
    layout->addWidget(first);
    layout->addWidget(second);
    return frame;
}

// Writing only on a difference keeps the cursor position and undo history of a box whose text the
// model left unchanged.
void setText(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

frmKM60Config::frmKM60Config(SerialLink &link, QWidget *owner)
    : QDialog(owner), m_ctx(link.ctx()), m_model(link)
{
    setObjectName(QStringLiteral("frmKM60Config"));
    setWindowTitle(QStringLiteral("Performance Meter Setup"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setUsesScrollButtons(false); // all six tabs in view
    // The check boxes exist before any tab so the pages below can pick them by index; the "index"
    // property records each box's slot.
    for (int32_t i = 0; i < kConfigOptions; ++i) {
        ConfigurationChk[size_t(i)] = new QCheckBox(this);
        ConfigurationChk[size_t(i)]->setObjectName(QStringLiteral("ConfigurationChk"));
        ConfigurationChk[size_t(i)]->setProperty("index", i);
    }
    // Tabs are numbered in the order page is called: 0 Time between speeds, 1 Time over distance,
    // 2 Quarter mile, 3 Units, 4 Vehicle data, 5 Other. m.Tab in showFields and the index given to
    // SSTab1_Click use this numbering.
    const auto page = [&](const char *caption) {
        auto *w = new QWidget(SSTab1);
        SSTab1->addTab(w, QString::fromLatin1(caption));
        return w;
    };
    // The boxes are stacked in the order given, for example {6, 7}, and the stretch after them
    // keeps them at the top of the page; adding them to the layout moves them onto that page.
    const auto checks = [&](QVBoxLayout *layout, std::initializer_list<int> rows) {
        for (int row : rows)
            layout->addWidget(ConfigurationChk[size_t(row)]);
        layout->addStretch(1);
    };
    // A tab of labelled boxes above check boxes.
    struct Row {
        const char *label;
        QLineEdit *box;
    };
    // Check boxes are split across pages by index: 6 and 7 on the first tab, 8 and 9 on the
    // second, 0 to 5 on Quarter mile, and 10 and 11 on Other.
    const auto settingsPage = [&](const char *caption, std::initializer_list<Row> rows,
                                  std::initializer_list<int> checkRows) {
        QWidget *w = page(caption);
        auto *form = new QFormLayout;
        for (const Row &r : rows)
            form->addRow(QString::fromLatin1(r.label), r.box);
        auto *layout = new QVBoxLayout(w);
        layout->addLayout(form);
        checks(layout, checkRows);
    };
    // The boxes are created and registered before the pages are laid out, so m_boxes holds each
    // one once. They are parented to the dialog until a form layout moves them onto their tab.
    StartSpeedTxt = textBox("StartSpeedTxt", &Km60Config::StartSpeedTxt);
    EndSpeedTxt = textBox("EndSpeedTxt", &Km60Config::EndSpeedTxt);
    DistanceTxt = textBox("DistanceTxt", &Km60Config::DistanceTxt);
    TrigValueTxt = textBox("TrigValueTxt", &Km60Config::TrigValueTxt);
    SampleIntervalTxt = textBox("SampleIntervalTxt", &Km60Config::SampleIntervalTxt);
    AutoPowerTxt = textBox("AutoPowerTxt", &Km60Config::AutoPowerTxt);
    CarNameTxt = textBox("CarNameTxt", &Km60Config::CarNameTxt);
    CarMassTxt = textBox("CarMassTxt", &Km60Config::CarMassTxt);
    CarRollTxt = textBox("CarRollTxt", &Km60Config::CarRollTxt);
    CarTiltTxt = textBox("CarTiltTxt", &Km60Config::CarTiltTxt);
    CarCdaTxt = textBox("CarCdaTxt", &Km60Config::CarCdaTxt);
    CarRollingTxt = textBox("CarRollingTxt", &Km60Config::CarRollingTxt);
    CarSmoothingTxt = textBox("CarSmoothingTxt", &Km60Config::CarSmoothingTxt);

    settingsPage("Time between speeds",
                 {{"Start Speed [kph or mph]", StartSpeedTxt}, {"End Speed [kph or mph]", EndSpeedTxt}}, {6, 7});
    settingsPage("Time over distance", {{"Distance to measure [ft or meters]", DistanceTxt}}, {8, 9});
    checks(new QVBoxLayout(page("Quarter mile")), {0, 1, 2, 3, 4, 5});
    {
        QWidget *w = page("Units");
        KphOption = optionButton("KphOption", "kph", w);
        MphOption = optionButton("MphOption", "mph", w);
        KmOption = optionButton("KmOption", "km", w);
        FeetOption = optionButton("FeetOption", "Feet", w);
        KwOption = optionButton("KwOption", "kW", w);
        HpOption = optionButton("HpOption", "hp", w);
        KgOption = optionButton("KgOption", "kg", w);
        LbOption = optionButton("LbOption", "lb", w);
        auto *grid = new QGridLayout(w);
        grid->addWidget(unitsFrame("Speed", KphOption, MphOption, w), 0, 0);
        grid->addWidget(unitsFrame("Distance", KmOption, FeetOption, w), 0, 1);
        grid->addWidget(unitsFrame("Power", KwOption, HpOption, w), 1, 0);
        grid->addWidget(unitsFrame("Mass", KgOption, LbOption, w), 1, 1);
        grid->setRowStretch(2, 1);
    }
    {
        QWidget *w = page("Vehicle data");
        CarNumberCmbo = new DropDownList(w);
        CarNumberCmbo->setObjectName(QStringLiteral("CarNumberCmbo"));
        // The label starts from the model's text, and showFields rewrites it every time because
        // the model can change it.
        CarMassLbl = new QLabel(m_model.CarMassLbl, w);
        CarMassLbl->setObjectName(QStringLiteral("CarMassLbl"));
        auto *form = new QFormLayout(w);
        form->addRow(CarNumberCmbo);
        form->addRow(QStringLiteral("Car name (upto 16 characters)"), CarNameTxt);
        form->addRow(CarMassLbl, CarMassTxt);
        form->addRow(QStringLiteral("Roll factor (0 to 0.255)"), CarRollTxt);
        form->addRow(QStringLiteral("Tilt factor (0 to 0.255)"), CarTiltTxt);
        form->addRow(QStringLiteral("CdA (0 to 65.535) [m2]"), CarCdaTxt);
        form->addRow(QStringLiteral("Rolling resistance (0 to 0.255)"), CarRollingTxt);
        form->addRow(QStringLiteral("smoothing (0 to 0.255)"), CarSmoothingTxt);
    }
    settingsPage("Other",
                 {{"Trigger Value [g]", TrigValueTxt},
                  {"Sample interval [s]", SampleIntervalTxt},
                  {"Time until auto power off [minutes]", AutoPowerTxt}},
                 {10, 11});

    const OkCancelButtons buttons = layOutOverOkCancel(this, SSTab1);
    OkayBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    // The dialog accepts only when the model's Okaybtn_Click returns true; otherwise it stays open
    // with the user's edits, which handle has already written into the model.
    connect(OkayBtn, &QPushButton::clicked, this, [this] {
        bool close = false;
        handle([&] { close = m_model.Okaybtn_Click(); });
        if (close)
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &frmKM60Config::reject);
    // showFields sets the tab with SSTab1's signals blocked, so only tab changes made by the user
    // reach the model, and the model moving the tab does not call this handler again.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        handle([&] { m_model.SSTab1_Click(tab); });
    });
    // Before the list drops down, the edits are written into the model so it sees the current
    // texts; unlike handle, no showFields follows here.
    CarNumberCmbo->onDropDown = [this] {
        takeFields();
        m_model.CarNumberCmbo_DropDown();
    };
    // activated fires only on a pick by the user, not on setCurrentIndex in showFields.
    connect(CarNumberCmbo, &QComboBox::activated, this, [this](int index) {
        handle([&] { m_model.CarNumberCmbo_Click(index); });
    });
    // Of the unit buttons, only kg and lb clicks reach the model at once; the other choices are
    // read by takeFields on the next handled action.
    connect(KgOption, &QRadioButton::clicked, this, [this] { handle([&] { m_model.KgOption_Click(); }); });
    connect(LbOption, &QRadioButton::clicked, this, [this] { handle([&] { m_model.LbOption_Click(); }); });
    // Through this callback the model can redraw the dialog during its own work; repaint paints at
    // once instead of waiting for the event loop.
    m_model.changed = [this] {
        showFields();
        repaint();
    };

    // The destructor removes the entry under the same name and pointer.
    m_ctx.windows.registerWindow(QStringLiteral("frmKM60Config"), this);
}

frmKM60Config::~frmKM60Config() { m_ctx.windows.unregisterWindow(QStringLiteral("frmKM60Config"), this); }

template <class Handler>
void frmKM60Config::handle(Handler &&handler)
{
    // The model must get the edits before the handler runs and give its results back after it; if
    // either step is left out, the handler works on stale texts or its changes never appear.
    takeFields();
    handler();
    showFields();
}

QLineEdit *frmKM60Config::textBox(const char *name, QString Km60Config::*field)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(120);
    // The pair ties the box to its model field, so takeFields and showFields need no per-box code.
    m_boxes.push_back({box, field});
    return box;
}

void frmKM60Config::takeFields()
{
    // Only one button of each unit pair is stored, because the pair is exclusive. For mass the
    // stored button is lb, so false means kg.
    Km60Config &m = m_model;
    for (const auto &[box, field] : m_boxes)
        m.*field = box->text();
    for (int32_t i = 0; i < kConfigOptions; ++i)
        m.ConfigurationChk[size_t(i)] = ConfigurationChk[size_t(i)]->isChecked();
    m.KphOption = KphOption->isChecked();
    m.KmOption = KmOption->isChecked();
    m.KwOption = KwOption->isChecked();
    m.LbOption = LbOption->isChecked();
}

void frmKM60Config::showFields()
{
    const Km60Config &m = m_model;
    // The blockers stop setCurrentIndex and list rebuilds from sending currentChanged and
    // activated back into the model while it is being shown.
    const QSignalBlocker tabs(SSTab1);
    const QSignalBlocker list(CarNumberCmbo);
    for (const auto &[box, field] : m_boxes)
        setText(box, m.*field);
    for (int32_t i = 0; i < kConfigOptions; ++i) {
        ConfigurationChk[size_t(i)]->setText(m.ConfigurationChkCaption[size_t(i)]);
        ConfigurationChk[size_t(i)]->setChecked(m.ConfigurationChk[size_t(i)]);
    }
    (m.KphOption ? KphOption : MphOption)->setChecked(true);
    (m.KmOption ? KmOption : FeetOption)->setChecked(true);
    (m.KwOption ? KwOption : HpOption)->setChecked(true);
    (m.LbOption ? LbOption : KgOption)->setChecked(true);
    // The list is cleared and refilled only when its items differ from the model's, because clear
    // would reset the current item and a refill would disturb an open popup.
    QStringList items;
    for (int i = 0; i < CarNumberCmbo->count(); ++i)
        items << CarNumberCmbo->itemText(i);
    if (items != m.CarNumberItems) {
        CarNumberCmbo->clear();
        CarNumberCmbo->addItems(m.CarNumberItems);
    }
    CarNumberCmbo->setCurrentIndex(m.CarNumberIndex);
    CarNumberCmbo->setEnabled(m.CarNumberEnabled);
    CarMassLbl->setText(m.CarMassLbl);
    // The tabs are set last, after every control holds the model's values.
    SSTab1->setCurrentIndex(m.Tab);
    SSTab1->setEnabled(m.TabsEnabled);
    // Ok needs an idle model and enabled tabs; Cancel needs only an idle model.
    OkayBtn->setEnabled(!m.busy() && m.TabsEnabled);
    CancelBtn->setEnabled(!m.busy());
}

void frmKM60Config::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The meter is read once, as the dialog first shows: a later activation
    // (after a notice from inside it closes) keeps the user's edits.
    if (!m_shown) {
        m_shown = true;
        // The zero delay lets the dialog appear before the meter read begins.
        QTimer::singleShot(0, this, &frmKM60Config::Form_activate);
    }
}

void frmKM60Config::Form_activate()
{
    // When the read fails, the fields are still shown, and done closes the dialog directly without
    // passing through the busy check in reject.
    const bool open = m_model.Form_activate();
    showFields();
    if (!open)
        done(QDialog::Rejected);
}

void frmKM60Config::reject()
{
    // Returning while busy keeps both Cancel and Escape from closing the dialog in the middle of a
    // meter exchange.
    if (m_model.busy())
        return;
    QDialog::reject();
}

void frmKM60Config::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when the close box is used during a meter exchange.
    if (m_model.busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
