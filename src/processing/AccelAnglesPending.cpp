// Stands in for the accelerometer step's angle calculation until that step
// is written: both angles are left as they were.
#include "processing/VehicleOptions.h"

void CalculateAccelAngles(AppContext &, float &, float &) {}
