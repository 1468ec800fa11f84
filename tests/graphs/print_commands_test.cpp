/*
 * Tests the two print commands, printing the current graph and printing every open chart window,
 * against a fake printer that records each setting applied to it and each document it receives.
 * Each test writes numeric keys into the analysis config through SetConfig, runs a command, then
 * compares the printer's log and documents, the prompts shown and the progress events recorded by
 * the test context. The print helper always passes the document name "Graph 1", while Print All
 * names each document after the window's kind and, for slot lists, its slot number. Windows are
 * placed in the registry's slot lists or registered by form name before Print All, and released or
 * unregistered afterwards.
 */
#include "FakePrinter.h"

#include "core/ConfigFiles.h"
#include "graphs/PrintingSubs.h"
#include "support/TestContext.h"

#include <QLocale>
#include <gtest/gtest.h>

using graphs::PrintAllCurrentObjects;
using graphs::PrintTheCurrentGraph;

namespace {

class PrintCommands : public ::testing::Test {
protected:
    TestContext t;
    FakePrinter printer;

    AppContext &ctx() { return t.ctx(); }
    // On failure ASSERT_TRUE returns only from this helper; the failure is recorded and the
    // calling test carries on.
    void key(const char *name, float value)
    {
        ASSERT_TRUE(SetConfig(ctx(), ctx().paths.AnalysisCfgPath, QString::fromLatin1(name), value));
    }
    // A null window is allowed and is how the nothing-to-print notice is reached.
    void print(draw::PrintableWindow *w) { PrintTheCurrentGraph(ctx(), printer, w, QStringLiteral("Graph 1")); }
    // Print All's log and documents only.
    void printAll()
    {
        // The log is cleared so that a later check sees only the settings Print All applied;
        // documents are left for the caller to clear.
        printer.log.clear();
        PrintAllCurrentObjects(ctx(), printer);
    }
};

} // namespace

// With an empty printer list, Print, Print All and the setup command each show a notice instead of
// acting; the setup notice has different wording from the two print notices.
TEST_F(PrintCommands, NoticesWithoutPrinterOrWithNothingToPrint)
{
    FakePrintableWindow w(QStringLiteral("w"));
    printer.names.clear();
    print(&w);
    printAll();
    bool opened = false;
    // The callback stands in for opening the setup dialog, so it must not run while no printer
    // exists.
    graphs::SetUpPrinter(ctx(), printer, [&] { opened = true; });
    EXPECT_EQ(t.prompts().texts(), (QStringList{"There are no windows printers available/installed",
                                                "There are no windows printers available/installed",
                                                "There are no printers available/installed"}));
    EXPECT_FALSE(opened);
    EXPECT_EQ(w.hardcopies, 0);
    // Joining the events and searching for "wait: " shows that neither command got as far as the
    // please-wait stage.
    EXPECT_FALSE(t.services().progress.events.join(",").contains("wait: "));

    t.prompts().shown.clear();
    // A list that holds only the PDF entry still counts as having a printer, so the next checks
    // reach the window test and the dialog.
    printer.names = QStringList{graphs::kPrintToPdf};
    print(nullptr);
    EXPECT_EQ(t.prompts().texts(), QStringList{"Please select something to print"});
    EXPECT_TRUE(printer.documents.empty());
    graphs::SetUpPrinter(ctx(), printer, [&] { opened = true; });
    EXPECT_TRUE(opened);
}

// Copies: the key rounded half to even, 1 outside 1 to 99; every copy a
// whole document with its own footer line.
TEST_F(PrintCommands, CopiesAreWholeDocuments)
{
    // The no-key case runs first, before any Copies key has been written; after that, each case
    // overwrites the previous value.
    struct Case {
        float copies; // < -1000: no key
        int documents;
    };
    // 0 and 100 fall outside 1..99 and give one copy; 2.5 rounds down to 2 and 3.5 rounds up to 4,
    // both to the even neighbour.
    for (const Case c : {Case{-1e6f, 1}, {0, 1}, {2.5f, 2}, {3.5f, 4}, {99, 99}, {100, 1}}) {
        SCOPED_TRACE(c.copies);
        if (c.copies > -1000)
            key("Copies", c.copies);
        printer.documents.clear();
        FakePrintableWindow w(QStringLiteral("Graph picture"));
        print(&w);
        ASSERT_EQ(static_cast<int>(printer.documents.size()), c.documents);
        for (const auto &d : printer.documents) {
            EXPECT_TRUE(d.sent);
            EXPECT_EQ(d.name, "Graph 1");
            // The footer line is printed first and the window's own content follows it.
            EXPECT_EQ(d.printed(), (std::vector<QString>{graphs::attributionLine(ctx()), "Graph picture"}));
        }
    }
    // Each Print call gives one wait and unwait pair whatever the number of copies, so the six
    // cases give six pairs.
    EXPECT_EQ(t.services().progress.events,
              (QStringList{}) << "wait: Printing Current Graph Or Table" << "unwait"
                              << "wait: Printing Current Graph Or Table" << "unwait"
                              << "wait: Printing Current Graph Or Table" << "unwait"
                              << "wait: Printing Current Graph Or Table" << "unwait"
                              << "wait: Printing Current Graph Or Table" << "unwait"
                              << "wait: Printing Current Graph Or Table" << "unwait");
}

TEST_F(PrintCommands, FooterLineNamesTheProjectInTheLocalesShortFormats)
{
    FakePrintableWindow w(QStringLiteral("x"));
    print(&w);
    ASSERT_EQ(printer.documents.size(), 1u);
    // The footer is the first drawing operation of the document, placed at the page origin.
    const draw::DrawOp &footer = printer.documents[0].ops.at(0);
    EXPECT_EQ(footer.kind, draw::DrawOp::Kind::Print);
    EXPECT_EQ(footer.x1, 0);
    EXPECT_EQ(footer.y1, 0);
    EXPECT_EQ(footer.fontName, "Microsoft Sans Serif");
    EXPECT_EQ(footer.fontSize, 7);
    // The default locale and the context's fixed clock make the expected date and time text
    // repeatable.
    const QLocale locale;
    const QDateTime now = t.services().clock.fixedNow;
    EXPECT_EQ(footer.text, QStringLiteral("Velmora data logging suite, Generated on ") +
                               locale.toString(now.date(), QLocale::ShortFormat) + ", " +
                               locale.toString(now.time(), QLocale::ShortFormat));
}

// Each key against what Print and Print All hand the printer.
TEST_F(PrintCommands, PreparationPerKey)
{
    // A value below -1000 means the config file is emptied instead of a key being written.
    struct Case {
        const char *key;
        float value; // < -1000: no key
        QStringList print;
        QStringList printAll;
    };
    // Print accepts narrower ranges than Print All: Paper 42 and 0, Tray 15 and -49, Quality -5,
    // Colour 3 and Orientation -100 reach the printer only through Print All. A missing or zero
    // Quality, a missing Colour and a missing Orientation each send a fixed value.
    const Case cases[] = {
        {"Printer", -1e6f, {"printer 0"}, {"printer 0"}},
        {"Printer", 1, {"printer 1"}, {"printer 1"}},
        {"Printer", 3, {}, {}}, // as many as the list holds: the printer in use stays
        {"Printer", -100, {}, {}},
        {"Paper", 9, {"paper 9"}, {"paper 9"}},
        {"Paper", 41, {"paper 41"}, {"paper 41"}},
        {"Paper", 42, {}, {"paper 42"}},
        {"Paper", 0, {}, {"paper 0"}},
        {"Paper", -100, {}, {}},
        {"Tray", 14, {"tray 14"}, {"tray 14"}},
        {"Tray", 15, {}, {"tray 15"}},
        {"Tray", -49, {}, {"tray -49"}},
        {"Tray", -50, {}, {}},
        {"Quality", -4, {"quality -4"}, {"quality -4"}},
        {"Quality", -5, {}, {"quality -5"}},
        {"Quality", 0, {"quality -4"}, {"quality -4"}}, // 0: never stored; as the dialog shows it
        {"Quality", -1e6f, {"quality -4"}, {"quality -4"}},
        {"Colour", 2, {"colour 2"}, {"colour 2"}},
        {"Colour", 3, {}, {"colour 3"}},
        {"Colour", -1e6f, {"colour 2"}, {"colour 2"}},
        {"Orientation", 1, {"orientation 1"}, {"orientation 1"}},
        {"Orientation", -100, {}, {"orientation -100"}},
        {"Orientation", -1e6f, {"orientation 2"}, {"orientation 2"}},
    };
    const QStringList others{"Printer", "Paper", "Tray", "Quality", "Colour", "Orientation"};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(c.key).arg(c.value).toStdString());
        // Every other key at a value neither command applies.
        for (const QString &k : others)
            key(k.toLatin1().constData(), k == "Paper" || k == "Tray" || k == "Printer" ? -100 : 7);
        const QString name = QString::fromLatin1(c.key);
        if (c.value > -1000) {
            key(c.key, c.value);
        } else { // no key at all
            QFile f(ctx().paths.AnalysisCfgPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        // Keeps the log lines that start with the key's lowercased name, so Paper = 9 leaves
        // "paper 9".
        const auto only = [&](const QStringList &log) {
            QStringList out;
            for (const QString &l : log)
                if (l.startsWith(name.toLower()))
                    out << l;
            return out;
        };
        FakePrintableWindow w(QStringLiteral("w"));
        printer.log.clear();
        print(&w);
        EXPECT_EQ(only(printer.log), c.print);

        FakePrintableWindow graph(QStringLiteral("g"));
        // A graph in slot 1 gives Print All a window to print; releasing it afterwards leaves slot
        // 1 free for the next case.
        ctx().windows.GraphWindows.take(1, &graph);
        printAll();
        ctx().windows.GraphWindows.release(1);
        EXPECT_EQ(only(printer.log), c.printAll);
        // One hardcopy in every case shows that Print All prints the window even when it applies
        // none of the settings.
        EXPECT_EQ(graph.hardcopies, 1);
    }
}

// A refused setting leaves the printer as it was and printing goes on.
TEST_F(PrintCommands, PrintAllPassesOverRefusedSettings)
{
    key("Paper", 0);
    key("Colour", 0);
    // The fake refuses every code not above zero, so both stored zeros are turned down, yet the
    // document is still sent.
    printer.accepts = [](const QString &, int32_t code) { return code > 0; };
    FakePrintableWindow graph(QStringLiteral("g"));
    ctx().windows.GraphWindows.take(1, &graph);
    printAll();
    EXPECT_EQ(printer.sentNames(), QStringList{"Graph 1"});
}

// Bar charts, graphs (each in slot order, free slots skipped), the track
// map, the measurement table; copies of one window in a row; a window
// closed while events ran is passed over.
TEST_F(PrintCommands, PrintAllOrder)
{
    // Two copies make every window appear twice in a row in the sent names.
    key("Copies", 2);
    FakePrintableWindow bar2(QStringLiteral("bar 2")), bar3(QStringLiteral("bar 3")), graph1(QStringLiteral("graph 1")),
        graph2(QStringLiteral("graph 2")), map(QStringLiteral("map")), table(QStringLiteral("table"));
    WindowRegistry &w = ctx().windows;
    // Slots are filled out of order, and the table is registered before the map, to show that the
    // print order comes from slot order and window kind, not from the order of insertion.
    w.BarChartWindows.resetTo(3);
    w.BarChartWindows.take(3, &bar3);
    w.BarChartWindows.take(2, &bar2);
    w.GraphWindows.resetTo(2);
    w.GraphWindows.take(2, &graph2);
    w.GraphWindows.take(1, &graph1);
    w.registerWindow(QStringLiteral("frmTrackMeasurements"), &table);
    w.registerWindow(QStringLiteral("frmTrackMap"), &map);
    // Graph 2 closes during the events after bar chart 3.
    int yields = 0;
    // The second yield releases graph 2 before its turn, so it gets no wait event and no hardcopy.
    t.services().events.onYield = [&] {
        if (++yields == 2)
            w.GraphWindows.release(2);
    };
    printAll();
    EXPECT_EQ(printer.sentNames(), (QStringList{"Bar Chart 2", "Bar Chart 2", "Bar Chart 3", "Bar Chart 3",
                                                "Graph 1", "Graph 1", "Track Map", "Track Map",
                                                "Measurements Table", "Measurements Table"}));
    EXPECT_EQ(graph2.hardcopies, 0);
    // Document 4 is the first copy of Graph 1 and ends with that window's content.
    EXPECT_EQ(printer.documents[4].printed().back(), "graph 1");
    // Print All shows one opening wait, one wait per window printed and a single unwait at the
    // end.
    EXPECT_EQ(t.services().progress.events,
              (QStringList{"wait: Printing All Current Objects", "wait: Printing Bar Chart 2",
                           "wait: Printing Bar Chart 3", "wait: Printing Graph 1", "wait: Printing Track Map",
                           "wait: Printing Measurements Table", "unwait"}));

    // Only closed windows behind the lists: nothing, and the wait is over.
    w.BarChartWindows.resetTo(3);
    // Resetting the lists and unregistering both forms leaves nothing to print; the wait must not
    // be left showing.
    w.GraphWindows.resetTo(2);
    w.unregisterWindow(QStringLiteral("frmTrackMap"), &map);
    w.unregisterWindow(QStringLiteral("frmTrackMeasurements"), &table);
    printer.documents.clear();
    printAll();
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_FALSE(t.services().progress.pleaseWaitShown);
}

// A window that ends its document itself gets it sent once per copy; one
// that refuses ends the job: no further copy and no page with only the
// footer.
TEST_F(PrintCommands, WindowsThatEndTheDocumentThemselves)
{
    key("Copies", 3);
    // A window that ends its own document is asked once per copy, and each of those documents is
    // sent.
    FakePrintableWindow ends(QStringLiteral("table"), FakePrintableWindow::Ends::EndsItself);
    print(&ends);
    EXPECT_EQ(ends.hardcopies, 3);
    EXPECT_EQ(printer.sentNames(), (QStringList{"Graph 1", "Graph 1", "Graph 1"}));

    printer.documents.clear();
    FakePrintableWindow refuses(QStringLiteral("big table"), FakePrintableWindow::Ends::Refuses);
    // A refusing window is asked once, and its one document is left unsent with no further copy.
    print(&refuses);
    EXPECT_EQ(refuses.hardcopies, 1);
    ASSERT_EQ(printer.documents.size(), 1u);
    EXPECT_FALSE(printer.documents[0].sent);

    // In Print All the next window prints as usual.
    printer.documents.clear();
    FakePrintableWindow after(QStringLiteral("map"));
    // The refusing window in bar chart slot 1 is asked again, and the map after it still gets all
    // three copies.
    ctx().windows.BarChartWindows.take(1, &refuses);
    ctx().windows.registerWindow(QStringLiteral("frmTrackMap"), &after);
    printAll();
    EXPECT_EQ(refuses.hardcopies, 2);
    EXPECT_EQ(printer.sentNames(), (QStringList{"Track Map", "Track Map", "Track Map"}));
}

// The last entry of the list writes PDF files: Print asks for a file (once,
// whatever the copies), Print All for a folder taking one file per window.
TEST_F(PrintCommands, PrintToPdf)
{
    // Printer 2 picks the third entry of the fake's default list, the PDF entry.
    key("Printer", 2);
    key("Copies", 2);
    FakePrintableWindow w(QStringLiteral("w"));
    // The save prompt has no queued answer here, which counts as cancelling, so nothing is
    // printed.
    print(&w); // cancelled
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_EQ(t.prompts().shown, QStringList{"save: Print to PDF"});

    t.prompts().saveResults.push_back(QStringLiteral("/tmp/out/lap"));
    print(&w);
    ASSERT_EQ(printer.documents.size(), 1u);
    // ".pdf" is appended to the chosen name, and the printer's folder becomes the folder of that
    // file.
    EXPECT_EQ(printer.documents[0].pdfFile, "/tmp/out/lap.pdf");
    EXPECT_EQ(printer.pdfFolder, "/tmp/out");

    printer.documents.clear();
    FakePrintableWindow graph(QStringLiteral("g")), map(QStringLiteral("m"));
    ctx().windows.GraphWindows.take(1, &graph);
    ctx().windows.registerWindow(QStringLiteral("frmTrackMap"), &map);
    t.prompts().folderResults.push_back(QStringLiteral("/tmp/all"));
    printAll();
    ASSERT_EQ(printer.documents.size(), 2u);
    // Print All asks for a folder only once and names each file after the window's document name.
    EXPECT_EQ(printer.documents[0].pdfFile, "/tmp/all/Graph 1.pdf");
    EXPECT_EQ(printer.documents[1].pdfFile, "/tmp/all/Track Map.pdf");
    EXPECT_EQ(t.prompts().shown.count("folder: Print All to PDF"), 1);

    // A file that cannot be written is told, and nothing more is printed.
    printer.documents.clear();
    // The fake now fails to start a document; the notice is shown once and the remaining windows
    // are skipped.
    printer.failStart = true;
    t.prompts().folderResults.push_back(QStringLiteral("/tmp/all"));
    printAll();
    EXPECT_TRUE(printer.documents.empty());
    EXPECT_EQ(t.prompts().texts().back(), "File has been locked by another program or is otherwise inaccessible");
    EXPECT_EQ(t.prompts().texts().count("File has been locked by another program or is otherwise inaccessible"), 1);
}
