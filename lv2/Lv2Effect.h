// The effect as an LV2 plug-in instance, on the format bridge: control ports
// in the parameters' units, the host's transport as time:Position objects,
// runs of any length.
//
// Threads: create, connect, activate, deactivate and the destructor on the
// host's instantiation thread; run on its audio thread; the UI reaches the
// bridge on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "bridge/Instance.h"
#include "lv2/Lv2Ports.h"

class HaldParfelle;

class Lv2Effect
{
public:
    // Null when the effect could not be made or the rate is refused (never throws).
    static Lv2Effect* create(double sampleRate, const LV2_Feature* const* features);
    Lv2Effect(const Lv2Effect&) = delete;
    Lv2Effect& operator=(const Lv2Effect&) = delete;
    ~Lv2Effect();

    // The live instance at this address, or null for any other pointer (a
    // host's UI may be handed a wrong one): compared, never read through.
    // Any thread but the audio thread (it takes a lock).
    static Lv2Effect* live(const void* pointer);

    void connect(uint32_t port, void* data);
    void activate() { bridge_->activate(); }
    void run(uint32_t frames);
    void deactivate() { bridge_->deactivate(); }

    // The plug-in's own state through LV2's state interface (main thread):
    // the eight programs with their names, the current one and the bypass,
    // in the layout the VST3 and CLAP plug-ins save, as one chunk.
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    bridge::Instance& bridge() { return *bridge_; }
    HaldParfelle* effect() const { return bridge_->effect(); }

    // The tempo the effect is told, 0 while no usable position has arrived
    // (audio thread; for tests).
    double tempo() const { return transport_.hasTempo ? transport_.tempo : 0.0; }

private:
    Lv2Effect(std::unique_ptr<bridge::Instance> instance, LV2_URID_Map* map);
    void applyPortValues();
    void readTransport();
    void readPosition(const LV2_Atom_Object_Body& position, uint32_t size);
    bool readNumber(uint32_t type, const void* body, uint32_t size, double& number) const;

    std::unique_ptr<bridge::Instance> bridge_;

    const float* controls_[kParfelleParameterCount] = {};
    uint32_t appliedBits_[kParfelleParameterCount] = {};
    bool applied_[kParfelleParameterCount] = {};
    const float* inputs_[2] = {};
    float* outputs_[2] = {};
    const LV2_Atom_Sequence* positions_ = nullptr;
    const float* enabled_ = nullptr;

    struct Urids
    {
        LV2_URID atomObject = 0, atomBlank = 0, atomFloat = 0, atomDouble = 0, atomInt = 0, atomLong = 0;
        LV2_URID timePosition = 0, timeBeatsPerMinute = 0, timeSpeed = 0;
        LV2_URID atomChunk = 0, stateKey = 0, presetKey = 0;
    };
    bool mapped_ = false;
    Urids urids_;

    // Positions arrive when the transport changes: the last one holds.
    bridge::Transport transport_;
};
