#include "processing/PipelineSteps.h"

void CalculateHeadingVariables(AppContext &, int32_t) {}
