// The words the effect keeps for the editor's live displays: the sweep (the
// scanner, and the delay's phase disc) and the LFO (its phase disc).
#pragma once

#include <cstdint>

struct DisplayState
{
    float sweepPosition;      // 0..1 along the delay line: also the delay's phase
    uint32_t sweepDirection;  // low byte: 1 forward, 0 backward
    float lfoPhase;           // 0..1 of one LFO period
};
static_assert(sizeof(DisplayState) == 12, "display state is three 32-bit words");
