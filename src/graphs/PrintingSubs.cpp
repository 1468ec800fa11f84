#include "graphs/PrintingSubs.h"

#include "common/Numeric.h"
#include "common/drawing/DrawSurface.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "runfiles/FileOpSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace graphs {

namespace {

const QString kNoPrinters = QStringLiteral("There are no windows printers available/installed");
const QString kNothingSelected = QStringLiteral("Please select something to print");
const QString kFooterFont = QStringLiteral("Microsoft Sans Serif");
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

} // namespace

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
