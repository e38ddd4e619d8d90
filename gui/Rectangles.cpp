#include "gui/Rectangles.h"

#include "gui/GL.h"

namespace HD {

BoundingBox rectangle(float left, float bottom, float right, float top)
{
    return BoundingBox{left, bottom, 0.0f, right, top, 0.0f};
}

void fillRectangle(const BoundingBox& box)
{
    glBegin(GL_QUADS);
    glVertex2f(box.minX, box.minY);
    glVertex2f(box.maxX, box.minY);
    glVertex2f(box.maxX, box.maxY);
    glVertex2f(box.minX, box.maxY);
    glEnd();
}

void blendRectangle(const BoundingBox& box, const float colour[4])
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(colour);
    fillRectangle(box);
    glDisable(GL_BLEND);
}

void outlineRectangle(const BoundingBox& box, float inset)
{
    glBegin(GL_LINE_LOOP);
    glVertex2f(box.minX + inset, box.minY + inset);
    glVertex2f(box.maxX - inset, box.minY + inset);
    glVertex2f(box.maxX - inset, box.maxY - inset);
    glVertex2f(box.minX + inset, box.maxY - inset);
    glEnd();
}

}  // namespace HD
