#include "bridge/EditorPump.h"

#include "bridge/Instance.h"

namespace bridge {

WindowSystem editorWindowSystem()
{
#if defined(_WIN32)
    return WindowSystem::Win32;
#else
    return WindowSystem::X11;
#endif
}

void* editorParent(void* hwnd, uint64_t x11Window)
{
    return editorWindowSystem() == WindowSystem::Win32 ? hwnd
                                                       : reinterpret_cast<void*>(static_cast<uintptr_t>(x11Window));
}

void EditorPump::start(const Instance& instance, HostLoop& loop)
{
    if (!needsHostLoop()) return;
    timer_ = loop.startTimer(kIdleMilliseconds);
    const int descriptor = instance.editorEventSource();
    descriptor_ = descriptor >= 0 && loop.watchDescriptor(descriptor) ? descriptor : -1;
}

void EditorPump::stop(HostLoop& loop)
{
    if (timer_) loop.stopTimer();
    if (descriptor_ >= 0) loop.stopWatching(descriptor_);
    timer_ = false;
    descriptor_ = -1;
}

}  // namespace bridge
