#include <windows.h>

#include "platform/SystemServices.h"

namespace platform {

// Per-monitor DPI where the system has it (Windows 10 1607 on, and only for
// hosts that are aware of it; others see 96), else the screen's.
float screenScale(void* window)
{
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    UINT dpi = 0;
    if (window && dpiForWindow) dpi = dpiForWindow(static_cast<HWND>(window));
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

}  // namespace platform
