#pragma once

#include "graphs/ChartSupport.h"

#include <QString>

class AppContext;

namespace graphs {

class PrinterBackend;

// The entry of the printer, paper size and paper source lists that writes
// -100: the printer's own setting stays in force.
inline const QString kUseWindowsDefault = QStringLiteral("Use Windows Default");

// The logic of the printer settings dialog (frmPrinterSetup, "Printer
// Setup"): the seven printer keys of the analysis configuration file shown
// in its controls when it loads, and written back by OK. The option buttons
// of one group exclude each other; the window keeps that.
class PrinterSetup {
public:
    PrinterSetup(AppContext &ctx, PrinterBackend &printer);

    // The controls, by their names.
    ListControl PrinterToUse;
    ListControl Paper;
    ListControl PaperTray;
    bool QualityLow = false, QualityMed = false, QualityHigh = false;
    bool Colour = false, Monochrome = false;
    bool Landscape = false, Portrait = false;
    QString NumCopies = QStringLiteral("1");

    // Fills the controls from the keys. Each list starts with the current
    // choice, selected, followed by every choice it offers.
    void Form_Load();
    // Checks the number of copies (1 to 99, fractions allowed) and writes the
    // seven keys in one rewrite of the file. False when the dialog stays
    // open: the number was refused, or the file could not be written (the
    // user is told either way).
    bool Okay_Click();

private:
    AppContext &m_ctx;
    PrinterBackend &m_printer;
};

} // namespace graphs
