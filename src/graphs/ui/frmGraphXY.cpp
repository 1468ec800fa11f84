/*
 * Builds the XY graph window's widgets and links them to a graphs::GraphXY and a GraphCursor. The
 * widgets are the tab bar, the plot box, the zoom and pan toolbar, and the scrolling Setup and
 * Options pages. The GraphXY holds the settings and the window state, and the GraphCursor takes
 * the mouse, zoom and playback events. Control edits run through change, which applies a
 * GraphSettings call under trapErrors and then calls showState. showState rewrites every control
 * from the settings and window state with signals blocked, so the rewrite starts no handlers.
 * m_unloaded records that Form_Unload has run; after that, zoom, pan, key and playback events are
 * no longer forwarded.
 */
#include "graphs/ui/frmGraphXY.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/ui/PictureBox.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/ScreenTwips.h"
#include "graphs/ui/GraphToolBarArtwork.h"
#include "runfiles/ViewBlocks.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using graphs::GraphSettings;
using graphs::kSeries;

using chartui::checkBox;
using chartui::heading;
using chartui::keepPlaceWhenHidden;
using chartui::showList;
using chartui::showText;

frmGraphXY::frmGraphXY(AppContext &ctx, int32_t slot, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmGraphXY"));
    // The widget deletes itself when closed. closeEvent unloads the graph first, so the destructor
    // unloads it only when closeEvent never ran.
    setAttribute(Qt::WA_DeleteOnClose);
    // Text is measured with the window's font.
    QFont f = font();
    f.setFamily(QStringLiteral("Microsoft Sans Serif"));
    setFont(f);

    GraphTab = new QTabBar(this);
    GraphTab->setObjectName(QStringLiteral("GraphTab"));
    // Tab indexes follow this order, which the index passed to selectTab and the SelectedTab shown
    // by showState both use.
    for (int32_t tab : {graphs::TabGraph, graphs::TabSetup, graphs::TabOptions})
        GraphTab->addTab(graphs::graphTabCaption(tab));
    GraphTab->setDrawBase(true);
    // The tabs keep their own width, leaving the top right corner to the
    // zoom and pan buttons.
    GraphTab->setExpanding(false);

    GraphBox = new PictureBox(this);
    GraphBox->setObjectName(QStringLiteral("GraphBox"));
    GraphBox->setFocusPolicy(Qt::ClickFocus);

    buildToolBar();
    buildSetupTab();
    buildOptionsTab();

    // The graph is made after every control exists, because showState, called just below, writes
    // into all of them. The cursor needs the graph, so it is made next.
    m_graph = std::make_unique<graphs::GraphXY>(ctx, slot, *this);
    // The callback lets the cursor turn the plot box's auto-redraw on and off.
    m_cursor = std::make_unique<graphs::GraphCursor>(*m_graph, *this, [this](bool on) { GraphBox->setAutoRedraw(on); });
    // The cursor switches the plot box between the cross pointer and its default pointer.
    m_cursor->crossPointer = [this](bool cross) {
        if (cross)
            GraphBox->setCursor(Qt::CrossCursor);
        else
            GraphBox->unsetCursor();
    };
    showState();
    connectGraphBoxMouse();

    // showState sets the tab with the tab bar's signals blocked, so only the user's tab changes
    // reach selectTab.
    connect(GraphTab, &QTabBar::currentChanged, this, [this](int tab) {
        m_graph->selectTab(tab);
    });
    resize(sizeHint());
}

frmGraphXY::~frmGraphXY()
{
    // Form_Unload runs once at most: here only when closeEvent has not already run it.
    if (m_graph && !m_unloaded)
        m_graph->Form_Unload(this);
}

void frmGraphXY::connectGraphBoxMouse()
{
    using chartui::mouseButtonCode;
    using chartui::shiftKeyCode;
    // mouseButtonCode and shiftKeyCode turn Qt's button and modifier flags into the numeric codes
    // that the cursor's handlers take.
    connect(GraphBox, &PictureBox::mousePressed, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers k, float x, float y) {
        m_cursor->GraphBox_MouseDown(mouseButtonCode(b), shiftKeyCode(k), x, y);
    });
    connect(GraphBox, &PictureBox::mouseMoved, this, [this](Qt::MouseButtons b, Qt::KeyboardModifiers k, float x, float y) {
        m_cursor->GraphBox_MouseMove(mouseButtonCode(b), shiftKeyCode(k), x, y);
    });
    connect(GraphBox, &PictureBox::mouseReleased, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers k, float x, float y) {
        m_cursor->GraphBox_MouseUp(mouseButtonCode(b), shiftKeyCode(k), x, y);
    });
    // Its key presses come through eventFilter.
    GraphBox->installEventFilter(this);
}

void frmGraphXY::UpDateGraphAni(int32_t sample, int32_t run, int32_t slot, int32_t mode)
{
    // Playback updates that arrive after the window has unloaded are dropped.
    if (!m_unloaded)
        m_cursor->UpDateGraphAni(sample, run, slot, mode);
}

void frmGraphXY::buildToolBar()
{
    // Eight picture buttons of 320 twips from left to right: the four zoom
    // buttons, then the four pan buttons.
    ToolBarFrame = new QFrame(this);
    ToolBarFrame->setObjectName(QStringLiteral("ToolBarFrame"));
    auto *row = new QHBoxLayout(ToolBarFrame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each button is 320 twips on a side, converted for this window. The icon is 4 pixels smaller
    // so it sits inside the button.
    const QSize side(twipsToPixelsX(this, 320), twipsToPixelsY(this, 320));
    const auto button = [&](const char *name, int index, const char *tip) {
        auto *b = new QToolButton(ToolBarFrame);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("index", index);
        b->setToolTip(QString::fromLatin1(tip));
        // The icon is drawn for the same name and index, so the tips must stay in the pictures'
        // order. The zoom buttons are 0 back, 1 drag zoom, 2 zoom out and 3 reset. The pan buttons
        // are 0 left, 1 up, 2 down and 3 right.
        b->setIcon(graphToolBarIcon(QString::fromLatin1(name), index));
        b->setIconSize(side - QSize(4, 4));
        b->setFixedSize(side);
        b->setAutoRaise(true);
        // The buttons take no focus, so a click on them leaves keyboard focus on the plot box,
        // whose keys the event filter handles.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    const char *zoomTips[] = {"Go Back To Previous View", "Zoom In On A Dragged Window", "Zoom Out By 20%",
                              "Reset All Axis"};
    const char *panTips[] = {"Pan Graph To The Left", "Pan Graph Up", "Pan Graph Down", "Pan Graph To The Right"};
    for (int i = 0; i < 4; ++i) {
        ZoomBtn[size_t(i)] = button("ZoomBtn", i, zoomTips[i]);
        connect(ZoomBtn[size_t(i)], &QToolButton::clicked, this, [this, i] {
            if (!m_unloaded)
                m_cursor->ZoomBtn_Click(int16_t(i));
            showState();
        });
    }
    for (int i = 0; i < 4; ++i) {
        PanBtn[size_t(i)] = button("PanBtn", i, panTips[i]);
        connect(PanBtn[size_t(i)], &QToolButton::clicked, this, [this, i] {
            if (!m_unloaded)
                m_graph->PanBtn_Click(int16_t(i));
            showState();
        });
    }
}

void frmGraphXY::buildSetupTab()
{
    SetupFrame = new QScrollArea(this);
    SetupFrame->setObjectName(QStringLiteral("SetupFrame"));
    SetupFrame->setFrameShape(QFrame::NoFrame);
    SetupFrame->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    // The Y rows with the condition section to their right, the Reset
    // button below it; the X rows under them.
    auto *grid = new QGridLayout;
    auto *xGrid = new QGridLayout;
    // Both grids share their spacing and stack in the page's column. The stretch after them keeps
    // the grids at the top.
    for (QGridLayout *g : {grid, xGrid}) {
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(3);
        column->addLayout(g);
    }
    column->addStretch(1);
    const auto narrow = [](QLineEdit *e, int width) {
        e->setFixedWidth(width);
        return e;
    };

    int row = 0;
    grid->addWidget(heading("Activate", page), row, 0);
    grid->addWidget(heading("Variable Name", page), row, 1);
    grid->addWidget(heading("Minimum", page), row, 2, 1, 2);
    grid->addWidget(heading("Maximum", page), row, 4, 1, 2);
    // An empty column 24 pixels wide separates the Y limits from the condition section.
    grid->setColumnMinimumWidth(6, 24);
    const int c0 = 7; // first column of the condition section
    for (const auto &[text, at] : std::vector<std::pair<const char *, int>>{
             {"Only Display If ", c0}, {"Is Between", c0 + 1}, {"Minimum", c0 + 2}, {"Maximum", c0 + 3}}) {
        QLabel *l = heading(text, page);
        keepPlaceWhenHidden(l);
        // Every control in m_conditionSection, including these headings, is shown or hidden
        // together by showState according to hideLimitVarsShown.
        m_conditionSection.push_back(l);
        grid->addWidget(l, row, at);
    }
    for (int i = 0; i < kSeries; ++i) {
        // Row 0 holds the headings, so series i sits on grid row i + 1.
        ++row;
        ActivateYAxis[i] = checkBox(QStringLiteral("Y Axis %1").arg(i + 1), "ActivateYAxis", page);
        SelYAxis[i] = new DropDownList(page);
        SelYAxis[i]->setObjectName(QStringLiteral("SelYAxis"));
        SelYAxis[i]->setMinimumContentsLength(16);
        AutoMinY[i] = checkBox(QString(), "AutoMinY", page);
        MinYAxis[i] = narrow(new QLineEdit(page), 70);
        MinYAxis[i]->setObjectName(QStringLiteral("MinYAxis"));
        AutoMaxY[i] = checkBox(QString(), "AutoMaxY", page);
        MaxYAxis[i] = narrow(new QLineEdit(page), 70);
        MaxYAxis[i]->setObjectName(QStringLiteral("MaxYAxis"));
        grid->addWidget(ActivateYAxis[i], row, 0);
        grid->addWidget(SelYAxis[i], row, 1);
        grid->addWidget(AutoMinY[i], row, 2);
        grid->addWidget(MinYAxis[i], row, 3);
        grid->addWidget(AutoMaxY[i], row, 4);
        grid->addWidget(MaxYAxis[i], row, 5);

        DisplayIf[i] = checkBox(QString(), "DisplayIf", page);
        LimitVar[i] = new DropDownList(page);
        LimitVar[i]->setObjectName(QStringLiteral("LimitVar"));
        LimitVar[i]->setMinimumContentsLength(14);
        LimitVarMin[i] = narrow(new QLineEdit(page), 60);
        LimitVarMin[i]->setObjectName(QStringLiteral("LimitVarMin"));
        LimitVarMax[i] = narrow(new QLineEdit(page), 60);
        LimitVarMax[i]->setObjectName(QStringLiteral("LimitVarMax"));
        grid->addWidget(DisplayIf[i], row, c0);
        grid->addWidget(LimitVar[i], row, c0 + 1);
        grid->addWidget(LimitVarMin[i], row, c0 + 2);
        grid->addWidget(LimitVarMax[i], row, c0 + 3);
        for (QWidget *w : std::initializer_list<QWidget *>{DisplayIf[i], LimitVar[i], LimitVarMin[i], LimitVarMax[i]}) {
            keepPlaceWhenHidden(w);
            m_conditionSection.push_back(w);
        }
    }
    ++row;
    ClearMinsMaxs = new QPushButton(QStringLiteral("Reset"), page);
    ClearMinsMaxs->setObjectName(QStringLiteral("ClearMinsMaxs"));
    ClearMinsMaxs->setToolTip(QStringLiteral("Reset All The Current Manual Minimums And Maximums"));
    // The Reset button sits in the first condition column, under the condition section's rows.
    grid->addWidget(ClearMinsMaxs, row, c0);
    grid->addWidget(heading("Reset All Minimums and Maximums", page), row, c0 + 1, 1, 3);
    // Column 11 takes the spare width, which keeps both sections packed to the left.
    grid->setColumnStretch(c0 + 4, 1);

    row = 0;
    xGrid->addWidget(heading("Run Name", page), row, 1);
    xGrid->addWidget(heading("Variable Name", page), row, 4);
    xGrid->addWidget(heading("Minimum", page), row, 5, 1, 2);
    xGrid->addWidget(heading("Maximum", page), row, 7, 1, 2);
    xGrid->addWidget(heading("Axis Title (Optional)", page), row, 9);
    xGrid->addWidget(heading("Start Axis From Zero", page), row, 10);
    for (int i = 0; i < kSeries; ++i) {
        ++row;
        LabelXAxis[i] = new QLabel(QStringLiteral("X Axis %1").arg(i + 1), page);
        LabelXAxis[i]->setObjectName(QStringLiteral("LabelXAxis"));
        AxisRunName[i] = narrow(new QLineEdit(page), 110);
        AxisRunName[i]->setObjectName(QStringLiteral("AxisRunName"));
        AxisRunName[i]->setReadOnly(true);
        // The run number field is paired with the up and down buttons in the next column, which
        // step it by one.
        AxisRun[i] = narrow(new QLineEdit(page), 32);
        AxisRun[i]->setObjectName(QStringLiteral("AxisRun"));
        auto *upDown = new QWidget(page);
        upDown->setObjectName(QStringLiteral("AxisRunUpDown"));
        auto *upDownLayout = new QVBoxLayout(upDown);
        upDownLayout->setContentsMargins(0, 0, 0, 0);
        upDownLayout->setSpacing(0);
        AxisRunUp[i] = new QToolButton(upDown);
        AxisRunUp[i]->setArrowType(Qt::UpArrow);
        AxisRunDown[i] = new QToolButton(upDown);
        AxisRunDown[i]->setArrowType(Qt::DownArrow);
        for (QToolButton *b : {AxisRunUp[i], AxisRunDown[i]}) {
            b->setFixedSize(16, 11);
            upDownLayout->addWidget(b);
        }
        SelXAxis[i] = new DropDownList(page);
        SelXAxis[i]->setObjectName(QStringLiteral("SelXAxis"));
        SelXAxis[i]->setMinimumContentsLength(14);
        AutoMinX[i] = checkBox(QString(), "AutoMinX", page);
        MinXAxis[i] = narrow(new QLineEdit(page), 60);
        MinXAxis[i]->setObjectName(QStringLiteral("MinXAxis"));
        AutoMaxX[i] = checkBox(QString(), "AutoMaxX", page);
        MaxXAxis[i] = narrow(new QLineEdit(page), 60);
        MaxXAxis[i]->setObjectName(QStringLiteral("MaxXAxis"));
        AxisTitle[i] = narrow(new QLineEdit(page), 120);
        AxisTitle[i]->setObjectName(QStringLiteral("AxisTitle"));
        ZeroBaseXAxis[i] = checkBox(QString(), "ZeroBaseXAxis", page);

        // Each cell gives its grid column. The check box in column 10 is centred under its
        // heading.
        const std::vector<std::pair<QWidget *, int>> cells = {
            {LabelXAxis[i], 0}, {AxisRunName[i], 1}, {AxisRun[i], 2}, {upDown, 3},    {SelXAxis[i], 4},
            {AutoMinX[i], 5},   {MinXAxis[i], 6},    {AutoMaxX[i], 7}, {MaxXAxis[i], 8}, {AxisTitle[i], 9},
            {ZeroBaseXAxis[i], 10}};
        for (const auto &[w, at] : cells) {
            xGrid->addWidget(w, row, at, at == 10 ? Qt::AlignHCenter : Qt::Alignment());
            // Only rows after the first go into m_multipleXRows, so the first X row stays visible
            // when showState hides the others because hideMultipleXAxisShown is true.
            if (i > 0) {
                keepPlaceWhenHidden(w);
                m_multipleXRows.push_back(w);
            }
        }
    }
    xGrid->setColumnStretch(11, 1);
    SetupFrame->setWidget(page);

    for (int i = 0; i < kSeries; ++i) {
        connect(ActivateYAxis[i], &QCheckBox::clicked, this,
                [this, i](bool on) { change([&](GraphSettings &s) { s.setActivateYAxis(i, on); }); });
        // onDropDown lets the settings prepare the list as it opens. showState then puts the
        // resulting entries into the control.
        SelYAxis[i]->onDropDown = [this, i] { change([&](GraphSettings &s) { s.SelYAxis_dropdown(i); }); };
        // activated is used so that only the user's choices reach the settings. showState's own
        // list changes are made with signals blocked anyway.
        connect(SelYAxis[i], &QComboBox::activated, this,
                [this, i](int entry) { change([&](GraphSettings &s) { s.selectYAxis(i, entry, true); }); });
        connect(AutoMinY[i], &QCheckBox::clicked, this,
                [this, i](bool on) { change([&](GraphSettings &s) { s.setAutoMinY(i, on); }); });
        connect(AutoMaxY[i], &QCheckBox::clicked, this,
                [this, i](bool on) { change([&](GraphSettings &s) { s.setAutoMaxY(i, on); }); });
        connect(AutoMinX[i], &QCheckBox::clicked, this,
                [this, i](bool on) { change([&](GraphSettings &s) { s.setAutoMinX(i, on); }); });
        connect(AutoMaxX[i], &QCheckBox::clicked, this,
                [this, i](bool on) { change([&](GraphSettings &s) { s.setAutoMaxX(i, on); }); });
        // Typing a limit uses it, as clicking into it does.
        connect(MinYAxis[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            change([&](GraphSettings &s) { s.setMinYAxis(i, text); s.MinYAxis_Click(i); });
        });
        connect(MaxYAxis[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            change([&](GraphSettings &s) { s.setMaxYAxis(i, text); s.MaxYAxis_Click(i); });
        });
        connect(MinXAxis[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            change([&](GraphSettings &s) { s.setMinXAxis(i, text); s.MinXAxis_Click(i); });
        });
        connect(MaxXAxis[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            change([&](GraphSettings &s) { s.setMaxXAxis(i, text); s.MaxXAxis_Click(i); });
        });
        for (QLineEdit *e : {MinYAxis[i], MaxYAxis[i], MinXAxis[i], MaxXAxis[i]}) {
            // The series number on each limit field lets eventFilter tell which row was clicked.
            e->setProperty("series", i);
            e->installEventFilter(this);
        }
        connect(AxisRun[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { change([&](GraphSettings &s) { s.setAxisRun(i, text); }); });
        // The run number is read from the settings, rounded half to even, then moved by one. For
        // example, "2.5" rounds to 2 and Up gives "3", while "3.5" rounds to 4 and Down gives "3".
        const auto step = [this, i](int by) {
            change([&](GraphSettings &s) {
                QString text = s.Series[i].AxisRun;
                s.setAxisRun(i, QString::number(kv::RoundHalfEven(kv::GetVal(text)) + by));
            });
        };
        connect(AxisRunUp[i], &QToolButton::clicked, this, [step] { step(1); });
        connect(AxisRunDown[i], &QToolButton::clicked, this, [step] { step(-1); });
        SelXAxis[i]->onDropDown = [this, i] { change([&](GraphSettings &s) { s.SelXAxis_dropdown(i); }); };
        connect(SelXAxis[i], &QComboBox::activated, this,
                [this, i](int entry) { change([&](GraphSettings &s) { s.selectXAxis(i, entry, true); }); });
        connect(AxisTitle[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { change([&](GraphSettings &s) { s.setAxisTitle(i, text); }); });
        connect(ZeroBaseXAxis[i], &QCheckBox::clicked, this,
                [this, i](bool on) { change([&](GraphSettings &s) { s.setZeroBaseXAxis(i, on); }); });
        connect(DisplayIf[i], &QCheckBox::clicked, this,
                [this, i](bool on) { change([&](GraphSettings &s) { s.setDisplayIf(i, on); }); });
        LimitVar[i]->onDropDown = [this, i] { change([&](GraphSettings &s) { s.LimitVar_dropdown(i); }); };
        connect(LimitVar[i], &QComboBox::activated, this,
                [this, i](int entry) { change([&](GraphSettings &s) { s.selectLimitVar(i, entry); }); });
        connect(LimitVarMin[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { change([&](GraphSettings &s) { s.setLimitVarMin(i, text); }); });
        connect(LimitVarMax[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { change([&](GraphSettings &s) { s.setLimitVarMax(i, text); }); });
    }
    connect(ClearMinsMaxs, &QPushButton::clicked, this,
            [this] { change([](GraphSettings &s) { s.ClearMinsMaxs_Click(); }); });
}

void frmGraphXY::buildOptionsTab()
{
    OptionsFrame = new QScrollArea(this);
    OptionsFrame->setObjectName(QStringLiteral("OptionsFrame"));
    OptionsFrame->setFrameShape(QFrame::NoFrame);
    OptionsFrame->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    DispTrackMarkers = checkBox(QStringLiteral("Display Track Markers On The Graph"), "DispTrackMarkers", page);
    DispCircGrid = checkBox(QStringLiteral("Display Circular Grid"), "DispCircGrid", page);
    LimitVariables = checkBox(QStringLiteral("Only Display Data If Condition Met"), "LimitVariables", page);
    RealTimeUpdate = checkBox(QStringLiteral("Show Playback Cursor"), "RealTimeUpdate", page);
    ShowGrid = checkBox(QStringLiteral("Display Grid"), "ShowGrid", page);
    FastPlot = checkBox(QStringLiteral("Only Plot a Maximum of"), "FastPlot", page);
    MaximumPoints = new QLineEdit(page);
    MaximumPoints->setObjectName(QStringLiteral("MaximumPoints"));
    MaximumPoints->setMaximumWidth(80);
    JoinPoints = checkBox(QStringLiteral("Join Graph Points"), "JoinPoints", page);
    MultipleXAxis = checkBox(QStringLiteral("Plot Multiple X Axis"), "MultipleXAxis", page);
    SelectMultiNearestChk = checkBox(QStringLiteral("Select Nearest Points On Graphs"), "SelectMultiNearestChk", page);
    MainTitle = new QLineEdit(page);
    MainTitle->setObjectName(QStringLiteral("MainTitle"));

    int row = 0;
    for (QCheckBox *c : {DispTrackMarkers, DispCircGrid, LimitVariables, RealTimeUpdate, ShowGrid})
        grid->addWidget(c, row++, 0, 1, 3);
    grid->addWidget(FastPlot, row, 0);
    grid->addWidget(MaximumPoints, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("  Points"), page), row++, 2);
    for (QCheckBox *c : {JoinPoints, MultipleXAxis, SelectMultiNearestChk})
        grid->addWidget(c, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Main Title (Optional)  "), page), row, 0);
    grid->addWidget(MainTitle, row++, 1, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);
    OptionsFrame->setWidget(page);

    // Pointers to members let one loop connect every box whose click just stores its state.
    // LimitVariables and MultipleXAxis go through their setters instead.
    const std::vector<std::pair<QCheckBox *, bool GraphSettings::*>> plain = {
        {DispTrackMarkers, &GraphSettings::DispTrackMarkers}, {DispCircGrid, &GraphSettings::DispCircGrid},
        {RealTimeUpdate, &GraphSettings::RealTimeUpdate},     {ShowGrid, &GraphSettings::ShowGrid},
        {FastPlot, &GraphSettings::FastPlot},                 {JoinPoints, &GraphSettings::JoinPoints},
        {SelectMultiNearestChk, &GraphSettings::SelectMultiNearestChk}};
    for (const auto &[box, member] : plain)
        connect(box, &QCheckBox::clicked, this,
                [this, member = member](bool on) { change([&](GraphSettings &s) { s.*member = on; }); });
    connect(LimitVariables, &QCheckBox::clicked, this,
            [this](bool on) { change([&](GraphSettings &s) { s.setLimitVariables(on); }); });
    connect(MultipleXAxis, &QCheckBox::clicked, this,
            [this](bool on) { change([&](GraphSettings &s) { s.setMultipleXAxis(on); }); });
    connect(MaximumPoints, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&](GraphSettings &s) { s.MaximumPoints = text; }); });
    connect(MainTitle, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&](GraphSettings &s) { s.MainTitle = text; }); });
}

void frmGraphXY::change(const std::function<void(GraphSettings &)> &work)
{
    // The work runs on the graph's settings under trapErrors with the window's name. showState
    // follows every change, so lists, enabled states and shown sections keep up with the new
    // settings.
    trapErrors(m_ctx, "frmGraphXY", [&] { work(m_graph->settings); });
    showState();
}

bool frmGraphXY::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GraphBox && event->type() == QEvent::KeyPress) {
        // keyAsciiCode gives 0 for keys with no code, which are ignored, as is every key after
        // unload. The callback lets the graph put text on the clipboard, clearing it first.
        if (const int16_t code = chartui::keyAsciiCode(*static_cast<QKeyEvent *>(event)); code != 0 && !m_unloaded)
            m_graph->GraphBox_KeyPress(code, [](const QString &text) {
                QClipboard *clipboard = QGuiApplication::clipboard();
                clipboard->clear();
                clipboard->setText(text);
            });
        // Key presses still go on to normal handling after the graph has seen them.
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Only the limit fields carry "series"; any other watched object reads 0. It then matches
        // none of the four comparisons, since it is not one of the fields.
        const int i = watched->property("series").toInt();
        if (watched == MinYAxis[i])
            change([&](GraphSettings &s) { s.MinYAxis_Click(i); });
        else if (watched == MaxYAxis[i])
            change([&](GraphSettings &s) { s.MaxYAxis_Click(i); });
        else if (watched == MinXAxis[i])
            change([&](GraphSettings &s) { s.MinXAxis_Click(i); });
        else if (watched == MaxXAxis[i])
            change([&](GraphSettings &s) { s.MaxXAxis_Click(i); });
    }
    return QWidget::eventFilter(watched, event);
}

void frmGraphXY::showState()
{
    // During construction, before the graph exists, there is nothing to show.
    if (!m_graph)
        return;
    const GraphSettings &s = m_graph->settings;
    const graphs::GraphWindowState &w = m_graph->window;
    // Blocking the tab bar keeps setCurrentIndex from calling selectTab back.
    const QSignalBlocker tabs(GraphTab);
    GraphTab->setCurrentIndex(w.SelectedTab);
    GraphBox->setVisible(w.GraphBoxVisible);
    ToolBarFrame->setVisible(w.ToolBarVisible);
    SetupFrame->setVisible(w.SetupFrameVisible);
    OptionsFrame->setVisible(w.OptionsFrameVisible);
    setWindowTitle(w.Caption);

    // A blocker is made for every child widget and released at the end of this method, when the
    // vector is destroyed. No handler runs while the controls are rewritten.
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    for (QObject *o : findChildren<QWidget *>())
        blocks.push_back(std::make_unique<QSignalBlocker>(o));
    for (int i = 0; i < kSeries; ++i) {
        const graphs::SeriesSettings &x = s.Series[i];
        ActivateYAxis[i]->setChecked(x.ActivateYAxis);
        showList(SelYAxis[i], x.SelYAxis);
        AutoMinY[i]->setChecked(x.AutoMinY);
        showText(MinYAxis[i], x.MinYAxis);
        AutoMaxY[i]->setChecked(x.AutoMaxY);
        showText(MaxYAxis[i], x.MaxYAxis);
        showText(AxisRunName[i], x.AxisRunName);
        showText(AxisRun[i], x.AxisRun);
        showList(SelXAxis[i], x.SelXAxis);
        AutoMinX[i]->setChecked(x.AutoMinX);
        showText(MinXAxis[i], x.MinXAxis);
        AutoMaxX[i]->setChecked(x.AutoMaxX);
        showText(MaxXAxis[i], x.MaxXAxis);
        showText(AxisTitle[i], x.AxisTitle);
        ZeroBaseXAxis[i]->setChecked(x.ZeroBaseXAxis);
        const bool enabled = s.xControlsEnabled(i);
        // These X controls are enabled per series as the settings decide. The run controls and the
        // title are never disabled here.
        for (QWidget *c : std::initializer_list<QWidget *>{SelXAxis[i], AutoMinX[i], MinXAxis[i], AutoMaxX[i], MaxXAxis[i]})
            c->setEnabled(enabled);
        DisplayIf[i]->setChecked(x.DisplayIf);
        showList(LimitVar[i], x.LimitVar);
        showText(LimitVarMin[i], x.LimitVarMin);
        showText(LimitVarMax[i], x.LimitVarMax);
    }
    for (QWidget *c : m_multipleXRows)
        c->setVisible(!s.hideMultipleXAxisShown());
    for (QWidget *c : m_conditionSection)
        c->setVisible(!s.hideLimitVarsShown());
    DispTrackMarkers->setChecked(s.DispTrackMarkers);
    DispCircGrid->setChecked(s.DispCircGrid);
    LimitVariables->setChecked(s.LimitVariables);
    RealTimeUpdate->setChecked(s.RealTimeUpdate);
    ShowGrid->setChecked(s.ShowGrid);
    FastPlot->setChecked(s.FastPlot);
    showText(MaximumPoints, s.MaximumPoints);
    JoinPoints->setChecked(s.JoinPoints);
    MultipleXAxis->setChecked(s.MultipleXAxis);
    SelectMultiNearestChk->setChecked(s.SelectMultiNearestChk);
    showText(MainTitle, s.MainTitle);
}

draw::DrawSurface &frmGraphXY::graphBox() { return GraphBox->surface(); }

void frmGraphXY::placeGraphBox(const graphs::GraphBoxPlace &place, float windowWidth)
{
    // The area below the tabs, which the helper returns, is given to both the Setup and Options
    // pages; showState decides which of them is visible.
    const QRect below = chartui::placeTabsAndPlot(this, GraphTab, GraphBox, place, windowWidth);
    SetupFrame->setGeometry(below);
    OptionsFrame->setGeometry(below);
    const QSize bar = ToolBarFrame->sizeHint();
    // The toolbar is aligned to the window's right edge and clamped at 0 when it is wider than the
    // window. For example, a window 400 pixels wide and a bar 160 wide put the bar at x 240.
    ToolBarFrame->setGeometry(std::max(twipsToPixelsX(this, windowWidth) - bar.width(), 0), 0, bar.width(),
                              bar.height());
    // The toolbar is raised so it stays above the tab bar, which it shares the top row with.
    ToolBarFrame->raise();
}

void frmGraphXY::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sizes go to the graph in twips. Resize events that arrive before the graph exists are
    // ignored.
    if (m_graph)
        m_graph->Form_Resize(static_cast<float>(pixelsToTwipsX(this, width())),
                             static_cast<float>(pixelsToTwipsY(this, height())));
}

// Re-running the tab click handler redraws whatever the current tab shows.
void frmGraphXY::refresh() { m_graph->GraphTab_Click(); }

void frmGraphXY::closeEvent(QCloseEvent *event)
{
    // Unloading happens once, and the flag stops later handlers and the destructor from calling
    // Form_Unload again.
    if (!m_unloaded) {
        m_graph->Form_Unload(this);
        m_unloaded = true;
    }
    QWidget::closeEvent(event);
}

void frmGraphXY::closeWindow() { chartui::closeChild(this); }

// The saved view state is built from this window and the graph together, as a GraphViewState.
std::any frmGraphXY::viewState() const { return chartui::viewStateOf<runfile::GraphViewState>(this, *m_graph); }

void frmGraphXY::applyViewState(const std::any &value)
{
    // The value is expected to hold a GraphViewState, matching what viewState produces.
    chartui::applyChartViewState<runfile::GraphViewState>(this, *m_graph, value);
}
