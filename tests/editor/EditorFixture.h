// A window without a system window, over a real effect, for the editor's
// elements: the toolkit's tests build theirs the same way.
#pragma once

#include <memory>

#include "editor/HaldParfelleView.h"
#include "effect/HaldParfelle.h"
#include "framework/HaldParameterSource.h"
#include "gui/UIWindow.h"
#include "ToolkitRig.h"
#include "tests/effect/RecordingHost.h"

// A window's making: the effect (with the product's editor), its parameters
// through the framework, and the host's parent window (a
// support::HostWindow's handle, or null for none).
struct HostOwner
{
    explicit HostOwner(void* parent = nullptr) : parent(parent) {}
    HaldParfelle effect{nullptr, HaldParfelleView::create};
    HaldParameterSource parameters{effect};
    void* parent;
};
using TestOwner = HostOwner;

// The effect and its own editor under a recording host.
struct RecordedEffect
{
    RecordingHost host;
    HaldParfelle effect{RecordingHost::callback, HaldParfelleView::create};
};

using rig::editorRect;

struct EditorFixture
{
    TestOwner owner;
    std::unique_ptr<HD::UIWindow> window{
        new HD::UIWindow(owner.parent, &owner.parameters, editorRect(), nullptr, nullptr)};

    HaldParfelle& effect() { return owner.effect; }
};
