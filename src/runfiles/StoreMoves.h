#pragma once

#include <cstdint>

class RawBytes;
class RunStore;
class SampleMatrix;

// What deleting and trimming a run share: moving stretches of the raw data
// and of the sample matrix within the store's own memory (one memmove per
// column, never a second matrix), and resetting what refers to runs by number.

// count records (record layout) or bytes (stream layout) from index `from`
// to index `to`; the stretches may overlap. Both must lie inside the array.
void moveRaw(RawBytes &raw, int64_t from, int64_t to, int64_t count);
// count rows of every column from row `from` to row `to`; the stretches may
// overlap. Both must lie inside the matrix.
void moveRows(SampleMatrix &m, int32_t from, int32_t to, int32_t count);
// Rows first..last of every column made zero.
void zeroRows(SampleMatrix &m, int32_t first, int32_t last);

// Every track marker gets an empty crossing list per run; the refresh hook
// counts the crossings again.
void regrowCrossingLists(RunStore &s);
