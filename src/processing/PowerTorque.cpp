#include "processing/PipelineSteps.h"

void CalcPower(AppContext &, int32_t) {}
