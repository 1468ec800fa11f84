/*
 * Builds the fixed device profiles and the NMEA-only set-up as tables of ProfileStep values, and
 * runs them against Nav5CommsRoutines. Small builder functions fill the fields each operation
 * reads, runStep turns one step into one comms call, and runProfileSteps walks a table until a
 * call returns false. SetupOutputs runs a table, closes the port, then shows either the profile's
 * success text or the failure text picked by the failed step's operation.
 */
#include "gpsconfig/SetupOutputs.h"

#include "core/Services.h"

namespace {

// Each pair is class then id, the order in which runStep hands them to SetMessageRate.
constexpr UbxMessageId kGga{0xF0, 0x00};
constexpr UbxMessageId kRmc{0xF0, 0x04};
constexpr UbxMessageId kNavPosllh{0x01, 0x02};
constexpr UbxMessageId kNavTimeutc{0x01, 0x21};
constexpr UbxMessageId kNavVelned{0x01, 0x12};

// Each builder sets only the fields its operation reads; the rest keep ProfileStep's zero
// defaults, so two steps built with the same arguments compare equal under the defaulted ==.
ProfileStep reset() { return {ProfileOperation::ResetToKnownState}; }
ProfileStep navRate(int32_t periodMs) { return {ProfileOperation::SetNavRate, periodMs}; }
ProfileStep navParameters() { return {ProfileOperation::SetNavParameters}; }
ProfileStep timePulse(int32_t intervalMs, int32_t lengthMs)
{
    return {ProfileOperation::SetTimePulse, intervalMs, lengthMs};
}
// The rate is kept in value and narrowed to uint8_t by runStep, so it must lie in 0 to 255; the
// tables here use 1 and 5.
ProfileStep messageRate(UbxMessageId message, int32_t rate, int32_t port)
{
    return {ProfileOperation::SetMessageRate, rate, 0, message, port};
}
ProfileStep portRate(int32_t port, int32_t baud) { return {ProfileOperation::SetPortConfig, baud, 0, {0, 0}, port}; }
ProfileStep saveToFlash() { return {ProfileOperation::SaveConfigToFlash}; }

// Returns the comms call's own result; every case returns, so the final false is reached only for
// a value outside the enumerators.
bool runStep(Nav5CommsRoutines &comms, const ProfileStep &s)
{
    switch (s.operation) {
    case ProfileOperation::ResetToKnownState:
        return comms.ResetToKnownState();
    case ProfileOperation::SetNavRate:
        return comms.SetNavRate(s.value);
    case ProfileOperation::SetNavParameters:
        return comms.SetNavParameters();
    case ProfileOperation::SetTimePulse:
        return comms.SetTimePulse(s.value, s.length);
    case ProfileOperation::SetMessageRate:
        return comms.SetMessageRate(s.message.first, s.message.second, uint8_t(s.value), s.receiverPort);
    case ProfileOperation::SetPortConfig:
        return comms.SetPortConfig(s.value, s.receiverPort, true);
    case ProfileOperation::SaveConfigToFlash:
        return comms.SaveConfigToFlash();
    }
    return false;
}

} // namespace

// Each table is built once, on the first call, as a function-local static and handed out by
// reference; a device value outside the four falls back to the TK40 table.
const DeviceProfile &deviceProfile(Nav5Device device)
{
    // With the receiver at 1000 ms a rate of 1 is once a second; at 200 ms
    // rate 1 is five times a second and rate 5 once.
    static const DeviceProfile tk40{{reset(), navRate(1000), timePulse(1000, 200), navParameters(),
                                     messageRate(kGga, 1, 1), messageRate(kRmc, 1, 1), portRate(1, 4800),
                                     saveToFlash()},
                                    QStringLiteral("Configured for use with TK40")};
    // At a 150 ms period, rate 1 on the three NAV messages is 1000 / 150, about 6.7 outputs a
    // second.
    static const DeviceProfile km60{{reset(), navRate(150), navParameters(), timePulse(150, 75),
                                     messageRate(kNavPosllh, 1, 1), messageRate(kNavTimeutc, 1, 1),
                                     messageRate(kNavVelned, 1, 1), portRate(1, 115200), saveToFlash()},
                                    QStringLiteral("Configured for use with KM60")};
    // Later port steps override earlier ones: port 2 goes to 9600 and then to 4800, so TK7 ends
    // with port 1 at 9600 and port 2 at 4800. The NAV messages go out on port 1 every 200 ms
    // solution, GGA and RMC on port 2 once a second.
    static const DeviceProfile tk7{{reset(), navRate(200), navParameters(), timePulse(200, 50),
                                    messageRate(kNavPosllh, 1, 1), messageRate(kNavTimeutc, 1, 1),
                                    messageRate(kNavVelned, 1, 1), messageRate(kGga, 5, 2), messageRate(kRmc, 5, 2),
                                    portRate(2, 9600), portRate(1, 9600), portRate(2, 4800), saveToFlash()},
                                   QStringLiteral("Configured for use with the TK7")};
    // The TK7 table with the ports swapped: NAV messages on port 2, GGA and RMC on port 1 at rate
    // 5, and port 1 ending at 4800.
    static const DeviceProfile kw60{{reset(), navRate(200), navParameters(), timePulse(200, 50),
                                     messageRate(kNavPosllh, 1, 2), messageRate(kNavTimeutc, 1, 2),
                                     messageRate(kNavVelned, 1, 2), messageRate(kGga, 5, 1), messageRate(kRmc, 5, 1),
                                     portRate(1, 9600), portRate(2, 9600), portRate(1, 4800), saveToFlash()},
                                    QStringLiteral("Configured for use with the KW60")};
    switch (device) {
    case Nav5Device::TK40: return tk40;
    case Nav5Device::KM60: return km60;
    case Nav5Device::TK7: return tk7;
    case Nav5Device::KW60: return kw60;
    }
    return tk40;
}

// There is no reset or flash step: the caller has already connected and reset. RMC at rate 5 on a
// 200 ms period comes out once a second on targetPort.
std::vector<ProfileStep> nmeaOutputSteps(int32_t targetPort)
{
    return {navRate(200), timePulse(200, 100), navParameters(), messageRate(kRmc, 5, targetPort)};
}

// Only reset, port and flash failures have their own texts; the four parameter operations break
// out of the switch to the shared parameter text.
QString profileFailureText(ProfileOperation operation)
{
    switch (operation) {
    case ProfileOperation::ResetToKnownState:
        return QStringLiteral("Failed to connect to the NAV5 module, please check it is connected correctly");
    case ProfileOperation::SetPortConfig:
        return QStringLiteral("Failed to set NAV5 baud rate correctly please check it is connected correctly");
    case ProfileOperation::SaveConfigToFlash:
        return QStringLiteral("Failed to write NAV5 to flash memory please check it is connected correctly");
    case ProfileOperation::SetNavRate:
    case ProfileOperation::SetNavParameters:
    case ProfileOperation::SetTimePulse:
    case ProfileOperation::SetMessageRate:
        break;
    }
    return QStringLiteral("Failed to set NAV5 parameter please check it is connected correctly");
}

// Returns a copy of the failed step, so the caller can read its operation; an empty table yields
// nullopt, which counts as success.
std::optional<ProfileStep> runProfileSteps(Nav5CommsRoutines &comms, const std::vector<ProfileStep> &steps)
{
    for (const ProfileStep &s : steps)
        if (!runStep(comms, s))
            return s;
    return std::nullopt;
}

SetupOutputs::SetupOutputs(Nav5CommsRoutines &comms, Prompts &prompts) : m_comms(comms), m_prompts(prompts) {}

void SetupOutputs::Configure(Nav5Device device)
{
    const DeviceProfile &profile = deviceProfile(device);
    const std::optional<ProfileStep> failed = runProfileSteps(m_comms, profile.steps);
    m_comms.ClosePort();
    // The failure text depends only on the failed step's operation, so a failed SetMessageRate,
    // for example, shows the shared parameter text.
    m_prompts.message(failed ? profileFailureText(failed->operation) : profile.successText);
}

bool SetupOutputs::ConfigureNmeaOutput(int32_t targetPort)
{
    // runProfileSteps returns nullopt on success, so the negation means every step passed; the
    // port is then left open.
    if (!runProfileSteps(m_comms, nmeaOutputSteps(targetPort)))
        return true;
    m_comms.ClosePort();
    // Whichever step failed, this path shows the shared parameter text.
    m_prompts.message(profileFailureText(ProfileOperation::SetNavParameters));
    return false;
}
