#pragma once

#include <QString>

#include <cstdint>

// Colours as the system stores them: red in the low byte, then green, then
// blue (0x00BBGGRR).
namespace kv {

constexpr uint32_t rgbColour(uint32_t red, uint32_t green, uint32_t blue)
{
    return (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
}

// The colour ramp of colour-coded track drawing, black through red and
// yellow to white over levels 0 to 767. level is clamped into that range
// (the caller's variable too).
uint32_t GraphColorGen2(int32_t &level);

// The sentence that words a run's GPS lock score, with its classification.
QString SatCountText(float score);

} // namespace kv
