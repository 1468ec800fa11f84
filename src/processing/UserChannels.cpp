#include "processing/PipelineSteps.h"
#include "processing/UserChannels.h"

void CalculateUserChannels(AppContext &, int32_t) {}

void CalculateFormulaWheelSpeed(AppContext &, int32_t) {}
