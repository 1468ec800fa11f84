/*
 * Builds the modeless printer dialog from fixed twip positions and keeps it in step with its
 * graphs::PrinterSetup model. The constructor lays out the group boxes and their controls, chains
 * the tab order, registers the window under its object name, lets the model load and then shows
 * the model in the controls. Data moves one way at a time: showModel copies model to controls, and
 * takeControls copies them back just before OK hands the decision to the model's Okay_Click.
 */
#include "graphs/ui/frmPrinterSetup.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/ui/ScreenTwips.h"
#include "graphs/ui/ChartWindowSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A control's place in twips: within the dialog's client area, or within
// the group box that holds it.
template <class Control>
Control *placed(Control *c, const char *name, double left, double top, double width, double height)
{
    c->setObjectName(QString::fromLatin1(name));
    // Each axis is converted on its own, X for left and width and Y for top and height, since
    // twips can map to a different number of pixels across than down.
    c->setGeometry(twipsToPixelsX(c, left), twipsToPixelsY(c, top), twipsToPixelsX(c, width),
                   twipsToPixelsY(c, height));
    return c;
}

QGroupBox *group(QWidget *parent, const char *name, const char *caption, double left, double top, double width,
                 double height)
{
    return placed(new QGroupBox(QString::fromLatin1(caption), parent), name, left, top, width, height);
}

QRadioButton *option(QGroupBox *frame, const char *name, const char *caption, double left, double top,
                     double width)
{
    // Every option button is 255 twips high; only its left, top and width vary.
    return placed(new QRadioButton(QString::fromLatin1(caption), frame), name, left, top, width, 255);
}

} // namespace

frmPrinterSetup::frmPrinterSetup(AppContext &ctx, graphs::PrinterBackend &printer, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_model(ctx, printer)
{
    setObjectName(QStringLiteral("frmPrinterSetup"));
    setWindowTitle(QStringLiteral("Printer Setup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // The size is fixed because every child is placed absolutely in twips and nothing lays them
    // out again on a resize.
    setFixedSize(twipsToPixelsX(this, 4875), twipsToPixelsY(this, 4200));
    // The controls' places in twips are made for 8-point text.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    // The groups first, so the controls inside them follow in tab order.
    Frame4 = group(this, "Frame4", "Pinter", 120, 120, 4695, 735);
    Frame5 = group(this, "Frame5", "Quality", 120, 960, 1935, 1095);
    Frame6 = group(this, "Frame6", "Colour", 2160, 960, 1695, 1095);
    Copies = group(this, "Copies", "Copies", 3960, 960, 855, 1095);
    Frame1 = group(this, "Frame1", "Paper", 120, 2160, 2415, 1455);
    Frame2 = group(this, "Frame2", "Orientatation", 2640, 2160, 2175, 1455);

    PrinterToUse = placed(new QComboBox(Frame4), "PrinterToUse", 120, 240, 4335, 315);
    // Radio buttons exclude only others with the same parent, so each group box is its own set:
    // choosing High clears Low and Medium but leaves Colour and Landscape as they are.
    QualityLow = option(Frame5, "QualityLow", "Low", 360, 240, 1515);
    QualityMed = option(Frame5, "QualityMed", "Medium", 360, 480, 1515);
    QualityHigh = option(Frame5, "QualityHigh", "High", 360, 720, 1515);
    Colour = option(Frame6, "Colour", "Colour", 240, 360, 1395);
    Monochrome = option(Frame6, "Monochrome", "Monochrome", 240, 600, 1395);
    NumCopies = placed(new QLineEdit(QStringLiteral("1"), Copies), "NumCopies", 240, 480, 375, 285);
    Paper = placed(new QComboBox(Frame1), "Paper", 120, 360, 2175, 315);
    PaperTray = placed(new QComboBox(Frame1), "PaperTray", 120, 840, 2175, 315);
    Landscape = option(Frame2, "Landscape", "Landscape", 240, 480, 1875);
    Portrait = option(Frame2, "Portrait", "Portrait", 240, 720, 1875);
    Okay = placed(new QPushButton(QStringLiteral("OK"), this), "Okay", 2760, 3720, 975, 375);
    Cancel = placed(new QPushButton(QStringLiteral("Cancel"), this), "Cancel", 3840, 3720, 975, 375);
    // With auto-default off on both buttons, moving focus onto Cancel does not make Enter press
    // Cancel; Enter keeps pressing OK.
    Okay->setAutoDefault(false);
    Cancel->setAutoDefault(false);
    Okay->setDefault(true);

    QWidget *order[] = {PrinterToUse, QualityLow, QualityMed, QualityHigh, Colour, Monochrome, NumCopies,
                        Paper,        PaperTray,  Landscape,  Portrait,    Okay,   Cancel};
    // Starting at 1 links each control to the one before it: 13 controls give 12 links, from
    // PrinterToUse through to Cancel.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(Okay, &QPushButton::clicked, this, &frmPrinterSetup::Okay_Click);
    connect(Cancel, &QPushButton::clicked, this, &frmPrinterSetup::Cancel_Click);

    // Registration goes by objectName, so the name must be set first; the destructor unregisters
    // under the same name.
    m_ctx.windows.registerWindow(objectName(), this);
    // Loading comes before showModel, or the controls would show the model's state before it has
    // read the printer keys.
    m_model.Form_Load();
    showModel();
}

frmPrinterSetup::~frmPrinterSetup() { m_ctx.windows.unregisterWindow(objectName(), this); }

void frmPrinterSetup::showModel()
{
    chartui::showList(PrinterToUse, m_model.PrinterToUse);
    chartui::showList(Paper, m_model.Paper);
    chartui::showList(PaperTray, m_model.PaperTray);
    QualityLow->setChecked(m_model.QualityLow);
    QualityMed->setChecked(m_model.QualityMed);
    QualityHigh->setChecked(m_model.QualityHigh);
    Colour->setChecked(m_model.Colour);
    Monochrome->setChecked(m_model.Monochrome);
    Landscape->setChecked(m_model.Landscape);
    Portrait->setChecked(m_model.Portrait);
    NumCopies->setText(m_model.NumCopies);
}

void frmPrinterSetup::takeControls()
{
    // An empty combo box gives -1, so the model can receive -1 as a selection.
    m_model.PrinterToUse.selected = PrinterToUse->currentIndex();
    m_model.Paper.selected = Paper->currentIndex();
    m_model.PaperTray.selected = PaperTray->currentIndex();
    m_model.QualityLow = QualityLow->isChecked();
    m_model.QualityMed = QualityMed->isChecked();
    m_model.QualityHigh = QualityHigh->isChecked();
    m_model.Colour = Colour->isChecked();
    m_model.Monochrome = Monochrome->isChecked();
    m_model.Landscape = Landscape->isChecked();
    m_model.Portrait = Portrait->isChecked();
    m_model.NumCopies = NumCopies->text();
}

void frmPrinterSetup::Okay_Click()
{
    takeControls();
    // On false the dialog stays open with the user's entries still in the controls; nothing is
    // shown again from the model.
    if (m_model.Okay_Click())
        close();
}

// Nothing is taken from the controls, so the model keeps what it loaded.
void frmPrinterSetup::Cancel_Click() { close(); }
