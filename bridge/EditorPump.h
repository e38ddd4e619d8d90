// What the editor needs of a host's own loop, written once for every format:
// on X11 the editor has no thread of its own to wait on its window's events,
// so it asks the host for a timer (its idle) and a watch on the X
// connection's descriptor; on Windows the system delivers the window's
// messages and the host is asked for nothing.
//
// Threads: the main (user-interface) thread, as the editor's.
#pragma once

#include <cstdint>

namespace bridge {

class Instance;

// The system the editor's windows belong to, for the formats' own names of it.
enum class WindowSystem
{
    Win32,
    X11,
};
WindowSystem editorWindowSystem();

// The editor's parent from what a host hands over: its HWND, or its X
// window's id, by the window system.
void* editorParent(void* hwnd, uint64_t x11Window);

// A format's way to its host's loop.
class HostLoop
{
public:
    virtual bool startTimer(uint32_t milliseconds) = 0;
    virtual void stopTimer() = 0;
    virtual bool watchDescriptor(int descriptor) = 0;
    virtual void stopWatching(int descriptor) = 0;

protected:
    ~HostLoop() = default;
};

class EditorPump
{
public:
    // How often the host calls the editor's idle.
    static constexpr uint32_t kIdleMilliseconds = 20;
    // Whether the editor asks anything of the host's loop on this system.
    static bool needsHostLoop() { return editorWindowSystem() == WindowSystem::X11; }

    // The open editor of instance: what it needs of loop, where the system
    // needs it and the host gives it.
    void start(const Instance& instance, HostLoop& loop);
    // Gives back what start took; nothing when nothing was taken.
    void stop(HostLoop& loop);

private:
    bool timer_ = false;
    int descriptor_ = -1;
};

}  // namespace bridge
