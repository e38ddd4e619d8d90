// The CLAP module's entry, its factory of one plug-in and its presets' factory.
#include <cstring>

#include "clap/ClapInterface.h"
#include "clap/ClapPlugin.h"
#include "clap/ClapPresets.h"

namespace clap {

namespace {

bool CLAP_CALL initModule(const char*) { return true; }
void CLAP_CALL deinitModule() {}

uint32_t CLAP_CALL pluginCount(const PluginFactory*) { return 1; }

const PluginDescriptor* CLAP_CALL pluginDescriptor(const PluginFactory*, uint32_t index)
{
    return index == 0 ? &parfelleDescriptor() : nullptr;
}

const Plugin* CLAP_CALL createPlugin(const PluginFactory*, const Host* host, const char* id)
{
    if (!id || std::strcmp(id, parfelleDescriptor().id) != 0) return nullptr;
    return ClapPlugin::create(host);
}

const PluginFactory factory = {pluginCount, pluginDescriptor, createPlugin};

// The plug-in factory, and the presets' under its id and the draft's that
// older hosts ask for.
const void* CLAP_CALL getFactory(const char* id)
{
    if (!id) return nullptr;
    if (std::strcmp(id, kPluginFactoryId) == 0) return &factory;
    if (std::strcmp(id, kPresetDiscoveryFactoryId) == 0 || std::strcmp(id, kPresetDiscoveryFactoryIdDraft) == 0)
        return &presetDiscoveryFactory();
    return nullptr;
}

}  // namespace

}  // namespace clap

#if defined(_WIN32)
#define PARFELLE_CLAP_EXPORT __declspec(dllexport)
#else
#define PARFELLE_CLAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PARFELLE_CLAP_EXPORT const clap::PluginEntry clap_entry = {clap::kVersion, clap::initModule,
                                                                      clap::deinitModule, clap::getFactory};
