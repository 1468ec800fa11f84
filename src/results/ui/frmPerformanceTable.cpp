/*
 * The "Calculated Performance Table" window has four tabs (options, timing grid, distance grid,
 * user summary) over results::PerformanceTable (m_logic), which holds the values the controls
 * show. Edits write into the logic's fields. showSettings and showTables copy the logic back into
 * the controls with m_showing set, so the signals this raises are ignored instead of being echoed
 * to the logic. The window registers under its class name after Form_Load and sizes and places
 * itself through its frame. It saves and restores the target-data fields and its placement as view
 * state.
 */
#include "results/ui/frmPerformanceTable.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/AreaPlacement.h"
#include "core/ui/Artwork.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/TableGridView.h"
#include "runfiles/ViewBlocks.h"
#include "track/ui/ChildPlacement.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString kClassName = QStringLiteral("frmPerformanceTable");

// The window a user first meets, in twips.
constexpr double kWindowWidth = 9600, kWindowHeight = 7200;
// The "Options" tab's frames reach 8640 twips across and 4080 down from the
// tab control's top (its tabs included); a margin of 240 beyond them.
constexpr double kOptionsRight = 8640, kOptionsBottom = 4080, kOptionsMargin = 240;

// A text box's lines as the logic keeps them (CR LF) and as the box shows them.
QString toBoxText(const QString &text)
{
    // The logic keeps CR LF line ends and the box uses LF alone. toBoxText turns "a\r\nb" into
    // "a\nb", and fromBoxText turns it back.
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}
QString fromBoxText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// Sets an option button without letting its group refuse to clear the last
// selected one: the window can show both options of a frame cleared.
void showOption(QRadioButton *button, const results::OptionButton &option)
{
    button->setEnabled(option.Enabled);
    // Nothing changes when the button already shows the value.
    if (button->isChecked() == option.Value)
        return;
    button->setAutoExclusive(false);
    // With exclusivity off, only this button changes; a sibling in the frame is not unchecked.
    // That way each button's state comes from the logic alone.
    button->setChecked(option.Value);
    button->setAutoExclusive(true);
}

void showText(QLineEdit *box, const QString &text)
{
    // Setting only on a difference avoids resetting the box while it already holds that text, for
    // example while the user types in it.
    if (box->text() != text)
        box->setText(text);
}

} // namespace

frmPerformanceTable::frmPerformanceTable(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_logic(ctx, *this)
{
    setObjectName(kClassName);
    setWindowTitle(QStringLiteral("Calculated Performance Table"));

    // Page indices 0 to 3 follow the tab order. These indices are what SSTab_Click receives and
    // what shownTab returns.
    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    m_pages[0] = new QWidget;
    buildOptionsTab(m_pages[0]);
    // Element 0 is the timing table and 1 the distance table. The element picks the label names
    // and the copy button's slot.
    m_pages[1] = buildTableTab(AccelGrid, m_logic.AccelGrid, 0);
    AccelGrid->setObjectName(QStringLiteral("AccelGrid"));
    m_pages[2] = buildTableTab(DistanceGrid, m_logic.DistanceGrid, 1);
    DistanceGrid->setObjectName(QStringLiteral("DistanceGrid"));
    m_pages[3] = buildSummaryTab();
    const char *const captions[] = {"Options", "Timing Table", "Distance Table", "Summary"};
    for (int t = 0; t < 4; ++t)
        SSTab->addTab(m_pages[size_t(t)], QString::fromLatin1(captions[t]));
    // Tab changes made by showSettings are ignored through m_showing. A user's tab change goes to
    // the logic inside trapErrors, labelled with the handler's name.
    connect(SSTab, &QTabWidget::currentChanged, this, [this](int tab) {
        if (m_showing)
            return;
        trapErrors(m_ctx, "SSTab_Click", [&] { m_logic.SSTab_Click(tab); });
    });
    // Ctrl+C while the tab control has the focus.
    SSTab->installEventFilter(this);
    // Both the tab control and its tab bar are watched, because either can hold the focus.
    SSTab->tabBar()->installEventFilter(this);

    resize(sizeHint());
    // The logic loads before the window is registered under its class name.
    m_logic.Form_Load();
    m_ctx.windows.registerWindow(kClassName, this);
}

frmPerformanceTable::~frmPerformanceTable()
{
    Form_Unload();
    // The grid views read the logic's grids, which go before the children.
    delete SSTab;
    SSTab = nullptr;
}

void frmPerformanceTable::buildOptionsTab(QWidget *page)
{
    // Places a control in twips, relative to its parent.
    const auto at = [this](QWidget *w, double left, double top, double width, double height) {
        w->setGeometry(twipsToPixelsX(this, left), twipsToPixelsY(this, top), twipsToPixelsX(this, width),
                       twipsToPixelsY(this, height));
    };
    const auto frame = [&](QGroupBox *&box, const char *name, const char *caption) {
        box = new QGroupBox(QString::fromLatin1(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    const auto option = [&](QRadioButton *&button, QGroupBox *box, const char *name, const char *caption,
                            results::OptionButton &model) {
        button = new QRadioButton(QString::fromLatin1(caption), box);
        button->setObjectName(QString::fromLatin1(name));
        // model refers to a field of m_logic, which the window owns, so the reference lives as
        // long as the button. After selecting, showSettings re-reads every option so the other
        // button in the frame matches the logic.
        connect(button, &QRadioButton::clicked, this, [this, &model] {
            if (m_showing)
                return;
            m_logic.selectOption(model);
            showSettings();
        });
    };
    const auto label = [&](QWidget *parent, const char *name, const char *caption) {
        auto *l = new QLabel(QString::fromLatin1(caption), parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // With a model, each edit writes straight into that logic field. Null leaves the wiring to the
    // caller, as for RunToDisplay.
    const auto field = [&](QLineEdit *&box, QWidget *parent, const char *name, QString *model) {
        box = new QLineEdit(parent);
        box->setObjectName(QString::fromLatin1(name));
        if (model)
            connect(box, &QLineEdit::textEdited, this, [model](const QString &text) { *model = text; });
    };

    at(frame(Frame1, "Frame1", "Speed Units"), 240, 240, 2400, 1200);
    option(MphOption, Frame1, "MphOption", "mph", m_logic.MphOption);
    option(KphOption, Frame1, "KphOption", "kph", m_logic.KphOption);
    at(MphOption, 240, 360, 1800, 300);
    at(KphOption, 240, 720, 1800, 300);

    at(frame(Frame2, "Frame2", "Distance Units"), 240, 1560, 2400, 1200);
    option(MetersOption, Frame2, "MetersOption", "meters", m_logic.MetersOption);
    option(FeetOption, Frame2, "FeetOption", "feet", m_logic.FeetOption);
    at(MetersOption, 240, 360, 1800, 300);
    at(FeetOption, 240, 720, 1800, 300);

    at(frame(Frame3, "Frame3", "Target Data"), 2880, 240, 5760, 2520);
    field(RunToDisplay, Frame3, "RunToDisplay", nullptr);
    // Run number edits go through setRunToDisplay, then showSettings copies all of the logic's
    // fields back into the controls.
    connect(RunToDisplay, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_logic.setRunToDisplay(text);
        showSettings();
    });
    RunUpDownUp = new QToolButton(Frame3);
    RunUpDownUp->setObjectName(QStringLiteral("RunUpDownUp"));
    RunUpDownUp->setArrowType(Qt::UpArrow);
    RunUpDownDown = new QToolButton(Frame3);
    RunUpDownDown->setObjectName(QStringLiteral("RunUpDownDown"));
    RunUpDownDown->setArrowType(Qt::DownArrow);
    // The arrows step the run by +1 and -1.
    connect(RunUpDownUp, &QToolButton::clicked, this, [this] { m_logic.RunUpDown_Change(1); });
    connect(RunUpDownDown, &QToolButton::clicked, this, [this] { m_logic.RunUpDown_Change(-1); });
    field(RunNameTxt, Frame3, "RunNameTxt", &m_logic.RunNameTxt);
    // Positions in twips inside Frame3.
    at(RunToDisplay, 240, 360, 600, 330);
    at(RunUpDownUp, 840, 360, 240, 165);
    at(RunUpDownDown, 840, 525, 240, 165);
    at(RunNameTxt, 1200, 360, 4320, 330);
    field(StartTimeTxt, Frame3, "StartTimeTxt", &m_logic.StartTimeTxt);
    field(EndTimeTxt, Frame3, "EndTimeTxt", &m_logic.EndTimeTxt);
    field(TriggerGTxt, Frame3, "TriggerGTxt", &m_logic.TriggerGTxt);
    // Each row puts its label at 240 twips and its box at 3960 twips in the frame. The labels are
    // named Label1, Label3 and Label2 from top to bottom.
    const struct {
        QLineEdit *box;
        const char *name, *caption;
        double top;
    } rows[] = {{StartTimeTxt, "Label1", "Start time of test [s]", 900},
                {EndTimeTxt, "Label3", "End time of test [s]", 1380},
                {TriggerGTxt, "Label2", "Trigger acceleration for test [g]", 1860}};
    for (const auto &row : rows) {
        at(label(Frame3, row.name, row.caption), 240, row.top, 3600, 330);
        at(row.box, 3960, row.top, 1560, 330);
    }

    at(frame(Frame4, "Frame4", "Calculation Method"), 240, 2880, 8400, 1200);
    option(AssembledDataOption, Frame4, "AssembledDataOption",
           "Assemble timings and distances from the best interval timings", m_logic.AssembledDataOption);
    option(NoAssembledDataOption, Frame4, "NoAssembledDataOption",
           "Take all timings and distances directly from best in the data", m_logic.NoAssembledDataOption);
    at(AssembledDataOption, 240, 360, 7920, 300);
    at(NoAssembledDataOption, 240, 720, 7920, 300);
}

QWidget *frmPerformanceTable::buildTableTab(TableGridView *&grid, kv::TableGrid &model, int element)
{
    auto *page = new QWidget;
    QFont font(model.FontName);
    font.setPointSizeF(model.FontSize);
    grid = new TableGridView(model, true, font, page);
    auto *start = new QLabel(QStringLiteral("Start Speed"), page);
    // Element 0 gives Label4 and Label5; element 1 gives Label6 and Label7.
    start->setObjectName(QStringLiteral("Label%1").arg(4 + 2 * element));
    auto *end = new QLabel(QStringLiteral("End Speed"), page);
    end->setObjectName(QStringLiteral("Label%1").arg(5 + 2 * element));
    // The labels are kept in pairs: index 2 * element holds "Start Speed" and 2 * element + 1
    // holds "End Speed".
    m_speedLabels[size_t(2 * element)] = start;
    m_speedLabels[size_t(2 * element + 1)] = end;
    QPushButton *&copy = CopyToExcelBtn[size_t(element)];
    copy = new QPushButton(page);
    copy->setObjectName(QStringLiteral("CopyToExcelBtn"));
    // The "Index" property tells the three copy buttons apart (0, 1, or 2 for the summary). All
    // three share one object name and call the same logic method.
    copy->setProperty("Index", element);
    copy->setIcon(toolbarIcon(QStringLiteral("table")));
    copy->setToolTip(QStringLiteral("Copy data to the clipboard, suitable for pasting into Excel"));
    connect(copy, &QPushButton::clicked, this, [this] { m_logic.CopyToExcelBtn_Click(); });
    return page;
}

QWidget *frmPerformanceTable::buildSummaryTab()
{
    auto *page = new QWidget;
    m_summaryLabel = new QLabel(QStringLiteral("This results are defined in file \"SummaryPerformance.cfg\""), page);
    m_summaryLabel->setObjectName(QStringLiteral("Label8"));
    UserSummary = new QPlainTextEdit(page);
    UserSummary->setObjectName(QStringLiteral("UserSummary"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    UserSummary->setFont(font);
    UserSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(UserSummary, &QPlainTextEdit::textChanged, this, [this] {
        // Text put in by showTables is ignored through m_showing. User edits are stored back with
        // CR LF line ends.
        if (!m_showing)
            m_logic.UserSummary = fromBoxText(UserSummary->toPlainText());
    });
    QPushButton *&copy = CopyToExcelBtn[2];
    copy = new QPushButton(page);
    copy->setObjectName(QStringLiteral("CopyToExcelBtn"));
    copy->setProperty("Index", 2);
    copy->setIcon(toolbarIcon(QStringLiteral("table")));
    copy->setToolTip(QStringLiteral("Copy data to the clipboard, suitable for pasting into Excel"));
    connect(copy, &QPushButton::clicked, this, [this] { m_logic.CopyToExcelBtn_Click(); });
    return page;
}

// Form_Resize: the tab control takes the window's outer size, the grids and
// the summary that less 1500 by 2000 twips; the positions stay. Positions
// are counted from the tab control's top left corner, its tabs included.
void frmPerformanceTable::applyLayout()
{
    // The sizes come from the frame around the window, not from the widget itself.
    QWidget *frame = trackui::frameOf(this);
    const results::PerformanceLayout l =
        results::performanceLayout(pixelsToTwipsX(this, frame->width()), pixelsToTwipsY(this, frame->height()));
    SSTab->setGeometry(0, 0, twipsToPixelsX(this, l.tabWidth), twipsToPixelsY(this, l.tabHeight));
    // The layout counts its tops from the tab control's top, tabs included. Page widgets start
    // below the tab bar, so the bar's height is taken off each top.
    const int pageTop = SSTab->tabBar()->sizeHint().height();
    const auto at = [&](QWidget *w, double left, double top, double width, double height) {
        w->setGeometry(twipsToPixelsX(this, left), twipsToPixelsY(this, top) - pageTop, twipsToPixelsX(this, width),
                       twipsToPixelsY(this, height));
    };
    // place keeps a widget's natural size and only moves it.
    const auto place = [&](QWidget *w, double left, double top) {
        w->adjustSize();
        w->move(twipsToPixelsX(this, left), twipsToPixelsY(this, top) - pageTop);
    };
    for (QWidget *table : {static_cast<QWidget *>(AccelGrid), static_cast<QWidget *>(DistanceGrid),
                           static_cast<QWidget *>(UserSummary)})
        at(table, results::kTableLeft, results::kTableTop, l.tableWidth, l.tableHeight);
    for (size_t k = 0; k < 2; ++k) {
        place(m_speedLabels[2 * k], results::kStartSpeedLeft, results::kStartSpeedTop);
        // "End Speed" in the room left of the grid, a word a line.
        QLabel *end = m_speedLabels[2 * k + 1];
        end->setWordWrap(true);
        // The width is the gap from kEndSpeedLeft to kTableLeft less 60 twips, and the height 600
        // twips, so the wrapped words stay clear of the grid.
        at(end, results::kEndSpeedLeft, results::kEndSpeedTop, results::kTableLeft - results::kEndSpeedLeft - 60,
           600);
        end->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    place(m_summaryLabel, results::kTableLeft, 480);
    // Each of the three copy buttons takes the same spot on its own page.
    for (QPushButton *copy : CopyToExcelBtn)
        at(copy, results::kEndSpeedLeft, results::kTableTop, 600, 330);
}

// Without them the main window's area gives the window, whose controls are
// placed by hand, no more than its title bar.
QSize frmPerformanceTable::sizeHint() const
{
    // 9600 by 7200 twips.
    return QSize(twipsToPixelsX(this, kWindowWidth), twipsToPixelsY(this, kWindowHeight));
}

QSize frmPerformanceTable::minimumSizeHint() const
{
    // 8640 + 240 = 8880 twips wide and 4080 + 240 = 4320 high.
    return QSize(twipsToPixelsX(this, kOptionsRight + kOptionsMargin),
                 twipsToPixelsY(this, kOptionsBottom + kOptionsMargin));
}

void frmPerformanceTable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        // Moved into the main window's area on the first show only.
        moveIntoArea(trackui::frameOf(this));
    }
}

void frmPerformanceTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void frmPerformanceTable::showSettings()
{
    // m_showing stays set while the controls are filled, so the signals these setters raise are
    // not written back to the logic.
    m_showing = true;
    const results::PerformanceTable &l = m_logic;
    showOption(MphOption, l.MphOption);
    showOption(KphOption, l.KphOption);
    showOption(MetersOption, l.MetersOption);
    showOption(FeetOption, l.FeetOption);
    showOption(AssembledDataOption, l.AssembledDataOption);
    showOption(NoAssembledDataOption, l.NoAssembledDataOption);
    showText(RunToDisplay, l.RunToDisplay);
    showText(RunNameTxt, l.RunNameTxt);
    showText(StartTimeTxt, l.StartTimeTxt);
    showText(EndTimeTxt, l.EndTimeTxt);
    showText(TriggerGTxt, l.TriggerGTxt);
    // The tab is set only when it differs, so in the usual case no currentChanged is raised.
    if (SSTab->currentIndex() != l.shownTab())
        SSTab->setCurrentIndex(l.shownTab());
    m_showing = false;
}

void frmPerformanceTable::showTables()
{
    m_showing = true;
    for (TableGridView *view : {AccelGrid, DistanceGrid}) {
        view->showGrid();
        const kv::TableGrid &grid = view->grid();
        // Grid rows from 1 set view rows from 0, with heights converted from twips. For example,
        // grid row 1 sizes view row 0, and grid row 0 is not sized here.
        for (int32_t r = 1; r < grid.rows(); ++r)
            view->setRowHeight(r - 1, view->toPixelsY(grid.rowHeight(r)));
    }
    UserSummary->setPlainText(toBoxText(m_logic.UserSummary));
    m_showing = false;
}

void frmPerformanceTable::setClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

bool frmPerformanceTable::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+C on the tab control or its bar goes to the logic as key code 3 and is consumed; any
    // other event passes on.
    if (event->type() == QEvent::KeyPress && (watched == SSTab || watched == SSTab->tabBar())) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
            trapErrors(m_ctx, "SSTab_KeyPress", [&] { m_logic.SSTab_KeyPress(3); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A refresh re-runs the logic's handler for a change of the run to display.
void frmPerformanceTable::refresh() { m_logic.RunToDisplay_Change(); }

// Closing goes through the frame around the window.
void frmPerformanceTable::closeWindow() { trackui::frameOf(this)->close(); }

void frmPerformanceTable::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The logic unloads before the window leaves the registry; m_unloaded keeps this to a single
    // run.
    m_logic.Form_Unload();
    m_ctx.windows.unregisterWindow(kClassName, this);
}

void frmPerformanceTable::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

std::any frmPerformanceTable::viewState() const
{
    // const_cast, because trackui::placeOf and windowStateOf take a non-const pointer.
    auto *self = const_cast<frmPerformanceTable *>(this);
    const TwipsRect r = trackui::placeOf(self);
    runfile::PerformanceTableViewState s;
    s.RunNameTxt = m_logic.RunNameTxt;
    s.StartTimeTxt = m_logic.StartTimeTxt;
    s.EndTimeTxt = m_logic.EndTimeTxt;
    s.TriggerGTxt = m_logic.TriggerGTxt;
    // The placement is the window's rectangle in twips plus its window state.
    s.Placement = {r.left, r.top, r.width, r.height, trackui::windowStateOf(self)};
    return s;
}

// The loader has loaded and shown the window; the values go back into the
// same fields in the order the file holds them, then the window's place.
void frmPerformanceTable::applyViewState(const std::any &state)
{
    const auto *s = std::any_cast<runfile::PerformanceTableViewState>(&state);
    if (!s)
        return;
    m_logic.RunNameTxt = s->RunNameTxt;
    m_logic.StartTimeTxt = s->StartTimeTxt;
    m_logic.EndTimeTxt = s->EndTimeTxt;
    m_logic.TriggerGTxt = s->TriggerGTxt;
    showSettings();
    // The state is set to 0 before placing and the saved state goes on last, so the rectangle is
    // applied in state 0.
    trackui::setWindowStateOf(this, 0);
    const runfile::WindowPlacement &p = s->Placement;
    // placeWindow also receives the frame's current size.
    trackui::placeWindow(this, TwipsRect{p.Left, p.Top, p.Width, p.Height}, trackui::frameOf(this)->size());
    trackui::setWindowStateOf(this, p.WindowState);
}

// The logic draws the whole hardcopy.
void frmPerformanceTable::GenerateHardcopy(draw::PrintDocument &printer) { m_logic.GenerateHardcopy(printer); }
