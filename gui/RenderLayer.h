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

    // Render thread: every pass before drawing (a pass draws no frame when
    // nothing changed and the editor draws only on change).
    virtual void update() {}
    // Render thread, after update: whether what the layer follows moved
    // since the last pass, so the frame must be drawn.
    virtual bool moved() { return false; }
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
