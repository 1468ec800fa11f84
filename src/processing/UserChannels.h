#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class AppContext;

// Formula channels: the user channels of the definitions file (the pipeline
// step CalculateUserChannels, declared in PipelineSteps.h) and the TK7
// wheel-speed formula. A formula names channel n as "VAR_" and n with at
// least two digits (VAR_01 ... VAR_201), the car constants CAR_1 ... CAR_10,
// CdA, Roll and Mass, and the run's Temp, Press and Humid; its operators and
// functions are those of FormulaParser (docs/formulas.md).

// The names besides channels that a formula uses: positions 1 to 10 stand
// for CAR_1 ... CAR_10, 11 CdA, 12 Roll, 13 Mass, 14 Temp, 15 Press,
// 16 Humid; position 0 is not used.
using FormulaConstants = std::array<bool, 17>;

// Whether the formula can be evaluated, tried with every name above bound to
// 1: it must parse, evaluate and give a value within the single-precision
// range. Inputs then lists the channels it names in increasing order (the
// single entry 0 when it names none); after a failure it holds 202 zeros.
bool CheckInputsRequired(const AppContext &ctx, const QString &formula, std::vector<int32_t> &Inputs,
                         FormulaConstants &ConstantsUsed);

// Evaluates the checked formula for every row of the run into the RunData
// column `target`, each value clamped to -1e20 ... 1e20 (not a number gives
// -1e20). A row whose evaluation fails keeps the previous row's value, except
// in debug mode (reported, the rest of the run left alone) and development
// mode (the failure passes on).
void CalculateUserVar(AppContext &ctx, const QString &formula, const std::vector<int32_t> &Inputs,
                      const FormulaConstants &ConstantsUsed, int32_t target, int32_t run);

// TK7 build: channel 10 ("Wheel Speed [kph]") of the run from the vehicle
// option WheelSpeedFormula. The TK7 decoder calls it after decoding a run.
void CalculateFormulaWheelSpeed(AppContext &ctx, int32_t run);
