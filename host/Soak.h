// A long run of hostile automation through one plug-in: random parameter
// values (in range, out of it, not numbers, typed texts), blocks of 0 to
// 8192 frames, new sample rates and block sizes, tempo jumps, the timeline
// withdrawn and given back, program and preset changes, the state saved and
// loaded in the middle of the stream, and the editor opened and closed where
// there is a display. Every block is checked as it comes out:
//   - every sample a finite number;
//   - the peak within the bound the settings allow (for Parfelle's own
//     parameters; see peakBound);
//   - no allocation while the plug-in processes (where the counter sees
//     into the module: not on Windows);
//   - no run of blocks each far slower per frame than the median (a
//     denormal stall).
// At the end the state is saved and loaded into a fresh instance, and both
// must render the same noise to the same samples.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace host {

struct SoakOptions
{
    std::string pluginPath;
    double minutes = 1.0;
    uint32_t seed = 1;
    // Open and close the editor now and then (where there is a display).
    bool editor = true;
    // Where each action is logged, or null.
    std::ostream* log = nullptr;
};

struct SoakResult
{
    int64_t blocks = 0;
    int64_t frames = 0;
    int64_t actions = 0;
    int64_t stateLoads = 0;
    int rateChanges = 0;
    int editorOpenings = 0;
    long allocations = 0;
    bool allocationsCounted = false;
    double peak = 0.0;
    double nearestBound = 0.0;  // the largest peak over the still filter's bound
    double slowestRatio = 0.0;  // the slowest block's time per frame over the median
};

// The bound on one block's peak, from the settings in force:
//   |out| <= A dry^3 + wet^3 U G W, and A when bypassed, where
//   A        the block's input peak;
//   dry, wet the level parameters (cubed, as the effect applies them);
//   U        the saturator's largest output: 1.5 (1.5 - 3.375 k where the
//            knee k = shape 4/27 is negative), times the make-up gain
//            1 / drive, at least 0.125;
//   G        the filter's gain on any signal (the sum of its impulse
//            response's magnitudes), at most max(200, 3 + 2 / q) over every
//            cutoff for damping q = 2 (1 - Q^(1/4)) (200 where damping is
//            held inside the stability limit near a quarter of the rate);
//   W        the sum of the response weights' magnitudes, 1 for a filter
//            type within 0..4.
// U, G and W are the worst since the line and filter were last cleared,
// as what they held still rings. G holds for a filter that stands still;
// the soak allows four times the bound for cutoff and damping moving
// between blocks. An undamped filter (Q 1) may grow: no bound until cleared.
struct PeakSettings
{
    double inputPeak = 1.0;
    double dryLevel = 1.0;
    double effectLevel = 1.0;
    double saturatorPeak = 0.0;
    double leastDamping = 2.0;
    double responseWeights = 1.0;
};
// The saturator's largest output for an amount (0..11) and shape (0..1).
double saturatorPeak(double amount, double shape);
// Negative when there is no bound.
double peakBound(const PeakSettings& settings);

bool runSoak(const SoakOptions& options, std::ostream& report, SoakResult& result, std::string& error);

}  // namespace host
