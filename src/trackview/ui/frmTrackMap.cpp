/*
 * Qt side of the track map window, over the trackview::TrackMap logic. The constructor builds the
 * map tab (tab bar, picture box, view buttons, scale frame, scroll bars, animation frame) and the
 * Options screen, then creates the logic, registers the window and calls Form_Load. Control
 * signals go through act(), which runs a TrackMap handler and then showState(); showState copies
 * the logic's state back into the controls with their signals blocked. The logic calls back
 * through the TrackMapView methods to lay out controls, draw, and let events run during playback.
 * unload() ends the logic once, and m_unloaded stops every later entry point.
 */
#include "trackview/ui/frmTrackMap.h"

#include "common/drawing/ui/PictureBox.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/ScreenTwips.h"
#include "graphs/ui/frmGraphXY.h"
#include "runfiles/ViewBlocks.h"
#include "trackview/ui/TrackMapArtwork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using trackview::TrackMap;

namespace {

// The focus went to another control of the window. Focus taken by a menu
// or drop-down opening over the control, or by another window or program,
// comes back to it: the control has not been left.
bool focusLeftControl(const QEvent *event)
{
    // Any event other than a focus-out is not a leave.
    if (event->type() != QEvent::FocusOut)
        return false;
    // Popup and active-window reasons are excluded because the focus returns to the same control
    // afterwards.
    const Qt::FocusReason why = static_cast<const QFocusEvent *>(event)->reason();
    return why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason;
}

} // namespace

// Two stacked buttons: the up arrow emits +1 and the down arrow emits -1. Auto-repeat keeps
// stepping while a button is held. Each button is filtered here because the buttons, not this
// widget, hold the focus.
UpDownArrows::UpDownArrows(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int delta : {1, -1}) {
        auto *b = new QToolButton(this);
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        // Click focus lets a click take the focus, so a later focus-out can be reported as
        // focusLeft.
        b->setFocusPolicy(Qt::ClickFocus);
        // An ignored size policy lets the layout give each arrow half of whatever height the
        // widget has, however small.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        b->setAutoRepeat(true);
        b->installEventFilter(this);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, delta] { emit stepped(delta); });
    }
}

// The event is only observed and is passed on unchanged, so the buttons still get their focus
// events.
bool UpDownArrows::eventFilter(QObject *watched, QEvent *event)
{
    if (focusLeftControl(event))
        emit focusLeft();
    return QWidget::eventFilter(watched, event);
}

namespace {

// Twips of a control placed by its design position.
QRect twipsRect(const QWidget *w, double left, double top, double width, double height)
{
    // Each of the four twips values is converted on its own axis, so the rectangle's size is not
    // derived from converted corners.
    return {twipsToPixelsX(w, left), twipsToPixelsY(w, top), twipsToPixelsX(w, width), twipsToPixelsY(w, height)};
}

// The object name also picks the icon through trackMapButtonIcon. No focus means a click on a view
// button leaves the keyboard focus where it was.
QToolButton *pictureButton(const char *name, const char *tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (tip)
        b->setToolTip(QString::fromLatin1(tip));
    b->setIcon(trackMapButtonIcon(QString::fromLatin1(name)));
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A row's box, which the all-slots row and rows not made yet lack.
void showText(QLineEdit *edit, const QString &text)
{
    // Null is the normal case for the all-slots row, which has no text boxes.
    if (edit)
        chartui::showText(edit, text);
}

using chartui::mouseButtonCode;
using chartui::shiftKeyCode;

// Read low byte first, as placeScaleFrame and colourSheet do: blue is 0x40 = 64, which matches the
// rgb(0, 0, 64) of the ScaleFrame style sheet.
constexpr uint32_t kStripGround = 0x400000; // dark blue

} // namespace

frmTrackMap::frmTrackMap(AppContext &ctx, MainWindowParts::WindowMaker markerDialog, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_markerDialog(std::move(markerDialog))
{
    setObjectName(QStringLiteral("frmTrackMap"));
    setWindowTitle(QStringLiteral("Track Map"));
    // Closing deletes the widget. The destructor then calls unload() again, and m_unloaded makes
    // that second call do nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setFamily(QStringLiteral("Microsoft Sans Serif"));
    setFont(f);

    buildMapTab();
    buildOptionsScreen();
    resize(sizeHint());

    // The logic is created only after buildMapTab and buildOptionsScreen, so every control it
    // reaches through the view already exists. Until this line m_map is null, which showState,
    // runSlotCount and resizeEvent test for.
    m_map = std::make_unique<TrackMap>(ctx, *this);
    // Open from the start of the load until the unload.
    ctx.windows.registerWindow(QStringLiteral("frmTrackMap"), this);
    m_map->Form_Load();
}

frmTrackMap::~frmTrackMap() { unload(); }

// Runs at most once, whether reached from closeEvent or from the destructor. The flag is set
// before Form_Unload, so calls the logic makes while unloading find the window already unloaded
// and return early.
void frmTrackMap::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_map)
        m_map->Form_Unload();
    m_ctx.windows.unregisterWindow(QStringLiteral("frmTrackMap"), this);
}

// Errors from the work are caught by trapErrors under this window's name. The work is called by
// reference, so the lambdas built at each connect can capture their arguments by reference.
void frmTrackMap::act(const std::function<void(TrackMap &)> &work)
{
    if (m_unloaded)
        return;
    // Playback lets the user's events run; the window may be gone when the
    // work comes back.
    const QPointer<frmTrackMap> self(this);
    trapErrors(m_ctx, "frmTrackMap", [&] { work(*m_map); });
    // showState is skipped if the window was deleted or unloaded while the work let events run.
    if (self && !m_unloaded)
        showState();
}

void frmTrackMap::buildMapTab()
{
    // Tab 0 is the map and tab 1 is the options. The tab data holds a name string for each tab.
    TrackTab = new QTabBar(this);
    TrackTab->setObjectName(QStringLiteral("TrackTab"));
    TrackTab->addTab(trackview::trackTabCaption(trackview::TabMap));
    TrackTab->setTabToolTip(0, QStringLiteral("View the map of the track and play animation"));
    TrackTab->setTabData(0, QStringLiteral("TrackMapView"));
    TrackTab->addTab(trackview::trackTabCaption(trackview::TabOptions));
    TrackTab->setTabToolTip(1, QStringLiteral("Set The Option For Viewing The Track Map"));
    TrackTab->setTabData(1, QStringLiteral("TrackOptions"));
    TrackTab->setDrawBase(true);
    // Only a user's change reaches selectTab: showState sets the current index with signals
    // blocked.
    connect(TrackTab, &QTabBar::currentChanged, this, [this](int tab) { act([&](TrackMap &m) { m.selectTab(tab); }); });

    // With mouse tracking off, mouseMoved arrives only while a button is held, so the logic sees
    // drags rather than every hover.
    Map = new PictureBox(this);
    Map->setObjectName(QStringLiteral("Map"));
    Map->setFocusPolicy(Qt::ClickFocus);
    Map->setMouseTracking(false);
    Map->installEventFilter(this);
    connect(Map, &PictureBox::mousePressed, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers k, float x, float y) {
        // While the logic has disabled the map through setMapEnabled(false), presses, moves and
        // releases are dropped. This includes events that arrive while a handler lets events run.
        if (!m_mapBusy)
            act([&](TrackMap &m) { m.Map_MouseDown(mouseButtonCode(b), shiftKeyCode(k), x, y); });
    });
    connect(Map, &PictureBox::mouseMoved, this, [this](Qt::MouseButtons b, Qt::KeyboardModifiers k, float x, float y) {
        if (!m_mapBusy)
            act([&](TrackMap &m) { m.Map_MouseMove(mouseButtonCode(b), shiftKeyCode(k), x, y); });
    });
    connect(Map, &PictureBox::mouseReleased, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers k, float x, float y) {
        if (!m_mapBusy)
            act([&](TrackMap &m) { m.Map_MouseUp(mouseButtonCode(b), shiftKeyCode(k), x, y); });
    });

    // The view buttons in one row in the map's top right corner.
    ViewButtonsFrame = new QFrame(Map);
    ViewButtonsFrame->setObjectName(QStringLiteral("ViewButtonsFrame"));
    ViewButtonsFrame->setAutoFillBackground(true);
    ViewButtonsFrame->setStyleSheet(QStringLiteral("QFrame#ViewButtonsFrame { background-color: rgb(192, 192, 192); }"));
    // Each entry names the member pointer to fill, the button's name (which also selects its
    // icon), its tip, its place in twips and the TrackMap handler a click runs.
    struct ViewButton {
        QToolButton **button;
        const char *name;
        const char *tip;
        double left, width;
        void (TrackMap::*handler)();
    };
    // The six view buttons are 315 twips wide and sit edge to edge from 0 to 1890. The two marker
    // buttons are 320 wide, at 1940 and 2260, leaving a 50-twip gap.
    const ViewButton buttons[] = {
        {&ShowWholeTrack, "ShowWholeTrack", "Show Whole Track", 0, 315, &TrackMap::ShowWholeTrack_Click},
        {&ZoomWindow, "ZoomWindow", "Zoom In Using A Window", 315, 315, &TrackMap::ZoomWindow_Click},
        {&ZoomIn, "ZoomIn", "Zoom In On Map", 630, 315, &TrackMap::ZoomIn_Click},
        {&ZoomOut, "ZoomOut", "Zoom Out From Map", 945, 315, &TrackMap::ZoomOut_Click},
        {&RotateCW, "RotateCW", "Rotate The Map Clockwise", 1260, 315, &TrackMap::RotateCW_Click},
        {&RotateCCW, "RotateCCW", "Rotate The Map Counter Clockwise", 1575, 315, &TrackMap::RotateCCW_Click},
        {&AddNewNode, "AddNewNode", "Add A Track Marker To The Map", 1940, 320, &TrackMap::AddNewNode_Click},
        {&DeleteNode, "DeleteNode", "Remove A Track Marker From The Map", 2260, 320, &TrackMap::DeleteNode_Click},
    };
    for (const ViewButton &b : buttons) {
        *b.button = pictureButton(b.name, b.tip, ViewButtonsFrame);
        (*b.button)->setGeometry(twipsRect(this, b.left, 0, b.width, 320));
        // The handler is copied into the lambda, so each button keeps its own member pointer after
        // the table goes out of scope.
        connect(*b.button, &QToolButton::clicked, this, [this, handler = b.handler] { act([&](TrackMap &m) { (m.*handler)(); }); });
    }
    // Height 320 twips matches the buttons, and the width comes from kViewButtonsWidth.
    ViewButtonsFrame->resize(twipsToPixelsX(this, trackview::kViewButtonsWidth), twipsToPixelsY(this, 320));

    // The colour strip with its range and the scale bar with its caption.
    ScaleFrame = new QFrame(Map);
    ScaleFrame->setObjectName(QStringLiteral("ScaleFrame"));
    ScaleFrame->setAutoFillBackground(true);
    ScaleFrame->setStyleSheet(QStringLiteral("QFrame#ScaleFrame { background-color: rgb(0, 0, 64); } QLabel { color: white; }"));
    ColorScale = new PictureBox(ScaleFrame);
    ColorScale->setObjectName(QStringLiteral("ColorScale"));
    ColorScale->setToolTip(QStringLiteral("The Colour Scale Used To Draw The Map"));
    // The scale pictures use the same dark blue ground as the frame, so their undrawn parts blend
    // with it.
    ColorScale->surface().BackColor = kStripGround;
    MapScale = new PictureBox(ScaleFrame);
    MapScale->setObjectName(QStringLiteral("MapScale"));
    MapScale->surface().BackColor = kStripGround;
    ScaleLabel = new QLabel(ScaleFrame);
    ScaleLabel->setObjectName(QStringLiteral("ScaleLabel"));
    ScaleLabel->setToolTip(QStringLiteral("The Map Scale"));
    ScaleMin = new QLabel(ScaleFrame);
    ScaleMin->setObjectName(QStringLiteral("ScaleMin"));
    ScaleMax = new QLabel(ScaleFrame);
    ScaleMax->setObjectName(QStringLiteral("ScaleMax"));
    ScaleMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // In twips of the frame: the scale bar's box 2000 x 450 beside its
    // caption, the strip 2000 x 150 over its two range labels.
    ScaleLabel->setGeometry(twipsRect(this, 60, 60, 1200, 300));
    MapScale->setGeometry(twipsRect(this, 1260, 0, 2000, 420));
    ColorScale->setGeometry(twipsRect(this, 3400, 60, 2000, 150));
    ScaleMin->setGeometry(twipsRect(this, 3400, 210, 1000, 210));
    ScaleMax->setGeometry(twipsRect(this, 4400, 210, 1000, 210));
    // 5460 twips is the colour strip's right edge (3400 + 2000) plus a 60-twip margin. 420 twips
    // is the scale bar's height.
    ScaleFrame->resize(twipsToPixelsX(this, 5460), twipsToPixelsY(this, 420));

    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setObjectName(QStringLiteral("HScroll"));
    VScroll = new QScrollBar(Qt::Vertical, this);
    VScroll->setObjectName(QStringLiteral("VScroll"));
    // Both bars share one range and step sizes. They take no focus, so keys stay with the map.
    for (QScrollBar *bar : {HScroll, VScroll}) {
        bar->setRange(trackview::kScrollMin, trackview::kScrollMax);
        bar->setSingleStep(trackview::kScrollSmallChange);
        bar->setPageStep(trackview::kScrollLargeChange);
        bar->setFocusPolicy(Qt::NoFocus);
    }
    // valueChanged also fires on setValue, but showState sets the values with signals blocked, so
    // only user scrolling reaches the logic.
    connect(HScroll, &QScrollBar::valueChanged, this, [this](int v) { act([&](TrackMap &m) { m.HScroll_Change(v); }); });
    connect(VScroll, &QScrollBar::valueChanged, this, [this](int v) { act([&](TrackMap &m) { m.VScroll_Change(v); }); });

    // The playback rows are built inside this frame later, by showRows through makeRow.
    AnimationControl = new QFrame(this);
    AnimationControl->setObjectName(QStringLiteral("AnimationControl"));
}

// ---------------------------------------------------------------------------
// ManagedWindow

void frmTrackMap::refresh() { act([](TrackMap &m) { m.TrackTab_Click(); }); }

void frmTrackMap::closeEvent(QCloseEvent *event)
{
    // Unloading before the base handler runs ends the logic while the widget and its controls
    // still exist.
    unload();
    QWidget::closeEvent(event);
}

void frmTrackMap::closeWindow() { chartui::closeChild(this); }

std::any frmTrackMap::viewState() const { return chartui::viewStateOf<runfile::TrackMapViewState>(this, *m_map); }

void frmTrackMap::applyViewState(const std::any &value)
{
    // A value of another type, or any value after unload, is ignored.
    const auto *state = std::any_cast<runfile::TrackMapViewState>(&value);
    if (!state || m_unloaded)
        return;
    // The window takes its place first, so that the view it is then given is
    // the view of the map size it was saved at.
    chartui::applyPlacement(chartui::placementTarget(this), state->Placement);
    // Posted layout requests are processed now, so the geometry from the placement is settled
    // before the logic applies the saved view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    act([&](TrackMap &m) { m.applyViewState(*state); });
}

void frmTrackMap::UpdateRunAnimation()
{
    // These forwarders keep m_map, but a logic that has been unloaded is not called again.
    if (!m_unloaded)
        m_map->UpdateRunAnimation();
}

// Zero while no logic exists.
int32_t frmTrackMap::runSlotCount() const { return m_map ? m_map->RunSlotCount : 0; }

void frmTrackMap::StopButton_Click(int32_t index)
{
    if (!m_unloaded)
        m_map->StopButton_Click(index);
}

void frmTrackMap::UpDateGraphAni(int32_t sample, int32_t slot)
{
    if (!m_unloaded)
        m_map->UpDateGraphAni(sample, slot);
}

// ---------------------------------------------------------------------------
// TrackMapView

draw::DrawSurface &frmTrackMap::map() { return Map->surface(); }

draw::DrawSurface &frmTrackMap::colourScale() { return ColorScale->surface(); }

draw::DrawSurface &frmTrackMap::mapScale() { return MapScale->surface(); }

// The logic lays out in twips. The client size is given in twips here and converted back in
// placeControls.
float frmTrackMap::innerWidth() const { return static_cast<float>(pixelsToTwipsX(this, width())); }

float frmTrackMap::innerHeight() const { return static_cast<float>(pixelsToTwipsY(this, height())); }

void frmTrackMap::placeControls(const trackview::TrackMapLayout &l)
{
    const auto px = [this](const trackview::TwipsRect &r) { return twipsRect(this, r.Left, r.Top, r.Width, r.Height); };
    // The tab strip is as tall as the style draws it; what lies below it
    // starts under it.
    const int tabHeight = TrackTab->sizeHint().height();
    TrackTab->setGeometry(0, 0, px(l.TrackTab).width(), tabHeight);
    // Pushes a rectangle's top down to tabHeight + gap and shortens it by the same amount, never
    // below zero. Example: tab 22 px, r top 10, height 300, gap 2 gives top 24 and height 286.
    const auto below = [tabHeight](QRect r, int gap) {
        const int top = std::max(r.top(), tabHeight + gap);
        return QRect(r.left(), top, r.width(), std::max(r.height() - (top - r.top()), 0));
    };
    OptionsScreenFrame->setGeometry(below(px(l.OptionsScreenFrame), 0));
    HScroll->setGeometry(px(l.HScroll));
    VScroll->setGeometry(below(px(l.VScroll), 2));
    Map->setGeometry(below(px(l.Map), 2));
    AnimationControl->setGeometry(px(l.AnimationControl));
    // The view buttons are pinned to the map's top right corner, or to x = 0 when the map is
    // narrower than they are.
    ViewButtonsFrame->move(std::max(Map->width() - ViewButtonsFrame->width(), 0), 0);
    placeScaleFrame();
    // The Options frame covers the map area, so it is raised above the map's controls.
    OptionsScreenFrame->raise();
}

void frmTrackMap::placeScaleFrame()
{
    // The bottom left corner while it hides nothing; otherwise, of it, the
    // bottom right and the top left (the view buttons hold the top right),
    // the one hiding the fewest pixels of the path, markers and labels.
    const QImage &picture = Map->persistentImage();
    const QSize box = ScaleFrame->size();
    // The right and bottom corners are clamped to 0 when the map is smaller than the frame.
    const int right = std::max(Map->width() - box.width(), 0), bottom = std::max(Map->height() - box.height(), 0);
    const uint32_t ground = Map->surface().BackColor;
    // BackColor is stored low byte first. Example: 0x400000 becomes qRgb(0, 0, 64). Alpha is
    // masked off on both sides of the comparison.
    const QRgb blank = qRgb(int(ground & 0xFF), int((ground >> 8) & 0xFF), int((ground >> 16) & 0xFF)) & 0xFFFFFF;
    // Counts the pixels under the frame that differ from the background, in the frame's box
    // clipped to the image.
    const auto hidden = [&](QPoint at) {
        const QRect under = QRect(at, box).intersected(picture.rect());
        int n = 0;
        for (int y = under.top(); y <= under.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = under.left(); x <= under.right(); ++x)
                n += (line[x] & 0xFFFFFF) != blank ? 1 : 0;
        }
        return n;
    };
    QPoint place(0, bottom);
    // Each scan line is read as 32-bit pixels, so counting is done only for a 32-bit image. For
    // any other depth least starts at 0 and the frame stays bottom left.
    int least = picture.depth() == 32 ? hidden(place) : 0;
    // Candidates are tried in order: bottom left, then bottom right, then top left. A later one
    // wins only with strictly fewer hidden pixels, so ties keep the earlier corner. The search
    // stops as soon as a place hides nothing.
    for (const QPoint other : {QPoint(right, bottom), QPoint(0, 0)}) {
        if (least == 0)
            break;
        if (const int n = hidden(other); n < least) {
            least = n;
            place = other;
        }
    }
    ScaleFrame->move(place);
}

void frmTrackMap::showState()
{
    if (!m_map || m_unloaded)
        return;
    const TrackMap &m = *m_map;
    const trackview::TrackMapOptions &o = m.options;
    // Every child widget, nested ones included, has its signals blocked until the blockers are
    // destroyed at return. Setting the controls therefore never calls the handlers back.
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    for (QObject *c : findChildren<QWidget *>())
        blocks.push_back(std::make_unique<QSignalBlocker>(c));

    TrackTab->setCurrentIndex(m.SelectedTab);
    OptionsScreenFrame->setVisible(m.OptionsScreenVisible);
    ShowVariable->setChecked(o.ShowVariable);
    chartui::showList(VarToAdd, o.VarToAdd);
    showText(NumOfTicks, o.NumOfTicks);
    chartui::showList(MapColorVar, o.MapColorVar);
    ShowGVectors->setChecked(o.ShowGVectors);
    ReverseGVectors->setChecked(o.ReverseGVectors);
    ShowReferenceLap->setChecked(o.ShowReferenceLap);
    AutoPan->setChecked(o.AutoPan);
    AutoPan->setEnabled(o.AutoPanEnabled);
    showText(RunsDisplayed, o.RunsDisplayed);
    for (size_t i = 0; i < DashVar.size(); ++i)
        chartui::showList(DashVar[i], o.DashVar[i]);

    // SlotRows has an entry for each slot table. Boxes missing from a row are skipped by showText.
    for (size_t s = 0; s < SlotRows.size(); ++s) {
        const SlotRowControls &c = SlotRows[s];
        const trackview::SlotRow &row = m.rows[s];
        showText(c.RunToDisplay, row.RunToDisplay);
        showText(c.AniRunNameTxt, row.AniRunNameTxt);
        showText(c.PlayTime, row.PlayTime);
        showText(c.JumpToTime, row.JumpToTime);
    }
    ScaleLabel->setText(m.ScaleLabel);
    ScaleMin->setText(m.ScaleMin);
    ScaleMax->setText(m.ScaleMax);
    placeScaleFrame(); // over the picture ReDraw left
    // The scroll values are set last, after the picture and scale frame are in place.
    HScroll->setValue(m.HScrollValue);
    VScroll->setValue(m.VScrollValue);
}

void frmTrackMap::setMapPointer(trackview::MapPointer pointer)
{
    // Cross gives a crosshair and every other pointer gives an arrow.
    Map->setCursor(pointer == trackview::MapPointer::Cross ? Qt::CrossCursor : Qt::ArrowCursor);
}

void frmTrackMap::setMapAutoRedraw(bool on) { Map->setAutoRedraw(on); }

// The map's input is held back by a flag rather than by disabling the
// widget, which would lose the press under way.
void frmTrackMap::setMapEnabled(bool on) { m_mapBusy = !on; }

// Returns false when the window was deleted or unloaded during the yield, so the logic knows to
// stop.
bool frmTrackMap::letEventsRun()
{
    // The window may close while events run; it is deleted only once control
    // is back in the main event loop, so the flag can still be read.
    const QPointer<frmTrackMap> self(this);
    m_ctx.events().yield();
    return self && !m_unloaded;
}

bool frmTrackMap::letEventsRunFor(double seconds)
{
    // Every event, the user's included, for the time asked and no longer:
    // blocked in an event loop until a timer ends it.
    const QPointer<frmTrackMap> self(this);
    // The wait is ceil(seconds × 1000) ms, clamped to 0..20. Examples: 0.0125 s gives 13 ms, 0.5 s
    // gives 20 ms, and 0 or less gives a single processEvents pass.
    const int ms = static_cast<int>(std::clamp(std::ceil(seconds * 1000), 0.0, 20.0));
    if (ms > 0) {
        QEventLoop wait;
        // The timer is parented to the loop, so it quits that loop and is destroyed with it.
        QTimer::singleShot(ms, Qt::PreciseTimer, &wait, &QEventLoop::quit);
        // A loop started while the program quits returns at once (-1); the
        // playback must then end rather than wait in a loop that cannot.
        if (wait.exec() < 0) {
            if (self && !m_unloaded)
                m_map->StopButton_Click(m_map->RunSlotCount);
            return false;
        }
    } else {
        QCoreApplication::processEvents();
    }
    return self && !m_unloaded;
}

void frmTrackMap::showPlayTimes()
{
    // Only the play-time readouts are refreshed, without the full showState pass.
    for (size_t s = 0; s < SlotRows.size(); ++s)
        showText(SlotRows[s].PlayTime, m_map->rows[s].PlayTime);
}

void frmTrackMap::showMarkerDialog()
{
    if (!m_markerDialog)
        return;
    const QPointer<frmTrackMap> self(this);
    // The dialog is made with this window as its parent. The unique_ptr deletes it once exec
    // returns.
    std::unique_ptr<QWidget> dialog(m_markerDialog(m_ctx, this));
    // Only a QDialog is run modally. It answers through the NewMarkerText property.
    if (auto *d = qobject_cast<QDialog *>(dialog.get()))
        d->exec();
    dialog.reset();
    (void)self;
}

void frmTrackMap::repaintGraphs()
{
    const WindowSlotList &graphs = m_ctx.windows.GraphWindows;
    // Graph slots are numbered from 1 to count. Free slots and windows that are not frmGraphXY are
    // skipped.
    for (int32_t i = 1; i <= graphs.count(); ++i) {
        const WindowSlot &slot = graphs.slot(i);
        if (slot.Free)
            continue;
        if (auto *g = dynamic_cast<frmGraphXY *>(slot.Form))
            g->graph().Graphbox_Paint();
    }
}

// ---------------------------------------------------------------------------
// Events

void frmTrackMap::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first. The logic is resized only once it exists, which is not yet
    // during the constructor's resize, and only while it is loaded.
    QWidget::resizeEvent(event);
    if (m_map && !m_unloaded)
        act([](TrackMap &m) { m.Form_Resize(); });
}

void frmTrackMap::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape reaches the logic as character code 27. Every other key goes to the base handler.
        act([](TrackMap &m) { m.Form_KeyPress(27); });
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmTrackMap::eventFilter(QObject *watched, QEvent *event)
{
    // The second press of a double click on the map is a press at the last
    // mouse position.
    if (watched == Map && event->type() == QEvent::MouseButtonDblClick) {
        if (!m_mapBusy)
            act([](TrackMap &m) { m.Map_DblClick(); });
        // The double click is consumed even while the map is busy, so the picture box never sees
        // it.
        return true;
    }
    // The filter also watches RunsDisplayed and each row's JumpToTime box, which have no focus
    // signal of their own.
    if (watched == static_cast<QObject *>(RunsDisplayed) && focusLeftControl(event))
        act([](TrackMap &m) { m.RunsDisplayed_LostFocus(); });
    if (focusLeftControl(event) && watched->objectName() == QLatin1String("JumpToTime")) {
        // The slot element was stored on the box by makeRow.
        const int element = watched->property("element").toInt();
        act([element](TrackMap &m) { m.JumpToTime_LostFocus(element); });
    }
    return QWidget::eventFilter(watched, event);
}
