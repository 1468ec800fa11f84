#pragma once

#include "comms/MeterMemory.h"
#include "comms/MeterMemoryMap.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class AppContext;
class SerialLink;

// The meter set-up dialog (frmKM60Config, "Performance Meter Setup") without
// its window: the six tabs' boxes, ticks and unit buttons as plain values,
// the meter's image read once as the dialog first shows, edited in place,
// and written back whole on Ok. The window copies its controls into these
// members before it calls a handler and shows them again afterwards.
class Km60Config {
public:
    explicit Km60Config(SerialLink &link);

    // "Time between speeds", "Time over distance" and "Other".
    QString StartSpeedTxt, EndSpeedTxt, DistanceTxt;
    QString TrigValueTxt, SampleIntervalTxt, AutoPowerTxt;
    // The option check boxes; their captions come with the first showing.
    std::array<bool, kConfigOptions> ConfigurationChk{};
    std::array<QString, kConfigOptions> ConfigurationChkCaption;
    // "Units": the first unit of each pair chosen, otherwise its partner
    // (MphOption, FeetOption, HpOption, KgOption).
    bool KphOption = false, KmOption = false, KwOption = false, LbOption = false;
    // "Vehicle data".
    QStringList CarNumberItems;
    int32_t CarNumberIndex = -1; // -1: no vehicle selected
    bool CarNumberEnabled = true;
    QString CarNameTxt, CarMassTxt, CarRollTxt, CarTiltTxt, CarCdaTxt, CarRollingTxt, CarSmoothingTxt;
    QString CarMassLbl = QStringLiteral("Car mass (0 to 65535) [kg]");
    // The tab control: the tab shown, and whether it can be used.
    int32_t Tab = 0;
    bool TabsEnabled = true;

    // The image as the meter dumped it.
    MemDump memDump{};
    std::array<ConfigOption, kConfigOptions> ConfigOptionTable{};

    // Runs while a transfer waits for the meter, so the window can show
    // what has changed (the tabs disabled during the read).
    std::function<void()> changed;
    // A transfer with the meter is under way: the close box does nothing.
    bool busy() const { return m_busy; }

    // The first showing: reads the meter and fills every field. False when
    // the read failed and the dialog is to close; the user has been told
    // (by the connection, or "An error occoured during communications,
    // please check the connection"). Later calls do nothing (true): the
    // user's edits stay.
    bool Form_activate();

    // Store true: every field into the image; false: every field from it.
    void GetSetKm60Options(bool store);
    void ShowCarInfo(int32_t vehicle);
    void SaveCarInfo(int32_t vehicle);

    // The list is opened: the shown vehicle is stored first.
    void CarNumberCmbo_DropDown();
    // A vehicle is picked: its record is shown.
    void CarNumberCmbo_Click(int32_t index);
    // The mass unit reaches the image at once; the mass box is not converted.
    void KgOption_Click();
    void LbOption_Click();
    // A tab is chosen: every field is loaded again from the image.
    void SSTab1_Click(int32_t tab);
    // Stores every field and writes the image. True when the meter took it
    // and the dialog is to close; otherwise it stays open with its values
    // (the meter may hold some of the new lines) and the user has been told.
    bool Okaybtn_Click();

private:
    void StoreMassUnit();
    bool readBit(int32_t address, int32_t bit) const;
    void showSettings(const Km60Settings &settings);
    void show() const;

    AppContext &m_ctx;
    SerialLink &m_link;
    bool m_activated = false;
    bool m_busy = false;
};
