#pragma once

#include "graphs/PrinterBackend.h"

#include <memory>

class QPrinter;

// The program's printer: one QPrinter for the whole run, so that the
// printer chosen and its settings stay as the last print left them. The
// printers are those the system lists (CUPS through Qt's print support),
// then the PDF writer. The printer keys' codes map onto Qt's settings:
// paper sizes through QPageSize's table of the codes, paper sources 1 to 11,
// 14 and 15 onto QPrinter's sources, quality -1 to -4 onto 150, 300, 600 and
// 1200 dots per inch, colour 1 and 2 onto greyscale and colour, orientation
// 1 and 2 onto portrait and landscape; any other code changes nothing.
//
// A PDF is written whole or not at all: to a temporary file beside the
// target, renamed over it when the document ends, removed when it is
// killed.
class QtPrinterBackend : public graphs::PrinterBackend {
public:
    QtPrinterBackend();
    ~QtPrinterBackend() override;

    QStringList printers() override;
    void selectPrinter(int32_t index) override;
    bool printsToFile() override { return m_pdf; }
    bool setPaperSize(int32_t code) override;
    bool setPaperSource(int32_t code) override;
    bool setPrintQuality(int32_t code) override;
    bool setColourMode(int32_t code) override;
    bool setOrientation(int32_t code) override;
    QSizeF printableTwips() override;
    void setPdfFile(const QString &path) override { m_pdfFile = path; }
    std::unique_ptr<draw::PrintDocument> StartDoc(const QString &docName) override;

    QPrinter &printer() { return *m_printer; }

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_pdf = false;
    QString m_pdfFile;
};
