// The track map window's Options screen and its rows of playback controls.

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/ui/PictureBox.h"
#include "core/ui/ScreenTwips.h"
#include "core/SlotColours.h"
#include "graphs/ui/ChartWindowSupport.h"
#include "trackview/ui/TrackMapArtwork.h"
#include "trackview/ui/frmTrackMap.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

using trackview::TrackMap;

namespace {

// Local copy of the twips-to-pixels helper for this file's controls.
QRect twipsRect(const QWidget *w, double left, double top, double width, double height)
{
    return {twipsToPixelsX(w, left), twipsToPixelsY(w, top), twipsToPixelsX(w, width), twipsToPixelsY(w, height)};
}

// The Options screen: its controls sit on a sketch of a dashboard (a
// rectangle and four dials), each dial's channel list on its dial. Controls
// keep their design places in twips, stretched alike where the screen's font
// needs more room than the design gave a caption, so nothing is cut off or
// overlaps.
class OptionsScreen : public QFrame {
public:
    using QFrame::QFrame;

    // Only records the control's design rectangle in twips. Nothing is placed until place() runs.
    // The widget is returned with its own type so it can be assigned directly.
    template <class W>
    W *add(W *w, const char *name, double l, double t, double width, double height)
    {
        w->setObjectName(QString::fromLatin1(name));
        m_placed.push_back({w, l, t, width, height});
        return w;
    }
    // Stretches the design to the controls' own sizes and places them.
    void place()
    {
        // Scale factors start at 1 and only grow. For each button or label, the ratio of its size
        // hint to its design size in pixels is taken, and the largest ratio on each axis wins.
        // Example: a check box wanting 120 px in a 1335-twip slot (89 px at 15 twips per pixel)
        // gives 1.35.
        for (const Placed &p : m_placed) {
            // Captions decide: boxes for typing and the spinner fit any place.
            if (!qobject_cast<QAbstractButton *>(p.widget) && !qobject_cast<QLabel *>(p.widget))
                continue;
            const QSize want = p.widget->sizeHint();
            // The divisor is at least one pixel, so a zero-sized design does not divide by zero.
            m_sx = std::max(m_sx, want.width() / double(std::max(twipsToPixelsX(this, p.width), 1)));
            m_sy = std::max(m_sy, want.height() / double(std::max(twipsToPixelsY(this, p.height), 1)));
        }
        // Growth is capped at double the design on each axis.
        m_sx = std::min(m_sx, 2.0);
        m_sy = std::min(m_sy, 2.0);
        // Positions and sizes use the same factors, so the layout keeps its proportions and
        // nothing overlaps.
        for (const Placed &p : m_placed)
            p.widget->setGeometry(at(p.left, p.top, p.width, p.height));
    }

protected:
    // The sketch is drawn through at(), with the same factors as the controls, so each dial stays
    // under its channel list after stretching.
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(at(660, 2370, 6855, 2775)); // Shape3
        for (const QRect &r : {at(900, 2550, 2055, 2055), at(3120, 2580, 2055, 2055), at(5340, 2490, 1215, 975),
                               at(5340, 3570, 1215, 975)})
            p.drawEllipse(r); // Shape1 (0, 1), Shape2 (0, 1)
    }

private:
    struct Placed {
        QWidget *widget;
        double left, top, width, height;
    };
    // Design twips are scaled, then converted to pixels.
    QRect at(double l, double t, double w, double h) const { return twipsRect(this, l * m_sx, t * m_sy, w * m_sx, h * m_sy); }

    std::vector<Placed> m_placed;
    double m_sx = 1, m_sy = 1;
};

// The colour is read low byte first. Example: 0x0000FF gives "rgb(255, 0, 0)".
QString colourSheet(uint32_t bgr)
{
    return QStringLiteral("background-color: rgb(%1, %2, %3);")
        .arg(bgr & 0xFF)
        .arg((bgr >> 8) & 0xFF)
        .arg((bgr >> 16) & 0xFF);
}

} // namespace

void frmTrackMap::buildOptionsScreen()
{
    // The screen is built hidden over the map. showState later shows or hides it from
    // OptionsScreenVisible.
    auto *f = new OptionsScreen(this);
    OptionsScreenFrame = f;
    OptionsScreenFrame->setObjectName(QStringLiteral("OptionsScreenFrame"));
    OptionsScreenFrame->setAutoFillBackground(true);
    const auto text = [](const char *caption) { return QString::fromLatin1(caption); };
    ShowVariable = f->add(new QCheckBox(text("Show Variable"), f), "ShowVariable", 660, 270, 1335, 255);
    VarToAdd = f->add(new DropDownList(f), "VarToAdd", 2100, 240, 1935, 315);
    f->add(new QLabel(text("Number Of Ticks"), f), "TicksLabel", 4140, 270, 1335, 255);
    NumOfTicks = f->add(new QLineEdit(text("20"), f), "NumOfTicks", 5460, 240, 315, 315);
    f->add(new QLabel(text("Map Colour Based On"), f), "Label3", 300, 600, 1695, 285);
    MapColorVar = f->add(new DropDownList(f), "MapColorVar", 2100, 600, 1935, 315);
    ShowGVectors =
        f->add(new QCheckBox(text("Display G Force Vectors During Playback"), f), "ShowGVectors", 660, 990, 3615, 255);
    ReverseGVectors =
        f->add(new QCheckBox(text("Reverse G Force Vectors Display"), f), "ReverseGVectors", 3960, 990, 2775, 255);
    ShowReferenceLap =
        f->add(new QCheckBox(text("When Possible Show Reference Lap"), f), "ShowReferenceLap", 660, 1230, 3375, 255);
    AutoPan = f->add(new QCheckBox(text("Auto Pan Map To Keep Vehicle In View"), f), "AutoPan", 660, 1470, 3495, 315);
    RunsDisplayed = f->add(new QLineEdit(text("1"), f), "RunsDisplayed", 660, 1770, 345, 315);
    SimAnisUpDown = f->add(new UpDownArrows(f), "SimAnisUpDown", 1005, 1770, 240, 315);
    f->add(new QLabel(text("Maximum Runs To Display (Max 10)"), f), "Label1", 1260, 1800, 2595, 255);
    // One design position for each dial's list, in the order of DashVar. All four lists share the
    // object name "DashVar" and are told apart by index.
    const double dashAt[4][2] = {{1020, 3420}, {3240, 3420}, {5580, 2820}, {5580, 3900}};
    for (size_t i = 0; i < DashVar.size(); ++i)
        DashVar[i] = f->add(new DropDownList(f), "DashVar", dashAt[i][0], dashAt[i][1], 1815, 315);
    ShowDash = f->add(new QPushButton(text("Show Dashboard(s)"), f), "ShowDash", 4140, 4740, 1635, 315);
    ShowDash->setToolTip(QStringLiteral("Display A Dashboard For Each Displayed Run"));
    HideDash = f->add(new QPushButton(text("Hide Dashboard(s)"), f), "HideDash", 5820, 4740, 1635, 315);
    HideDash->setToolTip(QStringLiteral("Hide All Dashboards"));
    for (DropDownList *list : {VarToAdd, MapColorVar, DashVar[0], DashVar[1], DashVar[2], DashVar[3]}) {
        // Wide enough for "Select Variable" and most channel names.
        list->setMinimumContentsLength(12);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    // Runs after every control has been added, so the stretch accounts for all captions.
    f->place();
    OptionsScreenFrame->hide();

    // The map options have no handlers of their own: the drawing reads them.
    const std::pair<QCheckBox *, bool trackview::TrackMapOptions::*> plain[] = {
        {ShowVariable, &trackview::TrackMapOptions::ShowVariable},
        {ShowGVectors, &trackview::TrackMapOptions::ShowGVectors},
        {ReverseGVectors, &trackview::TrackMapOptions::ReverseGVectors},
        {ShowReferenceLap, &trackview::TrackMapOptions::ShowReferenceLap},
        {AutoPan, &trackview::TrackMapOptions::AutoPan}};
    // clicked fires only on user clicks, not on showState's setChecked. The chosen option member
    // is written through its member pointer.
    for (const auto &[box, member] : plain)
        connect(box, &QCheckBox::clicked, this,
                [this, member = member](bool on) { act([&](TrackMap &m) { m.options.*member = on; }); });
    // textEdited fires only on typing, not on setText from showState, so the logic is never fed
    // its own value.
    connect(NumOfTicks, &QLineEdit::textEdited, this,
            [this](const QString &text) { act([&](TrackMap &m) { m.options.NumOfTicks = text; }); });
    // The logic fills the list before it opens. activated then stores the index of the chosen
    // entry.
    VarToAdd->onDropDown = [this] { act([](TrackMap &m) { m.VarToAdd_dropdown(); }); };
    connect(VarToAdd, &QComboBox::activated, this,
            [this](int entry) { act([&](TrackMap &m) { m.options.VarToAdd.selected = entry; }); });
    MapColorVar->onDropDown = [this] { act([](TrackMap &m) { m.MapColorVar_dropdown(); }); };
    connect(MapColorVar, &QComboBox::activated, this,
            [this](int entry) { act([&](TrackMap &m) { m.options.MapColorVar.selected = entry; }); });
    for (int i = 0; i < static_cast<int>(DashVar.size()); ++i) {
        DashVar[size_t(i)]->onDropDown = [this, i] { act([&](TrackMap &m) { m.DashVar_dropdown(i); }); };
        connect(DashVar[size_t(i)], &QComboBox::activated, this, [this, i](int entry) {
            // The selection is stored before DashVar_click runs, so the handler sees the new
            // choice.
            act([&](TrackMap &m) {
                m.options.DashVar[size_t(i)].selected = entry;
                m.DashVar_click(i);
            });
        });
    }
    connect(RunsDisplayed, &QLineEdit::textEdited, this,
            [this](const QString &text) { act([&](TrackMap &m) { m.setRunsDisplayed(text); }); });
    // Lets eventFilter report focus leaving the box as RunsDisplayed_LostFocus.
    RunsDisplayed->installEventFilter(this);
    connect(SimAnisUpDown, &UpDownArrows::stepped, this, [this](int delta) {
        act([&](TrackMap &m) {
            QString text = m.options.RunsDisplayed;
            // The current text is parsed and stepped. Example: "3" with the up arrow becomes
            // setRunsDisplayed("4").
            m.setRunsDisplayed(QString::number(kv::Int(kv::GetVal(text)) + delta));
        });
    });
    connect(SimAnisUpDown, &UpDownArrows::focusLeft, this, [this] { act([](TrackMap &m) { m.SimAnisUpDown_LostFocus(); }); });
    connect(ShowDash, &QPushButton::clicked, this, [this] { act([](TrackMap &m) { m.ShowDash_Click(); }); });
    connect(HideDash, &QPushButton::clicked, this, [this] { act([](TrackMap &m) { m.HideDash_Click(); }); });
}

// ---------------------------------------------------------------------------
// Playback rows

void frmTrackMap::makeRow(int32_t element, bool slotRow)
{
    // Every row's controls are children of AnimationControl.
    SlotRowControls &c = SlotRows[static_cast<size_t>(element)];
    QWidget *frame = AnimationControl;
    // A button that already exists is left alone. This lets a row that was the all-slots row gain
    // its slot controls without duplicating its seven buttons.
    const auto button = [&](QToolButton *&b, const char *name, const char *tip) {
        if (b)
            return;
        b = new QToolButton(frame);
        b->setObjectName(QString::fromLatin1(name));
        if (tip)
            b->setToolTip(QString::fromLatin1(tip));
        b->setIcon(trackMapButtonIcon(QString::fromLatin1(name)));
        b->setFocusPolicy(Qt::NoFocus);
        // The element is also stored on each button, alongside the one captured by its click
        // handler.
        b->setProperty("element", element);
        b->show();
        static const std::pair<const char *, void (TrackMap::*)(int32_t)> handlers[] = {
            {"RewindToMarker", &TrackMap::RewindToMarker_Click}, {"RewindButton", &TrackMap::RewindButton_Click},
            {"StopButton", &TrackMap::StopButton_Click},         {"SlowPlayButton", &TrackMap::SlowPlayButton_Click},
            {"PlayButton", &TrackMap::PlayButton_Click},         {"FForwardButton", &TrackMap::FForwardButton_Click},
            {"ForwardToMarker", &TrackMap::ForwardToMarker_Click}, {"JumpButton", &TrackMap::JumpButton_Click}};
        // The handler whose name matches the button is connected, and it receives the row's
        // element.
        for (const auto &[buttonName, handler] : handlers)
            if (b->objectName() == QLatin1String(buttonName))
                connect(b, &QToolButton::clicked, this,
                        [this, element, handler = handler] { act([&](TrackMap &m) { (m.*handler)(element); }); });
    };
    button(c.RewindToMarker, "RewindToMarker", nullptr);
    button(c.RewindButton, "RewindButton", "Rewind The Real Time Playback");
    button(c.StopButton, "StopButton", "Pause The Real Time Playback");
    button(c.SlowPlayButton, "SlowPlayButton", nullptr);
    button(c.PlayButton, "PlayButton", "Start The Real Time Playback");
    button(c.FForwardButton, "FForwardButton", "Fastforward The Real Time Playback");
    button(c.ForwardToMarker, "ForwardToMarker", nullptr);
    // The all-slots row ends here, with the seven transport buttons only. The jump controls and
    // readouts belong to slot rows.
    if (!slotRow)
        return;

    // Readouts are green on black in readoutFont(11).
    const auto readout = [&](QLineEdit *&e, const char *name, const char *tip) {
        e = new QLineEdit(frame);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QString::fromLatin1(tip));
        e->setFont(readoutFont(11));
        e->setStyleSheet(QStringLiteral("color: rgb(0, 255, 0); background-color: black;"));
        e->show();
    };
    c.RunNumberLabel = new QLabel(frame);
    c.RunNumberLabel->setObjectName(QStringLiteral("RunNumberLabel"));
    c.RunNumberLabel->setAutoFillBackground(true);
    // The run-number label takes the colour returned by KvColorIndex for this element.
    c.RunNumberLabel->setStyleSheet(colourSheet(KvColorIndex(m_ctx, element, false)));
    c.RunNumberLabel->show();
    c.AniRunNameTxt = new QLineEdit(frame);
    c.AniRunNameTxt->setObjectName(QStringLiteral("AniRunNameTxt"));
    c.AniRunNameTxt->setReadOnly(true);
    c.AniRunNameTxt->setFocusPolicy(Qt::NoFocus);
    c.AniRunNameTxt->show();
    c.RunToDisplay = new QLineEdit(frame);
    c.RunToDisplay->setObjectName(QStringLiteral("RunToDisplay"));
    // The run-number box stays hidden but is still filled by showState.
    c.RunToDisplay->hide();
    c.RunUpDown = new UpDownArrows(frame);
    c.RunUpDown->setObjectName(QStringLiteral("RunUpDown"));
    c.RunUpDown->show();
    readout(c.PlayTime, "PlayTime", "The Current Time Of The Playback In Seconds");
    button(c.JumpButton, "JumpButton", "Jump To The Specified Time");
    readout(c.JumpToTime, "JumpToTime", "The Time To Jump To In Seconds");
    c.JumpToTime->setProperty("element", element);
    // The element property and the filter let eventFilter call JumpToTime_LostFocus for the right
    // row.
    c.JumpToTime->installEventFilter(this);
    c.JumpTimeAdj = new UpDownArrows(frame);
    c.JumpTimeAdj->setObjectName(QStringLiteral("JumpTimeAdj"));
    c.JumpTimeAdj->show();

    connect(c.RunUpDown, &UpDownArrows::stepped, this,
            [this, element](int delta) { act([&](TrackMap &m) { m.RunUpDown_Change(element, delta); }); });
    connect(c.JumpTimeAdj, &UpDownArrows::stepped, this,
            [this, element](int delta) { act([&](TrackMap &m) { m.JumpTimeAdj_Change(element, delta); }); });
    connect(c.JumpToTime, &QLineEdit::textEdited, this, [this, element](const QString &text) {
        // Typed text goes straight into the logic's row, with no handler of its own.
        act([&](TrackMap &m) { m.rows[size_t(element)].JumpToTime = text; });
    });
}

void frmTrackMap::removeRow(int32_t element)
{
    // Deleting a null pointer does nothing, so a row with only buttons, or no controls at all, is
    // removed without checks.
    SlotRowControls &c = SlotRows[static_cast<size_t>(element)];
    for (QWidget *w : std::initializer_list<QWidget *>{
             c.RunNumberLabel, c.AniRunNameTxt, c.RunToDisplay, c.RunUpDown, c.PlayTime, c.RewindToMarker,
             c.RewindButton, c.StopButton, c.SlowPlayButton, c.PlayButton, c.FForwardButton, c.ForwardToMarker,
             c.JumpButton, c.JumpToTime, c.JumpTimeAdj})
        delete w;
    // The row is reset to null pointers, so makeRow rebuilds it later and showState skips it
    // meanwhile.
    c = SlotRowControls{};
}

void frmTrackMap::placeRow(int32_t element)
{
    SlotRowControls &c = SlotRows[static_cast<size_t>(element)];
    // The all-slots row gets its own top. Every row shares the horizontal layout.
    const bool allSlots = element == m_allSlotsRow;
    const double top = allSlots ? trackview::allSlotsRowTop(element) : trackview::slotRowTop(element);
    const auto place = [&](QWidget *w, double left, double width, double height) {
        // Controls a row lacks are skipped, so the all-slots row places only its buttons.
        if (w)
            w->setGeometry(twipsRect(this, left, top, width, height));
    };
    place(c.RunNumberLabel, 60, 255, 255);
    place(c.AniRunNameTxt, 315, 1845, 240); // up to the up-down beside it
    place(c.RunToDisplay, 1800, 330, 200);
    place(c.RunUpDown, 2160, 240, 255);
    place(c.PlayTime, 2400, 1100, 270);
    // The transport buttons are 315 twips apart, from 3500 to 5705, edge to edge.
    place(c.RewindToMarker, 3500, 315, 255);
    place(c.RewindButton, 3815, 315, 255);
    place(c.StopButton, 4130, 315, 255);
    place(c.SlowPlayButton, 4445, 315, 255);
    place(c.PlayButton, 4760, 315, 255);
    place(c.FForwardButton, 5075, 315, 255);
    place(c.ForwardToMarker, 5390, 315, 255);
    place(c.JumpButton, 5705, 315, 255);
    place(c.JumpToTime, 6000, 1095, 270);
    place(c.JumpTimeAdj, 7120, 240, 255);
}

void frmTrackMap::showRows(int32_t rows)
{
    // The count is clamped to 1..kMaxSlots.
    rows = std::clamp(rows, 1, trackview::kMaxSlots);
    // Elements from the count on go, the old all-slots row with them.
    for (int32_t e = rows; e < trackview::kSlotTables; ++e)
        removeRow(e);
    m_allSlotsRow = -1;
    for (int32_t e = 0; e < rows; ++e)
        if (!SlotRows[static_cast<size_t>(e)].PlayTime)
            makeRow(e, true);
    // Example: rows = 3 builds the all-slots row at element 3 and places elements 0 to 3. A single
    // row has no all-slots row.
    if (rows > 1) {
        m_allSlotsRow = rows;
        makeRow(rows, false);
    }
    for (int32_t e = 0; e <= std::min(rows, trackview::kMaxSlots); ++e)
        placeRow(e);
    // Repaints the frame under the changed rows.
    AnimationControl->update();
}
