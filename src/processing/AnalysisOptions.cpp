/*
 * Holds the analysis options dialog's values apart from its window. Form_Load reads each choice,
 * tick and filter cell from the analysis configuration file. setTick and setFilterText change them
 * as the user works, and Okay_Click writes them all back as float keys. Filter cells stay as text
 * until they are saved.
 */
#include "processing/AnalysisOptions.h"

#include "common/Numeric.h"
#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/Notices.h"
#include "core/OptionLimits.h"

namespace {

// The typed text is read as a number and written back in the configuration's number form, so the
// cell shows what will be saved.
QString typedNumberText(const QString &text) { return kv::configNumber(typedNumber(text)); }

} // namespace

const std::array<QString, 4> &AnalysisOptionsModel::filterHeadings()
{
    static const std::array<QString, 4> headings = {
        QStringLiteral("Linear filter time constant [s]"), QStringLiteral("Max rate of change in variable [units/s]"),
        QStringLiteral("Min Possible Value [units]"), QStringLiteral("Max Possible Value [units]")};
    return headings;
}

const std::array<QString, 4> &AnalysisOptionsModel::filterKeyPrefixes()
{
    static const std::array<QString, 4> prefixes = {QStringLiteral("TimeFilt_"), QStringLiteral("RateFilt_"),
                                                    QStringLiteral("MinPos_"), QStringLiteral("MaxPos_")};
    return prefixes;
}

int AnalysisOptionsModel::filterValueColumnWidth(int gridWidthTwips)
{
    // The four value columns share what is left after 2875 twips are taken off; a 6875-twip grid
    // gives (6875 - 2875) / 4 = 1000 each.
    return static_cast<int>(kv::RoundHalfEven((gridWidthTwips - 2500 - 375) / 4.0));
}

// Stored values are compared exactly, so any value but 1 or 2, such as 1.5, shows choice 0.
int AnalysisOptionsModel::mappingChoice(float v) { return v == 1.0f ? 1 : v == 2.0f ? 2 : 0; }
int AnalysisOptionsModel::distanceChoice(float v) { return v == 0.0f ? 0 : v == 2.0f ? 2 : 1; }
int AnalysisOptionsModel::powerSpeedChoice(float v) { return v == 1.0f ? 1 : 0; }
// Any value that is not exactly 1, 2 or 3 shows choice 4. In powerUnitChoice below, any value but
// 1 shows 2.
int AnalysisOptionsModel::hpCorrectionChoice(float v) { return v == 1.0f ? 1 : v == 2.0f ? 2 : v == 3.0f ? 3 : 4; }
int AnalysisOptionsModel::powerUnitChoice(float v) { return v == 1.0f ? 1 : 2; }

void AnalysisOptionsModel::Form_Load(AppContext &ctx)
{
    registerIn(ctx);
    const QString &cfg = ctx.paths.AnalysisCfgPath;
    auto key = [&](const QString &k) { return GetConfig(ctx, cfg, k); };

    MappingMode = mappingChoice(key(QStringLiteral("MappingMode")));
    TrustAccels = tickOf(key(QStringLiteral("TrustAccels")));
    UseRawGpsData = tickOf(key(QStringLiteral("UseRawGPSData")));
    AllDataOntoTrack = tickOf(key(QStringLiteral("AllDataOntoTrack")));
    DistanceOption = distanceChoice(key(QStringLiteral("DistanceMode")));
    PowerSpeedSource = powerSpeedChoice(key(QStringLiteral("PowerSpeedSource")));
    HPCorrection = hpCorrectionChoice(key(QStringLiteral("HPCorrection")));
    PowerUnit = powerUnitChoice(key(QStringLiteral("PowerUnit")));

    // Every available channel but "Time [s]", active or not.
    filters.clear();
    // Channel numbers start at 2, and entries that are not Available get no row, so a row index is
    // not a channel number.
    for (int c = 2; c < ch::Count; ++c) {
        const VarTableEntry &e = ctx.vars.entry(c);
        if (!e.Available)
            continue;
        FilterRow row{e.Name, {}};
        for (size_t k = 0; k < 4; ++k)
            row.values[k] = kv::configNumber(key(filterKeyPrefixes()[k] + e.Name));
        filters.push_back(std::move(row));
    }

    // Called only after every value is loaded from the file.
    ApplyHardwareOptionLimits(ctx);
    currentTab = 0;
}

void AnalysisOptionsModel::setFilterText(int row, int column, const QString &typedText)
{
    // Both indices go through at(), so a cell outside the grid throws std::out_of_range and
    // nothing is written.
    filters.at(size_t(row)).values.at(size_t(column)) = typedNumberText(typedText);
}

void AnalysisOptionsModel::setTick(const QString &control, int element, bool on)
{
    // Group elements count only when switched on, so the off event of the element being left does
    // not undo the choice. Ticks follow on either way. Other control names change nothing here.
    if (control == QLatin1String("MappingMode") && on)
        MappingMode = element;
    else if (control == QLatin1String("DistanceOption") && on)
        DistanceOption = element;
    else if (control == QLatin1String("TrustAccels"))
        TrustAccels = on;
    else if (control == QLatin1String("UseRawGpsData"))
        UseRawGpsData = on;
    else if (control == QLatin1String("AllDataOntoTrack"))
        AllDataOntoTrack = on;
}

bool AnalysisOptionsModel::Okay_Click(AppContext &ctx)
{
    ShowPleaseWait(ctx, QStringLiteral("Saving Configuration"));
    std::vector<ConfigSetting> keys;
    // Four keys for each filter row, plus the eight single keys pushed before and after the loop.
    keys.reserve(filters.size() * 4 + 8);
    keys.push_back({QStringLiteral("HPCorrection"), float(HPCorrection)});
    keys.push_back({QStringLiteral("PowerUnit"), float(PowerUnit)});
    for (const FilterRow &row : filters) {
        // The key uses the name from the channel table entry that FindVar returns, not the row's
        // own text.
        const QString &name = ctx.vars.entry(ctx.vars.FindVar(row.name)).Name;
        for (size_t k = 0; k < 4; ++k)
            keys.push_back({filterKeyPrefixes()[k] + name, typedNumber(row.values[k])});
    }
    keys.push_back({QStringLiteral("MappingMode"), float(MappingMode)});
    keys.push_back({QStringLiteral("TrustAccels"), TrustAccels ? 1.0f : 0.0f});
    keys.push_back({QStringLiteral("UseRawGPSData"), UseRawGpsData ? 1.0f : 0.0f});
    keys.push_back({QStringLiteral("AllDataOntoTrack"), AllDataOntoTrack ? 1.0f : 0.0f});
    keys.push_back({QStringLiteral("DistanceMode"), float(DistanceOption)});
    keys.push_back({QStringLiteral("PowerSpeedSource"), float(PowerSpeedSource)});
    const bool written = SetConfigs(ctx, ctx.paths.AnalysisCfgPath, keys);
    HidePleaseWait(ctx);
    // When this fails the dialog stays open and keeps its values.
    if (!TellOptionsSaved(ctx, written))
        return false;
    close();
    return true;
}
