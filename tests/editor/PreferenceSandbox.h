// Preferences of a test's own: the store in a scratch place where the
// system keeps it in a file, and the process-wide flags (floating tooltip,
// constant redraw, eye candy), the tooltip's stored value and the zoom put
// back as they were before.
#pragma once

#include <cstdint>

#include "editor/DisplayPreferences.h"
#include "editor/RenderTask.h"
#include "framework/CFString.h"
#include "framework/Preferences.h"
#include "support/Preferences.h"

namespace test_preferences {

constexpr int32_t kMissing = -12345;
constexpr const char kTooltip[] = "Enable floating tooltip";

inline int32_t storedTooltip() { return readPreference(kMissing, constantString(kTooltip)); }

class Sandbox
{
public:
    Sandbox()
        : savedFlag_(HD::floatingTooltipEnabled()), savedStored_(storedTooltip()),
          savedRedraw_(constantRedrawEnabled()), savedCandy_(eyeCandyEnabled()),
          savedZoom_(readPreference(0, constantString(kEditorZoomPreference)))
    {
        // The editor's own size, whatever the screen's density (and whatever
        // an earlier run left in the registry).
        writePreference(constantString(kEditorZoomPreference), 100);
    }
    ~Sandbox()
    {
        // Into the scratch store, which goes after this (Linux), or the
        // prefix's registry (Windows), where 0 is no zoom chosen.
        setConstantRedrawEnabled(savedRedraw_);
        setEyeCandyEnabled(savedCandy_);
        writePreference(constantString(kEditorZoomPreference), savedZoom_);
        HD::setFloatingTooltipEnabled(savedFlag_);
        if (savedStored_ != kMissing) writePreference(constantString(kTooltip), savedStored_);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    // First in, last out: the values are read and put back inside it.
    support::PreferenceFolder store_;
    bool savedFlag_;
    int32_t savedStored_;
    bool savedRedraw_, savedCandy_;
    int32_t savedZoom_;
};

}  // namespace test_preferences
