#pragma once

#include <cstdint>

class AppContext;

// TK7 build: channel 10 ("Wheel Speed [kph]") of the run from the vehicle
// option WheelSpeedFormula. The TK7 decoder calls it after decoding a run.
void CalculateFormulaWheelSpeed(AppContext &ctx, int32_t run);
