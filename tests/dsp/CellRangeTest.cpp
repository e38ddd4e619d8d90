// The delay line's range scan against a plain reading, cell by cell, over
// awkward lengths and offsets, with cells that are not numbers and guard
// cells around the stretch that must not count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/CellRange.h"

TEST(CellRange, AgreesWithAPlainReadingAndReadsOnlyItsStretch)
{
    std::vector<float> line(4200);
    unsigned state = 12345;
    for (float& cell : line) {
        state = state * 1103515245u + 12345u;
        cell = static_cast<float>(static_cast<int>(state >> 8) % 20001 - 10000) / 10000.0f;
    }
    for (size_t i = 7; i < line.size(); i += 97) line[i] = std::nanf("");
    // Beyond every stretch: values no stretch holds.
    line.front() = -50.0f;
    line.back() = 50.0f;

    for (int64_t count : {0, 1, 3, 4, 15, 16, 17, 31, 97, 4095}) {
        for (int64_t offset : {1, 2, 5}) {
            float lowest = INFINITY, highest = -INFINITY;
            dsp::widenToCells(line.data() + offset, count, lowest, highest);
            float plainLow = INFINITY, plainHigh = -INFINITY;
            for (int64_t i = offset; i < offset + count; ++i) {
                if (line[static_cast<size_t>(i)] < plainLow) plainLow = line[static_cast<size_t>(i)];
                if (line[static_cast<size_t>(i)] > plainHigh) plainHigh = line[static_cast<size_t>(i)];
            }
            EXPECT_EQ(lowest, plainLow) << count << " cells from " << offset;
            EXPECT_EQ(highest, plainHigh) << count << " cells from " << offset;
            EXPECT_GT(lowest, -50.0f);
            EXPECT_LT(highest, 50.0f);
        }
    }
    // What it is given already is only widened.
    float lowest = -0.001f, highest = 0.001f;
    dsp::widenToCells(line.data() + 1, 0, lowest, highest);
    EXPECT_EQ(lowest, -0.001f);
    EXPECT_EQ(highest, 0.001f);
}
