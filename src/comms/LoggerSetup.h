#pragma once

#include <cstdint>
#include <optional>

class SerialLink;

// The TK40 logger's own settings, read and written on a connected link
// (none of these opens or closes the port). Several settings can only be
// toggled: the logger answers each toggle with its new state, so a state is
// read by toggling twice and set by toggling once when it differs.

enum class ToggleResult {
    Done,    // the logger reports the mode asked for
    NoReply, // the logger did not answer a toggle; its mode is unknown
    GaveUp,  // four toggles never gave the mode; the user has been told
};

// Toggles packet checksums ("c") until the logger reports the mode ('Y' on,
// anything else off). Nothing is sent in the KM60 build (Done).
ToggleResult SetChecksumMode(SerialLink &link, char mode);

// The span of analogue channel 1 or 2: 12 (V), 5, or 0 when the logger did
// not answer or answered anything else.
int32_t GetAnalSpan(SerialLink &link, int32_t channel);
// Makes the channel's span 5 or 12; a toggle that went the wrong way is
// reported to the user.
void SetAnalSpan(SerialLink &link, int32_t channel, int32_t span);

// Whether the logger supports auto start (answers "h" within 0.1 s).
bool CheckForAutoStart(SerialLink &link);
// The auto-start trigger in g (the logger's byte / 255); nullopt when the
// logger did not answer.
std::optional<float> GetAutoStartTrigger(SerialLink &link);
// Whether auto start is on; nullopt when a toggle was not answered (the
// state is then unknown, never taken as on).
std::optional<bool> GetAutoStartMode(SerialLink &link);
// Switches auto start on or off. False when the state could not be read or
// the toggle was not answered with the state asked for.
bool SetAutoStartMode(SerialLink &link, bool mode);
// Writes the trigger, clamped to 0.1 .. 0.5 g, as floor(g * 255). Nothing in
// the KM60 build (true). False when the logger did not answer "h".
bool SetAutoStartTrigger(SerialLink &link, float trigger);

// The digital input's thresholds in volts and the count that stands for
// 12 V. False (both thresholds 0) when the reply is missing or not 3 bytes,
// or its full-scale count is 0; fullScale is then left as it was, except
// that a reply with full scale 0 sets it to 0.
bool GetDigitalThresholds(SerialLink &link, float &lower, float &upper, int32_t &fullScale);
// Writes both thresholds as counts of a fresh full-scale read. Nothing is
// written (false) when that read failed or its full scale is 0.
bool SetDigitalThresholds(SerialLink &link, float lower, float upper);
