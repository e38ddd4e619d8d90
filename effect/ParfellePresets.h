// The factory presets: complete settings that show what the effect does,
// each with a name and a category. Every format's own preset mechanism is fed
// from this one table (CLAP's preset discovery, the VST3 preset files, the
// LV2 bundle's presets, parfelle-host --preset). Loading one sets the current
// program's values and name, as a host's preset load does; the eight
// programs stay the user's working slots.
//
// A preset is written as the values it changes; the rest keep the parameter
// table's defaults, so every parameter is set. The table is checked against
// the parameter table where it is built: a parameter named twice, a value
// outside its range, a fraction for a whole-numbered parameter, a one-shot
// pressed, or a name longer than a program's does not compile.
#pragma once

#include <cstddef>

#include "effect/ParfelleParameters.h"

struct PresetChange
{
    int parameter;
    float value;
};

struct FactoryPreset
{
    const char* name;      // at most 31 characters: it becomes the program's name
    const char* category;  // what a host's browser groups it by
    float values[kParfelleParameterCount];
};

namespace parfelle_detail {
constexpr std::size_t textLength(const char* text)
{
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

constexpr bool isWholeNumbered(int parameter)
{
    const int unit = kParfelleParameters[parameter].unit;
    return unit == kUnitBoolean || isWholeUnit(unit);
}

// Throwing makes the table fail to compile: every row is a constant.
template <std::size_t N>
constexpr FactoryPreset preset(const char* name, const char* category, const PresetChange (&changes)[N])
{
    FactoryPreset made{name, category, {}};
    for (int p = 0; p < kParfelleParameterCount; ++p) made.values[p] = kParfelleParameters[p].defaultValue;
    bool changed[kParfelleParameterCount] = {};
    for (const PresetChange& change : changes) {
        const int p = change.parameter;
        if (p < 0 || p >= kParfelleParameterCount || changed[p]) throw "each parameter changed at most once";
        const ParameterInfo& row = kParfelleParameters[p];
        if (!(change.value >= row.minimum && change.value <= row.maximum)) throw "a value outside its range";
        if (isWholeNumbered(p) && change.value != static_cast<float>(static_cast<int>(change.value)))
            throw "a fraction of a whole-numbered parameter";
        if (isOneShotParameter(p)) throw "a preset presses no button";
        changed[p] = true;
        made.values[p] = change.value;
    }
    if (textLength(name) == 0 || textLength(name) > 31) throw "a name of 1 to 31 characters";
    return made;
}
}  // namespace parfelle_detail

inline constexpr FactoryPreset kFactoryPresets[] = {
    // Tempo-synced: each window a number of the song's notes.
    parfelle_detail::preset("Backwards Quarters", "Tempo-synced",
                            {{kHostTempo, 1}, {kBeats, 1}, {kBeatDivisor, 2}, {kFeedback, 45}, {kEffectLevel, 0.9f}}),
    parfelle_detail::preset("Triplet Eighth Flips", "Tempo-synced",
                            {{kHostTempo, 1}, {kBeats, 2}, {kBeatDivisor, 3}, {kTriplet, 1}, {kFeedback, 55}}),
    parfelle_detail::preset("Bar-Long Reversals", "Tempo-synced",
                            {{kHostTempo, 1}, {kBeats, 4}, {kBeatDivisor, 2}, {kFeedback, 60}, {kEffectLevel, 0.85f}}),
    // Washes: long windows, much feedback, softened.
    parfelle_detail::preset("Long Reversed Wash", "Washes",
                            {{kDelayTime, 4},
                             {kFeedback, 85},
                             {kDryLevel, 0.8f},
                             {kEffectLevel, 0.9f},
                             {kFilterType, 1},
                             {kFilterCutoff, 3000},
                             {kFilterQ, 0.2f}}),
    parfelle_detail::preset("Endless Reverse Drone", "Washes",
                            {{kDelayTime, 8},
                             {kFeedback, 97},
                             {kDryLevel, 0.7f},
                             {kEffectLevel, 0.85f},
                             {kFilterType, 1},
                             {kFilterCutoff, 1800},
                             {kFilterQ, 0.15f},
                             {kSaturationAmount, 1.5f}}),
    parfelle_detail::preset("Ghost Choir", "Washes",
                            {{kDelayTime, 2.5f},
                             {kFeedback, 80},
                             {kDryLevel, 0.5f},
                             {kFilterType, 2},
                             {kFilterCutoff, 900},
                             {kFilterQ, 0.35f},
                             {kLfoSpeed, 0.1f},
                             {kLfoAmount, 1}}),
    // Filtered: the echoes through a moving or telling filter.
    parfelle_detail::preset("Swept Band-Pass", "Filtered",
                            {{kFilterType, 2},
                             {kFilterQ, 0.7f},
                             {kFilterCutoff, 800},
                             {kLfoAmount, 2},
                             {kLfoHostTempo, 1},
                             {kLfoBeats, 16}}),
    parfelle_detail::preset(
        "Dark Reverse", "Filtered",
        {{kFilterType, 1}, {kFilterCutoff, 600}, {kFilterQ, 0.3f}, {kFeedback, 65}, {kEffectLevel, 0.9f}}),
    parfelle_detail::preset("Telephone Flip", "Filtered",
                            {{kDelayTime, 0.5f},
                             {kFeedback, 40},
                             {kDryLevel, 0.6f},
                             {kFilterType, 2},
                             {kFilterCutoff, 1800},
                             {kFilterQ, 0.6f},
                             {kSaturationAmount, 3}}),
    parfelle_detail::preset("Rising Highs", "Filtered",
                            {{kFeedback, 60},
                             {kFilterType, 3},
                             {kFilterCutoff, 1500},
                             {kFilterQ, 0.4f},
                             {kLfoSpeed, 0.5f},
                             {kLfoAmount, 1.5f}}),
    // Gritty: the saturator driven, the echoes alone.
    parfelle_detail::preset("Gritty Feedback", "Gritty", {{kSaturationAmount, 8}, {kDryLevel, 0}, {kFeedback, 85}}),
    parfelle_detail::preset("Crushed Loop", "Gritty",
                            {{kDelayTime, 0.75f},
                             {kFeedback, 75},
                             {kEffectLevel, 0.7f},
                             {kSaturationAmount, 11},
                             {kSaturationShape, 0},
                             {kFilterType, 1},
                             {kFilterCutoff, 2500},
                             {kFilterQ, 0.3f}}),
    // Stutters: short windows.
    parfelle_detail::preset("Short Stutter", "Stutters", {{kDelayTime, 0.1f}, {kFeedback, 50}, {kEffectLevel, 0.9f}}),
    parfelle_detail::preset("Sixteenth Glitch", "Stutters",
                            {{kHostTempo, 1}, {kBeats, 1}, {kBeatDivisor, 4}, {kFeedback, 35}, {kDryLevel, 0.8f}}),
    parfelle_detail::preset("Triplet Stutter Sweep", "Stutters",
                            {{kHostTempo, 1},
                             {kBeats, 1},
                             {kBeatDivisor, 4},
                             {kTriplet, 1},
                             {kFeedback, 40},
                             {kFilterType, 2},
                             {kFilterCutoff, 2000},
                             {kFilterQ, 0.5f},
                             {kLfoHostTempo, 1},
                             {kLfoBeats, 2},
                             {kLfoAmount, 2}}),
    parfelle_detail::preset("Reverse Shimmer Send", "Washes",
                            {{kDelayTime, 1.5f},
                             {kFeedback, 50},
                             {kDryLevel, 0},
                             {kFilterType, 3},
                             {kFilterCutoff, 2500},
                             {kFilterQ, 0.2f}}),
};
inline constexpr int kFactoryPresetCount = static_cast<int>(sizeof kFactoryPresets / sizeof kFactoryPresets[0]);

namespace parfelle_detail {
constexpr bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr bool presetNamesDiffer()
{
    for (int i = 0; i < kFactoryPresetCount; ++i)
        for (int j = i + 1; j < kFactoryPresetCount; ++j)
            if (sameText(kFactoryPresets[i].name, kFactoryPresets[j].name)) return false;
    return true;
}
}  // namespace parfelle_detail
static_assert(parfelle_detail::presetNamesDiffer(), "a host finds a preset by its name");

// The preset of that name, or -1.
constexpr int factoryPresetIndex(const char* name)
{
    for (int i = 0; i < kFactoryPresetCount; ++i)
        if (name && parfelle_detail::sameText(kFactoryPresets[i].name, name)) return i;
    return -1;
}
