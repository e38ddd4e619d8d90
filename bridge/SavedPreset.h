// One preset as a VST3 preset file carries it: the component state a host
// hands the plug-in when it loads the file. Loading it sets the current
// program's name and values and changes nothing else. Little-endian:
//
//   bytes 0-3    "PfPr"
//   4-7          layout version, 1
//   8-11         parameters, 21
//   then the name in 32 bytes (zero-terminated, zero-filled) and the 21
//   values in units as 32-bit IEEE floats, in parameter order.
//
// Header-only and free of the framework, so that a program built for the
// build machine writes the preset files of a cross build.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effect/ParfelleParameters.h"

namespace bridge {

namespace layout {
inline void put32(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}
inline uint32_t get32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}
inline uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline float floatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
}  // namespace layout

struct SavedPreset
{
    static constexpr int kNameBytes = 32;  // a program's name, its end included
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kBytes = 12 + kNameBytes + kParfelleParameterCount * sizeof(float);

    char name[kNameBytes] = {};
    float values[kParfelleParameterCount] = {};

    // Keeps at most kNameBytes - 1 characters, the rest zero.
    void setName(const char* text)
    {
        std::memset(name, 0, sizeof name);
        std::memcpy(name, text, strnlen(text, kNameBytes - 1));
    }

    std::vector<uint8_t> encode() const
    {
        std::vector<uint8_t> out = {'P', 'f', 'P', 'r'};
        layout::put32(out, kVersion);
        layout::put32(out, kParfelleParameterCount);
        out.insert(out.end(), name, name + kNameBytes);
        for (float value : values) layout::put32(out, layout::bitsOf(value));
        return out;
    }

    // False, leaving this preset as it was, for anything but a whole preset
    // of this layout with a terminated name and finite values.
    bool decode(const uint8_t* data, size_t size)
    {
        if (!data || size < kBytes || std::memcmp(data, "PfPr", 4) != 0 || layout::get32(data + 4) != kVersion ||
            layout::get32(data + 8) != static_cast<uint32_t>(kParfelleParameterCount) ||
            !std::memchr(data + 12, 0, kNameBytes))
            return false;
        SavedPreset read;
        std::memcpy(read.name, data + 12, kNameBytes);
        for (int p = 0; p < kParfelleParameterCount; ++p) {
            read.values[p] = layout::floatOf(layout::get32(data + 12 + kNameBytes + 4 * p));
            if (!std::isfinite(read.values[p])) return false;
        }
        *this = read;
        return true;
    }
};

}  // namespace bridge
