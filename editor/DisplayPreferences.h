// The editor's display preferences as the user sets them in the preferences
// dialog, shared by every open editor of the process: constant redraw, eye
// candy and the zoom. Each editor reads the store when it builds its panel;
// the setters store the choice and act on every open editor at once (the
// render threads read the flags every frame).
#pragma once

// User-interface thread: the stored flags, into the process-wide ones.
void readDisplayPreferences();

// Any thread.
bool eyeCandyEnabled();
bool constantRedrawEnabled();
// User-interface thread.
void setEyeCandyEnabled(bool enabled);
void setConstantRedrawEnabled(bool enabled);

// The "Editor zoom" steps the preferences dialog offers, in percent; 0 is
// "Auto" (the host's or the screen's).
constexpr int kEditorZoomSteps[] = {0, 100, 125, 150, 175, 200, 250, 300};
// The stored choice, 0 when there is none or it is outside 100..300.
int storedEditorZoom();
// The step below (-1) or above (+1) the stored choice, stored; returns it.
int stepEditorZoom(int direction);
