#pragma once

#include "gpsconfig/Nav5CommsRoutines.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class Prompts;

// The receiver's fixed configurations (module SetupOutputs): one profile for
// each device that takes its GPS data from the NAV5 module, and the NMEA-only
// set-up behind the NMEA window. A profile is a table of steps over the
// operations of Nav5CommsRoutines, run in order until one fails.

// The operation a step runs.
enum class ProfileOperation {
    ResetToKnownState,
    SetNavRate,       // value: measurement period in ms
    SetNavParameters,
    SetTimePulse,     // value: interval in ms, length: pulse length in ms
    SetMessageRate,   // message, value: rate, receiverPort
    SetPortConfig,    // value: baud rate, receiverPort; always with follow
    SaveConfigToFlash,
};

struct ProfileStep {
    ProfileOperation operation;
    int32_t value = 0;
    int32_t length = 0;
    UbxMessageId message{0, 0};
    int32_t receiverPort = 0;

    bool operator==(const ProfileStep &) const = default;
};

// The devices, in the order of the buttons "Set up GPS system for".
enum class Nav5Device { TK40 = 0, KM60 = 1, TK7 = 2, KW60 = 3 };

struct DeviceProfile {
    std::vector<ProfileStep> steps;
    QString successText;
};

// The steps and success text of a device's profile.
const DeviceProfile &deviceProfile(Nav5Device device);
// Steps 1 to 4 of the NMEA set-up for the target receiver port (the window
// that follows is the caller's).
std::vector<ProfileStep> nmeaOutputSteps(int32_t targetPort);

// The message a profile shows when a step of this operation fails.
QString profileFailureText(ProfileOperation operation);

// Runs the steps in order; the first step that failed, or nothing when all
// succeeded. A step that fails ends the run: the receiver keeps what the
// steps before it set, in its working configuration only.
std::optional<ProfileStep> runProfileSteps(Nav5CommsRoutines &comms, const std::vector<ProfileStep> &steps);

class SetupOutputs {
public:
    SetupOutputs(Nav5CommsRoutines &comms, Prompts &prompts);

    // Each ends with exactly one message box: the success text, or the text
    // of the class of step that failed. The port is opened by the reset
    // step and closed before the message box: the receiver goes on sending
    // while the box waits for OK, and nothing would read what it sends.
    void ConfigureForTK40() { Configure(Nav5Device::TK40); }
    void ConfigureForKM60() { Configure(Nav5Device::KM60); }
    void ConfigureForTK7() { Configure(Nav5Device::TK7); }
    void ConfigureForKW60() { Configure(Nav5Device::KW60); }
    void Configure(Nav5Device device);

    // The NMEA-only set-up, run after the connection at 115200 baud and the
    // message reset: navigation period 200 ms, time pulse, navigation
    // parameters, RMC on the target port. True when every step succeeded
    // (the caller then opens the NMEA window on the still open port); on
    // failure the port is closed and the parameter text shown.
    bool ConfigureNmeaOutput(int32_t targetPort);

private:
    Nav5CommsRoutines &m_comms;
    Prompts &m_prompts;
};
