#pragma once

#include <cstdint>

class AppContext;

// The decoders of the device families besides TK40 (Tk40Decoder.h). Each
// decodes one run's raw data into its base channels after WipeRunData,
// rebuilds the run's Notes and writes no row outside the run's own.

// TK7 and KW60 packet streams (Tk7Decoder.cpp, the stream in Tk7Packets.h);
// in the TK7 build it ends with the wheel-speed formula.
void ConvertRawToRunData_TK7(AppContext &ctx, int32_t run);
// KM60 records (Km60Decoder.cpp).
void ConvertRawToRunData_KM60(AppContext &ctx, int32_t run);
