#pragma once

#include "processing/OptionDialog.h"

#include <QString>
#include <array>
#include <vector>

class AppContext;

// The analysis options dialog (frmAnalysisOptions) without its window: the
// choices of its option groups, its ticks and the filter grid, filled from
// the analysis configuration file and written back on OK.
class AnalysisOptionsModel : public OptionDialogModel {
public:
    AnalysisOptionsModel() : OptionDialogModel(QStringLiteral("frmAnalysisOptions")) {}

    // The chosen element of each option group.
    int MappingMode = 0;      // 0 GPS only, 1 GPS speed + inertial + beacon, 2 wheel speed + beacon
    int DistanceOption = 1;   // 0 wheel speeds, 1 GPS speeds, 2 GPS positions
    int PowerSpeedSource = 0; // 0 wheel speed, 1 GPS
    int HPCorrection = 4;     // 1 SAE, 2 ECE, 3 DIN, 4 STP
    int PowerUnit = 2;        // 1 metric (PS), 2 imperial
    bool TrustAccels = false;
    bool UseRawGpsData = false;
    bool AllDataOntoTrack = false;

    // MsGridFilterOptions: one row per available channel 2..201, with the
    // texts of its four filter keys.
    struct FilterRow {
        QString name;
        std::array<QString, 4> values; // TimeFilt_, RateFilt_, MinPos_, MaxPos_
    };
    std::vector<FilterRow> filters;
    static const std::array<QString, 4> &filterHeadings();
    static const std::array<QString, 4> &filterKeyPrefixes();
    // Width in twips of each value column of a filter grid that wide.
    static int filterValueColumnWidth(int gridWidthTwips);

    // The choice each stored value shows.
    static int mappingChoice(float stored);
    static int distanceChoice(float stored);
    static int powerSpeedChoice(float stored);
    static int hpCorrectionChoice(float stored);
    static int powerUnitChoice(float stored);

    // The dialog's load: the choices and the filter grid from the file, then
    // the build's option limits; the first tab is chosen.
    void Form_Load(AppContext &ctx);
    // The text of a filter cell while the user types in it: the number the
    // typed text reads as.
    void setFilterText(int row, int column, const QString &typedText);
    // Writes every key and tells the user to reprocess, then closes. When the
    // keys cannot be written the user is told so and the dialog stays open
    // (false).
    bool Okay_Click(AppContext &ctx);

protected:
    void setTick(const QString &control, int element, bool on) override;
};
