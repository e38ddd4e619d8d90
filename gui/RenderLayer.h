// Layers the render thread draws outside the element tree (the knobs in
// one pass, the static text, the about panel). The window's layers list owns
// them; the render thread calls the hooks in list order.
#pragma once

namespace HD {

class UIWindow;

class RenderLayer
{
public:
    explicit RenderLayer(UIWindow* window) : window_(window) {}
    RenderLayer(const RenderLayer&) = delete;
    RenderLayer& operator=(const RenderLayer&) = delete;
    virtual ~RenderLayer() = default;

    // Render thread: every frame before drawing.
    virtual void update() {}
    // Render thread: every frame in the flat overlay, after the element tree.
    virtual void draw() {}
    // Render thread: every frame in the perspective pass, which is drawn
    // (with its depth buffer cleared) only when a layer says it draws there.
    virtual bool drawsScene() const { return false; }
    virtual void drawScene() {}
    // Render thread, once, when the context is ready.
    virtual void createResources() {}
    // Render thread, once, at shutdown while the context is current.
    virtual void releaseResources() {}

    UIWindow* window() const { return window_; }

private:
    UIWindow* window_;
};

}  // namespace HD
