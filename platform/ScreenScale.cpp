#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/SystemServices.h"

namespace platform {

// Lines of "name:<spaces>value"; the last Xft.dpi wins, as with the server's
// own database.
float scaleFromXResources(const char* resources)
{
    static constexpr char kName[] = "Xft.dpi:";
    float scale = 0.0f;
    for (const char* line = resources; line && *line;) {
        const char* end = std::strchr(line, '\n');
        if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
            char* stop = nullptr;
            const double dpi = std::strtod(line + sizeof kName - 1, &stop);
            while (stop && (*stop == ' ' || *stop == '\t' || *stop == '\r')) ++stop;
            const bool whole = stop && (*stop == '\n' || *stop == '\0');
            scale = whole && dpi > 0.0 && dpi < 1e6 ? static_cast<float>(dpi / 96.0) : 0.0f;
        }
        line = end ? end + 1 : nullptr;
    }
    return scale;
}

}  // namespace platform
