// The VST3 class Parfelle is. CMake reads these lines too (moduleinfo.json):
// keep each on one line.
#pragma once

#include <cstdint>

namespace vst3id {

// Never changes: hosts find the plug-in of a saved session by it.
inline constexpr uint32_t kClassId[4] = {0x601E966D, 0xB742414E, 0x81C5D84D, 0x028A21DE};
inline constexpr const char* kSubCategories = "Fx|Delay";
// The interface release whose descriptions these definitions follow.
inline constexpr const char* kSdkVersion = "VST 3.7.14";

}  // namespace vst3id
