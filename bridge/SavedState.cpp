/*
 * Writes the eight programs, the current index and the bypass flag in the layout SavedState.h lays
 * out, and reads them back. sizeFromHeader tells a caller how many bytes follow a header, by magic
 * and version. encode always writes the newest version. decode checks every field into a local
 * copy and assigns it only at the end, so a refused state leaves the object as it was.
 */
#include "bridge/SavedState.h"

#include <cmath>
#include <cstring>

#include "framework/HaldAuBase.h"
#include "framework/HaldProgram.h"

namespace bridge {

namespace {

// Tells a session state apart from a preset, whose header begins "PfPr".
constexpr uint8_t kMagic[4] = {'P', 'f', 'S', 't'};
using layout::bitsOf;
using layout::floatOf;
using layout::get32;
using layout::put32;

// Ties the layout's counts to the framework's, so a mismatch fails the build instead of truncating
// programs or names.
static_assert(SavedState::kPrograms == HaldAuBase::kProgramCount &&
                  SavedState::kNameBytes == HaldProgramBasic::kNameBytes,
              "the layout holds the effect's programs and their names whole");

}  // namespace

void SavedState::Program::setName(const char* text)
{
    std::memset(name, 0, sizeof name);
    // The bound of kNameBytes - 1 always leaves a terminator. A 40-character name keeps 31
    // characters and then zeros.
    std::memcpy(name, text, strnlen(text, kNameBytes - 1));
}

size_t SavedState::sizeFromHeader(const uint8_t* header)
{
    if (!header) return 0;
    // A preset header yields the preset's own size, so one header read serves both kinds.
    if (std::memcmp(header, "PfPr", 4) == 0) return SavedPreset::kBytes;
    if (std::memcmp(header, kMagic, 4) != 0) return 0;
    switch (get32(header + 4)) {
    case 1: return kBytesVersion1;
    // Version 2 is version 1 plus its trailing flags word.
    case kVersion: return kBytes;
    default: return 0;
    }
}

std::vector<uint8_t> SavedState::encode() const
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.reserve(kBytes);
    put32(out, kVersion);
    put32(out, static_cast<uint32_t>(kParameterCount));
    put32(out, static_cast<uint32_t>(kPrograms));
    put32(out, static_cast<uint32_t>(current));
    for (const Program& program : programs) {
        // Copying through setName zeroes every byte after the terminator. Stray bytes in a name
        // therefore never reach the output, and an unterminated name is cut to 31 characters.
        Program named;
        named.setName(program.name);
        out.insert(out.end(), named.name, named.name + kNameBytes);
        for (float value : program.values) put32(out, bitsOf(value));
    }
    put32(out, bypassed ? 1u : 0u);
    return out;
}

bool SavedState::decode(const uint8_t* data, size_t size)
{
    // Only a state's own header: a preset's names a size of its own.
    if (!data || size < kHeaderBytes || std::memcmp(data, kMagic, 4) != 0) return false;
    // Any version other than 1 or 2 gives 0 and is refused, as is input shorter than that
    // version's size.
    const size_t bytes = sizeFromHeader(data);
    if (bytes == 0 || size < bytes || get32(data + 8) != static_cast<uint32_t>(kParameterCount) ||
        get32(data + 12) != static_cast<uint32_t>(kPrograms))
        return false;
    SavedState read;
    const uint32_t current = get32(data + 16);
    // Read unsigned, so a negative index cannot get through and only 0..7 pass.
    if (current >= static_cast<uint32_t>(kPrograms)) return false;
    read.current = static_cast<int>(current);
    const uint8_t* at = data + kHeaderBytes;
    for (Program& program : read.programs) {
        // A name must end within its 32 bytes, or copying it later as a string could run past it.
        if (!std::memchr(at, 0, kNameBytes)) return false;
        std::memcpy(program.name, at, kNameBytes);
        at += kNameBytes;
        for (float& value : program.values) {
            value = floatOf(get32(at));
            at += 4;
            if (!std::isfinite(value)) return false;
        }
    }
    // Only version 2 has the flags word. A version 1 state keeps read's default of not bypassed.
    if (bytes == kBytes) {
        const uint32_t flags = get32(at);
        // Any bit besides bit 0 refuses the state.
        if (flags > 1u) return false;
        read.bypassed = flags == 1u;
    }
    *this = read;
    return true;
}

}  // namespace bridge
