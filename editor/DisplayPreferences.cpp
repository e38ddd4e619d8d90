#include "editor/DisplayPreferences.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "editor/StatusLine.h"
#include "framework/CFString.h"
#include "framework/Preferences.h"

namespace {

std::atomic<bool> eyeCandy{true};
std::atomic<bool> constantRedraw{true};

}  // namespace

void readDisplayPreferences()
{
    HD::setFloatingTooltipEnabled(readPreference(0, constantString(kFloatingTooltipPreference)) != 0);
    eyeCandy = readPreference(1, constantString(kEyeCandyPreference)) != 0;
    constantRedraw = readPreference(1, constantString(kConstantRedrawPreference)) != 0;
}

bool eyeCandyEnabled() { return eyeCandy.load(std::memory_order_relaxed); }
bool constantRedrawEnabled() { return constantRedraw.load(std::memory_order_relaxed); }

void setEyeCandyEnabled(bool enabled)
{
    eyeCandy = enabled;
    writePreference(constantString(kEyeCandyPreference), enabled ? 1 : 0);
}

void setConstantRedrawEnabled(bool enabled)
{
    constantRedraw = enabled;
    writePreference(constantString(kConstantRedrawPreference), enabled ? 1 : 0);
}

int storedEditorZoom()
{
    const int32_t percent = readPreference(0, constantString(kEditorZoomPreference));
    return percent >= 100 && percent <= 300 ? percent : 0;
}

int stepEditorZoom(int direction)
{
    const int stored = storedEditorZoom();
    const int* first = std::begin(kEditorZoomSteps);
    const int* last = std::end(kEditorZoomSteps);
    int next;
    if (direction > 0) {
        const int* up = std::upper_bound(first, last, stored);
        next = up == last ? last[-1] : *up;
    } else {
        const int* down = std::lower_bound(first, last, stored);
        next = down == first ? *first : down[-1];
    }
    writePreference(constantString(kEditorZoomPreference), next);
    return next;
}
