#pragma once

#include "common/drawing/PrintableWindow.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// The printer as the print commands and the printer settings dialog use it:
// the printers the system lists, the one in use and its settings (kept for
// the whole program run, as the printer of the system they were written
// for keeps them), and documents on it. The program's is QtPrinterBackend
// (graphs/ui); tests use a fake.
namespace graphs {

// The last entry of every printer list: the PDF writer, so that a machine
// without printers can print. Printer queue names never hold a blank, so no
// real printer is called so.
inline const QString kPrintToPdf = QStringLiteral("Print to PDF");

class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;

    // The printers by device name in the system's order, then kPrintToPdf.
    // A stored index of a printer so keeps its meaning while the system's
    // list stays the same. Empty only for a back-end without any printer.
    virtual QStringList printers() = 0;
    // Makes the printer of that index in printers() the one in use.
    virtual void selectPrinter(int32_t index) = 0;
    // Whether the printer in use is the PDF writer.
    virtual bool printsToFile() = 0;
    // The settings of the printer in use, by the codes the printer keys hold
    // (paper size 1 Letter, 9 A4, ...; paper source 1 upper, 2 lower, ...;
    // quality -1 draft to -4 high; colour 1 monochrome, 2 colour; orientation
    // 1 portrait, 2 landscape). A code the printer has no setting for changes
    // nothing and returns false.
    virtual bool setPaperSize(int32_t code) = 0;
    virtual bool setPaperSource(int32_t code) = 0;
    virtual bool setPrintQuality(int32_t code) = 0;
    virtual bool setColourMode(int32_t code) = 0;
    virtual bool setOrientation(int32_t code) = 0;
    // The printable area of a page with the present settings, in twips.
    virtual QSizeF printableTwips() = 0;
    // The file the PDF writer's next document goes to.
    virtual void setPdfFile(const QString &path) = 0;
    // Begins a document named docName on the printer in use; nullptr when
    // it cannot (the PDF writer's file cannot be written).
    virtual std::unique_ptr<draw::PrintDocument> StartDoc(const QString &docName) = 0;

    // The folder the last PDF went to, where the next file dialog starts.
    QString pdfFolder;
};

} // namespace graphs
