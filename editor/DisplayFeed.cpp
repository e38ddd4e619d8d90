#include "editor/DisplayFeed.h"

#include "framework/HaldAuBase.h"
#include "gui/UIWindow.h"

DisplayFeed::DisplayFeed(HD::UIWindow* window, HaldAuBase* effect) : RenderLayer(window), effect_(effect)
{
    window->layers.insert(window->layers.begin(), this);
}

void DisplayFeed::update()
{
    if (effect_) effect_->getDisplayState(&state);
}

const DisplayFeed* DisplayFeed::of(const HD::UIWindow* window)
{
    if (!window) return nullptr;
    for (HD::RenderLayer* layer : window->layers)
        if (auto* feed = dynamic_cast<const DisplayFeed*>(layer)) return feed;
    return nullptr;
}
