#pragma once

#include "core/StoreTypes.h"

#include <QString>
#include <array>
#include <cstdint>

class AppContext;

// Fixed channel numbers used across the program.
namespace ch {
constexpr int Time = 1;
constexpr int AccelLong = 2;
constexpr int AccelBrakeFlag = 3;
constexpr int AccelLat = 4;
constexpr int AccelTotal = 5;
constexpr int EngineSpeed = 6;
constexpr int SpeedMph = 7;
constexpr int SpeedKph = 8;
constexpr int WheelSpeedMph = 9;
constexpr int WheelSpeedKph = 10;
constexpr int DistanceKm = 11;
constexpr int DistanceMiles = 12;
constexpr int DistanceM = 13;
constexpr int DistanceFt = 14;
constexpr int PowerHp = 15;
constexpr int PowerKw = 16;
constexpr int TorqueLbf = 17;
constexpr int TorqueNm = 18;
constexpr int Gear = 19;
constexpr int PositionX = 21;
constexpr int PositionY = 22;
constexpr int TimeSlip = 23;
constexpr int TimeSlipRate = 24;
constexpr int AnalogueCh1 = 25;
constexpr int AnalogueCh2 = 27;
constexpr int Analogue1 = 29; // to 35: Analogue 1..7
constexpr int PowerSupply = 36;
constexpr int DigitalCh1 = 37;
constexpr int Frequency1 = 38; // to 41
constexpr int Beacon = 42;
constexpr int GpsSpeedAcc = 43;
constexpr int GpsPosAcc = 44;
constexpr int SatCount = 45;
constexpr int GpsTimeOfWeek = 46;
constexpr int Heading = 47;
constexpr int HeadingChange = 48;
constexpr int CornerRadius = 49;
constexpr int LeanAngle = 50;
constexpr int SerialBytes = 51;
constexpr int FirstSerial = 51;
constexpr int FirstUser = 100;
constexpr int LastUser = 199;
constexpr int NoData = 201;
constexpr int Count = 202; // entries 0..201
} // namespace ch

// The channel table: which channels this build has, their names, whether
// they are switched on and which column of the sample matrix holds them.
// Active channels own columns 0, 1, ... in channel order; every inactive
// channel shares the last column with channel 201 "*No Data*".
class ChannelTable {
public:
    std::array<VarTableEntry, ch::Count> VarTable{};
    int32_t NumVars = 0;

    // Channel number of a name (exact match), 201 when none.
    int32_t FindVar(const QString &name) const;
    // Column of the named channel when it is active, else the no-data column.
    int32_t FindVarIndex(const QString &name) const;

    const VarTableEntry &entry(int channel) const { return VarTable.at(static_cast<size_t>(channel)); }
    VarTableEntry &entry(int channel) { return VarTable.at(static_cast<size_t>(channel)); }
    bool active(int channel) const { return entry(channel).Active; }
    int32_t column(int channel) const { return entry(channel).Column; }
    int32_t noDataColumn() const { return VarTable[ch::NoData].Column; }

    // Recounts NumVars and gives every channel its column by the column rule.
    void assignColumns();
    // Whether NumVars and the columns of channels 1..201 follow the column rule.
    bool columnsAssigned() const;
};

// Rebuilds the whole channel table from the build, the external serial
// channels, the user channel definitions and the activation keys.
void SetAvailableVars(AppContext &ctx);
void InitVarNames(ChannelTable &table);
bool EnableBuildVariables(AppContext &ctx);
void SetAlwaysOnVars(ChannelTable &table);
void CheckVariableDependancies(ChannelTable &table);
