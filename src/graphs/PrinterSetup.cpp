/*
 * Holds the logic of the printer settings dialog: Form_Load turns the stored printer keys into
 * list selections and option flags, and Okay_Click turns them back into codes and writes them. The
 * paper size and source tables serve both directions, so a code shows on load only if it is listed
 * there. A list entry not in a table, including "Use Windows Default", is written as -100. Nothing
 * is written unless the copy count passes.
 */
#include "graphs/PrinterSetup.h"

#include "common/MathRoutines.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/OptionWrites.h"
#include "graphs/PrinterBackend.h"
#include "graphs/PrintingSubs.h"

#include <utility>
#include <vector>

namespace graphs {

namespace {

using Choices = std::vector<std::pair<int32_t, QString>>;

// The paper sizes and sources the dialog offers, in the order its lists show
// them, with their codes.
const Choices &paperSizes()
{
    static const Choices c{{1, QStringLiteral("Letter")}, {5, QStringLiteral("Legal")}, {8, QStringLiteral("A3")},
                           {9, QStringLiteral("A4")},     {11, QStringLiteral("A5")}};
    return c;
}

const Choices &paperSources()
{
    // List order differs from code order: Middle is 3 and Lower is 2.
    static const Choices c{{1, QStringLiteral("Upper")}, {3, QStringLiteral("Middle")}, {2, QStringLiteral("Lower")}};
    return c;
}

// The list shows the stored code's choice (or "Use Windows Default")
// selected on top, then every choice and "Use Windows Default".
void fillChoices(ListControl &list, const Choices &choices, int32_t code)
{
    // A stored code missing from the table, such as 0 or 7, leaves the default entry selected.
    list.setOnly(kUseWindowsDefault);
    for (const auto &[c, text] : choices)
        if (c == code)
            list.setOnly(text);
    for (const auto &choice : choices)
        list.entries << choice.second;
    list.entries << kUseWindowsDefault;
}

// Unmatched text, the default entry among it, gives -100.
float codeOf(const Choices &choices, const QString &text)
{
    for (const auto &[c, name] : choices)
        if (name == text)
            return static_cast<float>(c);
    return -100;
}

} // namespace

PrinterSetup::PrinterSetup(AppContext &ctx, PrinterBackend &printer) : m_ctx(ctx), m_printer(printer) {}

void PrinterSetup::Form_Load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        const QStringList printers = m_printer.printers();
        const int32_t printer = printerKey(m_ctx, QStringLiteral("Printer"));
        // An index outside the current printer list, -100 among them, shows the default entry.
        PrinterToUse.setOnly(printer >= 0 && printer < printers.size() ? printers[printer] : kUseWindowsDefault);
        PrinterToUse.entries << kUseWindowsDefault << printers;

        fillChoices(Paper, paperSizes(), printerKey(m_ctx, QStringLiteral("Paper")));
        fillChoices(PaperTray, paperSources(), printerKey(m_ctx, QStringLiteral("Tray")));

        const int32_t quality = printerKey(m_ctx, QStringLiteral("Quality"));
        // Only -1 and -3 pick low and medium; any other code, such as -2, -4 or an unset 0, shows
        // high.
        QualityLow = quality == -1;
        QualityMed = quality == -3;
        QualityHigh = !QualityLow && !QualityMed;
        const int32_t colour = printerKey(m_ctx, QStringLiteral("Colour"));
        // Only 1 shows monochrome and only 1 shows portrait; every other value shows colour or
        // landscape.
        Monochrome = colour == 1;
        Colour = !Monochrome;
        const int32_t orientation = printerKey(m_ctx, QStringLiteral("Orientation"));
        Portrait = orientation == 1;
        Landscape = !Portrait;
        const int32_t copies = printerKey(m_ctx, QStringLiteral("Copies"));
        // A stored count outside 1 to 99, such as an unset 0, shows 1.
        NumCopies = copies >= 1 && copies <= 99 ? QString::number(copies) : QStringLiteral("1");
    });
}

bool PrinterSetup::Okay_Click()
{
    bool closes = false;
    trapErrors(m_ctx, "Okay_Click", [&] {
        QString typed = NumCopies;
        // Fractions pass the check: 2.5 is accepted and written as 2.5.
        const double copies = kv::GetVal(typed);
        if (copies < 1 || copies > 99) {
            NormOkOnly(m_ctx, QStringLiteral("An invalid number of copies has been specified"));
            return;
        }
        // Of two printers with the same name the later index is the one kept.
        float printer = -100;
        const QStringList printers = m_printer.printers();
        for (qsizetype i = 0; i < printers.size(); ++i)
            if (printers[i] == PrinterToUse.text())
                printer = static_cast<float>(i);
        // When no button of a group is set, the group falls back to high quality, colour and
        // landscape, the same as the load defaults.
        const float quality = QualityHigh ? -4 : QualityMed ? -3 : QualityLow ? -1 : -4;
        const float colour = Colour ? 2 : Monochrome ? 1 : 2;
        const float orientation = Landscape ? 2 : Portrait ? 1 : 2;
        const std::vector<ConfigSetting> keys{
            {QStringLiteral("Copies"), static_cast<float>(copies)},
            {QStringLiteral("Printer"), printer},
            {QStringLiteral("Paper"), codeOf(paperSizes(), Paper.text())},
            {QStringLiteral("Tray"), codeOf(paperSources(), PaperTray.text())},
            {QStringLiteral("Quality"), quality},
            {QStringLiteral("Colour"), colour},
            {QStringLiteral("Orientation"), orientation},
        };
        // All seven keys go in one write; on failure the user is told and the dialog stays open.
        if (!SetConfigs(m_ctx, m_ctx.paths.AnalysisCfgPath, keys)) {
            TellConfigNotWritten(m_ctx);
            return;
        }
        closes = true;
    });
    return closes;
}

} // namespace graphs
