// The CLAP module's entry and its factory of one plug-in.
#include <cstring>

#include "clap/ClapInterface.h"
#include "clap/ClapPlugin.h"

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

const void* CLAP_CALL getFactory(const char* id)
{
    return id && std::strcmp(id, kPluginFactoryId) == 0 ? &factory : nullptr;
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
