#include "bridge/ParameterList.h"

namespace bridge {

namespace {

const char* groupOf(int index)
{
    switch (index) {
    case kDelayTime:
    case kFeedback: return "Delay";
    case kDryLevel:
    case kEffectLevel: return "Mix";
    case kFilterCutoff:
    case kFilterQ:
    case kFilterType:
    case kSaturationAmount:
    case kSaturationShape: return "Filter";
    case kResync:
    case kHostTempo:
    case kBeats:
    case kBeatDivisor:
    case kTriplet: return "Sync";
    case kLfoResync:
    case kLfoHostTempo:
    case kLfoBeats:
    case kLfoBeatDivisor:
    case kLfoTriplet: return "LFO Sync";
    default: return "LFO";
    }
}

}  // namespace

ParameterDescription describeParameter(int index)
{
    const ParameterInfo& row = kParfelleParameters[index];
    ParameterDescription d;
    d.name = row.name;
    d.shortName = std::string(row.name).substr(0, 15);
    d.unitLabel = unitLabel(row.unit);
    d.group = groupOf(index);
    d.minimum = row.minimum;
    d.maximum = row.maximum;
    d.defaultValue = row.defaultValue;
    d.defaultNormalised = normalisedFromUnits(index, row.defaultValue);
    d.isSwitch = row.unit == kUnitBoolean;
    d.isList = row.unit == kUnitIndexed;
    d.isInteger = row.unit == kUnitIndexed || row.unit == kUnitBeats;
    d.isOneShot = isOneShotParameter(index);
    d.isLogarithmic = row.unit == kUnitHertz;
    d.stepCount = d.isSwitch ? 1 : d.isInteger ? static_cast<int>(row.maximum - row.minimum) : 0;
    d.texts = kParfelleParameterTexts[index];
    return d;
}

float unitsFromNormalised(int index, double normalised)
{
    return valueFromNormalised(kParfelleParameters[index], static_cast<float>(normalised));
}

double normalisedFromUnits(int index, float units) { return normalisedFromValue(kParfelleParameters[index], units); }

}  // namespace bridge
