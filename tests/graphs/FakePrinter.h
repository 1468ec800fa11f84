#pragma once

#include "common/drawing/PrintableWindow.h"
#include "common/drawing/RecordingSurface.h"
#include "core/WindowRegistry.h"
#include "graphs/PrinterBackend.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A printer for tests: a list of printer names (the PDF writer last), a log
// of every selection and setting as "printer 1", "paper 9", ..., and every
// document with what was drawn on its page.
class FakePrinter : public graphs::PrinterBackend {
public:
    struct Document {
        QString name;
        QString pdfFile;             // empty on a real printer
        bool sent = false;           // ended and sent (not killed)
        std::vector<draw::DrawOp> ops;
        std::vector<QString> printed() const
        {
            std::vector<QString> out;
            for (const draw::DrawOp &op : ops)
                if (op.kind == draw::DrawOp::Kind::Print)
                    out.push_back(op.text);
            return out;
        }
    };

    QStringList names{QStringLiteral("Laser"), QStringLiteral("Inkjet"), graphs::kPrintToPdf};
    int32_t selected = 0;
    QStringList log;
    // Codes the printer takes; every other code is refused (and logged).
    std::function<bool(const QString &setting, int32_t code)> accepts = [](const QString &, int32_t) { return true; };
    std::vector<Document> documents;
    QSizeF pageTwips{11000, 15000};
    // StartDoc fails (a PDF file that cannot be written).
    bool failStart = false;

    QStringList printers() override { return names; }
    void selectPrinter(int32_t index) override
    {
        selected = index;
        log << QStringLiteral("printer %1").arg(index);
    }
    bool printsToFile() override { return !names.isEmpty() && selected == names.size() - 1; }
    bool setPaperSize(int32_t code) override { return set(QStringLiteral("paper"), code); }
    bool setPaperSource(int32_t code) override { return set(QStringLiteral("tray"), code); }
    bool setPrintQuality(int32_t code) override { return set(QStringLiteral("quality"), code); }
    bool setColourMode(int32_t code) override { return set(QStringLiteral("colour"), code); }
    bool setOrientation(int32_t code) override { return set(QStringLiteral("orientation"), code); }
    QSizeF printableTwips() override { return pageTwips; }
    void setPdfFile(const QString &path) override { m_pdfFile = path; }
    std::unique_ptr<draw::PrintDocument> StartDoc(const QString &docName) override
    {
        if (failStart)
            return nullptr;
        return std::make_unique<Doc>(*this, docName, printsToFile() ? m_pdfFile : QString());
    }

    // The documents sent, by name.
    QStringList sentNames() const
    {
        QStringList out;
        for (const Document &d : documents)
            if (d.sent)
                out << d.name;
        return out;
    }

private:
    bool set(const QString &setting, int32_t code)
    {
        log << setting + QLatin1Char(' ') + QString::number(code);
        return accepts(setting, code);
    }

    class Doc : public draw::PrintDocument {
    public:
        Doc(FakePrinter &printer, const QString &name, const QString &pdfFile)
            : m_printer(printer), m_surface(static_cast<float>(printer.pageTwips.width()),
                                            static_cast<float>(printer.pageTwips.height())),
              m_name(name), m_pdfFile(pdfFile)
        {
        }
        ~Doc() override { EndDoc(); }
        draw::DrawSurface &page() override { return m_surface; }

    protected:
        bool finish(bool send) override
        {
            m_printer.documents.push_back(Document{m_name, m_pdfFile, send, m_surface.ops});
            return true;
        }

    private:
        FakePrinter &m_printer;
        draw::RecordingSurface m_surface;
        QString m_name;
        QString m_pdfFile;
    };

    QString m_pdfFile;
};

// A window that prints itself by printing its name, for the print
// commands' tests; ends or kills the document itself when told to.
class FakePrintableWindow : public ManagedWindow, public draw::PrintableWindow {
public:
    enum class Ends { No, EndsItself, Refuses };
    explicit FakePrintableWindow(QString name, Ends ends = Ends::No) : m_name(std::move(name)), m_ends(ends) {}

    void closeWindow() override {}
    void GenerateHardcopy(draw::PrintDocument &printer) override
    {
        ++hardcopies;
        printer.page().Print(m_name);
        if (m_ends == Ends::EndsItself)
            printer.EndDoc();
        else if (m_ends == Ends::Refuses)
            printer.KillDoc();
    }

    int hardcopies = 0;

private:
    QString m_name;
    Ends m_ends;
};
