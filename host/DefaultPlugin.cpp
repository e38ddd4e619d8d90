/*
 * Puts the plug-in's file name in the running executable's folder, giving the default plug-in
 * path.
 */
#include "host/DefaultPlugin.h"

#include "platform/ProcessInfo.h"

namespace host {

const char* defaultPluginFileName() { return PARFELLE_PLUGIN_FILE; }

std::string defaultPluginPath()
{
    const std::string executable = platform::executablePath();
    const size_t slash = executable.find_last_of("/\\");
    // With no slash of either kind in the executable's path, the bare file name is returned.
    if (slash == std::string::npos) return defaultPluginFileName();
    return executable.substr(0, slash + 1) + defaultPluginFileName();
}

}  // namespace host
