#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class AppContext;
struct ConfigSetting;
class SerialLink;

// One meter vehicle's keys in the KM60 build's vehicle options file:
// Car<n>Name, Car<n>Mass, Car<n>Cda, Car<n>RollRes, Car<n>RollFactor and
// Car<n>TiltFactor (n = 0 to 3).
QString carKey(int32_t vehicle, const char *field);
// A vehicle name as it is stored: '"' and control characters as spaces
// (the configuration files cannot hold them), followed by spaces and cut to
// 16 characters.
QString storedCarName(const QString &name);

// The vehicle options dialog of the KM60 build (frmLocalKM60CarOptions,
// "Vehicle Data") without its window: the program's copy of the meter's four
// vehicles and the accelerometer mounting keys, edited in the boxes and
// written at once when the vehicle list opens, on Ok, and by Update From
// Meter. The window copies its controls into these members before it calls
// a handler and shows them again afterwards.
class LocalKm60CarOptions {
public:
    explicit LocalKm60CarOptions(SerialLink &link);

    // "Car Details".
    QStringList CarNumberItems;
    int32_t CarNumberIndex = -1;
    bool CarNumberEnabled = true;
    QString CarMassTxt, CarCdaTxt, CarRollingTxt, CarNameTxt, RollFactorTxt, TiltFactorTxt;
    // "Accelerometer Options".
    bool ReverseAccels = false;
    QString LongAccelOffset, LatAccelOffset;
    bool OffsetsEnabled = false;
    int32_t Tab = 0;

    // Runs while the meter is read, so the window can show the dialog busy.
    std::function<void()> changed;
    // The meter is being read: the close box does nothing.
    bool busy() const { return m_busy; }

    // Fills the list with "Vehicle 1" to "Vehicle 4", shows vehicle 1 and the
    // accelerometer keys, and selects "Car Details".
    void Form_Load();
    // The boxes from the keys of vehicle n, as stored (a missing key shows 0
    // or an empty name).
    void GetCarDetails(int32_t vehicle);
    // The boxes into the keys of vehicle n, clamped: mass 1 to 65535, roll and
    // tilt factors and rolling resistance 0 to 0.255, CdA 0 to 65.535. The
    // boxes keep what was typed. False when the file could not be written
    // (the user has been told).
    bool SetCarDetails(int32_t vehicle);

    // The list is opened: the shown vehicle is stored first.
    void CarNumberCmbo_DropDown();
    // A vehicle is picked: its keys are shown.
    void CarNumberCmbo_Click(int32_t index);
    // Stores the shown vehicle and the accelerometer keys. True when they were
    // written and the dialog is to close; no reprocessing is offered.
    bool Okaybtn_Click();
    // Copies the meter's four vehicles into their keys, as the meter holds
    // them, then loads the dialog again whatever happened. A meter that does
    // not answer, or answers a damaged image, is told to the user and changes
    // no key.
    void UpdateFromMeterBtn_Click();

private:
    // The keys SetCarDetails writes for vehicle n, in its order.
    std::vector<ConfigSetting> carDetails(int32_t vehicle) const;

    AppContext &m_ctx;
    SerialLink &m_link;
    bool m_busy = false;
};
