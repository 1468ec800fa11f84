/*
 * Runs the histogram window. The constructor builds the tab bar, the plot box and the scrollable
 * Setup and Options pages, then creates graphs::HistoGraph with this window as its view. Every
 * user edit goes through change(), which applies the edit to m_chart->settings under trapErrors
 * and then calls showState() to reload every control from the settings and window state with
 * signals blocked. Resizes go to the logic in twips, and the logic lays out the tabs, plot and
 * pages through placeGraphBox(). closeEvent and the destructor share m_unloaded so that
 * Form_Unload is not repeated after a close.
 */
#include "graphs/ui/frmHistoGraph.h"

#include "common/MathRoutines.h"
#include "common/Numeric.h"
#include "common/drawing/ui/PictureBox.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/ScreenTwips.h"
#include "runfiles/ViewBlocks.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using graphs::BarChartSettings;
using graphs::kSeries;
using chartui::checkBox;
using chartui::heading;
using chartui::keepPlaceWhenHidden;
using chartui::showList;
using chartui::showText;

namespace {

// Wraps chartui::heading and adds an object name, so labels can be looked up by name the same way
// the controls are.
QLabel *label(const char *name, const char *text, QWidget *parent)
{
    QLabel *l = heading(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A width of zero or less leaves the box free to stretch. MainTitle relies on this to span its
// grid columns.
QLineEdit *textBox(const char *name, int width, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

// widgetResizable lets the page inside fill the scroll area, and scroll bars appear only when the
// page is larger than the area.
QScrollArea *tabFrame(const char *name, QWidget *parent)
{
    auto *frame = new QScrollArea(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setWidgetResizable(true);
    return frame;
}

} // namespace

// The controls must exist before m_chart is created, because showState() and placeGraphBox()
// dereference them. While HistoGraph is being constructed, m_chart is still null, so any
// showState() call from it returns at once.
frmHistoGraph::frmHistoGraph(AppContext &ctx, int32_t slot, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmHistoGraph"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Text is measured with the window's font.
    QFont f = font();
    f.setFamily(QStringLiteral("Microsoft Sans Serif"));
    setFont(f);

    ChartTab = new QTabBar(this);
    ChartTab->setObjectName(QStringLiteral("ChartTab"));
    // Each tab id is passed to setTabToolTip as the tab's index, so the ids are expected to match
    // the order the tabs are added in.
    for (int32_t tab : {graphs::ChartTabBarChart, graphs::ChartTabSetup, graphs::ChartTabOptions}) {
        ChartTab->addTab(graphs::chartTabCaption(tab));
        ChartTab->setTabToolTip(tab, graphs::chartTabToolTip(tab));
    }
    ChartTab->setDrawBase(true);

    GraphBox = new PictureBox(this);
    GraphBox->setObjectName(QStringLiteral("GraphBox"));

    buildSetupTab();
    buildOptionsTab();

    // The logic keeps a reference to this window as its GraphXYView-style view, so this window
    // must outlive m_chart. The unique_ptr member ensures that.
    m_chart = std::make_unique<graphs::HistoGraph>(ctx, slot, *this);
    showState();

    // showState() blocks ChartTab's signals when it sets the current tab, so only user tab clicks
    // reach selectTab.
    connect(ChartTab, &QTabBar::currentChanged, this, [this](int tab) { m_chart->selectTab(tab); });
    resize(sizeHint());
}

// Skipped when closeEvent has already unloaded the chart, so Form_Unload runs once for a window
// that was closed normally.
frmHistoGraph::~frmHistoGraph()
{
    if (m_chart && !m_unloaded)
        m_chart->Form_Unload(this);
}

// Builds two grids in one column. The top grid holds the display variable, its minimum and
// maximum, and the count condition. The rows grid holds one line per series with its run,
// constraint range and axis title.
void frmHistoGraph::buildSetupTab()
{
    SetupFrame = tabFrame("SetupFrame", this);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *top = new QGridLayout;
    auto *rows = new QGridLayout;
    for (QGridLayout *g : {top, rows}) {
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(4);
        column->addLayout(g);
    }
    column->addStretch(1);

    DisplayVar = new DropDownList(page);
    DisplayVar->setObjectName(QStringLiteral("DisplayVar"));
    DisplayVar->setMinimumContentsLength(18);
    AutoMin = checkBox(QString(), "AutoMin", page);
    DispVarMin = textBox("DispVarMin", 80, page);
    AutoMax = checkBox(QString(), "AutoMax", page);
    DispVarMax = textBox("DispVarMax", 80, page);
    Constrain = checkBox(QStringLiteral("Only Count If"), "Constrain", page);
    ConstrainVar = new DropDownList(page);
    ConstrainVar->setObjectName(QStringLiteral("ConstrainVar"));
    ConstrainVar->setMinimumContentsLength(18);

    top->addWidget(label("Label1", "Variable To Display", page), 0, 0);
    top->addWidget(DisplayVar, 0, 1, 1, 3);
    top->addWidget(label("Label5", "Minimum", page), 1, 0);
    top->addWidget(AutoMin, 1, 1);
    top->addWidget(DispVarMin, 1, 2);
    top->addWidget(label("Label6", "Maximum", page), 2, 0);
    top->addWidget(AutoMax, 2, 1);
    top->addWidget(DispVarMax, 2, 2);
    top->addWidget(Constrain, 3, 0);
    top->addWidget(ConstrainVar, 3, 1, 1, 3);
    top->setColumnStretch(4, 1);

    int row = 0;
    // The heading goes in column 10, which is the column each series row uses for its AxisTitle
    // box.
    rows->addWidget(label("Label7", "Axis Title (optional)", page), row, 10);
    for (int i = 0; i < kSeries; ++i) {
        ++row;
        Label10[i] = label("Label10", "", page);
        Label10[i]->setText(QStringLiteral("Axis %1:").arg(i + 1));
        AxisEnabled[i] = checkBox(QString(), "AxisEnabled", page);
        AxisRunName[i] = textBox("AxisRunName", 110, page);
        AxisRunName[i]->setReadOnly(true);
        AxisRun[i] = textBox("AxisRun", 32, page);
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
        ConstrainMin[i] = textBox("ConstrainMin", 70, page);
        ConstrainMax[i] = textBox("ConstrainMax", 70, page);
        AxisTitle[i] = textBox("AxisTitle", 150, page);

        // The position of each cell in this list is its grid column, so reordering the list moves
        // the controls and the heading in column 10 no longer lines up.
        const std::vector<QWidget *> cells = {Label10[i],
                                              AxisEnabled[i],
                                              label("Label3", "On Run", page),
                                              AxisRunName[i],
                                              AxisRun[i],
                                              upDown,
                                              label("Label9", "Is Between", page),
                                              ConstrainMin[i],
                                              label("Label4", "And", page),
                                              ConstrainMax[i],
                                              AxisTitle[i]};
        for (int at = 0; at < static_cast<int>(cells.size()); ++at) {
            rows->addWidget(cells[static_cast<size_t>(at)], row, at);
            // Rows after the first are collected so showState() can hide them together.
            // keepPlaceWhenHidden stops the grid from collapsing when they are hidden.
            if (i > 0) {
                keepPlaceWhenHidden(cells[static_cast<size_t>(at)]);
                m_multipleAxisRows.push_back(cells[static_cast<size_t>(at)]);
            }
        }
    }
    // Column 11 lies past the last cell, so all spare width goes to the right of the rows.
    rows->setColumnStretch(11, 1);
    SetupFrame->setWidget(page);

    // onDropDown lets the settings refill the list just before it opens. activated fires only on a
    // user choice, not when showState() sets the index.
    DisplayVar->onDropDown = [this] { change([](BarChartSettings &s) { s.DisplayVar_dropdown(); }); };
    connect(DisplayVar, &QComboBox::activated, this,
            [this](int entry) { change([&](BarChartSettings &s) { s.DisplayVar.selected = entry; }); });
    ConstrainVar->onDropDown = [this] { change([](BarChartSettings &s) { s.ConstrainVar_dropdown(); }); };
    connect(ConstrainVar, &QComboBox::activated, this,
            [this](int entry) { change([&](BarChartSettings &s) { s.ConstrainVar.selected = entry; }); });
    connect(AutoMin, &QCheckBox::clicked, this, [this](bool on) { change([&](BarChartSettings &s) { s.AutoMin = on; }); });
    connect(AutoMax, &QCheckBox::clicked, this, [this](bool on) { change([&](BarChartSettings &s) { s.AutoMax = on; }); });
    connect(DispVarMin, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&](BarChartSettings &s) { s.setDispVarMin(text); }); });
    connect(DispVarMax, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&](BarChartSettings &s) { s.setDispVarMax(text); }); });
    connect(Constrain, &QCheckBox::clicked, this,
            [this](bool on) { change([&](BarChartSettings &s) { s.Constrain = on; }); });
    for (int i = 0; i < kSeries; ++i) {
        connect(AxisEnabled[i], &QCheckBox::clicked, this,
                [this, i](bool on) { change([&](BarChartSettings &s) { s.setAxisEnabled(i, on); }); });
        connect(AxisRun[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { change([&](BarChartSettings &s) { s.setAxisRun(i, text); }); });
        // The spinner steps the run number; the run box wraps it round the runs.
        const auto step = [this, i](int by) {
            // For example, a run box holding "3" becomes "4" after the up arrow and "2" after the
            // down arrow. The new text then goes through setAxisRun, like typed input.
            change([&](BarChartSettings &s) {
                QString text = s.Series[i].AxisRun;
                s.setAxisRun(i, QString::number(kv::RoundHalfEven(kv::GetVal(text)) + by));
            });
        };
        connect(AxisRunUp[i], &QToolButton::clicked, this, [step] { step(1); });
        connect(AxisRunDown[i], &QToolButton::clicked, this, [step] { step(-1); });
        connect(ConstrainMin[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { change([&](BarChartSettings &s) { s.setConstrainMin(i, text); }); });
        connect(ConstrainMax[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { change([&](BarChartSettings &s) { s.setConstrainMax(i, text); }); });
        connect(AxisTitle[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { change([&](BarChartSettings &s) { s.setAxisTitle(i, text); }); });
    }
}

// Lays out the bar count, five check boxes and the main title, one per row. A stretch row below
// them keeps the rows packed at the top.
void frmHistoGraph::buildOptionsTab()
{
    OptionsFrame = tabFrame("OptionsFrame", this);
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    BinCount = textBox("BinCount", 60, page);
    PercentFreq = checkBox(QStringLiteral("Show Results as a Percentage"), "PercentFreq", page);
    MultiBar = checkBox(QStringLiteral("Show Multiple Bar Charts"), "MultiBar", page);
    ShowBars = checkBox(QStringLiteral("Show Bars"), "ShowBars", page);
    ShowLines = checkBox(QStringLiteral("Show Lines"), "ShowLines", page);
    ShowGrid = checkBox(QStringLiteral("Show Grid"), "ShowGrid", page);
    MainTitle = textBox("MainTitle", 0, page);

    int row = 0;
    grid->addWidget(label("Label2", "Number of Bars", page), row, 0);
    grid->addWidget(BinCount, row++, 1);
    for (QCheckBox *c : {PercentFreq, MultiBar, ShowBars, ShowLines, ShowGrid})
        grid->addWidget(c, row++, 0, 1, 3);
    grid->addWidget(label("Label8", "Main Title (optional)", page), row, 0);
    grid->addWidget(MainTitle, row++, 1, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);
    OptionsFrame->setWidget(page);

    connect(BinCount, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&](BarChartSettings &s) { s.BinCount = text; }); });
    connect(PercentFreq, &QCheckBox::clicked, this,
            [this](bool on) { change([&](BarChartSettings &s) { s.PercentFreq = on; }); });
    connect(ShowGrid, &QCheckBox::clicked, this,
            [this](bool on) { change([&](BarChartSettings &s) { s.ShowGrid = on; }); });
    // MultiBar, ShowBars and ShowLines go through setters rather than plain assignment, unlike
    // PercentFreq and ShowGrid.
    connect(MultiBar, &QCheckBox::clicked, this,
            [this](bool on) { change([&](BarChartSettings &s) { s.setMultiBar(on); }); });
    connect(ShowBars, &QCheckBox::clicked, this,
            [this](bool on) { change([&](BarChartSettings &s) { s.setShowBars(on); }); });
    connect(ShowLines, &QCheckBox::clicked, this,
            [this](bool on) { change([&](BarChartSettings &s) { s.setShowLines(on); }); });
    connect(MainTitle, &QLineEdit::textEdited, this,
            [this](const QString &text) { change([&](BarChartSettings &s) { s.MainTitle = text; }); });
}

// showState() runs after trapErrors returns, so the controls show what the settings now hold
// rather than what the user typed or clicked.
void frmHistoGraph::change(const std::function<void(BarChartSettings &)> &work)
{
    trapErrors(m_ctx, "frmHistoGraph", [&] { work(m_chart->settings); });
    showState();
}

void frmHistoGraph::showState()
{
    if (!m_chart)
        return;
    const BarChartSettings &s = m_chart->settings;
    const graphs::BarChartWindowState &w = m_chart->window;
    // Without this blocker, setCurrentIndex would emit currentChanged and call selectTab from
    // inside a state refresh.
    const QSignalBlocker tabs(ChartTab);
    ChartTab->setCurrentIndex(w.SelectedTab);
    GraphBox->setVisible(w.GraphBoxVisible);
    SetupFrame->setVisible(w.SetupFrameVisible);
    OptionsFrame->setVisible(w.OptionsFrameVisible);
    setWindowTitle(w.Caption);

    // Blocks signals on every child widget for the rest of this function, so setting checks, texts
    // and list entries does not feed back into change(). The blockers are released when the vector
    // is destroyed.
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    for (QObject *o : findChildren<QWidget *>())
        blocks.push_back(std::make_unique<QSignalBlocker>(o));
    showList(DisplayVar, s.DisplayVar);
    AutoMin->setChecked(s.AutoMin);
    showText(DispVarMin, s.DispVarMin);
    AutoMax->setChecked(s.AutoMax);
    showText(DispVarMax, s.DispVarMax);
    Constrain->setChecked(s.Constrain);
    showList(ConstrainVar, s.ConstrainVar);
    for (int i = 0; i < kSeries; ++i) {
        const graphs::BarSeriesSettings &x = s.Series[i];
        AxisEnabled[i]->setChecked(x.AxisEnabled);
        showText(AxisRunName[i], x.AxisRunName);
        showText(AxisRun[i], x.AxisRun);
        showText(ConstrainMin[i], x.ConstrainMin);
        showText(ConstrainMax[i], x.ConstrainMax);
        showText(AxisTitle[i], x.AxisTitle);
    }
    // Hides or shows the collected series rows 2 and up together, following the settings.
    for (QWidget *c : m_multipleAxisRows)
        c->setVisible(!s.hideMultipleAxisShown());
    showText(BinCount, s.BinCount);
    PercentFreq->setChecked(s.PercentFreq);
    MultiBar->setChecked(s.MultiBar);
    ShowBars->setChecked(s.ShowBars);
    ShowLines->setChecked(s.ShowLines);
    ShowGrid->setChecked(s.ShowGrid);
    showText(MainTitle, s.MainTitle);
}

draw::DrawSurface &frmHistoGraph::graphBox() { return GraphBox->surface(); }

// placeTabsAndPlot returns the area below the tabs. Both pages get that same rectangle, and the
// window state decides which one is visible.
void frmHistoGraph::placeGraphBox(const graphs::GraphBoxPlace &place, float windowWidth)
{
    const QRect below = chartui::placeTabsAndPlot(this, ChartTab, GraphBox, place, windowWidth);
    SetupFrame->setGeometry(below);
    OptionsFrame->setGeometry(below);
}

// Sizes go to the logic in twips rather than pixels. The null check covers resize events that
// arrive before m_chart exists.
void frmHistoGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_chart)
        m_chart->Form_Resize(static_cast<float>(pixelsToTwipsX(this, width())),
                             static_cast<float>(pixelsToTwipsY(this, height())));
}

void frmHistoGraph::GenerateHardcopy(draw::PrintDocument &printer) { m_chart->GenerateHardcopy(printer.page()); }

// Re-runs the logic's tab-click handling, which rebuilds what the current tab shows.
void frmHistoGraph::refresh() { m_chart->ChartTab_Click(); }

// The flag records the unload so the destructor does not call Form_Unload again for this window.
void frmHistoGraph::closeEvent(QCloseEvent *event)
{
    if (!m_unloaded) {
        m_chart->Form_Unload(this);
        m_unloaded = true;
    }
    QWidget::closeEvent(event);
}

// Closes the window through chartui::closeChild instead of calling close() directly.
void frmHistoGraph::closeWindow() { chartui::closeChild(this); }

// Packs the window's view settings as a runfile::BarChartViewState inside the std::any.
// applyViewState expects that same type back.
std::any frmHistoGraph::viewState() const { return chartui::viewStateOf<runfile::BarChartViewState>(this, *m_chart); }

void frmHistoGraph::applyViewState(const std::any &value)
{
    chartui::applyChartViewState<runfile::BarChartViewState>(this, *m_chart, value);
}
