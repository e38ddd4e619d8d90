// The plug-in's own saved state, as VST3 and CLAP hosts keep it in a
// session: the eight programs with their names and which one is current, in
// a small versioned binary layout, little-endian throughout:
//
//   bytes 0-3    "PfSt"
//   4-7          layout version, 2 (states of version 1 are read too)
//   8-11         parameters per program, 21
//   12-15        programs, 8
//   16-19        the current program, 0..7
//   then per program: its name in 32 bytes (zero-terminated, zero-filled)
//   and its 21 values in units as 32-bit IEEE floats, in parameter order;
//   version 2 then ends with a word of flags: bit 0, the host's bypass on
//   (other bits 0). A version 1 state reads as not bypassed.
//
// A state is read only whole and only when every part of it is sound, so a
// refused state leaves nothing changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/ParameterList.h"
#include "bridge/SavedPreset.h"

namespace bridge {

struct SavedState
{
    static constexpr int kPrograms = 8;                         // the effect's programs
    static constexpr int kNameBytes = SavedPreset::kNameBytes;  // a program's name, its end included
    static constexpr uint32_t kVersion = 2;
    static constexpr size_t kHeaderBytes = 20;
    static constexpr size_t kBytesVersion1 = kHeaderBytes + kPrograms * (kNameBytes + kParameterCount * sizeof(float));
    static constexpr size_t kBytes = kBytesVersion1 + 4;

    struct Program
    {
        char name[kNameBytes] = {};
        float values[kParameterCount] = {};
        // Keeps at most kNameBytes - 1 characters, the rest zero.
        void setName(const char* text);
    };
    int current = 0;
    Program programs[kPrograms];
    bool bypassed = false;

    // The size of the state whose first kHeaderBytes these are, by its
    // version (or of the preset they begin); 0 when they begin neither.
    static size_t sizeFromHeader(const uint8_t* header);
    std::vector<uint8_t> encode() const;
    // False, leaving this state as it was, for anything but a whole state of
    // this layout and version with finite values and terminated names. Bytes
    // after the state are not read.
    bool decode(const uint8_t* data, size_t size);
};

}  // namespace bridge
