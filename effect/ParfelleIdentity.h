// Who the effect is, as every plug-in format names it. CMake reads these
// lines too (the VST3 bundle's moduleinfo.json): keep each on one line.
#pragma once

inline constexpr const char* kParfelleName = "Parfelle";
inline constexpr const char* kParfelleVendor = "Haldrane";
inline constexpr const char* kParfelleVendorAddress = "https://www.haldrane.com/";
