/*
 * Keeps the program's copy of the meter's vehicles and the accelerometer keys in the vehicle
 * options file. The boxes are loaded from keys named by carKey and written back through store(),
 * which rewrites the file once per call with all the keys given and tells the user on failure.
 * carDetails clamps the boxes to the dialog's ranges. UpdateFromMeterBtn_Click writes every
 * vehicle in the meter's image as read, without clamping. Each handler's body runs inside
 * trapErrors.
 */
#include "comms/LocalKm60CarOptions.h"

#include "comms/MeterMemory.h"
#include "comms/MeterMemoryMap.h"
#include "comms/SerialLink.h"
#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/OptionWrites.h"

#include <QScopedValueRollback>

namespace {

const QString kCommsError = QStringLiteral("An error occoured during communications, please check the connection");

float typed(QString text) { return float(kv::GetVal(text)); }

// Writes the keys in one rewrite of the vehicle options file; tells the user
// when it could not be written.
bool store(const AppContext &ctx, const std::vector<ConfigSetting> &settings)
{
    // All the keys go in one SetConfigs call, so callers get one result for the whole set.
    if (SetConfigs(ctx, ctx.paths.CarCfgPath, settings))
        return true;
    TellConfigNotWritten(ctx);
    return false;
}

} // namespace

QString carKey(int32_t vehicle, const char *field)
{
    // Vehicles are numbered from 0: vehicle 2 and "Mass" give the key "Car2Mass".
    return QStringLiteral("Car") + QString::number(vehicle) + QLatin1String(field);
}

QString storedCarName(const QString &name)
{
    // Padding with 20 spaces before the cut space-fills any name shorter than kVehicleNameLength.
    // A longer name is truncated.
    QString stored = (name + QString(20, QLatin1Char(' '))).left(kVehicleNameLength);
    // Characters are replaced after the cut, so the stored length does not change.
    for (QChar &c : stored)
        if (c == QLatin1Char('"') || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return stored;
}

LocalKm60CarOptions::LocalKm60CarOptions(SerialLink &link) : m_ctx(link.ctx()), m_link(link) {}

void LocalKm60CarOptions::Form_Load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        const QString &car = m_ctx.paths.CarCfgPath;
        // The list is refilled with its events off, so nothing is stored or shown meanwhile.
        CarNumberEnabled = false;
        CarNumberItems = QStringList{QStringLiteral("Vehicle 1")};
        CarNumberIndex = 0;
        for (int32_t v = 2; v <= kMeterVehicles; ++v)
            CarNumberItems << QStringLiteral("Vehicle ") + QString::number(v);
        CarNumberEnabled = true;
        // The boxes start on the first vehicle, matching the index set just above.
        GetCarDetails(0);
        LongAccelOffset = kv::configNumber(GetConfig(m_ctx, car, QStringLiteral("LongAccelOffset")));
        LatAccelOffset = kv::configNumber(GetConfig(m_ctx, car, QStringLiteral("LatAccelOffset")));
        // The tick is set only when the stored number rounds half to even to exactly 1. For
        // example, 0.6 gives 1 and a set tick, 0.5 gives 0, and 1.5 gives 2, so neither of those
        // sets it.
        ReverseAccels = kv::RoundHalfEven(GetConfig(m_ctx, car, QStringLiteral("ReverseAccels"))) == 1.0;
        OffsetsEnabled = true;
        Tab = 0;
    });
}

void LocalKm60CarOptions::GetCarDetails(int32_t vehicle)
{
    trapErrors(m_ctx, "GetCarDetails", [&] {
        const QString &car = m_ctx.paths.CarCfgPath;
        const auto number = [&](const char *field) { return kv::configNumber(GetConfig(m_ctx, car, carKey(vehicle, field))); };
        CarMassTxt = number("Mass");
        CarCdaTxt = number("Cda");
        CarRollingTxt = number("RollRes");
        CarNameTxt = GetConfigString(m_ctx, car, carKey(vehicle, "Name"));
        RollFactorTxt = number("RollFactor");
        TiltFactorTxt = number("TiltFactor");
    });
}

std::vector<ConfigSetting> LocalKm60CarOptions::carDetails(int32_t vehicle) const
{
    // CdA is bounded as the dialog's label says (0 to 65.535); a larger value
    // copied from the meter stays as read until the vehicle is stored here.
    return {
        {carKey(vehicle, "Mass"), kv::FindClip(1.0f, typed(CarMassTxt), 65535.0f)},
        {carKey(vehicle, "RollFactor"), kv::FindClip(0.0f, typed(RollFactorTxt), 0.255f)},
        {carKey(vehicle, "TiltFactor"), kv::FindClip(0.0f, typed(TiltFactorTxt), 0.255f)},
        {carKey(vehicle, "Cda"), kv::FindClip(0.0f, typed(CarCdaTxt), 65.535f)},
        {carKey(vehicle, "RollRes"), kv::FindClip(0.0f, typed(CarRollingTxt), 0.255f)},
        {carKey(vehicle, "Name"), storedCarName(CarNameTxt)},
    };
}

bool LocalKm60CarOptions::SetCarDetails(int32_t vehicle)
{
    bool written = false;
    // If an exception is trapped, written stays false.
    trapErrors(m_ctx, "SetCarDetails", [&] { written = store(m_ctx, carDetails(vehicle)); });
    return written;
}

void LocalKm60CarOptions::CarNumberCmbo_DropDown()
{
    // This stores the edited vehicle before another is picked, and is skipped while the list is
    // being refilled.
    if (CarNumberEnabled && CarNumberIndex >= 0)
        SetCarDetails(CarNumberIndex);
}

void LocalKm60CarOptions::CarNumberCmbo_Click(int32_t index)
{
    if (!CarNumberEnabled || index < 0 || index >= CarNumberItems.size())
        return;
    CarNumberIndex = index;
    GetCarDetails(index);
}

bool LocalKm60CarOptions::Okaybtn_Click()
{
    bool close = false;
    // A CarNumberIndex of -1 stores the boxes as vehicle 0. The vehicle keys and the three
    // accelerometer keys go into a single store() call.
    trapErrors(m_ctx, "Okaybtn_Click", [&] {
        // The shown vehicle and the accelerometer keys in one write: all or none.
        std::vector<ConfigSetting> keys = carDetails(std::max(CarNumberIndex, 0));
        // The offsets as typed; the accelerometer processing takes 1 as reversed.
        keys.push_back({QStringLiteral("LongAccelOffset"), typed(LongAccelOffset)});
        keys.push_back({QStringLiteral("LatAccelOffset"), typed(LatAccelOffset)});
        // The tick is stored as the number 1 or 0.
        keys.push_back({QStringLiteral("ReverseAccels"), ReverseAccels ? 1.0f : 0.0f});
        // The dialog closes only when the file was written; store() has already told the user
        // otherwise.
        close = store(m_ctx, keys);
    });
    return close;
}

void LocalKm60CarOptions::UpdateFromMeterBtn_Click()
{
    trapErrors(m_ctx, "UpdateFromMeterBtn_Click", [&] {
        MemDump dump{};
        MeterTransfer outcome = MeterTransfer::NoReply;
        bool read = false;
        {
            // m_busy is true for this block and is restored on leaving it, so busy() is false
            // again before any notice is shown.
            const QScopedValueRollback<bool> busy(m_busy, true);
            if (changed)
                changed();
            read = GetKm60MemDump(m_link, dump, &outcome);
        }
        if (!read) {
            // A failed connection has been told by the connection itself.
            if (outcome != MeterTransfer::NoConnection)
                NormOkOnly(m_ctx, kCommsError);
        } else {
            // The vehicles as the meter holds them, without the dialog's bounds.
            std::vector<ConfigSetting> keys;
            for (int32_t n = 0; n < kMeterVehicles; ++n) {
                // Each vehicle record is copied as the image holds it, without the dialog's
                // clamps; a CdA above 65.535, for example, is kept.
                const Km60Vehicle v = MeterVehicle(dump, n);
                keys.push_back({carKey(n, "Name"), storedCarName(v.Name)});
                keys.push_back({carKey(n, "Mass"), v.Mass});
                keys.push_back({carKey(n, "Cda"), v.Cda});
                keys.push_back({carKey(n, "RollRes"), v.Rolling});
                keys.push_back({carKey(n, "RollFactor"), v.Roll});
                keys.push_back({carKey(n, "TiltFactor"), v.Tilt});
            }
            // The result is not checked here, because store() has already told the user of a
            // failed write.
            store(m_ctx, keys);
        }
    });
    // This runs whatever the outcome inside trapErrors. The boxes are reloaded from the file,
    // vehicle 1 is shown again, and any unsaved box edits are replaced.
    Form_Load();
}
