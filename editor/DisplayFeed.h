// The effect's display state as the panel's displays read it: copied once a
// frame, before anything is updated or drawn, by the window's first layer.
//
// Threads: construction on the window thread; update and the state on the
// render thread.
#pragma once

#include "framework/DisplayState.h"
#include "gui/RenderLayer.h"

class HaldAuBase;

class DisplayFeed final : public HD::RenderLayer
{
public:
    // Goes first into the window's layers.
    DisplayFeed(HD::UIWindow* window, HaldAuBase* effect);

    void update() override;
    // The sweep or the LFO moved: the effect is running.
    bool moved() override { return moved_; }

    // The window's feed, or null.
    static const DisplayFeed* of(const HD::UIWindow* window);

    DisplayState state{};

private:
    HaldAuBase* effect_;
    bool moved_ = true;
};
