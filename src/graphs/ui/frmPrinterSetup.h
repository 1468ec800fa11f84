#pragma once

#include "core/WindowRegistry.h"
#include "graphs/PrinterSetup.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace graphs {
class PrinterBackend;
}

// The printer settings dialog ("Printer Setup"): a fixed-size window of its
// own, shown modeless, over graphs::PrinterSetup. It loads the printer keys
// as it opens, OK writes them and closes (unless the number of copies is
// refused), Cancel and the close box write nothing. It is registered as
// "frmPrinterSetup" while it exists.
class frmPrinterSetup : public QDialog, public ManagedWindow {
    Q_OBJECT
public:
    frmPrinterSetup(AppContext &ctx, graphs::PrinterBackend &printer, QWidget *parent = nullptr);
    ~frmPrinterSetup() override;

    graphs::PrinterSetup &model() { return m_model; }

    // ManagedWindow
    void closeWindow() override { close(); }

    void Okay_Click();
    void Cancel_Click();

    // Controls, by their names.
    QGroupBox *Frame4 = nullptr, *Frame5 = nullptr, *Frame6 = nullptr, *Copies = nullptr, *Frame1 = nullptr,
              *Frame2 = nullptr;
    QComboBox *PrinterToUse = nullptr, *Paper = nullptr, *PaperTray = nullptr;
    QRadioButton *QualityLow = nullptr, *QualityMed = nullptr, *QualityHigh = nullptr;
    QRadioButton *Colour = nullptr, *Monochrome = nullptr;
    QRadioButton *Landscape = nullptr, *Portrait = nullptr;
    QLineEdit *NumCopies = nullptr;
    QPushButton *Okay = nullptr, *Cancel = nullptr;

private:
    void showModel();
    void takeControls();

    AppContext &m_ctx;
    graphs::PrinterSetup m_model;
};
