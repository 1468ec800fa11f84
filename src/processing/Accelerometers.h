#pragma once

#include <cstdint>

class AppContext;

// The accelerometer step of the pipeline is ProcessAccels (PipelineSteps.h).
// Accelerations are in g throughout; angles as noted.

// Corrects "Accel Lateral [g]" and "Accel Longitudinal [g]" of one row for
// the mounting angles (radians), then scales them by the body-motion factors
// of the build's vehicle kind (or, in a KM60 build, by 1 - roll and 1 - tilt
// of the meter vehicle), and negates both when reverse is exactly 1.
void CorrectAccels(AppContext &ctx, int32_t row, double latAngle, double longAngle, double reverse, float rollFactor,
                   float tiltFactor);

// Measures the mounting angles from the run's first 100 rows and takes them
// out of every row of the run. A run of 101 rows or fewer is left alone.
void AutoZeroAccelerometers(AppContext &ctx, int32_t run);

// The mounting angles in degrees from the first 100 rows of run 1, for the
// vehicle options' "Calc Offsets" button. When run 1 cannot give them the user
// is told why and both angles are left as they were.
void CalculateAccelAngles(AppContext &ctx, float &latAngle, float &longAngle);
