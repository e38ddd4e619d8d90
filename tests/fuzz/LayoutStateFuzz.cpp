// The state layout's own reader, every version and the preset layout, as
// the bridge takes it: a state taken is one the bridge saves back and takes
// again unchanged.
#include <memory>

#include "bridge/Instance.h"
#include "effect/HaldParfelle.h"
#include "tests/fuzz/FuzzInput.h"

// The bridge's effect without the editor.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new HaldParfelle(audioMaster); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<bridge::Instance> instance = bridge::Instance::create();
    const std::vector<uint8_t> before = instance->saveState();
    if (!instance->loadState(data, size)) {
        fuzz::require(instance->saveState() == before, "a refused state changes nothing");
        return 0;
    }
    const std::vector<uint8_t> saved = instance->saveState();
    fuzz::require(instance->loadState(saved.data(), saved.size()), "the saved state taken back");
    fuzz::require(instance->saveState() == saved, "the same state saved twice");
    for (int p = 0; p < bridge::kParameterCount; ++p) fuzz::require(std::isfinite(instance->units(p)), "finite values");
    return 0;
}
