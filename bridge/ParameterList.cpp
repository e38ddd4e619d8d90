/*
 * Builds each parameter's description from the effect's table row, adding its group and value
 * names from parallel tables indexed the same way. It classifies the parameter by its unit:
 * boolean makes a switch, indexed makes a list, hertz makes it logarithmic, and whole units make
 * it an integer. The two conversions hand the row to the table's own mapping.
 */
#include "bridge/ParameterList.h"

namespace bridge {

ParameterDescription describeParameter(int index)
{
    const ParameterInfo& row = kParfelleParameters[index];
    ParameterDescription d;
    d.name = row.name;
    // substr keeps the whole name when it is shorter than 15 characters.
    d.shortName = std::string(row.name).substr(0, 15);
    d.unitLabel = unitLabel(row.unit);
    d.group = kParfelleParameterGroups[index];
    d.minimum = row.minimum;
    d.maximum = row.maximum;
    d.defaultValue = row.defaultValue;
    // Derived through the same mapping a host's values take, so the default round-trips unchanged.
    d.defaultNormalised = normalisedFromUnits(index, row.defaultValue);
    d.isSwitch = row.unit == kUnitBoolean;
    d.isList = row.unit == kUnitIndexed;
    d.isInteger = isWholeUnit(row.unit);
    d.isOneShot = isOneShotParameter(index);
    d.isLogarithmic = row.unit == kUnitHertz;
    // A switch counts first. Otherwise a whole unit counts its range, for example 1..16 gives 15.
    // Any other parameter gives 0.
    d.stepCount = d.isSwitch ? 1 : d.isInteger ? static_cast<int>(row.maximum - row.minimum) : 0;
    d.texts = kParfelleParameterTexts[index];
    return d;
}

float unitsFromNormalised(int index, double normalised)
{
    // The host's double is narrowed to float before the table maps it.
    return valueFromNormalised(kParfelleParameters[index], static_cast<float>(normalised));
}

double normalisedFromUnits(int index, float units) { return normalisedFromValue(kParfelleParameters[index], units); }

}  // namespace bridge
