#include "editor/StatusLine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/GL.h"
#include "gui/ParameterSource.h"
#include "gui/Rectangles.h"
#include "gui/UIElement.h"
#include "gui/UIFont.h"
#include "gui/UIWindow.h"

namespace HD {

namespace {

// A band across the panel; a parameter's name ends a gap before the value's
// column, its unit follows further right, a button's description starts
// further left.
constexpr float kStatusBandY = 290.0f;
constexpr float kStatusBandLeft = 20.0f;
constexpr float kStatusBandRight = 750.0f;
constexpr float kStatusValueX = 550.0f;
constexpr float kStatusLabelX = 590.0f;
constexpr float kStatusNameGap = 10.0f;
constexpr float kStatusDescriptionX = 500.0f;
// The floating tooltip keeps this far from the panel's sides.
constexpr float kTooltipMargin = 5.0f;
constexpr float kPanelWidth = 770.0f;

std::atomic<bool> floatingTooltips{false};

void drawParameter(UIWindow& window, const ParameterDescriptor& descriptor, float y0, char* tooltip)
{
    UIFont* font = window.font;
    const char* name = descriptor.name;
    drawString(font, name, kStatusValueX - textWidth(font, name) - kStatusNameGap, y0);
    char display[128] = {};
    char label[128] = {};
    window.parameters()->text(descriptor.index, display, label);
    display[sizeof display - 1] = '\0';
    label[sizeof label - 1] = '\0';
    drawString(font, display, kStatusValueX, y0);
    if (label[0]) drawString(font, label, kStatusLabelX, y0);
    if (tooltip) {
        std::string text = std::string(name) + " " + display;
        if (label[0]) text += std::string(" ") + label;
        // The tooltip holds 255 characters; longer texts are cut.
        const size_t length = std::min(text.size(), size_t{255});
        std::memcpy(tooltip, text.data(), length);
        tooltip[length] = '\0';
    }
}

void drawTooltip(UIWindow& window, const char* text)
{
    UIFont* font = window.font;
    UIElement* element = window.tooltipElement.load(std::memory_order_relaxed);
    if (element && text) {
        window.tooltipAlpha = tooltipFadeIn(window.tooltipAlpha);
        std::snprintf(window.tooltipText, sizeof window.tooltipText, "%s", text);
        const BoundingBox box = windowBounds(element);
        const float width = textWidth(font, window.tooltipText);
        window.tooltipBox[0] = tooltipLeft(box.centreX(), width);
        window.tooltipBox[1] = box.centreY();
        window.tooltipBox[2] = width;
        window.tooltipBox[3] = lineHeight(font);
    } else {
        window.tooltipAlpha = tooltipFadeOut(window.tooltipAlpha);
    }
    if (window.tooltipAlpha <= 0.0f) return;
    const float x = window.tooltipBox[0], y = window.tooltipBox[1];
    const float w = window.tooltipBox[2], h = window.tooltipBox[3];
    const float box[4] = {0.7f, 0.7f, 0.7f, 0.5f * window.tooltipAlpha};
    blendRectangle(rectangle(x - 5.0f, y, x + w + 5.0f, y + h), box);
    glColor4f(0.8f, 0.8f, 0.8f, 0.9f * window.tooltipAlpha);
    drawString(font, window.tooltipText, x, y - descender(font));
}

}  // namespace

void drawStatusLine(UIWindow& window)
{
    UIFont* font = window.font;
    if (!font) return;
    const float bandColour[4] = {0.9f, 0.9f, 0.9f, 0.1f};
    blendRectangle(rectangle(kStatusBandLeft, kStatusBandY, kStatusBandRight, kStatusBandY + lineHeight(font)),
                   bandColour);

    const float y0 = kStatusBandY - descender(font);
    glColor3f(0.5f, 0.5f, 0.5f);
    const bool floating = floatingTooltipEnabled();
    char composed[256] = {};
    const char* tooltip = nullptr;
    const int active = window.activeIndex.load(std::memory_order_relaxed);
    const int index = active >= 0 ? active : window.hoverIndex.load(std::memory_order_relaxed);
    if (index >= 0 && index < window.parameterCount() && window.parameters()) {
        drawParameter(window, window.descriptors[static_cast<size_t>(index)], y0, floating ? composed : nullptr);
        if (floating) tooltip = composed;
    } else if (index < UIWindow::kNoHover) {
        if (const char* const* table = window.descriptionTable.load(std::memory_order_relaxed)) {
            tooltip = table[UIWindow::descriptionRow(index)];
            drawString(font, tooltip, kStatusDescriptionX, y0);
        }
    }
    if (floating) drawTooltip(window, tooltip);
}

bool floatingTooltipEnabled() { return floatingTooltips.load(std::memory_order_relaxed); }
void setFloatingTooltipEnabled(bool enabled) { floatingTooltips.store(enabled, std::memory_order_relaxed); }

float tooltipFadeIn(float alpha) { return 0.84f * alpha + 0.16f; }

float tooltipFadeOut(float alpha)
{
    alpha *= 0.89f;
    return alpha < 1.0f / 255.0f ? 0.0f : alpha;
}

float tooltipLeft(float centreX, float width)
{
    float x = centreX - width / 2.0f;
    if (x < kTooltipMargin) x = kTooltipMargin;
    if (x > kPanelWidth - kTooltipMargin - width) x = kPanelWidth - kTooltipMargin - width;
    return x;
}

}  // namespace HD
