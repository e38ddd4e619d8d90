// The range of a stretch of the delay line, for the waveform's columns.
//
// widenToCells widens [lowest, highest] to the values of count cells; cells
// that are NaN are passed over. Where SSE2 is there it reads sixteen cells at
// a time into four running pairs, so the comparisons do not wait on each
// other; minps(v, m) is "v < m ? v : m", the plain comparison, so the same
// values come out as from one cell at a time (at most the sign of a zero may
// differ when both signs occur).
#pragma once

#include <cstdint>

namespace dsp {

void widenToCells(const float* cells, int64_t count, float& lowest, float& highest);

}  // namespace dsp
