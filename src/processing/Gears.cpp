#include "processing/PipelineSteps.h"

void CalcGearRatios(AppContext &, int32_t) {}
