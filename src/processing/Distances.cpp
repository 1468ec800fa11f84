#include "processing/PipelineSteps.h"

void CalculateWheelSpeedMph(AppContext &, int32_t) {}

void CalcDistances(AppContext &, int32_t) {}
