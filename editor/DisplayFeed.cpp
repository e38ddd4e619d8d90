#include "editor/DisplayFeed.h"

#include <cstring>

#include "framework/HaldAuBase.h"
#include "gui/UIWindow.h"

DisplayFeed::DisplayFeed(HD::UIWindow* window, HaldAuBase* effect) : RenderLayer(window), effect_(effect)
{
    window->layers.insert(window->layers.begin(), this);
}

void DisplayFeed::update()
{
    if (!effect_) return;
    const DisplayState before = state;
    effect_->getDisplayState(&state);
    moved_ = std::memcmp(&before, &state, sizeof state) != 0;
}

const DisplayFeed* DisplayFeed::of(const HD::UIWindow* window)
{
    if (!window) return nullptr;
    for (HD::RenderLayer* layer : window->layers)
        if (auto* feed = dynamic_cast<const DisplayFeed*>(layer)) return feed;
    return nullptr;
}
