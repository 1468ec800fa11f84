#include "processing/PipelineSteps.h"

void SmartFilterVariables(AppContext &, int32_t) {}

void LinearFilterVariables(AppContext &, int32_t) {}
