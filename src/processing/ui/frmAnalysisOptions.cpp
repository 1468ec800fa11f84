/*
 * Shows the analysis options in a Qt window over an AnalysisOptionsModel the window owns. The
 * constructor builds the four tabs, wires OK, runs the model's Form_Load, and then showModel
 * copies the model into the widgets. Radio buttons and check boxes go back into the model only
 * when OK is clicked, through takeChoices. The filter grid instead writes every edit into the
 * model at once through FilterCellEditor. showEvent sizes the grid's columns and heading row from
 * the width the grid has when the window is shown. The tab builders register controls in
 * m_controls, and showModel applies the model's control states to them last.
 */
#include "processing/ui/frmAnalysisOptions.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/TableGridView.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The filter grid's editor (its headings and names are the grid's fixed
// header row and column, so grid cells are the model's cells): while the user types, the cell underneath shows
// the number the text reads as; that number is what the cell keeps.
class FilterCellEditor : public QStyledItemDelegate {
public:
    // Parented to the grid, so it is deleted with it; it keeps references to the model and grid,
    // which must outlive it.
    FilterCellEditor(AnalysisOptionsModel &model, QTableWidget *grid)
        : QStyledItemDelegate(grid), m_model(model), m_grid(grid)
    {
    }

    // A new editor is made for each edit; row and column are captured by value, so later typing
    // still targets that cell.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QLineEdit(parent);
        box->setObjectName(QStringLiteral("FilterEditTxtBox"));
        const int row = index.row(), column = index.column();
        // Each keystroke the user types runs apply, so the model holds the value before the edit
        // is committed.
        connect(box, &QLineEdit::textEdited, box,
                [this, row, column](const QString &text) { apply(row, column, text); });
        return box;
    }
    // Called when the edit commits; the final text goes through apply again, so the cell ends with
    // the model's reading even if no keystroke was typed.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        apply(index.row(), index.column(), static_cast<QLineEdit *>(editor)->text());
    }

private:
    void apply(int row, int column, const QString &text) const
    {
        // The model decides how the text is read, and the cell is then given the model's stored
        // value, not the raw text.
        m_model.setFilterText(row, column, text);
        // The item can be missing if the grid has not been filled, so the display step is skipped
        // while the model is still updated.
        if (QTableWidgetItem *item = m_grid->item(row, column))
            item->setText(m_model.filters[size_t(row)].values[size_t(column)]);
    }

    AnalysisOptionsModel &m_model;
    QTableWidget *m_grid;
};

// Elements 0 and up mark a member of a control array through the "Index" property; -1 leaves the
// property unset.
QRadioButton *option(const QString &name, int element, const QString &caption, QWidget *parent)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    if (element >= 0)
        b->setProperty("Index", element);
    return b;
}

} // namespace

frmAnalysisOptions::frmAnalysisOptions(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmAnalysisOptions"));
    setWindowTitle(QStringLiteral("Analysis Options"));

    // The tab builders run as arguments, so every widget pointer and m_controls entry exists
    // before the frame is built and before showModel.
    const OptionDialogFrame frame = buildOptionDialog(this, m_model,
                                                      {{filterTab(), QStringLiteral("Filtering")},
                                                       {powerTab(), QStringLiteral("Power")},
                                                       {distanceTab(), QStringLiteral("Distance")},
                                                       {mappingTab(), QStringLiteral("Mapping")}});
    SSTab1 = frame.tabs;
    Okay = frame.okay;
    Cancel = frame.cancel;
    resize(760, 520);

    connect(Okay, &QPushButton::clicked, this, [this] {
        trapErrors(m_ctx, "Okay_Click", [this] {
            // This must come before takeChoices and Okay_Click, so a value still being typed
            // reaches the model before it is written.
            MsGridFilterOptions->setCurrentCell(-1, -1); // commits an open edit
            // Radio buttons and check boxes are copied into the model only here, so they must be
            // taken before Okay_Click reads the model.
            takeChoices();
            m_model.Okay_Click(m_ctx);
        });
    });

    // The model is loaded first; showModel then shows whatever the model holds.
    trapErrors(m_ctx, "Form_Load", [this] { m_model.Form_Load(m_ctx); });
    showModel();
}

QWidget *frmAnalysisOptions::filterTab()
{
    auto *tab = new QWidget;
    MsGridFilterOptions = new QTableWidget(tab);
    MsGridFilterOptions->setObjectName(QStringLiteral("MsGridFilterOptions"));
    // Headings wrap in the fixed row; names sit in the fixed column.
    MsGridFilterOptions->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap));
    MsGridFilterOptions->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fixed row heights; only the heading row's height is set later, in showEvent.
    MsGridFilterOptions->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MsGridFilterOptions->setSelectionMode(QAbstractItemView::SingleSelection);
    // With CurrentChanged, moving onto a cell opens its editor straight away, so typing goes into
    // the cell without a double click.
    MsGridFilterOptions->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                                         QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    // Every cell is edited through FilterCellEditor, which writes the model as the user types.
    MsGridFilterOptions->setItemDelegate(new FilterCellEditor(m_model, MsGridFilterOptions));
    auto *note = new QLabel(QStringLiteral("For an explanation of the meaning of the different filter options, please "
                                           "check the help index under \"filtering\"."),
                            tab);
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(MsGridFilterOptions, 1);
    layout->addWidget(note);
    return tab;
}

QWidget *frmAnalysisOptions::powerTab()
{
    auto *tab = new QWidget;
    PowerCorrFrm = new QGroupBox(QStringLiteral("Power Correction Standard"), tab);
    PowerCorrFrm->setObjectName(QStringLiteral("PowerCorrFrm"));
    // These radio buttons share a parent group box, so Qt makes them exclusive within it; the same
    // holds for the units and speed-source groups.
    HPCorrectionSAE = option(QStringLiteral("HPCorrectionSAE"), -1, QStringLiteral("SAE 99 kPa, 25 C (85% ME Assumed)"),
                             PowerCorrFrm);
    HPCorrectionECE = option(QStringLiteral("HPCorrectionECE"), -1, QStringLiteral("ECE 99kPa, 25 C"), PowerCorrFrm);
    HPCorrectionDIN = option(QStringLiteral("HPCorrectionDIN"), -1, QStringLiteral("DIN 101.3kPa, 20 C"), PowerCorrFrm);
    HPCorrectionSTP = option(QStringLiteral("HPCorrectionSTP"), -1,
                             QStringLiteral("STP 103.3 kPa, 15.5 C (85% ME Assumed)"), PowerCorrFrm);
    auto *corr = new QVBoxLayout(PowerCorrFrm);
    for (QRadioButton *b : {HPCorrectionSAE, HPCorrectionECE, HPCorrectionDIN, HPCorrectionSTP})
        corr->addWidget(b);

    PowerUnitsFrm = new QGroupBox(QStringLiteral("Power HP Units"), tab);
    PowerUnitsFrm->setObjectName(QStringLiteral("PowerUnitsFrm"));
    MetricHP = option(QStringLiteral("MetricHP"), -1, QStringLiteral("Metric HP (PS)  (735.5W)"), PowerUnitsFrm);
    ImperialHP = option(QStringLiteral("ImperialHP"), -1, QStringLiteral("Imperial HP (745.7W)"), PowerUnitsFrm);
    auto *units = new QVBoxLayout(PowerUnitsFrm);
    units->addWidget(MetricHP);
    units->addWidget(ImperialHP);

    PowerSpeedFrame = new QGroupBox(QStringLiteral("Source of Speed Information"), tab);
    PowerSpeedFrame->setObjectName(QStringLiteral("PowerSpeedFrame"));
    PowerSpeedSource[0] = option(QStringLiteral("PowerSpeedSource"), 0,
                                 QStringLiteral("Use wheel speed when calculating speed"), PowerSpeedFrame);
    PowerSpeedSource[1] = option(QStringLiteral("PowerSpeedSource"), 1,
                                 QStringLiteral("Use GPS for speed when calculating speed"), PowerSpeedFrame);
    auto *speed = new QVBoxLayout(PowerSpeedFrame);
    speed->addWidget(PowerSpeedSource[0]);
    speed->addWidget(PowerSpeedSource[1]);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(PowerCorrFrm);
    layout->addWidget(PowerUnitsFrm);
    layout->addWidget(PowerSpeedFrame);
    layout->addStretch(1);
    // Only the speed-source frame on this tab is registered, so the model's states can hide or
    // disable it but none of the other power frames.
    m_controls.add(PowerSpeedFrame);
    return tab;
}

QWidget *frmAnalysisOptions::distanceTab()
{
    auto *tab = new QWidget;
    DistanceSourceFrame = new QGroupBox(QStringLiteral("Distance"), tab);
    DistanceSourceFrame->setObjectName(QStringLiteral("DistanceSourceFrame"));
    const QString captions[3] = {QStringLiteral("Calculate distances using wheel speeds"),
                                 QStringLiteral("Calculate distances using GPS speeds"),
                                 QStringLiteral("Calculate distances using GPS positions")};
    auto *inner = new QVBoxLayout(DistanceSourceFrame);
    for (int i = 0; i < 3; ++i) {
        // Element i is both the "Index" property and the ControlMap key, so the model can hide or
        // disable a single distance option.
        DistanceOption[size_t(i)] = option(QStringLiteral("DistanceOption"), i, captions[i], DistanceSourceFrame);
        inner->addWidget(DistanceOption[size_t(i)]);
        m_controls.add(DistanceOption[size_t(i)], i);
    }
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(DistanceSourceFrame);
    layout->addStretch(1);
    return tab;
}

QWidget *frmAnalysisOptions::mappingTab()
{
    auto *tab = new QWidget;
    MappingSourceFrame = new QGroupBox(QStringLiteral("Mapping based on:"), tab);
    MappingSourceFrame->setObjectName(QStringLiteral("MappingSourceFrame"));
    const QString captions[3] = {QStringLiteral("GPS data only"),
                                 QStringLiteral("Use GPS for speed only, map using inertial data and lap beacon"),
                                 QStringLiteral("Use only the wheel speed sensor and lap beacon, no GPS present.")};
    auto *source = new QVBoxLayout(MappingSourceFrame);
    for (int i = 0; i < 3; ++i) {
        MappingMode[size_t(i)] = option(QStringLiteral("MappingMode"), i, captions[i], MappingSourceFrame);
        source->addWidget(MappingMode[size_t(i)]);
        m_controls.add(MappingMode[size_t(i)], i);
    }

    MappingOptionsFrame = new QGroupBox(QStringLiteral("Mapping Options"), tab);
    MappingOptionsFrame->setObjectName(QStringLiteral("MappingOptionsFrame"));
    TrustAccels = new WrappedCheckBox(
        QStringLiteral("TrustAccels"),
        QStringLiteral("Trust accelerometer data over GPS data. To use this option, it is very important that the "
                       "accelerometers are zeroed correctly. see 'accelerometer options'."),
        MappingOptionsFrame);
    UseRawGpsData = new WrappedCheckBox(
        QStringLiteral("UseRawGpsData"),
        QStringLiteral("When calculating a map of the track using GPS, DON'T combine the data with accelerometers. "
                       "This speeds up processing, but track maps are less smooth and precise."),
        MappingOptionsFrame);
    AllDataOntoTrack = new WrappedCheckBox(
        QStringLiteral("AllDataOntoTrack"),
        QStringLiteral("Force mapping data before the first lap beacon and after the last beacon onto the reference "
                       "lap."),
        MappingOptionsFrame);
    auto *options = new QVBoxLayout(MappingOptionsFrame);
    for (WrappedCheckBox *b : {TrustAccels, UseRawGpsData, AllDataOntoTrack}) {
        options->addWidget(b);
        // Each mapping check box is registered on its own, with element -1.
        m_controls.add(b);
    }
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(MappingSourceFrame);
    layout->addWidget(MappingOptionsFrame);
    layout->addStretch(1);
    // The source frame is registered as a whole, in addition to each of its three options.
    m_controls.add(MappingSourceFrame);
    return tab;
}

void frmAnalysisOptions::showModel()
{
    const AnalysisOptionsModel &m = m_model;
    // Clamping keeps a stored value out of range from indexing past the array: a MappingMode of 5
    // checks option 2, and -1 checks option 0.
    MappingMode[size_t(std::clamp(m.MappingMode, 0, 2))]->setChecked(true);
    TrustAccels->box()->setChecked(m.TrustAccels);
    UseRawGpsData->box()->setChecked(m.UseRawGpsData);
    AllDataOntoTrack->box()->setChecked(m.AllDataOntoTrack);
    DistanceOption[size_t(std::clamp(m.DistanceOption, 0, 2))]->setChecked(true);
    PowerSpeedSource[size_t(std::clamp(m.PowerSpeedSource, 0, 1))]->setChecked(true);
    QRadioButton *const corrections[] = {HPCorrectionSAE, HPCorrectionECE, HPCorrectionDIN, HPCorrectionSTP};
    // HPCorrection counts from 1: 1 is SAE through 4 is STP, and a stored 0 clamps to 1 and shows
    // SAE.
    corrections[std::clamp(m.HPCorrection, 1, 4) - 1]->setChecked(true);
    (m.PowerUnit == 1 ? MetricHP : ImperialHP)->setChecked(true);

    QTableWidget *grid = MsGridFilterOptions;
    // Signals are blocked while the grid is rebuilt, so setItem does not reach FilterCellEditor or
    // any other listener.
    const QSignalBlocker block(grid);
    // clear() drops items and header labels, so both are set again below.
    grid->clear();
    grid->setColumnCount(4);
    grid->setRowCount(int(m.filters.size()));
    QStringList headings, names;
    for (const QString &h : AnalysisOptionsModel::filterHeadings())
        headings << h;
    for (const AnalysisOptionsModel::FilterRow &row : m.filters)
        names << row.name;
    grid->setHorizontalHeaderLabels(headings);
    grid->setVerticalHeaderLabels(names);
    for (int r = 0; r < int(m.filters.size()); ++r)
        for (int c = 0; c < 4; ++c)
            grid->setItem(r, c, new QTableWidgetItem(m.filters[size_t(r)].values[size_t(c)]));
    SSTab1->setCurrentIndex(m.currentTab);
    // The control states are applied last, so they override the visibility and enabled state left
    // by the steps above.
    m_controls.apply(m.controls, SSTab1);
}

void frmAnalysisOptions::takeChoices()
{
    AnalysisOptionsModel &m = m_model;
    // When no button in a group is checked, the model keeps its loaded value.
    for (int i = 0; i < 3; ++i) {
        if (MappingMode[size_t(i)]->isChecked())
            m.MappingMode = i;
        if (DistanceOption[size_t(i)]->isChecked())
            m.DistanceOption = i;
    }
    m.PowerSpeedSource = PowerSpeedSource[1]->isChecked() ? 1 : 0;
    // The reverse of showModel's mapping: SAE 1, ECE 2, DIN 3, and 4 for STP or when none is
    // checked.
    m.HPCorrection = HPCorrectionSAE->isChecked()   ? 1
                     : HPCorrectionECE->isChecked() ? 2
                     : HPCorrectionDIN->isChecked() ? 3
                                                    : 4;
    // Metric is stored as 1; anything else, including no choice, as 2.
    m.PowerUnit = MetricHP->isChecked() ? 1 : 2;
    m.TrustAccels = TrustAccels->box()->isChecked();
    m.UseRawGpsData = UseRawGpsData->box()->isChecked();
    m.AllDataOntoTrack = AllDataOntoTrack->box()->isChecked();
}

void frmAnalysisOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The name column is 2500 twips; the four value columns share the rest,
    // and the heading row is as high as its longest heading needs.
    QTableWidget *grid = MsGridFilterOptions;
    // The fixed column's width is the header width; 2500 twips are converted with this grid's
    // screen metrics.
    grid->verticalHeader()->setFixedWidth(twipsToPixelsX(grid, 2500));
    // The grid's width is passed to the model in twips; its answer, the width of each value
    // column, is converted back to pixels.
    const int value = AnalysisOptionsModel::filterValueColumnWidth(int(pixelsToTwipsX(grid, grid->width())));
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, twipsToPixelsX(grid, value));
    QHeaderView *header = grid->horizontalHeader();
    // Headings are measured in the header's own font, since that is the font they are drawn in.
    const WidgetTextMetrics metrics(header, header->font());
    kv::TableGrid headings(1, 4);
    headings.setMetrics(&metrics);
    // Starting from the header's own height keeps the row from shrinking below what Qt asks for.
    double height = pixelsToTwipsY(grid, header->sizeHint().height());
    for (int c = 0; c < 4; ++c) {
        headings.setText(0, c, grid->horizontalHeaderItem(c)->text());
        headings.setColWidth(c, pixelsToTwipsX(grid, grid->columnWidth(c)));
        // The tallest heading at its column's width decides the height; each column is measured in
        // turn and the largest value is kept.
        height = std::max(height, kv::AutoSetRowHeight(0, c, headings));
    }
    // Runs on each show, so the height follows the column widths of that moment.
    header->setFixedHeight(twipsToPixelsY(grid, height));
}
