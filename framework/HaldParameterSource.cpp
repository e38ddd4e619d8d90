#include "framework/HaldParameterSource.h"

#include <cstring>

#include "framework/HaldAuBase.h"
#include "gui/ParameterDescriptor.h"

int HaldParameterSource::parameterCount() { return effect_.parameterCount(); }

void HaldParameterSource::describe(int index, HD::ParameterDescriptor& descriptor)
{
    descriptor = HD::ParameterDescriptor{};
    descriptor.index = index;
    descriptor.source = this;
    if (index < 0 || index >= effect_.parameterCount()) return;
    const ParameterInfo& info = effect_.parameterInfo(index);
    if (info.name) std::strncpy(descriptor.name, info.name, sizeof descriptor.name - 1);
    descriptor.unit = info.unit;
    descriptor.minimum = info.minimum;
    descriptor.maximum = info.maximum;
    descriptor.defaultValue = info.defaultValue;
}

bool HaldParameterSource::isStepped(int index) { return isSteppedUnit(effect_.parameterInfo(index).unit); }

float HaldParameterSource::value(int index) { return effect_.getValue(index); }

float HaldParameterSource::valueFromNormalised(int index, float normalised)
{
    return effect_.valueFromNormalised(index, normalised);
}

float HaldParameterSource::normalisedFromValue(int index, float value)
{
    return effect_.normalisedFromValue(index, value);
}

void HaldParameterSource::text(int index, char* value, char* label)
{
    effect_.getParameterDisplay(index, value);
    effect_.getParameterLabel(index, label);
}

void HaldParameterSource::beginEdit(int index) { effect_.beginEdit(index); }

void HaldParameterSource::setValue(int index, float value) { effect_.changeValue(index, value); }

void HaldParameterSource::performEdit(int index, float normalised) { effect_.automate(index, normalised); }

void HaldParameterSource::endEdit(int index) { effect_.endEdit(index); }

void HaldParameterSource::editsEnded() { effect_.updateDisplay(); }
