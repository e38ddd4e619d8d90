#include "lv2/Lv2Effect.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/time/time.h>

namespace {

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t padded(uint32_t size) { return (size + 7u) & ~7u; }

}  // namespace

namespace {

// Every instance alive in this module, for the UI to tell ours from a wrong pointer.
std::mutex liveMutex;
std::vector<const Lv2Effect*> liveInstances;

}  // namespace

Lv2Effect* Lv2Effect::live(const void* pointer)
{
    std::lock_guard<std::mutex> lock(liveMutex);
    for (const Lv2Effect* instance : liveInstances)
        if (instance == pointer) return const_cast<Lv2Effect*>(instance);
    return nullptr;
}

Lv2Effect::~Lv2Effect()
{
    std::lock_guard<std::mutex> lock(liveMutex);
    liveInstances.erase(std::remove(liveInstances.begin(), liveInstances.end(), this), liveInstances.end());
}

Lv2Effect* Lv2Effect::create(double sampleRate, const LV2_Feature* const* features)
{
    LV2_URID_Map* map = nullptr;
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, LV2_URID__map) == 0) map = static_cast<LV2_URID_Map*>((*f)->data);
    std::unique_ptr<bridge::Instance> instance = bridge::Instance::create();
    if (!instance || !instance->setSampleRate(sampleRate)) return nullptr;
    // The block size is only a hint: run takes any number of frames.
    instance->setMaxBlockSize(512);
    std::unique_ptr<Lv2Effect> made;
    bool listed = false;
    try {
        made.reset(new Lv2Effect(std::move(instance), map));
        std::lock_guard<std::mutex> lock(liveMutex);
        liveInstances.push_back(made.get());
        listed = true;
    } catch (...) {
    }
    return listed ? made.release() : nullptr;
}

Lv2Effect::Lv2Effect(std::unique_ptr<bridge::Instance> instance, LV2_URID_Map* map) : bridge_(std::move(instance))
{
    if (map && map->map) {
        const auto u = [map](const char* uri) { return map->map(map->handle, uri); };
        urids_.atomObject = u(LV2_ATOM__Object);
        urids_.atomBlank = u(LV2_ATOM__Blank);
        urids_.atomFloat = u(LV2_ATOM__Float);
        urids_.atomDouble = u(LV2_ATOM__Double);
        urids_.atomInt = u(LV2_ATOM__Int);
        urids_.atomLong = u(LV2_ATOM__Long);
        urids_.timePosition = u(LV2_TIME__Position);
        urids_.timeBeatsPerMinute = u(LV2_TIME__beatsPerMinute);
        urids_.timeSpeed = u(LV2_TIME__speed);
        urids_.atomChunk = u(LV2_ATOM__Chunk);
        urids_.stateKey = u(lv2port::kStateKeyUri);
        urids_.presetKey = u(lv2port::kPresetKeyUri);
        mapped_ = true;
    }
}

void Lv2Effect::connect(uint32_t port, void* data)
{
    if (port < static_cast<uint32_t>(kParfelleParameterCount))
        controls_[port] = static_cast<const float*>(data);
    else if (port == lv2port::kAudioInLeft || port == lv2port::kAudioInRight)
        inputs_[port - lv2port::kAudioInLeft] = static_cast<const float*>(data);
    else if (port == lv2port::kAudioOutLeft || port == lv2port::kAudioOutRight)
        outputs_[port - lv2port::kAudioOutLeft] = static_cast<float*>(data);
    else if (port == lv2port::kTimePosition)
        positions_ = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == lv2port::kEnabled)
        enabled_ = static_cast<const float*>(data);
}

LV2_State_Status Lv2Effect::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (!mapped_) return LV2_STATE_ERR_NO_FEATURE;
    if (!store) return LV2_STATE_ERR_UNKNOWN;
    const std::vector<uint8_t> state = bridge_->saveState();
    return store(handle, urids_.stateKey, state.data(), state.size(), urids_.atomChunk,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

// A session without the plug-in's own state (an older one, or a host that
// keeps port values alone) leaves it to the ports; one that is not a whole
// state of ours is refused with nothing changed. A factory preset brings its
// one program under a key of its own, and loads into the current program.
LV2_State_Status Lv2Effect::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (!mapped_) return LV2_STATE_ERR_NO_FEATURE;
    if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const void* data = retrieve(handle, urids_.stateKey, &size, &type, &flags);
    if (!data) data = retrieve(handle, urids_.presetKey, &size, &type, &flags);
    if (!data) return LV2_STATE_SUCCESS;
    if (type != urids_.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    return bridge_->loadState(static_cast<const uint8_t*>(data), size) ? LV2_STATE_SUCCESS : LV2_STATE_ERR_UNKNOWN;
}

void Lv2Effect::run(uint32_t frames)
{
    applyPortValues();
    // What is not a number leaves the bypass as it was.
    if (enabled_ && *enabled_ == *enabled_) bridge_->setBypassed(*enabled_ < 0.5f);
    readTransport();
    bridge_->setTransport(transport_);
    bridge_->process(inputs_, outputs_, frames);
}

// A port's value reaches the effect when it differs from the value last
// taken from that port, so a one-shot held at 1 by a host acts once, and a
// knob the editor moved is not pulled back by a port that has not changed.
// The bridge leaves a value the effect already holds as it is (a default,
// say, which a VST host never sends and an LV2 host always does).
void Lv2Effect::applyPortValues()
{
    for (int p = 0; p < kParfelleParameterCount; ++p) {
        if (!controls_[p]) continue;
        const float units = *controls_[p];
        const uint32_t bits = bitsOf(units);
        if (applied_[p] && bits == appliedBits_[p]) continue;
        applied_[p] = true;
        appliedBits_[p] = bits;
        bridge_->setUnits(p, units);
    }
}

namespace {

// Calls visit(item, size) for each item of a container's body, from byte
// `first` on: an Item header followed by `size` bytes padded to 8, the size
// read by sizeOf. Stops at the first item that does not lie wholly inside
// the body, so a malformed container is read no further.
template <typename Item, typename SizeOf, typename Visit>
void forEachItem(const void* body, uint32_t bodySize, uint32_t first, SizeOf sizeOf, Visit visit)
{
    const auto* base = static_cast<const uint8_t*>(body);
    for (uint32_t at = first; at + sizeof(Item) <= bodySize;) {
        const auto* item = reinterpret_cast<const Item*>(base + at);
        const uint32_t size = sizeOf(*item);
        if (size > bodySize - at - sizeof(Item)) return;
        at += static_cast<uint32_t>(sizeof(Item)) + padded(size);
        visit(*item, size);
    }
}

}  // namespace

void Lv2Effect::readTransport()
{
    if (!mapped_ || !positions_ || positions_->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
    const auto eventSize = [](const LV2_Atom_Event& e) { return e.body.size; };
    forEachItem<LV2_Atom_Event>(&positions_->body, positions_->atom.size, sizeof(LV2_Atom_Sequence_Body), eventSize,
                                [this](const LV2_Atom_Event& event, uint32_t bodySize) {
                                    const uint32_t type = event.body.type;
                                    if ((type != urids_.atomObject && type != urids_.atomBlank) ||
                                        bodySize < sizeof(LV2_Atom_Object_Body))
                                        return;
                                    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event.body);
                                    if (object->body.otype == urids_.timePosition) readPosition(object->body, bodySize);
                                });
}

void Lv2Effect::readPosition(const LV2_Atom_Object_Body& position, uint32_t size)
{
    double bpm = 0.0, speed = 0.0;
    bool hasBpm = false, hasSpeed = false;
    const auto valueSize = [](const LV2_Atom_Property_Body& p) { return p.value.size; };
    forEachItem<LV2_Atom_Property_Body>(&position, size, sizeof(LV2_Atom_Object_Body), valueSize,
                                        [&](const LV2_Atom_Property_Body& prop, uint32_t valueBytes) {
                                            double number;
                                            if (!readNumber(prop.value.type, &prop + 1, valueBytes, number)) return;
                                            if (prop.key == urids_.timeBeatsPerMinute) {
                                                bpm = number;
                                                hasBpm = true;
                                            } else if (prop.key == urids_.timeSpeed) {
                                                speed = number;
                                                hasSpeed = true;
                                            }
                                        });
    // The effect itself judges whether a tempo is usable (as it does a VST
    // host's); only what is not a number at all is turned away here.
    if (hasBpm && bpm == bpm) {
        transport_.tempo = bpm;
        transport_.hasTempo = true;
    }
    if (hasSpeed && speed == speed) transport_.playing = speed != 0.0;
}

bool Lv2Effect::readNumber(uint32_t type, const void* body, uint32_t size, double& number) const
{
    if (type == urids_.atomFloat && size >= sizeof(float)) {
        float f;
        std::memcpy(&f, body, sizeof f);
        number = f;
    } else if (type == urids_.atomDouble && size >= sizeof(double)) {
        std::memcpy(&number, body, sizeof number);
    } else if (type == urids_.atomInt && size >= sizeof(int32_t)) {
        int32_t i;
        std::memcpy(&i, body, sizeof i);
        number = i;
    } else if (type == urids_.atomLong && size >= sizeof(int64_t)) {
        int64_t i;
        std::memcpy(&i, body, sizeof i);
        number = static_cast<double>(i);
    } else {
        return false;
    }
    return true;
}
