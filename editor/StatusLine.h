// The overlay's text: the status line, which names the parameter under the
// pointer (or being dragged) with its value, or describes the button there,
// and the optional floating tooltip that says the same beside the element.
//
// Threads: drawStatusLine on the render thread; the preference from any.
#pragma once

namespace HD {

class UIWindow;

// Draws the status band and its text for the window's active or hovered
// element, and the floating tooltip when the preference is on.
void drawStatusLine(UIWindow& window);

// The floating tooltip preference, for every editor of the process.
bool floatingTooltipEnabled();
void setFloatingTooltipEnabled(bool enabled);

// The tooltip's fade: towards 1 by 16 % of the way per frame while there is
// something to show, and otherwise down by 11 % per frame, to 0 once below
// 1/255 (it would no longer change a pixel).
float tooltipFadeIn(float alpha);
float tooltipFadeOut(float alpha);
// The tooltip's left edge for a box centred at centreX: never left of 5,
// never ending right of 765.
float tooltipLeft(float centreX, float width);

}  // namespace HD
