/*
 * Gives names to the bytes of the meter's set-up image. Every access goes through ReadByte and
 * WriteByte, which check the data address and place it in the dump past the interleaved check
 * bytes; the word, bit, settings and vehicle functions are built on those two. Reading scales
 * stored whole numbers to the units the dialog shows. Writing first clamps typed values to what
 * each field can hold (NormaliseSettings, StoredVehicle), then rounds them half to even into bytes
 * or high-first words. Since dumpIndex never lands on a check byte, writes leave the dump's check
 * bytes as they were.
 */
#include "comms/MeterMemoryMap.h"

#include "common/Cp1252.h"
#include "common/KvError.h"
#include "common/MathRoutines.h"
#include "common/Numeric.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace {

// The test settings' addresses.
constexpr int32_t kStartSpeedAddress = 14;
// Each word setting takes its address and the next: the start speed 14-15, end speed 16-17,
// distance 18-19 and trigger 20-21.
constexpr int32_t kEndSpeedAddress = 16;
constexpr int32_t kDistanceAddress = 18;
constexpr int32_t kTriggerAddress = 20;
constexpr int32_t kSampleIntervalAddress = 26;
constexpr int32_t kAutoPowerAddress = 36;

// Offsets within a vehicle record of 28 bytes.
constexpr int32_t kFirstVehicleAddress = 128;
// Records start at 128, 156, 184 and 212, and the last ends at 239, inside the image. The name
// fills offsets 0 to 15, and offsets 24 to 27 are never touched.
constexpr int32_t kVehicleRecordBytes = 28;
constexpr int32_t kMassOffset = 16;
constexpr int32_t kRollOffset = 18;
constexpr int32_t kTiltOffset = 19;
constexpr int32_t kCdaOffset = 20;
constexpr int32_t kRollingOffset = 22;
constexpr int32_t kSmoothingOffset = 23;

// Speeds are kept x 10 in 16 bits.
constexpr float kTopSpeed = 6553.5f;
// 6553.5 is 65535 / 10, so a top speed times ten still fits a word; 65535 also bounds the mass and
// the distance.
constexpr float kTopWord = 65535.0f;
constexpr float kPoundsPerKg = 2.2046226f;

void checkAddress(int32_t address)
{
    // Reads and writes both throw here, so readWord at address 255 fails on its second byte.
    if (address < 0 || address >= kE2ImageSize)
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

// A stored number: the nearest whole number, held within the field.
uint32_t storedUnits(double value, double top)
{
    // Rounding is half to even: a trigger of 0.125 g is 12.5 units and stores as 12, while 0.375 g
    // is 37.5 and stores as 38. A value below 0 stores as 0, and one above top stores as top.
    return uint32_t(std::clamp(kv::RoundHalfEven(value), 0.0, top));
}

// Rounds down to a multiple of 10.
float downToTens(float v) { return float(kv::Int(v / 10.0f) * 10.0); }

// One Windows-1252 byte for each character of the name, cut or padded with
// spaces to the field's 16.
QByteArray nameBytes(const QString &name)
{
    QByteArray out;
    // A code point above 0xFFFF cannot be one QChar and becomes "?", as does a character
    // Windows-1252 lacks. The loop stops once 16 bytes are gathered.
    for (char32_t c : name.toUcs4()) {
        if (out.size() == kVehicleNameLength)
            break;
        const QString one = c <= 0xFFFF ? QString(QChar(char16_t(c))) : QString();
        out += !one.isEmpty() && cp1252::holds(one) ? cp1252::encode(one) : QByteArray("?");
    }
    // A shorter name is padded with spaces; e.g. "Golf" becomes its 4 letters and 12 spaces.
    return out.leftJustified(kVehicleNameLength, ' ');
}

} // namespace

int32_t dumpIndex(int32_t address) { return address + address / kE2LineBytes; }

uint8_t ReadByte(const MemDump &dump, int32_t address)
{
    checkAddress(address);
    return dump[size_t(dumpIndex(address))];
}

void WriteByte(MemDump &dump, int32_t address, uint8_t value)
{
    checkAddress(address);
    dump[size_t(dumpIndex(address))] = value;
}

uint8_t GetByte(double value, int32_t n)
{
    // Negatives read as 0 and the fraction is dropped first. E.g. 4660 (0x1234): n = 0 gives 4660
    // mod 256 = 0x34, and n = 1 gives 18 = 0x12.
    double v = kv::Int(std::max(value, 0.0));
    for (int32_t i = 0; i < n; ++i)
        v = kv::Int(v / 256.0);
    return uint8_t(std::fmod(v, 256.0));
}

bool ReadBit(const MemDump &dump, int32_t address, int32_t bit)
{
    return (ReadByte(dump, address) >> bit) & 1;
}

void WriteBit(MemDump &dump, int32_t address, int32_t bit, bool value)
{
    // Only the one bit changes, so the other options and unit bits sharing the byte, as at address
    // 30, are kept.
    const uint8_t mask = uint8_t(1u << bit);
    const uint8_t b = ReadByte(dump, address);
    WriteByte(dump, address, value ? uint8_t(b | mask) : uint8_t(b & ~mask));
}

uint16_t readWord(const MemDump &dump, int32_t address)
{
    // E.g. the bytes 0x02 and 0x58 read as 600.
    return uint16_t(ReadByte(dump, address) * 256 + ReadByte(dump, address + 1));
}

void writeWord(MemDump &dump, int32_t address, uint16_t value)
{
    WriteByte(dump, address, GetByte(value, 1));
    WriteByte(dump, address + 1, GetByte(value, 0));
}

const std::array<ConfigOption, kConfigOptions> &configOptionRows()
{
    // Tabs: 0 time between speeds, 1 time over distance, 2 quarter mile, 5 other.
    static const std::array<ConfigOption, kConfigOptions> rows = {{
        {27, 6, QStringLiteral("Enable reaction timer in quarter mile mode"), 0, 2},
        {28, 0, QStringLiteral("Enable rollout for quarter mile mode"), 1, 2},
        {28, 1, QStringLiteral("Enable for 8 inch rollout, disable for 12 inch"), 2, 2},
        {27, 1, QStringLiteral("View increments in quarter mile mode"), 3, 2},
        {27, 5, QStringLiteral("View 0-60 and 0-100 in quarter mile mode"), 4, 2},
        {28, 5, QStringLiteral("View maximum powers and accelerations in quarter mile mode"), 5, 2},
        {27, 7, QStringLiteral("View 10mph/kph increments in time between speeds mode"), 6, 0},
        {28, 4, QStringLiteral("View maximum powers and accelerations in time between speeds"), 7, 0},
        {27, 2, QStringLiteral("Enable reation timer in time over distance mode"), 8, 1},
        {28, 6, QStringLiteral("View maximum powers and accelerations in time over distance mode"), 9, 1},
        {30, 7, QStringLiteral("Check for foreign language (if installed)"), 10, 5},
        {41, 0, QStringLiteral("Default to storing data after a run"), 11, 5},
    }};
    return rows;
}

Km60Settings ReadSettings(const MemDump &dump)
{
    Km60Settings s;
    // Distance and auto power-off are stored unscaled; e.g. a start-speed word of 600 reads as 60.
    s.StartSpeed = readWord(dump, kStartSpeedAddress) / 10.0f;
    s.EndSpeed = readWord(dump, kEndSpeedAddress) / 10.0f;
    s.Distance = readWord(dump, kDistanceAddress);
    s.Trigger = readWord(dump, kTriggerAddress) / 100.0f;
    s.SampleInterval = ReadByte(dump, kSampleIntervalAddress) / 100.0f;
    s.AutoPowerOff = ReadByte(dump, kAutoPowerAddress);
    return s;
}

Km60Settings NormaliseSettings(Km60Settings typed)
{
    Km60Settings s;
    // E.g. 57.3 becomes 50.
    s.StartSpeed = downToTens(kv::FindClip(0, typed.StartSpeed, kTopSpeed));
    s.EndSpeed = downToTens(kv::FindClip(0, typed.EndSpeed, kTopSpeed));
    // E.g. typed 55 and 58 both become 50, so the end becomes 60. At the top both become 6550, and
    // the end is held at 6553.5.
    if (s.StartSpeed == s.EndSpeed)
        s.EndSpeed = std::min(s.EndSpeed + 10.0f, kTopSpeed);
    // 65535 itself becomes 65530.
    s.Distance = downToTens(kv::FindClip(0, typed.Distance, kTopWord));
    s.Trigger = kv::FindClip(0, typed.Trigger, 2.0f);
    s.SampleInterval = kv::FindClip(0, typed.SampleInterval, 2.55f);
    // The lower bound of 1 keeps the power-off time from ever being 0.
    s.AutoPowerOff = float(kv::Fix(kv::FindClip(1, typed.AutoPowerOff, 255)));
    return s;
}

void WriteSettings(MemDump &dump, const Km60Settings &s)
{
    // These multiply by the factors ReadSettings divides by; e.g. a start speed of 60 becomes 600,
    // stored as 0x02 at 14 and 0x58 at 15.
    writeWord(dump, kStartSpeedAddress, uint16_t(storedUnits(double(s.StartSpeed) * 10, kTopWord)));
    writeWord(dump, kEndSpeedAddress, uint16_t(storedUnits(double(s.EndSpeed) * 10, kTopWord)));
    writeWord(dump, kDistanceAddress, uint16_t(storedUnits(s.Distance, kTopWord)));
    writeWord(dump, kTriggerAddress, uint16_t(storedUnits(double(s.Trigger) * 100, kTopWord)));
    WriteByte(dump, kSampleIntervalAddress, uint8_t(storedUnits(double(s.SampleInterval) * 100, 255)));
    WriteByte(dump, kAutoPowerAddress, uint8_t(storedUnits(kv::Fix(s.AutoPowerOff), 255)));
}

int32_t vehicleAddress(int32_t vehicle) { return kFirstVehicleAddress + kVehicleRecordBytes * vehicle; }

Km60Vehicle MeterVehicle(const MemDump &dump, int32_t vehicle)
{
    Km60Vehicle v;
    if (vehicle < 0 || vehicle >= kMeterVehicles)
        return v;
    const int32_t base = vehicleAddress(vehicle);
    QByteArray name;
    for (int32_t k = 0; k < kVehicleNameLength; ++k)
        name.append(char(ReadByte(dump, base + k)));
    // All 16 bytes are decoded, so trailing padding spaces stay in the name.
    v.Name = cp1252::decode(name);
    v.Mass = readWord(dump, base + kMassOffset);
    v.Roll = ReadByte(dump, base + kRollOffset) / 1000.0f;
    v.Tilt = ReadByte(dump, base + kTiltOffset) / 1000.0f;
    v.Cda = readWord(dump, base + kCdaOffset) / 100.0f;
    v.Rolling = ReadByte(dump, base + kRollingOffset) / 1000.0f;
    v.Smoothing = ReadByte(dump, base + kSmoothingOffset) / 1000.0f;
    return v;
}

bool VehicleData(MemDump &dump, int32_t vehicle, Km60Vehicle &values, bool write)
{
    if (vehicle < 0 || vehicle >= kMeterVehicles)
        return false;
    if (!write) {
        values = MeterVehicle(dump, vehicle);
        return true;
    }
    const int32_t base = vehicleAddress(vehicle);
    // The loop below writes only the first 16 bytes of the padded name.
    const QByteArray name = nameBytes(values.Name);
    for (int32_t k = 0; k < kVehicleNameLength; ++k)
        WriteByte(dump, base + k, uint8_t(name[k]));
    writeWord(dump, base + kMassOffset, uint16_t(storedUnits(values.Mass, kTopWord)));
    WriteByte(dump, base + kRollOffset, uint8_t(storedUnits(double(values.Roll) * 1000, 255)));
    WriteByte(dump, base + kTiltOffset, uint8_t(storedUnits(double(values.Tilt) * 1000, 255)));
    writeWord(dump, base + kCdaOffset, uint16_t(storedUnits(double(values.Cda) * 100, kTopWord)));
    WriteByte(dump, base + kRollingOffset, uint8_t(storedUnits(double(values.Rolling) * 1000, 255)));
    WriteByte(dump, base + kSmoothingOffset, uint8_t(storedUnits(double(values.Smoothing) * 1000, 255)));
    return true;
}

Km60Vehicle StoredVehicle(Km60Vehicle typed, bool pounds)
{
    Km60Vehicle v = typed;
    // E.g. 2000 lb is 907.18 kg and is stored as 907; ShownVehicle then shows 907 x 2.2046226 =
    // 1999.59 as 1999.
    const double kg = pounds ? double(typed.Mass) / double(kPoundsPerKg) : double(typed.Mass);
    v.Mass = float(kv::Fix(std::clamp(kg, 0.0, double(kTopWord))));
    // 0.255 and 655.35 are the largest values whose x 1000 and x 100 units still fit a byte and a
    // word.
    v.Roll = kv::FindClip(0, typed.Roll, 0.255f);
    v.Tilt = kv::FindClip(0, typed.Tilt, 0.255f);
    v.Rolling = kv::FindClip(0, typed.Rolling, 0.255f);
    v.Smoothing = kv::FindClip(0, typed.Smoothing, 0.255f);
    v.Cda = kv::FindClip(0, typed.Cda, 655.35f);
    return v;
}

Km60Vehicle ShownVehicle(Km60Vehicle stored, bool pounds)
{
    // Only the mass depends on the unit; the other fields are shown as stored.
    if (pounds)
        stored.Mass = float(kv::Fix(double(stored.Mass) * double(kPoundsPerKg)));
    return stored;
}
