// Axis-aligned rectangles drawn in immediate mode, in window units, by the
// elements and overlays of the render thread.
#pragma once

#include "gui/BoundingBox.h"

namespace HD {

// The box from (left, bottom) to (right, top), flat.
BoundingBox rectangle(float left, float bottom, float right, float top);
// Filled in the current colour.
void fillRectangle(const BoundingBox& box);
// Filled in colour (RGBA) over what is there by its alpha; blending is off again after.
void blendRectangle(const BoundingBox& box, const float colour[4]);
// Its edge as a line loop in the current colour, drawn inset by inset on
// every side (0.5 puts one-pixel lines on whole pixels).
void outlineRectangle(const BoundingBox& box, float inset = 0.0f);

}  // namespace HD
