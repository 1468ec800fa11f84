/*
 * Builds and queries the channel table: which of the 202 slots this build can record, their names,
 * which are switched on and which sample column each uses. `SetAvailableVars` rebuilds it in a
 * fixed order. The steps are: clear, fixed names, family availability less vehicle removals,
 * external serial names (TK7 and KW60 only), user channels, activation keys from the analysis
 * file, forced channels, option limits, dependencies, then columns. Later steps override earlier
 * ones, so reordering them changes which channels end up active. `FindVar` and `FindVarIndex` map
 * a name to a slot or column, falling back to slot 201.
 */
#include "core/ChannelTable.h"

#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "core/OptionLimits.h"
#include "core/SerialConversion.h"
#include "core/UserVarsFile.h"

namespace {

// Renders flags for the debug log.
QString word(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Availability of the fixed channels per family: TK7, KW60, TK40, KM60.
struct FamilyRow {
    int channel;
    bool tk7, kw60, tk40, km60;
};

// Channels 20, 26, 28 and those above 51 are absent, so this table never makes them available.
constexpr FamilyRow kFamilyTable[] = {
    {1, 1, 1, 1, 1},   {2, 1, 1, 1, 1},   {3, 1, 1, 1, 1},   {4, 1, 1, 1, 1},   {5, 1, 1, 1, 1},
    {6, 1, 1, 1, 0},   {7, 1, 1, 1, 1},   {8, 1, 1, 1, 1},   {9, 1, 0, 1, 0},   {10, 1, 0, 1, 0},
    {11, 1, 1, 1, 1},  {12, 1, 1, 1, 1},  {13, 1, 1, 1, 1},  {14, 1, 1, 1, 1},  {15, 1, 1, 1, 1},
    {16, 1, 1, 1, 1},  {17, 1, 1, 1, 0},  {18, 1, 1, 1, 0},  {19, 1, 1, 1, 0},  {21, 1, 1, 1, 1},
    {22, 1, 1, 1, 1},  {23, 1, 1, 1, 0},  {24, 1, 1, 1, 0},  {25, 0, 0, 1, 0},  {27, 0, 0, 1, 0},
    {29, 1, 0, 0, 0},  {30, 1, 0, 0, 0},  {31, 1, 0, 0, 0},  {32, 1, 0, 0, 0},  {33, 1, 0, 0, 0},
    {34, 1, 0, 0, 0},  {35, 1, 0, 0, 0},  {36, 1, 0, 0, 0},  {37, 0, 0, 1, 0},  {38, 1, 0, 0, 0},
    {39, 1, 0, 0, 0},  {40, 1, 0, 0, 0},  {41, 1, 0, 0, 0},  {42, 1, 1, 1, 0},  {43, 1, 1, 0, 0},
    {44, 1, 1, 0, 0},  {45, 0, 0, 1, 0},  {46, 1, 0, 0, 0},  {47, 1, 1, 1, 1},  {48, 1, 1, 1, 1},
    {49, 1, 1, 1, 1},  {50, 1, 1, 1, 0},  {51, 1, 1, 0, 0},
};

// Channels each vehicle kind removes again.
constexpr int kCarRemoves[] = {50};
// Removals run after family availability, e.g. a TK40 kart loses channel 7 although TK40 has it.
constexpr int kKartRemoves[] = {7, 8, 15, 16, 17, 18, 19, 43, 44, 45, 50};
constexpr int kBikeRemoves[] = {15, 16, 17, 18};
constexpr int kBoatRemoves[] = {9, 10, 15, 16, 17, 18, 19, 42, 50};

} // namespace

int32_t ChannelTable::FindVar(const QString &name) const
{
    // Unused slots such as 0 and 20 have empty names, so returning early keeps an empty name from
    // matching them.
    if (name.isEmpty())
        return ch::NoData;
    // Linear, case-sensitive search; the first slot with the name wins.
    for (int i = 0; i < ch::Count; ++i)
        if (VarTable[static_cast<size_t>(i)].Name == name)
            return i;
    return ch::NoData;
}

int32_t ChannelTable::FindVarIndex(const QString &name) const
{
    const int32_t c = FindVar(name);
    // An unknown name gives slot 201, which is kept inactive, so the result is the no-data column.
    const VarTableEntry &e = VarTable[static_cast<size_t>(c)];
    return e.Active ? e.Column : noDataColumn();
}

void ChannelTable::assignColumns()
{
    // Example: 5 active channels give NumVars 6, columns 0 to 4 in channel order, and column 5 for
    // every inactive channel.
    int32_t active = 0;
    for (int i = 1; i < ch::Count; ++i)
        if (VarTable[static_cast<size_t>(i)].Active)
            ++active;
    NumVars = active + 1;
    VarTable[ch::NoData].Column = NumVars - 1;
    int32_t next = 0;
    for (int i = 1; i < ch::Count; ++i) {
        VarTableEntry &e = VarTable[static_cast<size_t>(i)];
        e.Column = e.Active ? next++ : NumVars - 1;
    }
}

bool ChannelTable::columnsAssigned() const
{
    // Recomputes on a copy, so the table itself is never changed by the check.
    ChannelTable ruled = *this;
    ruled.assignColumns();
    if (ruled.NumVars != NumVars)
        return false;
    for (int i = 1; i < ch::Count; ++i)
        if (ruled.VarTable[static_cast<size_t>(i)].Column != VarTable[static_cast<size_t>(i)].Column)
            return false;
    return true;
}

void InitVarNames(ChannelTable &t)
{
    static const char *const kNames[] = {
        nullptr, "Time [s]", "Accel Longitudinal [g]", "Accel/Brake Flag [-]", "Accel Lateral [g]",
        "Accel Total [g]", "Engine Speed [rpm]", "Speed [mph]", "Speed [kph]", "Wheel Speed [mph]",
        "Wheel Speed [kph]", "Distance [km]", "Distance [miles]", "Distance [m]", "Distance [ft]",
        "Power [hp]", "Power [kW]", "Torque [lbf ft]", "Torque [N m]", "Gear [-]", nullptr,
        "Position X [m]", "Position Y [m]", "Time Slip [s]", "Rate of Time Slip [%]", "Analogue Ch 1 [V]",
        nullptr, "Analogue Ch 2 [V]", nullptr, "Analogue 1 [V]", "Analogue 2 [V]", "Analogue 3 [V]",
        "Analogue 4 [V]", "Analogue 5 [V]", "Analogue 6 [V]", "Analogue 7 [V]", "Power Supply [V]",
        "Digital Ch 1 [-]", "Frequency 1 [Hz]", "Frequency 2 [Hz]", "Frequency 3 [Hz]", "Frequency 4 [Hz]",
        "Track Side Beacon [-]", "GPS Speed Acc [m/s]", "GPS Pos Acc [m]", "Sat Count [-]",
        "GPS time of week [ms]", "Vehicle Heading [Deg]", "Change in Heading [Deg/s]",
        "Inst. Corner Radius [m]", "Cycle Lean Angle [Deg]", "Serial Bytes Rx [-]",
    };
    // Null entries (20, 26, 28) get empty names; slots above 51 keep the names they had.
    for (int i = 1; i <= 51; ++i)
        t.VarTable[static_cast<size_t>(i)].Name = kNames[i] ? QString::fromLatin1(kNames[i]) : QString();
    t.VarTable[ch::NoData].Name = QStringLiteral("*No Data*");
}

bool EnableBuildVariables(AppContext &ctx)
{
    const BuildFlags &f = ctx.flags;
    // Exactly one hardware flag must be set; none or several stops with a notice and closes the
    // main form.
    const int families = int(f.HardwareTK7) + f.HardwareKW60 + f.HardwareTK40 + f.HardwareKM60;
    if (families != 1) {
        NormOkOnly(ctx, QStringLiteral("The hardware has been incorrectly specified, cannot continue"));
        ctx.windows.closeIfLoaded(QStringLiteral("frmMain"));
        return false;
    }
    ChannelTable &t = ctx.vars;
    for (const FamilyRow &row : kFamilyTable) {
        // Picks the table column of the single set family flag.
        const bool on = f.HardwareTK7 ? row.tk7 : f.HardwareKW60 ? row.kw60 : f.HardwareTK40 ? row.tk40 : row.km60;
        if (on)
            t.entry(row.channel).Available = true;
    }
    auto remove = [&](const auto &list) {
        for (int c : list)
            t.entry(c).Available = false;
    };
    switch (f.vehicle()) {
    case Vehicle::Car: remove(kCarRemoves); break;
    case Vehicle::Kart: remove(kKartRemoves); break;
    case Vehicle::Bike: remove(kBikeRemoves); break;
    case Vehicle::Boat: remove(kBoatRemoves); break;
    case Vehicle::None: break;
    }
    return true;
}

void SetAlwaysOnVars(ChannelTable &t)
{
    // These channels are forced on whatever the family, vehicle or activation keys say.
    for (int c : {ch::Time, ch::AccelLong, ch::AccelLat, ch::SpeedKph, ch::DistanceKm}) {
        t.entry(c).Active = true;
        t.entry(c).Available = true;
    }
    // Wheel speed and the beacon are computed whenever the build has them.
    for (int c : {ch::WheelSpeedKph, ch::Beacon})
        if (t.entry(c).Available)
            t.entry(c).Active = true;
}

void CheckVariableDependancies(ChannelTable &t)
{
    if (t.active(ch::TorqueLbf) || t.active(ch::TorqueNm) || t.active(ch::Gear))
        t.entry(ch::EngineSpeed).Active = true;
    if (t.active(ch::PositionX))
        t.entry(ch::PositionY).Active = true;
    if (t.active(ch::PositionY))
        t.entry(ch::PositionX).Active = true;
}

void SetAvailableVars(AppContext &ctx)
{
    trapErrors(ctx, "SetAvailableVars", [&] {
        ChannelTable &t = ctx.vars;
        ctx.DebugLog(QStringLiteral("--------Set up the available variables--------"));
        ctx.DebugLog(QStringLiteral("clear the runvars array"));
        // Names, availability and activity all reset, so every call rebuilds from nothing.
        t.VarTable.fill(VarTableEntry{});
        t.NumVars = 0;

        ctx.DebugLog(QStringLiteral("Set the system variable names"));
        ctx.DebugLog(QStringLiteral("Set up all variable names"));
        InitVarNames(t);

        ctx.DebugLog(QStringLiteral("Set the build options"));
        EnableBuildVariables(ctx);

        // Only the stream-layout families take external serial channels.
        if (ctx.flags.HardwareTK7 || ctx.flags.HardwareKW60) {
            ctx.DebugLog(QStringLiteral("Set up the users serial variables"));
            // A component that fails leaves the build without serial channels.
            trapErrors(ctx, "SetAvailableVars", [&] {
                std::unique_ptr<SerialConversion> serial =
                    ctx.serialConversion ? ctx.serialConversion->create() : nullptr;
                if (!serial)
                    return;
                const int32_t n = serial->VariableCount();
                ctx.DebugLog(QStringLiteral("External serial variables= ") + QString::number(n));
                // At most 49 names go into slots 51 to 99, stopping before the user range; n = 0
                // adds none, n = 60 fills 51 to 99. Channel 51's fixed name is overwritten when n
                // is at least 1.
                for (int32_t k = 0; k <= std::min(n - 1, 48); ++k) {
                    VarTableEntry &e = t.entry(ch::FirstSerial + k);
                    e.Name = QStringLiteral("S:") + serial->GetVariableName(k);
                    e.Available = true;
                    ctx.DebugLog(QStringLiteral("external dll reported new name of: ") + e.Name);
                }
            });
        }

        ctx.DebugLog(QStringLiteral("set up the user defined variables"));
        if (FileReadable(ctx, ctx.paths.UserVarsCfgPath)) {
            QByteArray bytes;
            kv::readFileWhole(ctx.paths.UserVarsCfgPath, bytes);
            int placed = 0;
            for (const UserVarDefinition &d : parseUserVars(bytes)) {
                // Nameless definitions take no slot, and definitions after the hundredth are
                // skipped, so user channels stay within 100 to 199.
                if (d.Name.isEmpty() || placed >= 100)
                    continue;
                VarTableEntry &e = t.entry(ch::FirstUser + placed++);
                e.Name = QStringLiteral("U:") + d.Name;
                e.Available = true;
                ctx.DebugLog(QStringLiteral("read user variables definition: ") + d.Name + QStringLiteral(" = ") +
                             d.Formula + QStringLiteral(" : ") + word(d.Flag));
            }
        }

        // GPS speed is named so whenever the build also has wheel speed.
        if (t.entry(ch::WheelSpeedKph).Available) {
            // This renaming precedes the key lookup, so the activation keys of these channels are
            // looked up under the GPS names.
            t.entry(ch::SpeedMph).Name = QStringLiteral("GPS Speed [mph]");
            t.entry(ch::SpeedKph).Name = QStringLiteral("GPS Speed [kph]");
        }

        ctx.DebugLog(QStringLiteral("Set the availability of standard variables"));
        // Element i-1 holds channel i's name, so the returned keys line up by the same offset.
        std::vector<QString> names;
        for (int i = 1; i < ch::Count; ++i)
            names.push_back(t.entry(i).Name);
        const std::vector<float> keys = GetConfigs(ctx, ctx.paths.AnalysisCfgPath, names);
        for (int i = 1; i < ch::Count; ++i) {
            VarTableEntry &e = t.entry(i);
            const float key = keys[size_t(i - 1)];
            // Only a key of exactly -1 on an available channel activates it; a missing key reads
            // as 0 and leaves it off.
            if (key == -1.0f && e.Available) {
                e.Active = true;
                ctx.DebugLog(e.Name + QStringLiteral(" has been made available"));
            } else {
                e.Active = false;
                if (!e.Name.isEmpty())
                    ctx.DebugLog(e.Name + QStringLiteral(" is not available"));
            }
        }

        // Forced channels run after the keys, so the file cannot switch them off.
        SetAlwaysOnVars(t);
        // Slot 201 is kept off so it never gets a column of its own.
        t.entry(ch::NoData).Available = false;
        t.entry(ch::NoData).Active = false;
        ApplyCommonOptionLimits(ctx);
        // Dependencies run last among the activity steps, so channels switched on by the earlier
        // steps pull in their partners.
        CheckVariableDependancies(t);

        ctx.DebugLog(QStringLiteral("Count up the variables enabled"));
        // Columns come after every activity change, so they match the final Active flags.
        t.assignColumns();
        ctx.DebugLog(QStringLiteral("******NumVars= ") + QString::number(t.NumVars));
        if (ctx.logging()) {
            for (int i = 1; i < ch::Count; ++i) {
                const VarTableEntry &e = t.entry(i);
                if (!e.Name.isEmpty())
                    ctx.DebugLog(e.Name + QStringLiteral(" index= ") + QString::number(e.Column) + QStringLiteral(" : ") +
                                 word(e.Available) + QStringLiteral(" : ") + word(e.Active));
            }
        }
    });
}
