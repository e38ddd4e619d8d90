#include "gui/UIWindow.h"

#include <algorithm>
#include <cmath>

#include "gui/Control.h"
#include "gui/ParameterSource.h"
#include "gui/RenderLayer.h"
#include "parfelle/Version.h"
#include "gui/Group.h"
#include "gui/StaticText.h"
#include "gui/UIElement.h"
#include "gui/UIFont.h"
#include "gui/Modifiers.h"
#include "gui/UITexture.h"
#include "platform/ChildWindow.h"

namespace HD {

namespace {

// Window thread only; it is also the window class's reference count.
std::atomic<int> liveWindowCount{0};

const float kCaptionColour[4] = {0.5f, 0.5f, 0.5f, 1.0f};

void deliverToControl(void* userData, Control* control, int index, float value)
{
    auto* window = static_cast<UIWindow*>(userData);
    control->parameterChanged(&window->descriptors[index], value);
    window->changed();
}

}  // namespace

const char* versionCaption() { return "haldrane : parfelle " PARFELLE_VERSION_TEXT; }

int UIWindow::liveWindows() { return liveWindowCount.load(); }

// The system window's input, handed to the toolkit.
class UIWindow::Input : public platform::WindowInput
{
public:
    explicit Input(UIWindow* window) : window_(window) {}

    void pointerMoved(int x, int y) override
    {
        window_->changed();
        window_->updateHover(window_->toWindowUnits(x, y));
    }
    bool pointerPressed(int x, int y, int modifiers) override
    {
        window_->changed();
        return window_->beginDrag(window_->toWindowUnits(x, y), modifiers);
    }
    bool dragEvent(int kind, int x, int y, int modifiers) override
    {
        window_->changed();
        return window_->gesture_.event(static_cast<DragEvent>(kind), x, y, modifiers);
    }
    void dragEnded() override
    {
        window_->changed();
        window_->gesture_.end();
    }
    void exposed() override { window_->changed(); }
    void tick() override { window_->binding.flushPending(); }

private:
    UIWindow* window_;
};

UIWindow::UIWindow(void* parentWindow, ParameterSource* parameters, const WindowRect& rectangle, UIFont* font,
                   UIFont* smallFont, float zoom)
    : binding(deliverToControl, this, parameters ? parameters->parameterCount() : 0), parentWindow_(parentWindow),
      parameters_(parameters), rectangle_(rectangle), zoom_(heldZoom(zoom)), input_(new Input(this))
{
    this->font = font && font->loaded() ? font : nullptr;
    this->smallFont = smallFont && smallFont->loaded() ? smallFont : nullptr;
    // Fonts that hold nothing are still ours to delete.
    if (font && !this->font) delete font;
    if (smallFont && !this->smallFont) delete smallFont;

    viewWidth = rectangle.right - rectangle.left;
    viewHeight = rectangle.bottom - rectangle.top;
    sizePixels();
    const float w = static_cast<float>(viewWidth);
    const float h = static_cast<float>(viewHeight);
    aspect = h != 0.0f ? w / h : 1.0f;
    pixelScaleX = w != 0.0f ? 2.0f / w : 0.0f;
    pixelScaleY = h != 0.0f ? 2.0f / h : 0.0f;
    cameraDistance = static_cast<float>(1.0 / (std::tan(0.5672320068981571) * 2.0 / h));
    cameraX = w / 2.0f;
    cameraY = h / 2.0f;

    if (parameters_) {
        descriptors.resize(static_cast<size_t>(binding.parameterCount()));
        for (int i = 0; i < parameterCount(); ++i) parameters_->describe(i, descriptors[static_cast<size_t>(i)]);
    }

    if (liveWindowCount.fetch_add(1) + 1 == 1) platform::registerWindowClass();
    if (parentWindow_)
        child_ = platform::ChildWindow::create(parentWindow_, pixelsAt(rectangle.left, zoom_),
                                               pixelsAt(rectangle.top, zoom_), pixelWidth, pixelHeight, input_.get());

    root = new Group(this);
    text = new StaticText(this);
    layers.push_back(text);
    if (this->font) text->addText(versionCaption(), 60.0f, 290.0f - this->font->descender(), kCaptionColour);
}

UIWindow::~UIWindow()
{
    // First of all the render thread stops (what DestroyRenderTask does):
    // it reads everything freed below.
    renderState.reset();

    // Then the system window: from here on no input reaches this object,
    // even if the host keeps its own window. It must be gone before the
    // class can be unregistered.
    child_.reset();
    if (liveWindowCount.fetch_sub(1) - 1 == 0) platform::unregisterWindowClass();
    for (UIElement* element : elements) delete element;
    elements.clear();
    for (UITexture* texture : textures) delete texture;
    textures.clear();
    for (RenderLayer* layer : layers) delete layer;
    layers.clear();
    delete font;
    delete smallFont;
}

float UIWindow::heldZoom(float zoom)
{
    if (!(zoom == zoom)) return 1.0f;
    return std::min(std::max(zoom, kLowestZoom), kHighestZoom);
}

bool UIWindow::setZoom(float zoom)
{
    zoom = heldZoom(zoom);
    if (zoom == zoom_) return false;
    zoom_ = zoom;
    sizePixels();
    if (child_) child_->resize(pixelWidth, pixelHeight);
    return true;
}

void UIWindow::sizePixels()
{
    pixelWidth = pixelsAt(static_cast<float>(viewWidth), zoom_);
    pixelHeight = pixelsAt(static_cast<float>(viewHeight), zoom_);
    if (font) font->setRasterScale(zoom_);
    if (smallFont) smallFont->setRasterScale(zoom_);
}

Point UIWindow::toWindowUnits(int x, int y) const
{
    return toWindowUnits(static_cast<float>(x), static_cast<float>(y));
}

Point UIWindow::toWindowUnits(float x, float y) const
{
    return Point{x / zoom_, static_cast<float>(rectangle_.bottom) - y / zoom_};
}

void UIWindow::updateHover(Point point)
{
    UIElement* found = root ? root->hitTest(point) : nullptr;
    UIElement* previous = hoverElement.load(std::memory_order_relaxed);
    if (found != previous) {
        if (previous) previous->mouseLeave();
        if (found) found->mouseEnter();
    }
    hoverElement.store(found, std::memory_order_relaxed);
}

bool UIWindow::beginDrag(Point point, int modifiers) { return gesture_.press(point, modifiers); }

void UIWindow::processEvents()
{
    if (child_) child_->processEvents();
}

}  // namespace HD
