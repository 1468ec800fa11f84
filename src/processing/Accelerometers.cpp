#include "processing/PipelineSteps.h"

void ProcessAccels(AppContext &, int32_t) {}
