/*
 * Chooses the host class for a plug-in path from its lower-cased suffix, and prints the request
 * summary shared by hosts that count requests by name.
 */
#include "host/HostedPlugin.h"

#include <cctype>
#include <ostream>

#include "host/PluginHost.h"
#include "host/ClapPluginHost.h"
#include "host/Vst3PluginHost.h"
#if defined(PARFELLE_HOST_LV2)
#include "host/Lv2PluginHost.h"
#endif

namespace host {

std::unique_ptr<HostedPlugin> pluginFor(const std::string& path)
{
    std::string name = path;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    std::string suffix = name.size() >= 5 ? name.substr(name.size() - 5) : std::string();
    // The match ignores case, so "Synth.VST3" also picks the VST3 host.
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix == ".vst3") return std::make_unique<Vst3PluginHost>();
    if (suffix == ".clap") return std::make_unique<ClapPluginHost>();
#if defined(PARFELLE_HOST_LV2)
    // The suffix holds the last five characters, so dropping its first leaves the last four, which
    // are compared with ".lv2".
    if (suffix.substr(1) == ".lv2") return std::make_unique<Lv2PluginHost>();
#endif
    return std::make_unique<PluginHost>();
}

void printNamedRequests(std::ostream& out, const std::map<std::string, int>& requests)
{
    out << "Requests from the plug-in:";
    for (const auto& [name, count] : requests) out << "\n  " << name << ": " << count;
    // With an empty map the line reads "Requests from the plug-in: none".
    out << (requests.empty() ? " none\n" : "\n");
}

}  // namespace host
