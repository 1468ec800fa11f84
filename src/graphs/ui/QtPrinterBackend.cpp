/*
 * Implements the program's printer backend on one QPrinter. The selection and page methods
 * translate numeric codes into QPrinter settings, and StartDoc opens a QtPrintDocument whose
 * painter draws on the printer. For PDF output, StartDoc first makes a temporary file beside the
 * chosen path and points the printer at it. The document's finish then renames that file over the
 * target or removes it. m_pdf records whether output goes to PDF and changes only together with
 * the printer's output format.
 */
#include "graphs/ui/QtPrinterBackend.h"

#include "common/drawing/PainterSurface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// One document: a painter on the printer for its lifetime, and for a PDF
// the temporary file that becomes the target when the document ends.
class QtPrintDocument : public draw::PrintDocument {
public:
    QtPrintDocument(QPrinter &printer, const QString &temporary, const QString &target)
        : m_printer(printer), m_temporary(temporary), m_target(target)
    {
    }
    ~QtPrintDocument() override { EndDoc(); }

    bool begin()
    {
        // If the painter cannot start, KillDoc runs before failure is reported, so the document is
        // closed as unsent.
        if (!m_painter.begin(&m_printer)) {
            KillDoc();
            return false;
        }
        m_page = std::make_unique<draw::PageSurface>(m_painter);
        return true;
    }

    draw::DrawSurface &page() override { return *m_page; }

protected:
    bool finish(bool send) override
    {
        // Cancelling while the painter is still active aborts the job, so the partial document is
        // not sent.
        if (!send && m_painter.isActive())
            m_printer.abort();
        // This is false when the painter was never active or when ending it fails.
        const bool ended = m_painter.isActive() && m_painter.end();
        // A device printer has no temporary file, so only the painter's result counts.
        if (m_temporary.isEmpty())
            return ended;
        // A cancelled or failed PDF leaves no file. Cancelling reports true and a failure reports
        // false: send false gives true, while send true with ended false gives false.
        if (!send || !ended) {
            QFile::remove(m_temporary);
            return !send;
        }
        // The new file takes the old one's permissions, or those of a file
        // the user creates (the temporary file is private to its owner).
        const QFileDevice::Permissions permissions =
            QFileInfo::exists(m_target) ? QFile::permissions(m_target)
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile::setPermissions(m_temporary, permissions);
        // The encoded names are renamed in one call on the same directory's file system. On
        // failure the temporary file is removed and false is returned.
        if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
            QFile::remove(m_temporary);
            return false;
        }
        return true;
    }

private:
    QPrinter &m_printer;
    QString m_temporary;
    QString m_target;
    QPainter m_painter;
    std::unique_ptr<draw::PageSurface> m_page;
};

} // namespace

QtPrinterBackend::QtPrinterBackend() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The system's default printer, or the PDF writer where there is none.
    const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
    // With no system default printer, the program starts on the PDF writer.
    m_pdf = standard.isNull();
    if (m_pdf)
        m_printer->setOutputFormat(QPrinter::PdfFormat);
    else
        m_printer->setPrinterName(standard.printerName());
}

QtPrinterBackend::~QtPrinterBackend() = default;

QStringList QtPrinterBackend::printers()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    // The PDF writer is always the last entry, and selectPrinter relies on that.
    names << graphs::kPrintToPdf;
    return names;
}

void QtPrinterBackend::selectPrinter(int32_t index)
{
    const QStringList names = printers();
    // An index out of range changes nothing.
    if (index < 0 || index >= names.size())
        return;
    // The last index chooses PDF and leaves the native printer name as it was.
    if (index == names.size() - 1) {
        if (!m_pdf)
            m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_pdf = true;
        return;
    }
    // Choosing the native printer already in use keeps its settings as they are.
    if (!m_pdf && m_printer->printerName() == names[index])
        return;
    // The output file name is cleared and the format set to native, so the printer leaves PDF
    // output before the new name is set.
    m_printer->setOutputFileName(QString());
    m_printer->setOutputFormat(QPrinter::NativeFormat);
    m_printer->setPrinterName(names[index]);
    // The state is read back from the printer rather than assumed, because the printer may still
    // be on PDF after the name is set.
    m_pdf = m_printer->outputFormat() == QPrinter::PdfFormat;
}

bool QtPrinterBackend::setPaperSize(int32_t code)
{
    // A code that QPageSize does not know maps to Custom and is refused.
    const QPageSize::PageSizeId id = QPageSize::id(code);
    return id != QPageSize::Custom && m_printer->setPageSize(QPageSize(id));
}

bool QtPrinterBackend::setPaperSource(int32_t code)
{
    QPrinter::PaperSource source;
    // Codes 1 to 11 follow QPrinter's sources in order from Upper: code 1 is Upper, code 2 the
    // source after it, and so on.
    if (code >= 1 && code <= 11)
        source = static_cast<QPrinter::PaperSource>(QPrinter::Upper + code - 1);
    else if (code == 14)
        source = QPrinter::Cassette;
    else if (code == 15)
        source = QPrinter::FormSource;
    else
        return false;
    m_printer->setPaperSource(source);
    return true;
}

bool QtPrinterBackend::setPrintQuality(int32_t code)
{
    if (code < -4 || code > -1)
        return false;
    static const int dpi[] = {150, 300, 600, 1200}; // draft, low, medium, high
    // -code - 1 turns -1 into index 0 (150 dpi) and -4 into index 3 (1200 dpi).
    m_printer->setResolution(dpi[-code - 1]);
    return true;
}

bool QtPrinterBackend::setColourMode(int32_t code)
{
    if (code != 1 && code != 2)
        return false;
    m_printer->setColorMode(code == 1 ? QPrinter::GrayScale : QPrinter::Color);
    return true;
}

bool QtPrinterBackend::setOrientation(int32_t code)
{
    if (code != 1 && code != 2)
        return false;
    return m_printer->setPageOrientation(code == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
}

QSizeF QtPrinterBackend::printableTwips()
{
    // Points times 20 gives twips; for example, a paint rectangle 500 points wide is 10000 twips.
    return m_printer->pageLayout().paintRect(QPageLayout::Point).size() * 20;
}

std::unique_ptr<draw::PrintDocument> QtPrinterBackend::StartDoc(const QString &docName)
{
    QString temporary;
    if (m_pdf) {
        // With no PDF path set, no document starts.
        if (m_pdfFile.isEmpty())
            return nullptr;
        const QFileInfo target(m_pdfFile);
        // QTemporaryFile replaces the XXXXXX with a unique suffix. The file sits in the target's
        // own directory, so the later rename stays within one directory.
        QTemporaryFile file(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
        // Auto-removal is off so the file outlives this object. The document later renames or
        // removes it.
        file.setAutoRemove(false);
        if (!file.open())
            return nullptr;
        temporary = file.fileName();
        // The file is closed so that the printer writes to the path itself.
        file.close();
        m_printer->setOutputFileName(temporary);
    }
    m_printer->setDocName(docName);
    // For a device printer, temporary stays empty, which tells finish to leave files alone.
    auto document = std::make_unique<QtPrintDocument>(*m_printer, temporary, m_pdfFile);
    if (!document->begin())
        return nullptr;
    return document;
}
