#include "graphs/PrintingSubs.h"

#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/TableGrid.h"
#include "runfiles/FileOpSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <vector>

namespace graphs {

namespace {

const QString kNoPrinters = QStringLiteral("There are no windows printers available/installed");
const QString kNothingSelected = QStringLiteral("Please select something to print");
const QString kFooterFont = QStringLiteral("Microsoft Sans Serif");
const QString kTooBigToPrint = QStringLiteral("The current table is too big to print");
// Who made the page, at the start of its footer line.
const QString kProgramName = QStringLiteral("Velmora data logging suite");

// A window's name as a file name: characters no file system takes become "_".
QString fileNameOf(const QString &name)
{
    QString out = name.trimmed();
    for (QChar &c : out)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("Printout") : out;
}

// Where the PDF writer's documents go during one command: Print asks for a
// file, Print All for a folder taking one file per window; each is asked
// once, the first time a document goes to the PDF writer.
class PdfTarget {
public:
    enum class Kind { File, Folder };

    PdfTarget(AppContext &ctx, PrinterBackend &printer, Kind kind, const QString &proposed)
        : m_ctx(ctx), m_printer(printer), m_kind(kind), m_proposed(proposed)
    {
    }

    // False when the user cancelled the dialog.
    bool ensure()
    {
        if (!m_path.isEmpty())
            return true;
        const QString start = m_printer.pdfFolder.isEmpty() ? QDir::homePath() : m_printer.pdfFolder;
        if (m_kind == Kind::Folder) {
            m_path = m_ctx.prompts().chooseFolder(QStringLiteral("Print All to PDF"), start);
            if (!m_path.isEmpty())
                m_printer.pdfFolder = m_path;
        } else {
            FileDialogSpec dialog;
            dialog.title = kPrintToPdf;
            dialog.folder = start;
            dialog.filter = QStringLiteral("PDF Files (*.pdf)");
            dialog.fileName = fileNameOf(m_proposed) + QStringLiteral(".pdf");
            m_path = m_ctx.prompts().saveFile(dialog);
            if (!m_path.isEmpty() && !m_path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                m_path += QStringLiteral(".pdf");
            if (!m_path.isEmpty())
                m_printer.pdfFolder = QFileInfo(m_path).absolutePath();
        }
        return !m_path.isEmpty();
    }

    QString fileFor(const QString &docName) const
    {
        return m_kind == Kind::File ? m_path : QDir(m_path).filePath(fileNameOf(docName) + QStringLiteral(".pdf"));
    }

private:
    AppContext &m_ctx;
    PrinterBackend &m_printer;
    Kind m_kind;
    QString m_proposed;
    QString m_path;
};

enum class Outcome {
    Printed, // the document went to the printer (or the window ended it)
    Refused, // the window refused to print: no further copy of it
    Stopped, // nothing more can be printed in this command
};

void selectPrinterFromKey(const AppContext &ctx, PrinterBackend &printer)
{
    const int32_t index = printerKey(ctx, QStringLiteral("Printer"));
    if (index >= 0 && index < printer.printers().size())
        printer.selectPrinter(index);
}

// Whether the next document goes to the PDF writer: the printer the key
// selects, or the one in use when it selects none.
bool nextPrintsToFile(const AppContext &ctx, PrinterBackend &printer)
{
    const int32_t index = printerKey(ctx, QStringLiteral("Printer"));
    const qsizetype count = printer.printers().size();
    if (index >= 0 && index < count)
        return index == count - 1;
    return printer.printsToFile();
}

// One copy: one whole document.
Outcome printOneCopy(AppContext &ctx, PrinterBackend &printer, bool printAll, PdfTarget &pdf,
                     draw::PrintableWindow &window, const QString &docName)
{
    preparePrinter(ctx, printer, printAll);
    QString file;
    if (printer.printsToFile()) {
        if (!pdf.ensure())
            return Outcome::Stopped;
        file = pdf.fileFor(docName);
        printer.setPdfFile(file);
    }
    const std::unique_ptr<draw::PrintDocument> document = printer.StartDoc(docName);
    if (!document) {
        ctx.DebugLog(QStringLiteral("The printer could not start a document: ") + docName);
        if (!file.isEmpty())
            NormOkOnly(ctx, kLocked);
        return Outcome::Stopped;
    }
    draw::DrawSurface &page = document->page();
    page.FontName = kFooterFont;
    page.FontSize = 7;
    page.CurrentX = 0;
    page.CurrentY = 0;
    page.Print(attributionLine(ctx));
    window.GenerateHardcopy(*document);
    document->EndDoc();
    if (document->failed()) {
        if (!file.isEmpty())
            NormOkOnly(ctx, kLocked);
        return Outcome::Stopped;
    }
    return document->state() == draw::PrintDocument::State::Killed ? Outcome::Refused : Outcome::Printed;
}

draw::PrintableWindow *slotWindow(const WindowSlotList &list, int32_t slot)
{
    if (slot < 1 || slot > list.count() || list.slot(slot).Free)
        return nullptr;
    return dynamic_cast<draw::PrintableWindow *>(list.slot(slot).Form);
}

draw::PrintableWindow *loadedWindow(const AppContext &ctx, const QString &className)
{
    return dynamic_cast<draw::PrintableWindow *>(ctx.windows.loaded(className));
}

// The grid printer's page layout, in twips.
constexpr float kGridLeft = 500;
// The left margin and as much again on the right.
constexpr double kGridWidthAllowance = 1000;
// Each column is this much wider than its widest text, each row higher than
// its tallest.
constexpr double kGridSpacing = 1.25;

// The widest text of each column and the tallest of each row of the used
// extent at the page's font, each made whole; the table's width (with the
// allowance) and height (without the title band), made whole at each step.
struct GridMeasure {
    std::vector<double> colWidths, rowHeights;
    double width = 0, height = 0;
};

GridMeasure measureGrid(draw::DrawSurface &page, const GridTexts &grid, int32_t lastRow, int32_t lastCol)
{
    GridMeasure m;
    m.colWidths.assign(size_t(lastCol) + 1, 0);
    m.rowHeights.assign(size_t(lastRow) + 1, 0);
    for (int32_t r = 0; r <= lastRow; ++r) {
        for (int32_t c = 0; c <= lastCol; ++c) {
            const QString text = grid.cellText(r, c);
            m.colWidths[size_t(c)] = std::max(m.colWidths[size_t(c)], double(page.TextWidth(text)));
            m.rowHeights[size_t(r)] = std::max(m.rowHeights[size_t(r)], double(page.TextHeight(text)));
        }
    }
    for (double &w : m.colWidths) {
        w = kv::RoundHalfEven(w);
        m.width = kv::RoundHalfEven(m.width + kGridSpacing * w);
    }
    m.width += kGridWidthAllowance;
    for (double &h : m.rowHeights) {
        h = kv::RoundHalfEven(h);
        m.height = kv::RoundHalfEven(m.height + kGridSpacing * h);
    }
    return m;
}

} // namespace

int32_t TableGridTexts::rowCount() const { return m_grid.rows(); }
int32_t TableGridTexts::colCount() const { return m_grid.cols(); }
QString TableGridTexts::cellText(int32_t row, int32_t col) const { return m_grid.text(row, col); }

void SimplePrintGrid(AppContext &ctx, draw::PrintDocument &printer, const kv::TableGrid &grid, const QString &title)
{
    SimplePrintGrid(ctx, printer, TableGridTexts(grid), title);
}

void SimplePrintGrid(AppContext &ctx, draw::PrintDocument &printer, const GridTexts &grid, const QString &title)
{
    trapErrors(ctx, "SimplePrintGrid", [&] {
        // The used extent: the last row and the last column holding text,
        // found apart from each other.
        int32_t lastRow = 0, lastCol = 0;
        const int32_t rows = grid.rowCount(), cols = grid.colCount();
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c)
                if (!grid.cellText(r, c).isEmpty()) {
                    lastRow = std::max(lastRow, r);
                    lastCol = std::max(lastCol, c);
                }

        draw::DrawSurface &page = printer.page();
        page.FontName = kFooterFont;
        page.FontSize = 12;
        page.FontBold = false;
        const double pageWidth = page.ScaleWidth, pageHeight = page.ScaleHeight;
        // One more than the page, so that the table is measured at least
        // once, first at 11 points.
        double tableWidth = kv::RoundHalfEven(pageWidth + 1), tableHeight = kv::RoundHalfEven(pageHeight + 1);
        double titleBand = 0;
        GridMeasure m;
        while (pageWidth < tableWidth || pageHeight < tableHeight) {
            if (page.FontSize < 2.5f) {
                NormOkOnly(ctx, kTooBigToPrint);
                printer.KillDoc();
                return;
            }
            page.FontSize -= 1;
            m = measureGrid(page, grid, lastRow, lastCol);
            tableWidth = m.width;
            page.FontSize *= 2;
            titleBand = kv::RoundHalfEven(3 * double(page.TextHeight(title)));
            page.FontSize /= 2;
            tableHeight = m.height + titleBand;
        }

        page.FontSize *= 2;
        page.CurrentX = kGridLeft;
        page.CurrentY = page.TextHeight(title);
        page.Print(title);
        page.FontSize /= 2;

        double y = titleBand;
        for (int32_t r = 0; r <= lastRow; ++r) {
            if (r > 0)
                y += kGridSpacing * m.rowHeights[size_t(r - 1)];
            double x = kGridLeft;
            for (int32_t c = 0; c <= lastCol; ++c) {
                if (c > 0)
                    x += kGridSpacing * m.colWidths[size_t(c - 1)];
                page.CurrentX = float(x);
                page.CurrentY = float(y);
                page.Print(grid.cellText(r, c));
            }
        }
    });
}

int32_t printerKey(const AppContext &ctx, const QString &key)
{
    const double v = kv::RoundHalfEven(GetConfig(ctx, ctx.paths.AnalysisCfgPath, key));
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int32_t copiesToPrint(const AppContext &ctx)
{
    const int32_t copies = printerKey(ctx, QStringLiteral("Copies"));
    return copies < 1 || copies > 99 ? 1 : copies;
}

void preparePrinter(const AppContext &ctx, PrinterBackend &printer, bool printAll)
{
    selectPrinterFromKey(ctx, printer);
    const auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    const int32_t paper = printerKey(ctx, QStringLiteral("Paper"));
    if (printAll ? paper > -50 : in(paper, 1, 41))
        printer.setPaperSize(paper);
    const int32_t tray = printerKey(ctx, QStringLiteral("Tray"));
    if (printAll ? tray > -50 : in(tray, 1, 14))
        printer.setPaperSource(tray);
    // Quality, colour and orientation always have a setting: a key never
    // stored (read as 0, which is no code of theirs) prints as the printer
    // settings dialog shows it, high quality in colour on landscape paper,
    // not as the printer happened to be.
    const auto stored = [&](const char *key, int32_t otherwise) {
        const int32_t v = printerKey(ctx, QString::fromLatin1(key));
        return v == 0 ? otherwise : v;
    };
    const int32_t quality = stored("Quality", -4);
    if (printAll || in(quality, -4, -1))
        printer.setPrintQuality(quality);
    const int32_t colour = stored("Colour", 2);
    if (printAll || in(colour, 1, 2))
        printer.setColourMode(colour);
    const int32_t orientation = stored("Orientation", 2);
    if (printAll || in(orientation, 1, 2))
        printer.setOrientation(orientation);
}

QString attributionLine(const AppContext &ctx)
{
    const QDateTime now = ctx.clock().now();
    const QLocale locale;
    return kProgramName + QStringLiteral(", Generated on ") + locale.toString(now.date(), QLocale::ShortFormat) +
           QStringLiteral(", ") + locale.toString(now.time(), QLocale::ShortFormat);
}

void PrintTheCurrentGraph(AppContext &ctx, PrinterBackend &printer, draw::PrintableWindow *active,
                          const QString &caption)
{
    trapErrors(ctx, "PrintTheCurrentGraph", [&] {
        if (printer.printers().isEmpty()) {
            NormOkOnly(ctx, kNoPrinters);
            return;
        }
        if (!active) {
            HidePleaseWait(ctx);
            NormOkOnly(ctx, kNothingSelected);
            return;
        }
        active->Printable();
        const int32_t copies = copiesToPrint(ctx);
        // The PDF writer's file is asked for before anything shows.
        PdfTarget pdf(ctx, printer, PdfTarget::Kind::File, caption);
        if (nextPrintsToFile(ctx, printer) && !pdf.ensure())
            return;
        const PleaseWaitScope wait(ctx, QStringLiteral("Printing Current Graph Or Table"));
        for (int32_t copy = 1; copy <= copies; ++copy) {
            const Outcome outcome = printOneCopy(ctx, printer, false, pdf, *active, caption);
            if (outcome != Outcome::Printed || printer.printsToFile())
                break;
        }
    });
}

void PrintAllCurrentObjects(AppContext &ctx, PrinterBackend &printer)
{
    trapErrors(ctx, "PrintAllCurrentObjects", [&] {
        if (printer.printers().isEmpty()) {
            NormOkOnly(ctx, kNoPrinters);
            return;
        }
        PdfTarget pdf(ctx, printer, PdfTarget::Kind::Folder, QString());
        if (nextPrintsToFile(ctx, printer) && !pdf.ensure())
            return;
        const PleaseWaitScope wait(ctx, QStringLiteral("Printing All Current Objects"));
        bool stopped = false;
        // From here on every failing step is passed over. The window is
        // looked up again for every copy: events ran since the last one.
        const auto printWindow = [&](const std::function<draw::PrintableWindow *()> &window, const QString &name) {
            if (stopped || !window())
                return;
            int32_t copies = 1;
            skipErrors([&] { copies = copiesToPrint(ctx); });
            skipErrors([&] { ShowPleaseWait(ctx, QStringLiteral("Printing ") + name); });
            for (int32_t copy = 1; copy <= copies; ++copy) {
                draw::PrintableWindow *w = window();
                if (!w)
                    break;
                Outcome outcome = Outcome::Printed;
                skipErrors([&] { outcome = printOneCopy(ctx, printer, true, pdf, *w, name); });
                stopped = outcome == Outcome::Stopped;
                if (outcome != Outcome::Printed || printer.printsToFile())
                    break;
            }
            skipErrors([&] { ctx.events().yield(); });
        };
        WindowRegistry &w = ctx.windows;
        for (int32_t i = 1; i <= w.BarChartWindows.count(); ++i)
            printWindow([&w, i] { return slotWindow(w.BarChartWindows, i); },
                        QStringLiteral("Bar Chart ") + QString::number(i));
        for (int32_t i = 1; i <= w.GraphWindows.count(); ++i)
            printWindow([&w, i] { return slotWindow(w.GraphWindows, i); }, QStringLiteral("Graph ") + QString::number(i));
        printWindow([&ctx] { return loadedWindow(ctx, QStringLiteral("frmTrackMap")); }, QStringLiteral("Track Map"));
        printWindow([&ctx] { return loadedWindow(ctx, QStringLiteral("frmTrackMeasurements")); },
                    QStringLiteral("Measurements Table"));
    });
}

void SetUpPrinter(AppContext &ctx, PrinterBackend &printer, const std::function<void()> &openDialog)
{
    trapErrors(ctx, "SetUpPrinter", [&] {
        if (printer.printers().isEmpty()) {
            NormOkOnly(ctx, QStringLiteral("There are no printers available/installed"));
            return;
        }
        openDialog();
    });
}

} // namespace graphs
