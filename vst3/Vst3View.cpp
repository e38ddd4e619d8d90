/*
 * Implements the editor view. It counts its own references and holds one on the plug-in, opens the
 * effect's editor in the host's parent window on attached, and closes it on removed, on close from
 * terminate, or on destruction. While attached, the editor pump drives idle work through the
 * host's run loop: startTimer and watchDescriptor register this view, and onTimer and onFDIsSet
 * both call idleEditor. The run loop is fetched from the frame, so without setFrame both
 * registrations fail. The size is fixed to the editor's own.
 */
#include "vst3/Vst3View.h"

#include <cstring>

#include "vst3/Vst3Plugin.h"

namespace vst3 {

namespace {

const char* platformType()
{
    // Only Win32 is told apart; any other window system is taken as X11.
    return bridge::editorWindowSystem() == bridge::WindowSystem::Win32 ? kPlatformHwnd : kPlatformX11;
}

}  // namespace

Vst3View::Vst3View(Vst3Plugin* plugin) : plugin_(plugin) { plugin_->addRef(); }

Vst3View::~Vst3View()
{
    // close does nothing when the view was never attached; the plug-in reference is dropped last,
    // so effect() stays valid while the editor closes.
    close();
    if (runLoop_) runLoop_->release();
    plugin_->viewClosed(this);
    plugin_->release();
}

tresult VST3_API Vst3View::queryInterface(const TUID iid, void** object)
{
    if (!object) return kInvalidArgument;
    void* found = nullptr;
    if (FUnknown::iid.is(iid) || IPlugView::iid.is(iid))
        found = static_cast<IPlugView*>(this);
    else if (IPlugViewContentScaleSupport::iid.is(iid))
        found = static_cast<IPlugViewContentScaleSupport*>(this);
    else if (ITimerHandler::iid.is(iid))
        found = static_cast<ITimerHandler*>(this);
    else if (IEventHandler::iid.is(iid))
        found = static_cast<IEventHandler*>(this);
    *object = found;
    if (!found) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32_t VST3_API Vst3View::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t VST3_API Vst3View::release()
{
    // acq_rel makes every earlier use of the view visible before the last holder deletes it.
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

tresult VST3_API Vst3View::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, platformType()) == 0 ? kResultTrue : kResultFalse;
}

tresult VST3_API Vst3View::attached(void* parent, FIDString type)
{
    if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kInvalidArgument;
    // A second attach while open is refused without touching the editor.
    if (attached_) return kResultFalse;
    if (!plugin_->effect().openEditor(parent)) return kResultFalse;
    // State, frame and pump are set only after openEditor succeeds, so a failed open leaves
    // removed and close as no-ops.
    attached_ = true;
    plugin_->effect().setEditorFrame(this);
    plugin_->viewOpened(this);
    pump_.start(plugin_->effect(), *this);
    return kResultOk;
}

IRunLoop* Vst3View::runLoop()
{
    // Fetched once and cached; the reference queryInterface added is released in the destructor.
    if (!runLoop_ && frame_) {
        void* loop = nullptr;
        if (frame_->queryInterface(IRunLoop::iid.bytes, &loop) == kResultOk && loop)
            runLoop_ = static_cast<IRunLoop*>(loop);
    }
    return runLoop_;
}

bool Vst3View::startTimer(uint32_t milliseconds)
{
    return runLoop() && runLoop_->registerTimer(this, milliseconds) == kResultOk;
}
void Vst3View::stopTimer() { runLoop_->unregisterTimer(this); }
bool Vst3View::watchDescriptor(int descriptor)
{
    return runLoop() && runLoop_->registerEventHandler(this, descriptor) == kResultOk;
}
void Vst3View::stopWatching(int) { runLoop_->unregisterEventHandler(this); }

void Vst3View::close()
{
    if (!attached_) return;
    // The pump stops before the editor closes, so no idle call reaches a closed editor.
    pump_.stop(*this);
    plugin_->effect().setEditorFrame(nullptr);
    plugin_->effect().closeEditor();
    plugin_->viewClosed(this);
    attached_ = false;
}

tresult VST3_API Vst3View::removed()
{
    if (!attached_) return kResultFalse;
    close();
    return kResultOk;
}

tresult VST3_API Vst3View::getSize(ViewRect* size)
{
    if (!size) return kInvalidArgument;
    int width = 0, height = 0;
    plugin_->effect().editorSize(width, height);
    *size = ViewRect{0, 0, width, height};
    return kResultOk;
}

tresult VST3_API Vst3View::onSize(ViewRect* size) { return size ? kResultOk : kInvalidArgument; }

tresult VST3_API Vst3View::setFrame(IPlugFrame* frame)
{
    frame_ = frame;
    return kResultOk;
}

tresult VST3_API Vst3View::checkSizeConstraint(ViewRect* rect)
{
    if (!rect) return kInvalidArgument;
    // One size only.
    int width = 0, height = 0;
    plugin_->effect().editorSize(width, height);
    // Any rect is reshaped to the editor's size, keeping its corner: left 10, top 20 with a 400 by
    // 300 editor gives right 410, bottom 320.
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return kResultTrue;
}

tresult VST3_API Vst3View::setContentScaleFactor(float factor)
{
    return plugin_->effect().setEditorScale(factor) ? kResultOk : kResultFalse;
}

bool Vst3View::resizeEditor(int width, int height)
{
    // Without a frame the host cannot be asked, so the resize is reported as failed.
    if (!frame_) return false;
    ViewRect size{0, 0, width, height};
    return frame_->resizeView(this, &size) == kResultOk;
}

void VST3_API Vst3View::onTimer() { plugin_->effect().idleEditor(); }

void VST3_API Vst3View::onFDIsSet(int) { plugin_->effect().idleEditor(); }

}  // namespace vst3
