/*
 * Tests the printer setup dialog's logic: Form_Load fills three lists and seven option flags from
 * the keys stored in the analysis config, and Okay_Click checks the copies text, writes the keys
 * back and reports whether it did. The fake printer offers "Laser", "Inkjet" and "Print to PDF"
 * unless a test replaces its names. Each list shows the stored choice as its top entry, ahead of
 * its fixed entries, and tests select entries by position to control what OK writes. The fixture's
 * get helper reads a key back, and a key never written reads as 0.
 */
#include "FakePrinter.h"

#include "core/ConfigFiles.h"
#include "graphs/PrinterSetup.h"
#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

using graphs::PrinterSetup;

namespace {

class PrinterSetupTest : public ::testing::Test {
protected:
    TestContext t;
    FakePrinter printer; // "Laser", "Inkjet", "Print to PDF"

    AppContext &ctx() { return t.ctx(); }
    void key(const QString &name, float value)
    {
        ASSERT_TRUE(SetConfig(ctx(), ctx().paths.AnalysisCfgPath, name, value));
    }
    float get(const char *name) { return GetConfig(ctx(), ctx().paths.AnalysisCfgPath, QString::fromLatin1(name)); }
    // The option buttons that are on, by name.
    static QString options(const PrinterSetup &s)
    {
        QStringList on;
        const std::pair<bool, const char *> all[] = {
            {s.QualityLow, "Low"},       {s.QualityMed, "Medium"},       {s.QualityHigh, "High"},
            {s.Monochrome, "Monochrome"}, {s.Colour, "Colour"},           {s.Portrait, "Portrait"},
            {s.Landscape, "Landscape"}};
        for (const auto &[value, name] : all)
            if (value)
                on << QString::fromLatin1(name);
        return on.join(' ');
    }
};

} // namespace

// What the dialog shows for stored keys (none: the first printer and the
// defaults).
TEST_F(PrinterSetupTest, LoadShowsTheKeys)
{
    struct Case {
        std::vector<std::pair<QString, float>> keys;
        QString printer, paper, tray, options, copies;
    };
    // The table maps each code to what is shown: Copies 2.5 shows 2 and 3.5 shows 4. Printer 3,
    // past the three printers, and -100 show "Use Windows Default", as do Paper 2 and Tray 4.
    // Quality -2, Colour 3 and Orientation 0 fall back to High, Colour and Landscape.
    const Case cases[] = {
        {{}, "Laser", "Use Windows Default", "Use Windows Default", "High Colour Landscape", "1"},
        {{{"Printer", 1}, {"Paper", 9}, {"Tray", 3}, {"Quality", -1}, {"Colour", 1}, {"Orientation", 1}, {"Copies", 2.5f}},
         "Inkjet", "A4", "Middle", "Low Monochrome Portrait", "2"},
        {{{"Printer", 2}, {"Paper", 11}, {"Tray", 2}, {"Quality", -3}, {"Colour", 2}, {"Orientation", 2}, {"Copies", 99}},
         "Print to PDF", "A5", "Lower", "Medium Colour Landscape", "99"},
        // A printer removed since; codes the dialog does not write.
        {{{"Printer", 3}, {"Paper", 2}, {"Tray", 4}, {"Quality", -2}, {"Colour", 3}, {"Orientation", 0}, {"Copies", 100}},
         "Use Windows Default", "Use Windows Default", "Use Windows Default", "High Colour Landscape", "1"},
        {{{"Printer", -100}, {"Paper", 1}, {"Tray", 1}, {"Quality", -4}, {"Copies", 3.5f}},
         "Use Windows Default", "Letter", "Upper", "High Colour Landscape", "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer.toStdString());
        // The config is emptied before each case so keys left by the previous case do not carry
        // over.
        QFile f(ctx().paths.AnalysisCfgPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.close();
        for (const auto &[k, v] : c.keys)
            key(k, v);
        PrinterSetup s(ctx(), printer);
        s.Form_Load();
        // The top entry repeats the loaded choice ahead of the fixed list, and it is always the
        // one selected.
        EXPECT_EQ(s.PrinterToUse.entries,
                  (QStringList{c.printer, "Use Windows Default", "Laser", "Inkjet", "Print to PDF"}));
        EXPECT_EQ(s.PrinterToUse.selected, 0);
        EXPECT_EQ(s.Paper.entries, (QStringList{c.paper, "Letter", "Legal", "A3", "A4", "A5", "Use Windows Default"}));
        EXPECT_EQ(s.PaperTray.entries, (QStringList{c.tray, "Upper", "Middle", "Lower", "Use Windows Default"}));
        EXPECT_EQ(s.Paper.selected, 0);
        EXPECT_EQ(s.PaperTray.selected, 0);
        EXPECT_EQ(options(s), c.options);
        EXPECT_EQ(s.NumCopies, c.copies);
    }
}

// OK writes the seven keys, last in the file in their order.
TEST_F(PrinterSetupTest, OkWritesTheSevenKeys)
{
    struct Case {
        int printerEntry, paperEntry, trayEntry;
        bool low, med, high, mono, colour, portrait, landscape;
        QString copies;
        std::vector<float> written; // Copies, Printer, Paper, Tray, Quality, Colour, Orientation
    };
    // Printer entry 3 is Inkjet and stores 1, entry 1 stores -100 and entry 4, the PDF entry,
    // stores 2. Paper entry 3 is A3 and stores 8. With no option set, Quality -4, Colour 2 and
    // Orientation 2 are written. Copies are stored as typed, so "2,5" gives 2.5.
    const Case cases[] = {
        // Entries by place: the top one (the loaded choice), then the lists'
        // fixed order. The first row keeps what loaded without keys.
        {0, 0, 0, false, false, true, false, true, false, true, "1", {1, 0, -100, -100, -4, 2, 2}},
        {3, 3, 2, true, false, false, true, false, true, false, "2,5", {2.5f, 1, 8, 3, -1, 1, 1}},
        {1, 1, 1, false, true, false, false, true, false, true, "99", {99, -100, 1, 1, -3, 2, 2}},
        {4, 6, 4, false, false, false, false, false, false, false, "1.5", {1.5f, 2, -100, -100, -4, 2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.copies.toStdString());
        // The unrelated key gives the file an earlier line, so the check below shows that the
        // seven keys come after it.
        key("Unrelated", 5);
        PrinterSetup s(ctx(), printer);
        s.Form_Load();
        s.PrinterToUse.selected = c.printerEntry;
        s.Paper.selected = c.paperEntry;
        s.PaperTray.selected = c.trayEntry;
        s.QualityLow = c.low;
        s.QualityMed = c.med;
        s.QualityHigh = c.high;
        s.Monochrome = c.mono;
        s.Colour = c.colour;
        s.Portrait = c.portrait;
        s.Landscape = c.landscape;
        s.NumCopies = c.copies;
        EXPECT_TRUE(s.Okay_Click());
        const QStringList names{"Copies", "Printer", "Paper", "Tray", "Quality", "Colour", "Orientation"};
        for (int i = 0; i < names.size(); ++i)
            EXPECT_FLOAT_EQ(get(names[i].toLatin1().constData()), c.written[size_t(i)]) << names[i].toStdString();
        QFile f(ctx().paths.AnalysisCfgPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The last seven lines must start with the quoted key names, in the order Copies through
        // Orientation.
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        ASSERT_GE(lines.size(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_TRUE(lines[lines.size() - 7 + i].startsWith("\"" + names[i].toLatin1() + "\""));
    }
    // No prompt for any case: "2,5" and "1.5" both pass the copies check.
    EXPECT_TRUE(t.prompts().shown.isEmpty());
}

TEST_F(PrinterSetupTest, RefusedCopiesWriteNothing)
{
    // 99.5 is refused although 1.5 is accepted above; each refusal shows the notice, returns false
    // and writes no key, so Copies and Orientation still read 0.
    for (const char *typed : {"0", "100", "", "many", "-3", "99.5"}) {
        SCOPED_TRACE(typed);
        t.prompts().shown.clear();
        PrinterSetup s(ctx(), printer);
        s.Form_Load();
        s.NumCopies = QString::fromLatin1(typed);
        EXPECT_FALSE(s.Okay_Click());
        EXPECT_EQ(t.prompts().texts(), QStringList{"An invalid number of copies has been specified"});
        EXPECT_EQ(get("Copies"), 0);
        EXPECT_EQ(get("Orientation"), 0);
    }
}

// Two printers of one name: the later index is stored.
TEST_F(PrinterSetupTest, SameNameTakesTheLaterIndex)
{
    // Two printers share one name; after loading, OK stores index 1, the later one.
    printer.names = QStringList{"Office", "Office", graphs::kPrintToPdf};
    PrinterSetup s(ctx(), printer);
    s.Form_Load();
    EXPECT_EQ(s.PrinterToUse.text(), "Office");
    EXPECT_TRUE(s.Okay_Click());
    EXPECT_EQ(get("Printer"), 1);
}
