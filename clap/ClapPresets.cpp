#include "clap/ClapPresets.h"

#include <cstring>
#include <new>

#include "clap/ClapPlugin.h"
#include "effect/ParfelleIdentity.h"
#include "effect/ParfellePresets.h"

namespace clap {

namespace {

const PresetProviderDescriptor kProvider = {kVersion, "com.haldrane.parfelle.presets", "Parfelle factory presets",
                                            kParfelleVendor};

struct Provider
{
    PresetProvider record;
    const PresetIndexer* indexer;
};

const Provider* of(const PresetProvider* provider)
{
    return provider ? static_cast<const Provider*>(provider->providerData) : nullptr;
}

bool CLAP_CALL init(const PresetProvider* provider)
{
    const Provider* self = of(provider);
    if (!self || !self->indexer || !self->indexer->declareLocation) return false;
    const PresetLocation location = {kPresetIsFactoryContent, kProvider.name, kPresetLocationPlugin, nullptr};
    return self->indexer->declareLocation(self->indexer, &location);
}

void CLAP_CALL destroy(const PresetProvider* provider) { delete of(provider); }

// Only the plug-in's own location: a host asking of any other learns nothing.
bool CLAP_CALL getMetadata(const PresetProvider*, uint32_t kind, const char* location,
                           const PresetMetadataReceiver* receiver)
{
    if (kind != kPresetLocationPlugin || location || !receiver || !receiver->beginPreset) return false;
    const UniversalPluginId plugin = {"clap", parfelleDescriptor().id};
    for (const FactoryPreset& preset : kFactoryPresets) {
        if (!receiver->beginPreset(receiver, preset.name, preset.name)) break;
        if (receiver->addPluginId) receiver->addPluginId(receiver, &plugin);
        if (receiver->setFlags) receiver->setFlags(receiver, kPresetIsFactoryContent);
        if (receiver->addCreator) receiver->addCreator(receiver, kParfelleVendor);
        if (receiver->addFeature) receiver->addFeature(receiver, preset.category);
    }
    return true;
}

const void* CLAP_CALL providerExtension(const PresetProvider*, const char*) { return nullptr; }

uint32_t CLAP_CALL count(const PresetDiscoveryFactory*) { return 1; }

const PresetProviderDescriptor* CLAP_CALL descriptor(const PresetDiscoveryFactory*, uint32_t index)
{
    return index == 0 ? &kProvider : nullptr;
}

const PresetProvider* CLAP_CALL create(const PresetDiscoveryFactory*, const PresetIndexer* indexer, const char* id)
{
    if (!indexer || !id || std::strcmp(id, kProvider.id) != 0) return nullptr;
    auto* provider = new (std::nothrow)
        Provider{{&kProvider, nullptr, init, destroy, getMetadata, providerExtension}, indexer};
    if (!provider) return nullptr;
    provider->record.providerData = provider;
    return &provider->record;
}

const PresetDiscoveryFactory kFactory = {count, descriptor, create};

}  // namespace

const PresetDiscoveryFactory& presetDiscoveryFactory() { return kFactory; }

}  // namespace clap
