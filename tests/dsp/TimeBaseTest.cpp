// The time base's steps on their own: the delay length in samples, the
// synced LFO rate, the LFO phase's advance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/TimeBase.h"

using namespace dsp;

TEST(TimeBaseSteps, DelayLengthRoundsAndStaysInTheLine)
{
    EXPECT_EQ(timebase::delayLengthSamples(0.00001, 44100.0f), 1);  // 0.441 + 0.5
    EXPECT_EQ(timebase::delayLengthSamples(1e300, 44100.0f), 1323000);
    EXPECT_EQ(timebase::delayLengthSamples(-5.0, 44100.0f), 1);
    EXPECT_EQ(timebase::delayLengthSamples(std::nan(""), 44100.0f), 1);
    // Four quarters at 120 BPM is 0.5 Hz.
    EXPECT_NEAR(timebase::syncedLfoRate(120.0, 4, 2, false), 0.5, 1e-12);
}

TEST(TimeBaseSteps, LfoStepsThatAreHugeOrNotNumbersStayBounded)
{
    const float twoPi = timebase::kTwoPi;
    EXPECT_EQ(timebase::advanceLfoPhase(1.0f, std::numeric_limits<double>::infinity(), 512, 44100.0f), 1.0f);
    EXPECT_EQ(timebase::advanceLfoPhase(1.0f, std::nan(""), 512, 44100.0f), 1.0f);
    for (double rate : {1e30, 1e12, 123456.0, -3.0, -1e20}) {
        const float phase = timebase::advanceLfoPhase(0.5f, rate, 8192, 44100.0f);
        EXPECT_GE(phase, 0.0f) << rate;
        EXPECT_LT(phase, twoPi) << rate;
    }
    // In range, exactly one turn is taken off.
    const float step = 20.0f * (512.0f / 44100.0f) * twoPi;
    EXPECT_EQ(timebase::advanceLfoPhase(6.0f, 20.0, 512, 44100.0f), 6.0f + step - twoPi);
}
