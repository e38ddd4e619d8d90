// The editor as a VST3 plug-in view: the effect's own editor inside the
// host's window (an X11 window on Linux, an HWND on Windows). VST3 has no
// idle call: on Linux the view asks the host's run loop for a timer, and to
// be called when the editor's X connection has events; on Windows the system
// delivers the window's messages itself.
//
// Threads: the host's user-interface thread only.
#pragma once

#include <atomic>

#include "bridge/EditorPump.h"
#include "bridge/Instance.h"
#include "vst3/Vst3Interface.h"

namespace vst3 {

class Vst3Plugin;

class Vst3View final : public IPlugView,
                       public IPlugViewContentScaleSupport,
                       public ITimerHandler,
                       public IEventHandler,
                       private bridge::EditorFrame,
                       private bridge::HostLoop
{
public:
    // Holds a reference to the plug-in until the view goes.
    explicit Vst3View(Vst3Plugin* plugin);

    tresult VST3_API queryInterface(const TUID iid, void** object) override;
    uint32_t VST3_API addRef() override;
    uint32_t VST3_API release() override;

    tresult VST3_API isPlatformTypeSupported(FIDString type) override;
    tresult VST3_API attached(void* parent, FIDString type) override;
    tresult VST3_API removed() override;
    tresult VST3_API onWheel(float) override { return kResultFalse; }
    tresult VST3_API onKeyDown(char16, int16_t, int16_t) override { return kResultFalse; }
    tresult VST3_API onKeyUp(char16, int16_t, int16_t) override { return kResultFalse; }
    tresult VST3_API getSize(ViewRect* size) override;
    tresult VST3_API onSize(ViewRect* size) override;
    tresult VST3_API onFocus(TBool) override { return kResultOk; }
    tresult VST3_API setFrame(IPlugFrame* frame) override;
    tresult VST3_API canResize() override { return kResultFalse; }
    tresult VST3_API checkSizeConstraint(ViewRect* rect) override;

    // The host's scale; the open editor asks the frame for its new size.
    tresult VST3_API setContentScaleFactor(float factor) override;

    void VST3_API onTimer() override;
    void VST3_API onFDIsSet(int fd) override;

    // The plug-in is going (terminate): the editor closes now.
    void close();

private:
    ~Vst3View();
    bool resizeEditor(int width, int height) override;
    // The host's run loop, asked of the frame where hosts offer it.
    IRunLoop* runLoop();
    bool startTimer(uint32_t milliseconds) override;
    void stopTimer() override;
    bool watchDescriptor(int descriptor) override;
    void stopWatching(int descriptor) override;

    std::atomic<uint32_t> references_{1};
    Vst3Plugin* plugin_;
    IPlugFrame* frame_ = nullptr;
    IRunLoop* runLoop_ = nullptr;
    bridge::EditorPump pump_;
    bool attached_ = false;
};

}  // namespace vst3
