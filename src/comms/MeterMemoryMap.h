#pragma once

#include "comms/MeterMemory.h"

#include <QString>
#include <array>
#include <cstdint>

// What the bytes of the KM60 meter's set-up memory mean, as plain functions
// over the dump (MeterMemory.h): the test settings, the option and unit bits
// and the four vehicle records, with the conversions between a stored value
// and the number the set-up dialog shows and takes. Addresses are data
// addresses 0 to 255; numbers of two bytes are unsigned, high byte first.
// Bytes and bits not named here are never changed.

// The dump index of a data address: a + a / 16.
int32_t dumpIndex(int32_t address);
// Raise KvError SubscriptOutOfRange for an address outside 0 to 255.
uint8_t ReadByte(const MemDump &dump, int32_t address);
void WriteByte(MemDump &dump, int32_t address, uint8_t value);
// Byte n (0 the lowest) of a whole number that is not negative: value divided
// by 256 n times, each time rounded down, then its low 8 bits.
uint8_t GetByte(double value, int32_t n);
// Bit `bit` (value 2^bit) of the byte at address.
bool ReadBit(const MemDump &dump, int32_t address, int32_t bit);
void WriteBit(MemDump &dump, int32_t address, int32_t bit, bool value);

// The two bytes at address and address + 1, high byte first.
uint16_t readWord(const MemDump &dump, int32_t address);
void writeWord(MemDump &dump, int32_t address, uint16_t value);

// One check box of the set-up dialog and the bit it shows (set: ticked).
struct ConfigOption {
    int32_t Address;
    int32_t Bit;
    QString Caption;
    int32_t CheckIndex; // the check box, equal to the row
    int32_t tab;        // the dialog's tab that holds the box
};
constexpr int32_t kConfigOptions = 12;
// The rows in their fixed order.
const std::array<ConfigOption, kConfigOptions> &configOptionRows();

// The unit bits of address 30; each bit is set for the first unit named.
constexpr int32_t kUnitsAddress = 30;
enum UnitBit : int32_t {
    SpeedKphBit = 1,    // kph / mph
    DistanceKmBit = 2,  // km / feet
    PowerKwBit = 3,     // kW / hp
    MassLbBit = 4,      // lb / kg
};

// The settings of the tests and of the meter, as the dialog shows them.
struct Km60Settings {
    float StartSpeed = 0;     // time between speeds, in the speed unit
    float EndSpeed = 0;
    float Distance = 0;       // time over distance, whole feet or metres
    float Trigger = 0;        // g
    float SampleInterval = 0; // s
    float AutoPowerOff = 0;   // minutes
};

// The settings in the image: speeds / 10, trigger and interval / 100.
Km60Settings ReadSettings(const MemDump &dump);
// The values a store writes for typed ones, which the boxes then show:
// speeds clamped to 0 to 6553.5 and rounded down to a multiple of 10, the
// end speed 10 higher when the two are equal; the distance clamped to 0 to
// 65535 and rounded down to a multiple of 10; the trigger clamped to 0 to 2,
// the interval to 0 to 2.55, the power-off time to 1 to 255 and its whole
// part taken.
Km60Settings NormaliseSettings(Km60Settings typed);
// Writes normalised settings: speeds x 10, trigger and interval x 100, each
// rounded to the nearest unit (2.55 s is 255, never 254).
void WriteSettings(MemDump &dump, const Km60Settings &settings);

// The four vehicle records, "Vehicle 1" to "Vehicle 4" in the dialogs.
constexpr int32_t kMeterVehicles = 4;
constexpr int32_t kVehicleNameLength = 16;
int32_t vehicleAddress(int32_t vehicle); // 128 + 28 x vehicle

struct Km60Vehicle {
    QString Name;       // 16 characters, trailing spaces kept
    float Mass = 0;     // kg
    float Roll = 0;     // roll factor
    float Tilt = 0;     // tilt factor
    float Cda = 0;      // m2
    float Rolling = 0;  // rolling resistance
    float Smoothing = 0;
};

// Reads record `vehicle` into values (write false) or stores values into it
// (write true): the name as Windows-1252 bytes, one a character ("?" for one
// the set cannot hold), cut or padded with spaces to 16; the mass in whole
// kg; roll, tilt, rolling resistance and smoothing x 1000 and CdA x 100,
// rounded to the nearest unit. Values are clamped to their fields. False,
// and nothing read or written, for a vehicle outside 0 to 3.
bool VehicleData(MemDump &dump, int32_t vehicle, Km60Vehicle &values, bool write);
// Record `vehicle` as read; a vehicle outside 0 to 3 reads as empty.
Km60Vehicle MeterVehicle(const MemDump &dump, int32_t vehicle);

// The vehicle as stored for what the boxes hold: the mass read in pounds
// when `pounds` (divided by 2.2046226), clamped to 0 to 65535 and its whole
// part taken; roll, tilt, rolling resistance and smoothing clamped to 0 to
// 0.255; CdA to 0 to 655.35.
Km60Vehicle StoredVehicle(Km60Vehicle typed, bool pounds);
// The vehicle as the boxes show a stored one: with `pounds`, the whole part
// of kg x 2.2046226.
Km60Vehicle ShownVehicle(Km60Vehicle stored, bool pounds);
