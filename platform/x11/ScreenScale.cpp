#include <X11/Xlib.h>

#include "platform/SystemServices.h"
#include "platform/x11/XConnection.h"

namespace platform {

float screenScale(void*)
{
    Display* display = openConnection();
    if (!display) return 1.0f;
    const float scale = scaleFromXResources(XResourceManagerString(display));
    closeConnection(display);
    return scale > 0.0f ? scale : 1.0f;
}

}  // namespace platform
