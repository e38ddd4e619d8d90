// The parameters as every plug-in format lists them, derived from the
// effect's one parameter table: names, units, ranges, steps, which are
// switches, lists and one-shots, and the mapping between a host's
// normalised value and the value in units.
#pragma once

#include <string>

#include "effect/ParfelleParameters.h"

namespace bridge {

constexpr int kParameterCount = kParfelleParameterCount;
// Formats that let a plug-in own its bypass (VST3, CLAP, LV2) list one more
// parameter after the table's, this one: on, the output is the input
// (Instance::setBypassed). The editor does not show it.
constexpr int kBypassParameter = kParameterCount;
constexpr const char* kBypassName = "Bypass";

struct ParameterDescription
{
    const char* name;       // in full
    std::string shortName;  // at most 15 characters, as VST 2.4 hosts see the name
    const char* unitLabel;  // "seconds", "%", "Hz", "beats" or empty
    const char* group;      // the editor's group it sits in: "Delay", "Mix", "Filter", "Sync", "LFO Sync", "LFO"
    float minimum;          // units at normalised 0
    float maximum;          // units at normalised 1
    float defaultValue;     // units
    double defaultNormalised;
    // Distinct values less one: 1 for a switch, 5 for a list of six, 15 for
    // beats 1..16; 0 for a continuous parameter.
    int stepCount;
    bool isSwitch;         // off exactly at 0
    bool isList;           // a whole number naming one of texts
    bool isInteger;        // whole numbers only (lists and beat counts)
    bool isOneShot;        // acts once, then the effect writes 0 back
    bool isLogarithmic;    // the mapping is exponential (frequencies)
    ParameterTexts texts;  // names of the whole values, where it has them
};

// 0 <= index < kParameterCount.
ParameterDescription describeParameter(int index);

// The table's mapping, as a VST 2.4 host's value reaches the effect.
float unitsFromNormalised(int index, double normalised);
double normalisedFromUnits(int index, float units);

}  // namespace bridge
