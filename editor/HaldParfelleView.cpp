#include "editor/HaldParfelleView.h"

#include <cstring>
#include <thread>

#include "editor/AboutDialog.h"
#include "editor/AboutPanel.h"
#include "editor/DisplayFeed.h"
#include "editor/DisplayPreferences.h"
#include "editor/RotaryKnob.h"
#include "editor/SweepScanner.h"
#include "editor/PhaseDisc.h"
#include "editor/RenderTask.h"
#include "editor/WaveformDisplay.h"
#include "editor/KnobRenderer.h"
#include "effect/HaldParfelle.h"
#include "framework/CFString.h"
#include "framework/Preferences.h"
#include "gui/Button.h"
#include "gui/Group.h"
#include "gui/UIFont.h"
#include "platform/ChildWindow.h"
#include "platform/SystemServices.h"

const char* const HaldParfelleView::kDescriptions[2] = {"About Parfelle and its preferences", "Re-sync to zero"};

namespace {

constexpr float kGroupGap = 15.0f;

// Width and height of a group's box (its children widened by its margin).
HD::BoundingBox groupBox(HD::Group* group)
{
    HD::BoundingBox box;
    group->getBounds(box);
    return box;
}
float widthOf(HD::Group* group)
{
    const HD::BoundingBox box = groupBox(group);
    return box.maxX - box.minX;
}
float heightOf(HD::Group* group)
{
    const HD::BoundingBox box = groupBox(group);
    return box.maxY - box.minY;
}

void setOffset(HD::Group* group, float x, float y)
{
    group->offset[0] = x;
    group->offset[1] = y;
    group->offset[2] = 0.0f;
}

// The "Zero" buttons: the trigger is set in the program; the audio thread
// performs the re-sync on its next block and writes 0 back.
void trigger(HaldParfelleView* view, int index)
{
    view->parfelle()->setValue(index, 1.0f);
    view->parameterChanged(index, 1.0f);
}
void zeroDelay(HD::Button*, void* context) { trigger(static_cast<HaldParfelleView*>(context), kResync); }
void zeroLfo(HD::Button*, void* context) { trigger(static_cast<HaldParfelleView*>(context), kLfoResync); }
// The preferences dialog; a zoom stepped there reaches this view.
void openPreferences(HD::Button*, void* context)
{
    auto* view = static_cast<HaldParfelleView*>(context);
    about::ZoomListener listener;
    listener.changed = [](void* self) { static_cast<HaldParfelleView*>(self)->zoomPreferenceChanged(); };
    listener.context = view;
    about::show(view->window(), listener);
}

}  // namespace

HaldParfelleView::HaldParfelleView(HaldParfelle* effect) : HaldEditor(effect), parameters_(*effect)
{
    setRectFor(1.0f);
}

void HaldParfelleView::setRectFor(float zoom)
{
    rect_.top = 0;
    rect_.left = 0;
    rect_.bottom = static_cast<int16_t>(HD::UIWindow::pixelsAt(kDefaultHeight, zoom));
    rect_.right = static_cast<int16_t>(HD::UIWindow::pixelsAt(kDefaultWidth, zoom));
}

float HaldParfelleView::wantedZoom() const
{
    if (hostScale_ > 0.0f) return HD::UIWindow::heldZoom(hostScale_);
    if (const int percent = storedEditorZoom()) return static_cast<float>(percent) / 100.0f;
    return HD::UIWindow::heldZoom(platform::screenScale(systemWindow));
}

bool HaldParfelleView::setHostScale(float scale)
{
    if (!(scale > 0.0f) || scale > 1e6f) return false;  // not a number, or none: meaningless
    hostScale_ = HD::UIWindow::heldZoom(scale);
    applyZoom(true);
    return true;
}

void HaldParfelleView::zoomPreferenceChanged() { applyZoom(false); }

void HaldParfelleView::applyZoom(bool hostAsked)
{
    HD::UIWindow* window = this->window();
    if (!window) return;  // getRect and the next opening find the new zoom
    const float zoom = wantedZoom();
    if (zoom == window->zoom()) return;
    // The host may ask for the rectangle while it resizes its window.
    const ERect previous = rect_;
    setRectFor(zoom);
    char canDo[] = "sizeWindow";
    const bool resized = parfelle()->canHostDo(canDo) == 1 && parfelle()->sizeWindow(rect_.right, rect_.bottom);
    if (!resized && !hostAsked) {
        rect_ = previous;
        return;
    }
    HD::DestroyRenderTask(window);
    window->setZoom(zoom);
    HD::CreateRenderTask(window);
}

HaldParfelleView::~HaldParfelleView() { destroyWindow(); }

HaldParfelle* HaldParfelleView::parfelle() const { return static_cast<HaldParfelle*>(effect); }

bool HaldParfelleView::getRect(ERect** rect)
{
    if (!rect) return false;
    if (!window()) setRectFor(wantedZoom());
    *rect = &rect_;
    return true;
}

bool HaldParfelleView::open(void* parentWindow)
{
    destroyWindow();  // a host that opens twice gets one panel
    HaldEditor::open(parentWindow);
    buildPanel(0.0f, 0.0f);
    const int32_t scale = readPreference(100, constantString(kGuiScalePreference));
    HD::UIWindow* window = this->window();
    if (window && scale != 100 && scale > 0) window->scale = static_cast<float>(scale) * 0.01f;
    // Hosts that read the answer offer the editor only when it is 1: say
    // whether there is a window to show.
    return window && window->childWindow();
}

void HaldParfelleView::close()
{
    destroyWindow();
    HaldEditor::close();
}

void HaldParfelleView::destroyWindow()
{
    HD::UIWindow* window = window_.exchange(nullptr, std::memory_order_acq_rel);
    if (!window) return;
    // A parameter change on another thread may still be queueing into it.
    while (notifying_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    waveformDisplay_ = nullptr;
    delete window;  // stops the render thread first
}

void HaldParfelleView::idle()
{
    if (HD::UIWindow* window = this->window()) {
        window->processEvents();
        window->binding.flushPending();
    }
}

void* HaldParfelleView::windowHandle()
{
    HD::UIWindow* window = this->window();
    return window && window->childWindow() ? window->childWindow()->handle() : nullptr;
}

int HaldParfelleView::eventSource()
{
    HD::UIWindow* window = this->window();
    return window && window->childWindow() ? window->childWindow()->eventSource() : -1;
}

void HaldParfelleView::parameterChanged(int index, float value)
{
    notifying_.fetch_add(1, std::memory_order_acq_rel);
    HD::UIWindow* window = window_.load(std::memory_order_acquire);
    if (window) window->binding.queueChange(index, value);  // it ignores indices outside the effect's
    notifying_.fetch_sub(1, std::memory_order_acq_rel);
}

namespace {

// The panel's groups of knobs, in the order they are laid out.
struct PanelGroups
{
    HD::NamedGroup *delay, *mix, *filter, *sync, *lfoSync, *lfo;
};

void setGroupColours()
{
    const float hover[4] = {0.5f, 0.6f, 0.7f, 0.6f};
    const float normal[4] = {0.4f, 0.4f, 0.6f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        HD::NamedGroup::hoverColour[i] = hover[i];
        HD::NamedGroup::normalColour[i] = normal[i];
    }
}

// Every group with its knobs (each captioned from the parameter table), the
// phase discs and "Zero" buttons, appended to the window's root.
PanelGroups makeGroups(HaldParfelleView* view, HD::UIWindow* window, HD::KnobRenderer* renderer, DisplayFeed* feed)
{
    using namespace HD;
    // The group of parameter first, with a knob for each parameter of that
    // group that has a caption, in the table's order.
    auto group = [&](int first) {
        const char* title = kParfelleParameterGroups[first];
        auto* g = new NamedGroup(window, title);
        addChild(window->root, g);
        float at = 0.0f;
        for (int p = 0; p < kParfelleParameterCount; ++p) {
            if (std::strcmp(kParfelleParameterGroups[p], title) != 0 || !kParfelleKnobCaptions[p]) continue;
            addChild(g, new RotaryKnob(p, window, renderer, kParfelleKnobCaptions[p], at));
            at += 44.0f;
        }
        return g;
    };
    // The sync groups also show their phase and a "Zero" button.
    auto syncGroup = [&](int hostTempo, const float* phase, Button::Action zero) {
        NamedGroup* g = group(hostTempo);
        addChild(g, new PhaseDisc(window, phase));
        addChild(g, new FlatButton(window, "Zero", zero, view, 220, 0, 50,
                                   UIWindow::descriptionHover(HaldParfelleView::kZeroDescription)));
        return g;
    };

    PanelGroups groups{};
    groups.delay = group(kDelayTime);
    groups.mix = group(kDryLevel);
    groups.filter = group(kFilterCutoff);
    groups.sync = syncGroup(kHostTempo, &feed->state.sweepPosition, zeroDelay);
    groups.lfoSync = syncGroup(kLfoHostTempo, &feed->state.lfoPhase, zeroLfo);
    groups.lfo = group(kLfoSpeed);
    return groups;
}

// The layout runs left to right along the top row; the second row hangs
// from the right under "Sync". Returns the height below which the waveform
// strip starts.
float layOut(const PanelGroups& g)
{
    float x = 20.0f + widthOf(g.delay) + kGroupGap;
    setOffset(g.delay, 20.0f, 20.0f);
    setOffset(g.mix, x, 20.0f);
    x += widthOf(g.mix) + kGroupGap;
    setOffset(g.filter, x, 20.0f);
    x += widthOf(g.filter) + kGroupGap;
    setOffset(g.sync, x, 20.0f);
    const float secondRow = heightOf(g.sync) + 35.0f;
    setOffset(g.lfoSync, x, secondRow);
    setOffset(g.lfo, x - (widthOf(g.lfo) + kGroupGap), secondRow);
    return secondRow;
}

}  // namespace

int HaldParfelleView::buildPanel(float x, float y)
{
    using namespace HD;
    readDisplayPreferences();
    setGroupColours();

    WindowRect rect;
    rect.top = static_cast<int16_t>(y);
    rect.left = static_cast<int16_t>(x);
    rect.bottom = static_cast<int16_t>(rect.top + kDefaultHeight);
    rect.right = static_cast<int16_t>(rect.left + kDefaultWidth);

    const float zoom = wantedZoom();
    setRectFor(zoom);
    UIWindow* window = new UIWindow(systemWindow, &parameters_, rect, new UIFont(14.0f), new UIFont(11.0f), zoom);
    // Before anything that reads the display state.
    auto* feed = new DisplayFeed(window, parfelle());
    window->descriptionTable.store(kDescriptions);

    auto* renderer = new KnobRenderer(window);
    window->layers.push_back(renderer);
    // Drawn over the knobs, and the root's first child so that it takes the
    // pointer while it is open.
    about::attachAboutPanel(window);

    const PanelGroups groups = makeGroups(this, window, renderer, feed);
    const float secondRow = layOut(groups);
    addChild(window->root, new FlatButton(window, "Prefs", openPreferences, this, 20, secondRow, 80,
                                          UIWindow::descriptionHover(kPrefsDescription)));

    const float strip = secondRow + heightOf(groups.lfo) + kGroupGap;
    auto* product = new NamedGroup(window, "Parfelle");
    auto* waveform = new WaveformDisplay(window, strip, &feed->state);
    addChild(product, waveform);
    addChild(product, new SweepScanner(window, strip, &feed->state));
    addChild(window->root, product);
    waveformDisplay_ = waveform;

    window_.store(window, std::memory_order_release);
    CreateRenderTask(window);
    window->binding.refreshAll(&parameters_);

    WaveformColumnsAddress columns = nullptr;
    if (parfelle()->getProperty(kPropertyWaveformColumns, 0, 0, &columns) == kResultOk)
        waveformDisplay_->setColumns(columns);
    return 0;
}
