#include "processing/PipelineSteps.h"

void CalculateUserChannels(AppContext &, int32_t) {}
