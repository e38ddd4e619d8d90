// The VST3 module's entry points and its factory of one class.
#include <cstring>

#include "effect/ParfelleIdentity.h"
#include "parfelle/Version.h"
#include "vst3/Vst3Identity.h"
#include "vst3/Vst3Plugin.h"

namespace vst3 {

namespace {

constexpr Uid kClass = Uid::of(vst3id::kClassId[0], vst3id::kClassId[1], vst3id::kClassId[2], vst3id::kClassId[3]);

// Fills a text field of either character type, cut to the field's length.
template <typename Char, size_t N>
void fill(Char (&field)[N], const char* text)
{
    copyText(field, text, static_cast<int>(N));
}

// The fields the three class-information records share.
template <typename Info>
tresult describeClass(int32_t index, Info* info)
{
    if (index != 0 || !info) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->cid, kClass.bytes, sizeof info->cid);
    info->cardinality = kManyInstances;
    fill(info->category, kAudioEffectClass);
    fill(info->name, kParfelleName);
    return kResultOk;
}

// The two later records add the subcategories, vendor and versions.
template <typename Info>
tresult describeClassFully(int32_t index, Info* info)
{
    const tresult result = describeClass(index, info);
    if (result != kResultOk) return result;
    fill(info->subCategories, vst3id::kSubCategories);
    fill(info->vendor, kParfelleVendor);
    fill(info->version, PARFELLE_VERSION_TEXT);
    fill(info->sdkVersion, vst3id::kSdkVersion);
    return kResultOk;
}

// One factory for the module's life; hosts count references on it, which
// change nothing.
class Factory final : public IPluginFactory3
{
public:
    tresult VST3_API queryInterface(const TUID iid, void** object) override
    {
        if (!object) return kInvalidArgument;
        const bool known = FUnknown::iid.is(iid) || IPluginFactory::iid.is(iid) || IPluginFactory2::iid.is(iid) ||
                           IPluginFactory3::iid.is(iid);
        *object = known ? this : nullptr;
        return known ? kResultOk : kNoInterface;
    }
    uint32_t VST3_API addRef() override { return 1; }
    uint32_t VST3_API release() override { return 1; }

    tresult VST3_API getFactoryInfo(PFactoryInfo* info) override
    {
        if (!info) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        fill(info->vendor, kParfelleVendor);
        fill(info->url, kParfelleVendorAddress);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    int32_t VST3_API countClasses() override { return 1; }

    tresult VST3_API getClassInfo(int32_t index, PClassInfo* info) override { return describeClass(index, info); }

    tresult VST3_API getClassInfo2(int32_t index, PClassInfo2* info) override
    {
        return describeClassFully(index, info);
    }

    tresult VST3_API getClassInfoUnicode(int32_t index, PClassInfoW* info) override
    {
        return describeClassFully(index, info);
    }

    tresult VST3_API setHostContext(FUnknown*) override { return kResultOk; }

    tresult VST3_API createInstance(FIDString cid, FIDString iid, void** object) override
    {
        if (!object) return kInvalidArgument;
        *object = nullptr;
        if (!kClass.is(cid)) return kNoInterface;
        Vst3Plugin* plugin = Vst3Plugin::create();
        if (!plugin) return kOutOfMemory;
        const tresult result = plugin->queryInterface(reinterpret_cast<const uint8_t*>(iid), object);
        plugin->release();  // the caller's reference is the one queryInterface took
        return result;
    }
};

Factory factory;

}  // namespace

}  // namespace vst3

#if defined(_WIN32)
// --kill-at leaves the names plain on 32-bit (not GetPluginFactory@0).
#define PARFELLE_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define PARFELLE_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

PARFELLE_VST3_EXPORT vst3::IPluginFactory* VST3_API GetPluginFactory() { return &vst3::factory; }

#if defined(_WIN32)
PARFELLE_VST3_EXPORT bool VST3_API InitDll() { return true; }
PARFELLE_VST3_EXPORT bool VST3_API ExitDll() { return true; }
#else
PARFELLE_VST3_EXPORT bool ModuleEntry(void*) { return true; }
PARFELLE_VST3_EXPORT bool ModuleExit() { return true; }
#endif
