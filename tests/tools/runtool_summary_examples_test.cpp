// The summary run files of examples/ through runtool --summary, each cell
// against the value the files' writer recorded beside them (.truth.txt), so
// the decoder is checked by an encoder written apart from it.
#include "RunToolHarness.h"
#include "results/SummaryRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const QString kExamples = QStringLiteral(VELMORA_EXAMPLES);

// key=value lines; a value is a number and its unit, or a text.
QMap<QString, QString> readTruth(const QString &name)
{
    QFile f(kExamples + QLatin1Char('/') + name + QStringLiteral(".truth.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QMap<QString, QString> truth;
    // Each line splits at its first '='; lines without one, or with '=' first, are skipped, and a
    // repeated key keeps its last value. Trimming drops a trailing '\r' from CRLF files. A file
    // that fails to open only records a failure, so the empty map makes each later lookup fail on
    // its own.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            truth[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1)).trimmed();
    }
    return truth;
}

struct Value {
    double number = 0;
    QString unit;
};

// Splits at the first blank: "13.43 s" gives {13.43, "s"}, while "0.85" with no blank gives {0.85,
// ""}. Text that is not a number fails the expectation and yields 0.
Value split(const QString &text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    bool ok = false;
    Value v{text.left(blank < 0 ? text.size() : blank).toDouble(&ok), blank < 0 ? QString() : text.mid(blank + 1)};
    EXPECT_TRUE(ok) << "not a number: " << text.toStdString();
    return v;
}

// A value of the truth as the grid shows it: metres in km.
Value shown(const QString &truth)
{
    // Only metres are rescaled: "402 m" becomes {0.402, "km"}; every other unit passes through
    // unchanged.
    Value v = split(truth);
    if (v.unit == QLatin1String("m"))
        return {v.number / 1000, QStringLiteral("km")};
    return v;
}

void expectCell(const QString &cell, const Value &expected, bool zeroIsNA, const std::string &what)
{
    // For fields where the writer's exact zero means nothing was measured, the grid shows "N/A"
    // instead of a number.
    if (zeroIsNA && expected.number == 0) {
        EXPECT_EQ(cell, QStringLiteral("N/A")) << what;
        return;
    }
    const Value got = split(cell);
    // The tolerance is relative, with a floor of 1: an expected 13.43 allows 1.343e-8, and an
    // expected 0.5 allows 1e-9.
    EXPECT_NEAR(got.number, expected.number, 1e-9 * std::max(1.0, std::fabs(expected.number))) << what;
    EXPECT_EQ(got.unit, expected.unit) << what << ": " << cell.toStdString();
}

// One grid of runtool's output: its heading line and its cells.
struct ShownRun {
    QString header;
    std::vector<QStringList> rows;
    // Out-of-range cells read as an empty string, so a grid that is too short fails its
    // comparisons instead of indexing past the end.
    QString cell(int r, int c) const { return r < int(rows.size()) && c < rows[r].size() ? rows[r][c] : QString(); }
};

// A block starts at the first non-empty line, which becomes its header, and ends at the next empty
// line. Lines such as "\t" are not empty, so separator rows inside a grid stay as rows and keep
// the row numbers below them in place.
std::vector<ShownRun> readBlocks(const QByteArray &out)
{
    std::vector<ShownRun> runs;
    bool inRun = false;
    for (const QString &line : QString::fromUtf8(out).split(QStringLiteral("\r\n"))) {
        if (!inRun) {
            if (line.isEmpty())
                continue;
            runs.push_back({line, {}});
            inRun = true;
        } else if (line.isEmpty()) {
            inRun = false;
        } else {
            runs.back().rows.push_back(line.split(QLatin1Char('\t')));
        }
    }
    return runs;
}

// Row and column count from the first line under the header. The key names a truth entry, and
// zeroIsNA is passed on to expectCell.
struct CellKey {
    int row, col;
    std::string key;
    bool zeroIsNA;
};

void expectCells(const ShownRun &run, const QMap<QString, QString> &truth, const std::vector<CellKey> &cells)
{
    for (const CellKey &c : cells) {
        const QString key = QString::fromStdString(c.key);
        // A failing ASSERT here returns from expectCells only, so the remaining cells of the list
        // go unchecked.
        ASSERT_TRUE(truth.contains(key)) << c.key;
        expectCell(run.cell(c.row, c.col), shown(truth[key]), c.zeroIsNA, c.key);
    }
}

// Four power rows, then the separator at top + 4, then four G rows. With top 14 these are rows
// 14–17 and 19–22.
std::vector<CellKey> peakCells(int top)
{
    return {{top, 1, "PeakPower", false},          {top + 1, 1, "PeakPowerSpeed", false},
            {top + 2, 1, "PeakPowerTime", false},  {top + 3, 1, "PeakPowerDistance", false},
            {top + 5, 1, "PeakG", false},          {top + 6, 1, "PeakGSpeed", false},
            {top + 7, 1, "PeakGTime", false},      {top + 8, 1, "PeakGDistance", false}};
}

QString number(const QMap<QString, QString> &truth, const char *key)
{
    // Labels show bare numbers with up to seven significant digits: "402 m" gives "402", and
    // "13.43 s" gives "13.43".
    return QString::number(split(truth[QString::fromLatin1(key)]).number, 'g', 7);
}

void checkQuarterMile(const ShownRun &run, const QMap<QString, QString> &truth)
{
    // The second tab field of the header is "<stage 4 time> @ <stage 4 speed>".
    EXPECT_EQ(run.header.section(QLatin1Char('\t'), 1),
              number(truth, "Stage4.Time") + QStringLiteral(" @ ") + number(truth, "Stage4.Speed"));
    ASSERT_EQ(run.rows.size(), 24u);
    // Reaction time and roll-out can be unmeasured, so a zero in them must read "N/A".
    std::vector<CellKey> cells = {{2, 1, "ReactionTime", true},
                                  {3, 1, "RollOut.Time", true},
                                  {3, 2, "RollOut.Speed", true},
                                  {3, 3, "RollOut.G", true}};
    // Stage i sits in row 3 + i, so stages 1–4 fill rows 4–7, with time, speed and g in columns
    // 1–3.
    for (int i = 1; i <= 4; ++i)
        for (auto [col, field] : {std::pair{1, ".Time"}, {2, ".Speed"}, {3, ".G"}})
            cells.push_back({3 + i, col, "Stage" + std::to_string(i) + field, false});
    // The two speed stages fill rows 10 and 11; their zeros also show as "N/A".
    for (int i = 1; i <= 2; ++i)
        for (auto [col, field] : {std::pair{1, ".Time"}, {2, ".Distance"}, {3, ".G"}})
            cells.push_back({9 + i, col, "SpeedStage" + std::to_string(i) + field, true});
    for (const CellKey &c : peakCells(14))
        cells.push_back(c);
    expectCells(run, truth, cells);
    // The label of the stage 4 row depends on the record's speed unit: "402 m" when metric, "1/4
    // Mile" otherwise.
    const bool metric = truth["SpeedInKph"] == QLatin1String("1");
    EXPECT_EQ(run.cell(7, 0), metric ? QStringLiteral("402 m") : QStringLiteral("1/4 Mile"));
}

void checkOverDistance(const ShownRun &run, const QMap<QString, QString> &truth)
{
    EXPECT_EQ(run.header.section(QLatin1Char('\t'), 1),
              number(truth, "TargetDistance") + QStringLiteral(" in ") + number(truth, "TimeTaken"));
    ASSERT_EQ(run.rows.size(), 15u);
    // The first cell holds the target distance converted to km, with no unit: "402 m" is expected
    // as 0.402. The comparison is exact.
    const Value distance = shown(truth["TargetDistance"]);
    EXPECT_EQ(split(run.cell(0, 1)).number, distance.number);
    EXPECT_EQ(split(run.cell(0, 1)).unit, QString()) << "the distance has no unit";
    std::vector<CellKey> cells = {{2, 1, "FinalSpeed", false}, {3, 1, "TimeTaken", false}, {4, 1, "ReactionTime", false}};
    // Peaks start at row 6, so they fill rows 6–9 and 11–14, inside the 15 rows.
    for (const CellKey &c : peakCells(6))
        cells.push_back(c);
    expectCells(run, truth, cells);
}

void checkBetweenSpeeds(const ShownRun &run, const QMap<QString, QString> &truth)
{
    EXPECT_EQ(run.header.section(QLatin1Char('\t'), 1), number(truth, "StartSpeed") + QStringLiteral(" - ") +
                                                            number(truth, "EndSpeed") + QStringLiteral(" in ") +
                                                            number(truth, "TotalTime"));
    const int n = truth["StepCount"].toInt();
    ASSERT_GT(n, 0);
    // The grid grows by three rows per step, for its step row, its time row and its distance row.
    // Row 0 is n + 5 columns wide.
    ASSERT_EQ(run.rows.size(), size_t(29 + 3 * n));
    EXPECT_EQ(int(run.rows[0].size()), n + 5);
    std::vector<CellKey> cells = {{0, 1, "StartSpeed", false}, {1, 1, "EndSpeed", false}, {2, 1, "TotalTime", false}};
    for (const CellKey &c : peakCells(4))
        cells.push_back(c);
    expectCells(run, truth, cells);

    // Index 0 of each list is the run's start (0 s, distance 0, start speed) and index i is step
    // i. A stretch from step k to step m is then the difference between entries m and k.
    const Value start = split(truth["StartSpeed"]);
    std::vector<Value> time{{0, QStringLiteral("s")}}, distance{{0, QString()}}, speed{start};
    for (int i = 1; i <= n; ++i) {
        const QString block = QStringLiteral("StepBlock%1.").arg(i);
        auto at = [&](const char *field) { return truth[block + QLatin1String(field)]; };
        const std::string what = block.toStdString();
        time.push_back(split(at("Time")));
        distance.push_back(split(at("Distance")));
        speed.push_back(split(at("Speed")));
        // Step rows begin at row 17. Each label runs from the start speed to that step's speed,
        // both in the start speed's unit.
        EXPECT_EQ(run.cell(16 + i, 0), QStringLiteral("From %1 %2 To %3 %2")
                                           .arg(number(truth, "StartSpeed"), start.unit,
                                                QString::number(speed.back().number, 'g', 7)))
            << what;
        expectCell(run.cell(16 + i, 1), shown(at("Time")), false, what + "Time");
        expectCell(run.cell(16 + i, 2), shown(at("Distance")), false, what + "Distance");
        expectCell(run.cell(16 + i, 3), shown(at("G")), false, what + "G");
        expectCell(run.cell(16 + i, 4), shown(at("Power")), false, what + "Power");
    }
    // The stretches between every pair of step speeds, to the pattern's decimals.
    const bool km = distance[1].unit == QLatin1String("m");
    // The time table's rows begin at 22 + n and the distance table's at 27 + 2n, with column 3 + k
    // for start point k. For n = 2, the time rows are 23 and 24 and the distance rows 31 and 32.
    for (int m = 1; m <= n; ++m)
        for (int k = 0; k < m; ++k) {
            const Value t = split(run.cell(21 + n + m, 3 + k));
            EXPECT_NEAR(t.number, time[m].number - time[k].number, 1e-9) << m << "," << k;
            EXPECT_EQ(t.unit, QStringLiteral("s"));
            const QString d = run.cell(26 + 2 * n + m, 3 + k);
            const double metres = distance[m].number - distance[k].number;
            // Distances stored in metres show as km with a leading space and three decimals; other
            // units show whole numbers with "ft".
            EXPECT_EQ(d, km ? QStringLiteral(" %1 km").arg(metres / 1000, 0, 'f', 3)
                            : QStringLiteral("%1 ft").arg(metres, 0, 'f', 0))
                << m << "," << k;
        }
}

} // namespace

TEST(RunToolSummaryExamples, EveryCellIsTheWritersValue)
{
    // The names come sorted by name, so the run numbers in the output follow this order.
    const QStringList names = QDir(kExamples).entryList({QStringLiteral("km60_*_*.truth.txt")}, QDir::Files,
                                                        QDir::Name);
    ASSERT_EQ(names.size(), 6) << "the six summary examples";
    QStringList files;
    for (const QString &name : names)
        files << kExamples + QLatin1Char('/') + name.chopped(int(strlen(".truth.txt"))) + QStringLiteral(".run");

    TempDir dir;
    // The configuration folder is fresh and empty, so no earlier settings shape the output.
    QStringList args{QStringLiteral("--config"), dir.file(QStringLiteral("cfg")), QStringLiteral("--summary"),
                     QStringLiteral("-")};
    const RunToolResult r = runRunTool(args + files);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // None of the six examples may give a notice.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // Each run's results, then its vehicle details.
    const std::vector<ShownRun> blocks = readBlocks(r.out);
    // Each file gives two blocks, its results and then its vehicle details.
    ASSERT_EQ(blocks.size(), 2 * size_t(files.size()));

    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = QFileInfo(files[i]).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        const QMap<QString, QString> truth = readTruth(name);
        const ShownRun &run = blocks[2 * size_t(i)];
        const ShownRun &vehicle = blocks[2 * size_t(i) + 1];
        // The header's first field is the 1-based position of the file on the command line.
        EXPECT_EQ(run.header.section(QLatin1Char('\t'), 0, 0), QString::number(i + 1));
        // Any kind other than quarter mile or time between speeds is checked as time over
        // distance.
        const int kind = truth["TestKind"].toInt();
        if (kind == results::kQuarterMile)
            checkQuarterMile(run, truth);
        else if (kind == results::kTimeBetweenSpeeds)
            checkBetweenSpeeds(run, truth);
        else
            checkOverDistance(run, truth);

        // The vehicle details grid, values without units.
        EXPECT_EQ(vehicle.header, QString::number(i + 1) + QStringLiteral("\tCar Details"));
        ASSERT_EQ(vehicle.rows.size(), 10u);
        EXPECT_EQ(vehicle.cell(0, 1), truth["CarName"]);
        const std::pair<int, const char *> vehicleCells[] = {{2, "VehicleMass"}, {3, "Cda"},        {4, "RollingResistance"},
                                                             {6, "TiltFactor"},  {7, "RollFactor"}, {9, "SmoothingFactor"}};
        // Vehicle values carry no unit, so the cell's number must equal the truth's number
        // exactly.
        for (const auto &[row, key] : vehicleCells)
            EXPECT_EQ(vehicle.cell(row, 1).toDouble(), split(truth[QString::fromLatin1(key)]).number) << key;

        // The vehicle as the record holds it.
        QFile f(files[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The record is decoded straight from the file, apart from runtool's output, to check the
        // vehicle fields and units the grid does not show.
        const runfile::SummaryRunFile file = runfile::readSummaryRunFile(f.readAll());
        ASSERT_TRUE(file.ok());
        const results::SummaryRecord record = results::SummaryRecord::of(file.run);
        EXPECT_EQ(record.size(), truth["record_bytes"].toInt());
        EXPECT_EQ(results::CarName(record), truth["CarName"]);
        const results::VehicleSetup v = results::decodeVehicleSetup(record);
        const results::RunUnits u = results::GetRunUnits(record);
        const struct {
            const char *key;
            double value;
        } fields[] = {
            {"VehicleMass", v.VehicleMass}, {"RollFactor", v.RollFactor}, {"TiltFactor", v.TiltFactor},
            {"Cda", v.Cda}, {"RollingResistance", v.RollingResistance}, {"SmoothingFactor", v.SmoothingFactor},
            {"PowerInKw", double(u.PowerInKw)}, {"SpeedInKph", double(u.SpeedInKph)}, {"DistanceInKm", double(u.DistanceInKm)},
            {"TestKind", double(results::TestKind(record))},
        };
        // An absolute tolerance of 1e-6 also covers the unit flags, which the truth stores as 0 or
        // 1.
        for (const auto &f : fields)
            EXPECT_NEAR(f.value, split(truth[QString::fromLatin1(f.key)]).number, 1e-6) << f.key;
    }
}
