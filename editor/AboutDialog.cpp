#include "editor/AboutDialog.h"

#include <cstdio>

#include "editor/AboutPanel.h"
#include "editor/DisplayPreferences.h"
#include "editor/RenderTask.h"
#include "framework/CFString.h"
#include "framework/Preferences.h"
#include "gui/UIWindow.h"
#include "parfelle/Version.h"
#include "platform/AboutDialogBox.h"

namespace about {

const char* versionText() { return PARFELLE_VERSION_TEXT; }

void toggleFloatingTooltip()
{
    const bool on = !HD::floatingTooltipEnabled();
    HD::setFloatingTooltipEnabled(on);
    writePreference(constantString(kFloatingTooltipPreference), on ? 1 : 0);
}

void toggleConstantRedraw() { setConstantRedrawEnabled(!constantRedrawEnabled()); }

void toggleEyeCandy() { setEyeCandyEnabled(!eyeCandyEnabled()); }

void zoomText(int percent, char* text, int size)
{
    if (percent == 0)
        std::snprintf(text, static_cast<size_t>(size), "Auto");
    else
        std::snprintf(text, static_cast<size_t>(size), "%d %%", percent);
}

void stepZoom(const ZoomListener& listener, int direction)
{
    stepEditorZoom(direction);
    if (listener.changed) listener.changed(listener.context);
}

namespace {

void storedZoomText(void*, char* text, int size) { zoomText(storedEditorZoom(), text, size); }
void stepStoredZoom(void* context, int direction) { stepZoom(*static_cast<const ZoomListener*>(context), direction); }

}  // namespace

int show(HD::UIWindow* window, ZoomListener listener)
{
    if (!window) return -1;
    platform::AboutDialogContent content;
    content.product = kProduct;
    content.version = versionText();
    content.webAddress = kWebAddress;
    content.checks[0] = {platform::kAboutTooltipCheck, HD::floatingTooltipEnabled, toggleFloatingTooltip};
    content.checks[1] = {platform::kAboutRedrawCheck, constantRedrawEnabled, toggleConstantRedraw};
    content.checks[2] = {platform::kAboutEyeCandyCheck, eyeCandyEnabled, toggleEyeCandy};
    content.zoomText = storedZoomText;
    content.stepZoom = stepStoredZoom;
    content.zoomContext = &listener;
    const int ended = platform::showAboutDialogBox(window->parentWindow(), content);
    if (ended >= 0) return ended;
    if (AboutPanel* panel = aboutPanelOf(window)) {
        panel->open(listener);
        return 0;
    }
    return -1;
}

}  // namespace about
