#include "processing/PipelineSteps.h"

void CalcSpeedGPS(AppContext &, int32_t) {}
