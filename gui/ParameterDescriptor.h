// What a control knows of its parameter: a copy of the table's row as its
// parameter source describes it.
#pragma once

#include <cstdint>

namespace HD {

class ParameterSource;

struct ParameterDescriptor
{
    int index = 0;
    char name[52] = {};
    const char* unitName = nullptr;
    int clumpId = 0;
    const char* nameString = nullptr;
    int unit = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    int flags = 0;
    // Where the parameter is read and written; null without one.
    ParameterSource* source = nullptr;
};

}  // namespace HD
