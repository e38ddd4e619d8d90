/*
 * Hosts an LV2 plug-in through lilv behind the HostedPlugin calls. load finds the plug-in in its
 * bundle and sorts its ports, but no instance exists until makeInstance, which resume, loadPreset,
 * saveState and loadState call. makeInstance builds the instance at the timeline's rate and
 * rebuilds it, carrying its state over, when the rate has changed. Control ports read and write
 * one vector of values indexed by port, so setParameter and setBypass act at the next run. Audio
 * ports are reconnected each block, and a time:Position port gets a forged timeline. Saved state
 * holds the port values and the plug-in's own properties keyed by URI text, so URIDs need not
 * match between sessions.
 */
#include "host/Lv2PluginHost.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace host {

namespace {

constexpr const char* kRdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
// An atom sequence with one position object of seven properties fits in this buffer; it is held as
// 64-bit words so it starts 8-byte aligned.
constexpr size_t kAtomBytes = 512;

// A parameter's port index, labels and range, used to map normalised 0..1 values to port values
// and back.
struct Port
{
    uint32_t index = 0;
    std::string name, symbol;
    float lowest = 0.0f, highest = 1.0f;
};

// One property the plug-in stored, by URI, as the session keeps it.
struct StoredProperty
{
    std::string key, type;
    uint32_t flags = 0;
    std::vector<uint8_t> bytes;
};

// Writes the low byte first: 0x01020304 becomes 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}
void putText(std::vector<uint8_t>& out, const std::string& text)
{
    put32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads what put32 and putText wrote; false once the bytes run out.
struct Reader
{
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool word(uint32_t& value)
    {
        // at never passes bytes.size(), so this subtraction cannot wrap, and fewer than four bytes
        // left means failure.
        if (bytes.size() - at < 4) return false;
        value = 0;
        // The loop walks from the fourth byte down to the first, so 04 03 02 01 is read back as
        // 0x01020304.
        for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
        at += 4;
        return true;
    }
    bool block(std::vector<uint8_t>& out)
    {
        uint32_t size = 0;
        // The length is checked against the bytes left before copying: a block that claims 10
        // bytes with only 6 left fails, and at does not move past its word.
        if (!word(size) || bytes.size() - at < size) return false;
        out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        return true;
    }
    bool text(std::string& out)
    {
        std::vector<uint8_t> raw;
        if (!block(raw)) return false;
        out.assign(raw.begin(), raw.end());
        return true;
    }
};

}  // namespace

// Shared state behind the public calls; every lilv object here is owned by world and freed with
// it.
struct Lv2PluginHost::Impl
{
    std::string path;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    // The rate the current instance was built at, compared by makeInstance with
    // timeline.sampleRate.
    double instanceRate = 0.0;
    // True between resume and suspend; makeInstance uses it to reactivate a rebuilt instance.
    bool active = false;
    Timeline timeline;

    // Mapping uses a linear search; a URI seen before returns its existing number, so each URI
    // appears once.
    std::vector<std::string> uris;  // URID n names uris[n - 1]
    LV2_URID_Map map{this, mapUri};
    LV2_URID_Unmap unmap{this, unmapUri};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    // The feature list passed to the plug-in ends in null, as LV2 requires.
    const LV2_Feature* features[3] = {&mapFeature, &unmapFeature, nullptr};

    std::vector<Port> parameters;
    // The instance reads these slots directly through the pointers given in makeInstance,
    // including the enabled port and control outputs.
    std::vector<float> values;  // by port index: every control port's value
    std::vector<uint32_t> audioIn, audioOut;
    // -1 means the plug-in has no such port.
    int enabledPort = -1, timePort = -1;
    std::vector<uint64_t> atoms = std::vector<uint64_t>(kAtomBytes / 8);
    LV2_Atom_Forge forge{};

    // Kept as a member because the retrieve callback hands out pointers into these bytes.
    std::vector<StoredProperty> stored;  // what a state load hands over

    ~Impl()
    {
        // The instance is deactivated, if active, and freed before the world that owns its plugin
        // description.
        if (instance) {
            if (active) lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
        if (world) lilv_world_free(world);
    }

    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& list = static_cast<Impl*>(handle)->uris;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == uri) return static_cast<LV2_URID>(i + 1);
        list.emplace_back(uri);
        // Numbers start at one, so the first URI mapped is 1 and no URI gets 0.
        return static_cast<LV2_URID>(list.size());
    }
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto& list = static_cast<Impl*>(handle)->uris;
        // Numbers outside 1..size, including 0, unmap to null.
        return urid >= 1 && urid <= list.size() ? list[urid - 1].c_str() : nullptr;
    }
    LV2_URID urid(const char* uri) { return mapUri(this, uri); }

    bool findPlugin(const std::string& bundle, std::string& error);
    void readPorts();
    bool makeInstance();
    void writeTimeline();
    const LV2_State_Interface* stateInterface() const
    {
        return instance ? static_cast<const LV2_State_Interface*>(
                              lilv_instance_get_extension_data(instance, LV2_STATE__interface))
                        : nullptr;
    }
    bool save(std::vector<StoredProperty>& into);
    bool restore(std::vector<StoredProperty> from);
};

bool Lv2PluginHost::Impl::findPlugin(const std::string& bundle, std::string& error)
{
    world = lilv_world_new();
    std::string folder = bundle;
    // The trailing slash turns the path into the folder form that each plug-in's bundle URI is
    // compared with.
    if (folder.empty() || folder.back() != '/') folder += '/';
    LilvNode* uri = lilv_new_file_uri(world, nullptr, folder.c_str());
    lilv_world_load_bundle(world, uri);
    const LilvPlugins* all = lilv_world_get_all_plugins(world);
    // Only this bundle is loaded, and the first plug-in whose bundle URI matches is taken.
    LILV_FOREACH(plugins, i, all)
    {
        const LilvPlugin* candidate = lilv_plugins_get(all, i);
        if (lilv_node_equals(lilv_plugin_get_bundle_uri(candidate), uri)) {
            plugin = candidate;
            break;
        }
    }
    lilv_node_free(uri);
    if (!plugin) error = "no LV2 plug-in in the bundle " + bundle;
    return plugin != nullptr;
}

void Lv2PluginHost::Impl::readPorts()
{
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    std::vector<float> lowest(count), highest(count), defaults(count);
    // lilv fills NaN for a bound or default the plug-in does not declare.
    lilv_plugin_get_port_ranges_float(plugin, lowest.data(), highest.data(), defaults.data());
    values.assign(count, 0.0f);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* enabled = lilv_new_uri(world, LV2_CORE__enabled);
    LilvNode* position = lilv_new_uri(world, LV2_TIME__Position);
    LilvNode* designation = lilv_new_uri(world, LV2_CORE__designation);
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool in = lilv_port_is_a(plugin, port, input);
        // A port with no declared default keeps 0.
        if (!std::isnan(defaults[i])) values[i] = defaults[i];
        if (lilv_port_is_a(plugin, port, audio)) {
            (in ? audioIn : audioOut).push_back(i);
        } else if (lilv_port_is_a(plugin, port, atom) && in && lilv_port_supports_event(plugin, port, position)) {
            timePort = static_cast<int>(i);
        } else if (lilv_port_is_a(plugin, port, control) && in) {
            LilvNodes* designations = lilv_port_get_value(plugin, port, designation);
            const bool isEnabled = designations && lilv_nodes_contains(designations, enabled);
            lilv_nodes_free(designations);
            // The port designated lv2:enabled is kept out of the parameters and is reached only
            // through setBypass.
            if (isEnabled) {
                enabledPort = static_cast<int>(i);
                continue;
            }
            LilvNode* name = lilv_port_get_name(plugin, port);
            // If either bound is not declared, the parameter is treated as spanning 0..1.
            const bool ranged = std::isfinite(lowest[i]) && std::isfinite(highest[i]);
            parameters.push_back({i, name ? lilv_node_as_string(name) : "",
                                  lilv_node_as_string(lilv_port_get_symbol(plugin, port)), ranged ? lowest[i] : 0.0f,
                                  ranged ? highest[i] : 1.0f});
            lilv_node_free(name);
        }
    }
    for (LilvNode* node : {input, control, audio, atom, enabled, position, designation}) lilv_node_free(node);
    // The forge maps its atom types through this host's own map.
    lv2_atom_forge_init(&forge, &map);
}

// A new instance at the timeline's rate, with the old one's state.
bool Lv2PluginHost::Impl::makeInstance()
{
    // The same rate keeps the existing instance, so repeated calls cost nothing.
    if (instance && instanceRate == timeline.sampleRate) return true;
    std::vector<StoredProperty> state;
    if (instance) {
        // If the plug-in cannot save, state stays empty and the new instance starts without
        // restored properties.
        save(state);
        if (active) lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
        instance = nullptr;
    }
    instance = lilv_plugin_instantiate(plugin, timeline.sampleRate, features);
    if (!instance) return false;
    instanceRate = timeline.sampleRate;
    // Every port that is not audio is connected here: the time port to the atom buffer and every
    // other port to its slot in values. Audio ports are connected in process.
    for (uint32_t i = 0; i < values.size(); ++i)
        if (std::find(audioIn.begin(), audioIn.end(), i) == audioIn.end() &&
            std::find(audioOut.begin(), audioOut.end(), i) == audioOut.end())
            lilv_instance_connect_port(instance, i,
                                       static_cast<int>(i) == timePort ? static_cast<void*>(atoms.data()) : &values[i]);
    if (!state.empty()) restore(state);
    // A rebuild while active leaves the new instance active too.
    if (active) lilv_instance_activate(instance);
    return true;
}

// The timeline, as a time:Position at the block's start (an empty sequence
// without a tempo).
void Lv2PluginHost::Impl::writeTimeline()
{
    // The buffer is rewritten from the start each block, so no event from the previous block is
    // carried over.
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atoms.data()), kAtomBytes);
    LV2_Atom_Forge_Frame sequence, object;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    if (timeline.hasTempo()) {
        // Example: 120000 frames at 48000 Hz and 120 bpm give 2.5 s, which is 5 beats. barStart is
        // floor(5/4)*4 = 4, so bar is 1 and barBeat is 1.0.
        const double beats = timeline.beats();
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urid(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, urid(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, timeline.position);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, 1.0f);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, static_cast<float>(timeline.tempo));
        lv2_atom_forge_key(&forge, urid(LV2_TIME__bar));
        lv2_atom_forge_long(&forge, static_cast<int64_t>(timeline.barStart() / 4.0));
        lv2_atom_forge_key(&forge, urid(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge, static_cast<float>(beats - timeline.barStart()));
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge, 4.0f);
        lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

bool Lv2PluginHost::Impl::save(std::vector<StoredProperty>& into)
{
    const LV2_State_Interface* state = stateInterface();
    if (!state || !state->save) return false;
    // Carries both the host, for unmapping, and the output list through the single handle the
    // store callback receives.
    struct Saving
    {
        Impl* host;
        std::vector<StoredProperty>* into;
    } saving{this, &into};
    const auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                          uint32_t flags) {
        auto* s = static_cast<Saving*>(handle);
        const char* keyUri = unmapUri(s->host, key);
        const char* typeUri = unmapUri(s->host, type);
        // A key or type this host never mapped, or a missing value with a nonzero size, is refused
        // without storing.
        if (!keyUri || !typeUri || (!value && size)) return LV2_STATE_ERR_UNKNOWN;
        const auto* bytes = static_cast<const uint8_t*>(value);
        s->into->push_back({keyUri, typeUri, flags, std::vector<uint8_t>(bytes, bytes + size)});
        return LV2_STATE_SUCCESS;
    };
    // Only plain, portable values are asked for, since the bytes are copied into the session
    // record.
    return state->save(lilv_instance_get_handle(instance), store, &saving, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                       features) == LV2_STATE_SUCCESS;
}

bool Lv2PluginHost::Impl::restore(std::vector<StoredProperty> from)
{
    const LV2_State_Interface* state = stateInterface();
    if (!state || !state->restore) return false;
    // The properties stay alive in stored after the call, so the pointers given to the plug-in
    // remain valid until the next restore.
    stored = std::move(from);
    const auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                             uint32_t* flags) -> const void* {
        auto* host = static_cast<Impl*>(handle);
        const char* keyUri = unmapUri(host, key);
        // The stored key is URI text, so it is compared by unmapping the plug-in's key. The type's
        // URI is mapped again, because its number may differ from the number it had when saved.
        for (const StoredProperty& p : host->stored)
            if (keyUri && p.key == keyUri) {
                *size = p.bytes.size();
                *type = host->urid(p.type.c_str());
                *flags = p.flags;
                return p.bytes.data();
            }
        // A key that was not stored returns null, which tells the plug-in the property is absent.
        return nullptr;
    };
    return state->restore(lilv_instance_get_handle(instance), retrieve, this, 0, features) == LV2_STATE_SUCCESS;
}

Lv2PluginHost::Lv2PluginHost() : impl_(std::make_unique<Impl>()) {}
Lv2PluginHost::~Lv2PluginHost() = default;

bool Lv2PluginHost::load(const std::string& path, std::string& error)
{
    Impl& h = *impl_;
    h.path = path;
    if (!h.findPlugin(path, error)) return false;
    h.readPorts();
    // urid() adds a URI to uris the first time it sees it. Mapping these here means
    // writeTimeline's lookups during process only search the list.
    for (const char* uri :
         {LV2_ATOM__Sequence, LV2_ATOM__Object, LV2_ATOM__Long, LV2_ATOM__Float, LV2_TIME__Position, LV2_TIME__frame,
          LV2_TIME__speed, LV2_TIME__beatsPerMinute, LV2_TIME__bar, LV2_TIME__barBeat, LV2_TIME__beatsPerBar})
        h.urid(uri);  // mapped now, not in a block
    return true;
}

const std::string& Lv2PluginHost::path() const { return impl_->path; }

std::string Lv2PluginHost::effectName()
{
    // Before a successful load there is no plugin, and the name is empty.
    LilvNode* name = impl_->plugin ? lilv_plugin_get_name(impl_->plugin) : nullptr;
    std::string text = name ? lilv_node_as_string(name) : "";
    lilv_node_free(name);
    return text;
}

int Lv2PluginHost::inputCount() const { return static_cast<int>(impl_->audioIn.size()); }
int Lv2PluginHost::outputCount() const { return static_cast<int>(impl_->audioOut.size()); }
int Lv2PluginHost::parameterCount() const { return static_cast<int>(impl_->parameters.size()); }

std::string Lv2PluginHost::parameterName(int index)
{
    return index >= 0 && index < parameterCount() ? impl_->parameters[static_cast<size_t>(index)].name : "";
}

std::string Lv2PluginHost::parameterDisplay(int index)
{
    // An index out of range shows an empty string; the same guard is used by the other parameter
    // calls.
    if (index < 0 || index >= parameterCount()) return "";
    const Impl& h = *impl_;
    const float value = h.values[h.parameters[static_cast<size_t>(index)].index];
    // A value with a scale point shows its label, as hosts show it.
    const LilvPort* port = lilv_plugin_get_port_by_index(h.plugin, h.parameters[static_cast<size_t>(index)].index);
    LilvScalePoints* points = lilv_port_get_scale_points(h.plugin, port);
    std::string text;
    LILV_FOREACH(scale_points, i, points)
    {
        const LilvScalePoint* point = lilv_scale_points_get(points, i);
        // Only an exact float match shows a label, and if several points match, the last one wins.
        // Otherwise the value is printed with %g, so 0.5 shows "0.5".
        if (lilv_node_as_float(lilv_scale_point_get_value(point)) == value)
            text = lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(points);
    if (!text.empty()) return text;
    char number[32];
    std::snprintf(number, sizeof number, "%g", value);
    return number;
}

float Lv2PluginHost::parameter(int index)
{
    if (index < 0 || index >= parameterCount()) return 0.0f;
    const Port& p = impl_->parameters[static_cast<size_t>(index)];
    // Example: range -12..12 with value 6 gives (6 + 12) / 24 = 0.75. A range with highest not
    // above lowest reads as 0.
    return p.highest > p.lowest ? (impl_->values[p.index] - p.lowest) / (p.highest - p.lowest) : 0.0f;
}

void Lv2PluginHost::setParameter(int index, float normalised)
{
    if (index < 0 || index >= parameterCount()) return;
    const Port& p = impl_->parameters[static_cast<size_t>(index)];
    // The inverse of parameter(): 0.75 on -12..12 writes 6. The slot is read by the instance at
    // its next run.
    impl_->values[p.index] = p.lowest + normalised * (p.highest - p.lowest);
}

bool Lv2PluginHost::setBypass(bool on)
{
    if (impl_->enabledPort < 0) return false;
    // lv2:enabled means processing when 1, so bypassing writes 0.
    impl_->values[static_cast<size_t>(impl_->enabledPort)] = on ? 0.0f : 1.0f;
    return true;
}

namespace {

// Each of the plug-in's presets with its label, until visit returns true.
template <typename Visit>
void forEachPreset(LilvWorld* world, const LilvPlugin* plugin, Visit&& visit)
{
    LilvNode* presetClass = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world, kRdfsLabel);
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
    LILV_FOREACH(nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // The preset's own data is loaded first so that its rdfs:label can be found.
        lilv_world_load_resource(world, preset);
        LilvNodes* labels = lilv_world_find_nodes(world, preset, label, nullptr);
        const std::string name = labels && lilv_nodes_size(labels) > 0
                                     ? lilv_node_as_string(lilv_nodes_get_first(labels))
                                     : "";
        lilv_nodes_free(labels);
        // Presets without a label are skipped entirely, both for listing and for loading by name.
        if (!name.empty() && visit(preset, name)) break;
    }
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
}

}  // namespace

std::vector<std::string> Lv2PluginHost::presetNames()
{
    std::vector<std::string> names;
    forEachPreset(impl_->world, impl_->plugin, [&](const LilvNode*, const std::string& name) {
        names.push_back(name);
        return false;
    });
    return names;
}

bool Lv2PluginHost::loadPreset(const std::string& name)
{
    Impl& h = *impl_;
    // lilv_state_restore needs a live instance, so one is built first.
    if (!h.makeInstance()) return false;
    bool loaded = false;
    forEachPreset(h.world, h.plugin, [&](const LilvNode* preset, const std::string& label) {
        // Only the first preset with a matching label is tried; the search stops there even if its
        // state cannot be read.
        if (label != name) return false;
        if (LilvState* state = lilv_state_new_from_world(h.world, &h.map, preset)) {
            const auto setValue = [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t) {
                auto* host = static_cast<Impl*>(user);
                for (const Port& p : host->parameters)
                    if (p.symbol == symbol && size == sizeof(float)) std::memcpy(&host->values[p.index], value, size);
            };
            lilv_state_restore(state, h.instance, setValue, &h, 0, h.features);
            lilv_state_free(state);
            loaded = true;
        }
        return true;
    });
    return loaded;
}

// The session's record: every control port's value, then the plug-in's own
// properties by URI.
bool Lv2PluginHost::saveState(std::vector<uint8_t>& state)
{
    Impl& h = *impl_;
    std::vector<StoredProperty> properties;
    // Saving also fails when the plug-in has no state interface, because save reports that as
    // failure.
    if (!h.makeInstance() || !h.save(properties)) return false;
    state.clear();
    // Layout: port count, each value's float bits, property count, then each key, type, flags and
    // bytes, all little-endian. Two ports and no properties make 16 bytes.
    put32(state, static_cast<uint32_t>(h.values.size()));
    for (float value : h.values) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        put32(state, bits);
    }
    put32(state, static_cast<uint32_t>(properties.size()));
    for (const StoredProperty& p : properties) {
        putText(state, p.key);
        putText(state, p.type);
        put32(state, p.flags);
        putText(state, std::string(p.bytes.begin(), p.bytes.end()));
    }
    return true;
}

// The record arrives whole, so the read size is not used.
bool Lv2PluginHost::loadState(const std::vector<uint8_t>& state, size_t)
{
    Impl& h = *impl_;
    Reader read{state};
    uint32_t count = 0;
    // A record made for a plug-in with a different number of ports is refused.
    if (!h.makeInstance() || !read.word(count) || count != h.values.size()) return false;
    std::vector<float> values(count);
    for (float& value : values) {
        uint32_t bits = 0;
        if (!read.word(bits)) return false;
        std::memcpy(&value, &bits, 4);
    }
    uint32_t entries = 0;
    if (!read.word(entries)) return false;
    std::vector<StoredProperty> properties(entries);
    for (StoredProperty& p : properties)
        if (!read.text(p.key) || !read.text(p.type) || !read.word(p.flags) || !read.block(p.bytes)) return false;
    // Port values are applied only after the plug-in accepts its properties, so any failure up to
    // here leaves values as they were.
    if (!h.restore(std::move(properties))) return false;
    h.values = values;
    return true;
}

// These only record settings. A new rate takes effect at the next makeInstance, which resume calls
// only when not already active.
void Lv2PluginHost::setSampleRate(double rate) { impl_->timeline.sampleRate = rate; }
void Lv2PluginHost::setBlockSize(int frames) { impl_->timeline.blockSize = frames; }
void Lv2PluginHost::setTempo(double bpm) { impl_->timeline.tempo = bpm; }

void Lv2PluginHost::resume()
{
    Impl& h = *impl_;
    if (h.active || !h.makeInstance()) return;
    lilv_instance_activate(h.instance);
    h.active = true;
    // The transport restarts at zero with each resume, so timeline beats count from here.
    h.timeline.position = 0;
}

void Lv2PluginHost::suspend()
{
    Impl& h = *impl_;
    if (!h.active) return;
    lilv_instance_deactivate(h.instance);
    h.active = false;
}

// The instance and world are kept and are freed only when Impl is destroyed.
void Lv2PluginHost::close() { suspend(); }

void Lv2PluginHost::process(float** inputs, float** outputs, int frames)
{
    Impl& h = *impl_;
    if (!h.active || frames < 0) return;
    // Buffers can change between blocks, so the audio ports are reconnected every time; the arrays
    // must hold at least inputCount() and outputCount() pointers.
    for (size_t i = 0; i < h.audioIn.size(); ++i) lilv_instance_connect_port(h.instance, h.audioIn[i], inputs[i]);
    for (size_t i = 0; i < h.audioOut.size(); ++i) lilv_instance_connect_port(h.instance, h.audioOut[i], outputs[i]);
    if (h.timePort >= 0) h.writeTimeline();
    watchProcessing(true);
    lilv_instance_run(h.instance, static_cast<uint32_t>(frames));
    watchProcessing(false);
    // Position advances after the run, so the next block's timeline describes that block's first
    // frame.
    h.timeline.position += frames;
}

void Lv2PluginHost::describe(std::ostream& out)
{
    const Impl& h = *impl_;
    out << "URI: " << (h.plugin ? lilv_node_as_uri(lilv_plugin_get_uri(h.plugin)) : "") << "\n"
        << "Ports: " << h.audioIn.size() << " audio in, " << h.audioOut.size() << " audio out, " << h.parameters.size()
        << " controls" << (h.enabledPort >= 0 ? ", lv2:enabled" : "") << (h.timePort >= 0 ? ", time:Position" : "")
        << "\n";
}

}  // namespace host
