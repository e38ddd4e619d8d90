// The per-user display preferences, shared by every instance of the plug-in.
// No in-memory state: each call reads or writes the store afresh, so one
// instance's write is seen by the next read anywhere. User-interface thread.
#pragma once

#include <cstdint>

class CFString;

constexpr const char* kPreferencesKey = "com.haldrane.Parfelle";

// The preferences' names, as stored.
inline constexpr char kGuiScalePreference[] = "GUI scale";
// The editor's zoom in percent, 100 to 300; anything else (0 included) leaves
// it to the host or the screen.
inline constexpr char kEditorZoomPreference[] = "Editor zoom";
inline constexpr char kEyeCandyPreference[] = "Enable eye candy";
inline constexpr char kConstantRedrawPreference[] = "Enable constant redraw";
inline constexpr char kFloatingTooltipPreference[] = "Enable floating tooltip";

int32_t readPreference(int32_t defaultValue, const CFString* name);
void writePreference(const CFString* name, int32_t value);
