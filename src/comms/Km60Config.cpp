/*
 * Backs the meter set-up dialog. Form_activate reads the meter's memory image once into memDump.
 * GetSetKm60Options(false) then copies the unit bits, option ticks, settings and the selected
 * vehicle into the text and tick fields, and the handlers edit those fields or the image.
 * Okaybtn_Click stores every field into the image with GetSetKm60Options(true) and writes the
 * image back whole. Both transfers hold BusyScope so busy() is true meanwhile, and each handler's
 * body runs inside trapErrors under the handler's name.
 */
#include "comms/Km60Config.h"

#include "comms/SerialLink.h"
#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"

namespace {

const QString kCommsError = QStringLiteral("An error occoured during communications, please check the connection");

// Box text becomes a number through kv::GetVal, narrowed to float; shown() turns a stored float
// back into box text through kv::configNumber.
float typed(QString text) { return float(kv::GetVal(text)); }
QString shown(float v) { return kv::configNumber(v); }

// Holds busy() for the time of a transfer.
class BusyScope {
public:
    // Sets the flag for the scope's lifetime and clears it in the destructor, so it is also
    // cleared when an exception leaves the block. Copying is deleted so only one owner clears the
    // flag.
    explicit BusyScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
};

} // namespace

Km60Config::Km60Config(SerialLink &link) : m_ctx(link.ctx()), m_link(link) {}

void Km60Config::show() const
{
    // The callback may be empty; nothing is called then.
    if (changed)
        changed();
}

void Km60Config::showSettings(const Km60Settings &s)
{
    StartSpeedTxt = shown(s.StartSpeed);
    EndSpeedTxt = shown(s.EndSpeed);
    DistanceTxt = shown(s.Distance);
    TrigValueTxt = shown(s.Trigger);
    SampleIntervalTxt = shown(s.SampleInterval);
    AutoPowerTxt = shown(s.AutoPowerOff);
}

bool Km60Config::readBit(int32_t address, int32_t bit) const
{
    // Each bit read is also written to the debug log as True or False.
    const bool set = ReadBit(memDump, address, bit);
    m_ctx.DebugLog(set ? QStringLiteral("True") : QStringLiteral("False"));
    return set;
}

bool Km60Config::Form_activate()
{
    // Only the first call reads the meter, so edits made since are not overwritten. m_activated is
    // set before the read, so a failed first read is not tried again by a later call either.
    if (m_activated)
        return true;
    m_activated = true;
    bool open = false;
    trapErrors(m_ctx, "Form_activate", [&] {
        MeterTransfer outcome = MeterTransfer::NoReply;
        bool read = false;
        {
            // The busy scope closes before any notice is shown, so busy() is already false while
            // the user reads the error.
            BusyScope busy(m_busy);
            TabsEnabled = false;
            show();
            read = GetKm60MemDump(m_link, memDump, &outcome);
        }
        if (!read) {
            // A failed connection has already been reported by the connection itself, so only the
            // other failures get the communications notice.
            if (outcome != MeterTransfer::NoConnection)
                NormOkOnly(m_ctx, kCommsError);
            return;
        }
        // The option table must be filled before GetSetKm60Options, which walks it for the ticks.
        // Each row's caption goes to the check box at its CheckIndex.
        ConfigOptionTable = configOptionRows();
        for (const ConfigOption &row : ConfigOptionTable)
            ConfigurationChkCaption[size_t(row.CheckIndex)] = row.Caption;
        GetSetKm60Options(false);
        Tab = 0;
        // The list is refilled with its events off, so nothing is stored or shown meanwhile.
        CarNumberEnabled = false;
        CarNumberItems = QStringList{QStringLiteral("Vehicle 1")};
        CarNumberIndex = 0;
        for (int32_t v = 2; v <= kMeterVehicles; ++v)
            CarNumberItems << QStringLiteral("Vehicle ") + QString::number(v);
        CarNumberEnabled = true;
        // When the fields were loaded above, CarNumberIndex may still have been -1, so the first
        // vehicle's record is shown here explicitly.
        ShowCarInfo(0);
        TabsEnabled = true;
        open = true;
    });
    return open;
}

void Km60Config::GetSetKm60Options(bool store)
{
    trapErrors(m_ctx, "GetSetKm60Options", [&] {
        if (store) {
            WriteBit(memDump, kUnitsAddress, SpeedKphBit, KphOption);
            WriteBit(memDump, kUnitsAddress, DistanceKmBit, KmOption);
            WriteBit(memDump, kUnitsAddress, PowerKwBit, KwOption);
            WriteBit(memDump, kUnitsAddress, MassLbBit, LbOption);
            for (const ConfigOption &row : ConfigOptionTable)
                WriteBit(memDump, row.Address, row.Bit, ConfigurationChk[size_t(row.CheckIndex)]);
            Km60Settings s;
            s.StartSpeed = typed(StartSpeedTxt);
            s.EndSpeed = typed(EndSpeedTxt);
            s.Distance = typed(DistanceTxt);
            s.Trigger = typed(TrigValueTxt);
            s.SampleInterval = typed(SampleIntervalTxt);
            s.AutoPowerOff = typed(AutoPowerTxt);
            // The boxes are read and normalised first, and the normalised values are then used
            // both for the boxes and for the image.
            s = NormaliseSettings(s);
            // The boxes show what is stored, and the image takes it from them.
            showSettings(s);
            WriteSettings(memDump, s);
            // The vehicle boxes go into a record only when a vehicle is selected; with -1 no
            // record is touched.
            if (CarNumberIndex >= 0)
                SaveCarInfo(CarNumberIndex);
            return;
        }
        KphOption = readBit(kUnitsAddress, SpeedKphBit);
        KmOption = readBit(kUnitsAddress, DistanceKmBit);
        KwOption = readBit(kUnitsAddress, PowerKwBit);
        LbOption = readBit(kUnitsAddress, MassLbBit);
        // The mass label follows the stored unit bit, in pounds when LbOption is set and otherwise
        // in kilograms.
        CarMassLbl = LbOption ? QStringLiteral("mass (0 to 65535) [lb]") : QStringLiteral("mass (0 to 65535) [kg]");
        for (const ConfigOption &row : ConfigOptionTable)
            ConfigurationChk[size_t(row.CheckIndex)] = readBit(row.Address, row.Bit);
        showSettings(ReadSettings(memDump));
        if (CarNumberIndex >= 0)
            ShowCarInfo(CarNumberIndex);
    });
}

void Km60Config::ShowCarInfo(int32_t vehicle)
{
    trapErrors(m_ctx, "ShowCarInfo", [&] {
        Km60Vehicle v;
        // Passing false reads vehicle n's record from the image. When that read returns false, the
        // boxes keep whatever they showed before.
        if (!VehicleData(memDump, vehicle, v, false))
            return;
        v = ShownVehicle(v, LbOption);
        CarNameTxt = v.Name;
        CarMassTxt = shown(v.Mass);
        CarRollTxt = shown(v.Roll);
        CarTiltTxt = shown(v.Tilt);
        CarCdaTxt = shown(v.Cda);
        CarRollingTxt = shown(v.Rolling);
        CarSmoothingTxt = shown(v.Smoothing);
    });
}

void Km60Config::SaveCarInfo(int32_t vehicle)
{
    trapErrors(m_ctx, "SaveCarInfo", [&] {
        Km60Vehicle v;
        v.Name = CarNameTxt;
        v.Mass = typed(CarMassTxt);
        v.Roll = typed(CarRollTxt);
        v.Tilt = typed(CarTiltTxt);
        v.Cda = typed(CarCdaTxt);
        v.Rolling = typed(CarRollingTxt);
        v.Smoothing = typed(CarSmoothingTxt);
        // StoredVehicle is given the same LbOption that ShownVehicle receives when the record is
        // shown. Passing true then writes the record into the image.
        v = StoredVehicle(v, LbOption);
        VehicleData(memDump, vehicle, v, true);
    });
}

void Km60Config::StoreMassUnit()
{
    trapErrors(m_ctx, "StoreMassUnit", [&] { WriteBit(memDump, kUnitsAddress, MassLbBit, LbOption); });
}

void Km60Config::CarNumberCmbo_DropDown()
{
    // The vehicle being edited is stored before the list opens, so picking another vehicle does
    // not lose its edits. Nothing is stored while the list is refilled, because CarNumberEnabled
    // is false then.
    if (CarNumberEnabled && CarNumberIndex >= 0)
        SaveCarInfo(CarNumberIndex);
}

void Km60Config::CarNumberCmbo_Click(int32_t index)
{
    // Picks made while the list is refilled, and indexes outside the list, are ignored and leave
    // the selection unchanged.
    if (!CarNumberEnabled || index < 0 || index >= CarNumberItems.size())
        return;
    CarNumberIndex = index;
    ShowCarInfo(index);
}

void Km60Config::KgOption_Click()
{
    LbOption = false;
    StoreMassUnit();
}

void Km60Config::LbOption_Click()
{
    LbOption = true;
    StoreMassUnit();
}

void Km60Config::SSTab1_Click(int32_t tab)
{
    Tab = tab;
    // Every field is reloaded from the image. Box edits not yet stored into it, such as an unsaved
    // vehicle's boxes, show the image's values again.
    GetSetKm60Options(false);
}

bool Km60Config::Okaybtn_Click()
{
    bool close = false;
    trapErrors(m_ctx, "Okaybtn_Click", [&] {
        // Every field goes into the image before the write, so the meter receives the latest
        // edits.
        GetSetKm60Options(true);
        MeterTransfer outcome = MeterTransfer::NoReply;
        bool written = false;
        {
            BusyScope busy(m_busy);
            show();
            written = SetKm60MemDump(m_link, memDump, &outcome);
        }
        // The dialog closes only after a successful write; after a failure it keeps its fields for
        // another try.
        if (written) {
            close = true;
            return;
        }
        if (outcome != MeterTransfer::NoConnection)
            NormOkOnly(m_ctx, kCommsError);
    });
    return close;
}
