// The LV2 plug-in's ports, derived from the effect's parameter table: port i
// is parameter i (0..20) in the parameter's own units, then the four audio
// ports, the optional time-position input and the host's bypass ("enabled").
#pragma once

#include <cstdint>
#include <string>

#include "effect/ParfelleParameters.h"

namespace lv2port {

constexpr uint32_t kAudioInLeft = kParfelleParameterCount;
constexpr uint32_t kAudioInRight = kAudioInLeft + 1;
constexpr uint32_t kAudioOutLeft = kAudioInLeft + 2;
constexpr uint32_t kAudioOutRight = kAudioInLeft + 3;
constexpr uint32_t kTimePosition = kAudioInLeft + 4;
constexpr uint32_t kEnabled = kTimePosition + 1;  // the host's bypass, inverted: 0 bypasses
constexpr uint32_t kCount = kEnabled + 1;

inline constexpr const char* kPluginUri = "https://www.haldrane.com/parfelle";
inline constexpr const char* kUiUri = "https://www.haldrane.com/parfelle#ui";
inline constexpr const char* kPresetUriPrefix = "https://www.haldrane.com/parfelle#program";
// The key of the plug-in's own state (an atom:Chunk) in a host's session,
// and of a factory preset's (one program's worth, loaded into the current).
inline constexpr const char* kStateKeyUri = "https://www.haldrane.com/parfelle#state";
inline constexpr const char* kPresetKeyUri = "https://www.haldrane.com/parfelle#preset";

// The port's symbol: the parameter's name in lower case, every run of other
// characters one underscore ("Re-Sync" -> "re_sync"). Hosts store sessions by
// symbol, so a renamed parameter is a new port.
inline std::string symbol(int parameter)
{
    std::string text;
    bool gap = false;
    for (const char* c = kParfelleParameters[parameter].name; *c; ++c) {
        const char ch = *c;
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!alnum) {
            gap = !text.empty();
            continue;
        }
        if (gap) text += '_';
        gap = false;
        text += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    }
    return text;
}

}  // namespace lv2port
