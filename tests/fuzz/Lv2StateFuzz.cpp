// The LV2 state restore: the chunk a host retrieves, under either key,
// typed as a chunk or as anything else. A state taken is saved back and
// taken again unchanged; one refused changes nothing.
#include <lv2/atom/atom.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/HaldParfelle.h"
#include "lv2/Lv2Effect.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/lv2/Lv2Session.h"

// The instance's effect without the editor.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new HaldParfelle(audioMaster); }

namespace {

std::vector<std::string> uris;
LV2_URID urid(LV2_URID_Map_Handle, const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LV2_URID_Map map{nullptr, urid};
    static const LV2_Feature mapFeature{LV2_URID__map, &map};
    static const LV2_Feature* features[] = {&mapFeature, nullptr};
    static std::unique_ptr<Lv2Effect> instance(Lv2Effect::create(44100.0, features));

    fuzz::Input input(data, size);
    const uint8_t choice = input.byte();
    Lv2Session session;
    session.key = choice & 1 ? urid(nullptr, lv2port::kPresetKeyUri) : urid(nullptr, lv2port::kStateKeyUri);
    session.type = choice & 2 ? urid(nullptr, LV2_ATOM__String) : urid(nullptr, LV2_ATOM__Chunk);
    session.bytes = input.rest();

    const std::vector<uint8_t> before = instance->bridge().saveState();
    if (instance->restore(Lv2Session::retrieve, &session) != LV2_STATE_SUCCESS) {
        fuzz::require(instance->bridge().saveState() == before, "a refused state changes nothing");
        return 0;
    }
    Lv2Session saved;
    fuzz::require(instance->save(Lv2Session::store, &saved) == LV2_STATE_SUCCESS, "a state saved");
    fuzz::require(instance->restore(Lv2Session::retrieve, &saved) == LV2_STATE_SUCCESS, "the saved state taken back");
    Lv2Session again;
    instance->save(Lv2Session::store, &again);
    fuzz::require(again.bytes == saved.bytes, "the same state saved twice");
    return 0;
}
