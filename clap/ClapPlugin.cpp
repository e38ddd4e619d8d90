/*
 * Wraps one bridge::Instance as a CLAP plug-in. create builds a ClapPlugin whose record_ holds the
 * static Calls functions and the object itself as pluginData, so every host call finds its object
 * through Calls::of. init must run first: until it makes bridge_, nearly every call refuses or
 * does nothing. The host's parameter values come in as events through takeEvents. The editor's
 * gestures go out through a ring of Edits, filled by queueEdit on the main thread and drained by
 * giveEvents in process or flush. The extension tables are static and shared by every instance.
 */
#include "clap/ClapPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/ParameterList.h"
#include "effect/ParfelleIdentity.h"
#include "effect/ParfellePresets.h"
#include "parfelle/Version.h"

namespace clap {

namespace {

// Saved states are under a kilobyte; anything far larger is not one of ours.
constexpr uint64_t kLargestState = 1 << 20;

// The feature list ends in a null pointer, which is how a reader of the descriptor finds its end.
constexpr const char* kFeatures[] = {"audio-effect", "delay", "stereo", nullptr};

// The same vendor address fills three fields in a row. The version text and description are fixed
// at build time.
const PluginDescriptor kDescriptor = {kVersion,
                                      "com.haldrane.parfelle",
                                      kParfelleName,
                                      kParfelleVendor,
                                      kParfelleVendorAddress,
                                      kParfelleVendorAddress,
                                      kParfelleVendorAddress,
                                      PARFELLE_VERSION_TEXT,
                                      "Reverse delay: each echo plays the last stretch of the delay line backwards",
                                      kFeatures};

// Ids below the table's count are table parameters, and each is its table index. The bypass lies
// outside this range and is handled on its own paths.
bool isParameter(Id id) { return id < static_cast<Id>(bridge::kParameterCount); }
constexpr Id kBypass = bridge::kBypassParameter;

// The editor's groups as remote-control pages, in the order the table first
// names each; every group holds at most a page's worth of parameters.
struct RemotePages
{
    // The number of distinct groups found so far; names and ids are valid only below it.
    int count = 0;
    // There is at most one page per parameter, so the table's count bounds the number of pages.
    const char* names[bridge::kParameterCount] = {};
    // The page's parameter ids in table order; slots past filled are left at 0.
    Id ids[bridge::kParameterCount][kRemoteControlsPerPage] = {};
    // How many slots of each page are used, never more than kRemoteControlsPerPage.
    int filled[bridge::kParameterCount] = {};

    // Walks the table once and matches group names by their text, not their pointers. For example,
    // groups Delay, Delay, Tone, Delay give page 0 "Delay" holding ids 0, 1 and 3, and page 1
    // "Tone" holding id 2. A group with more parameters than a page holds keeps only its first
    // ones.
    RemotePages()
    {
        for (int p = 0; p < bridge::kParameterCount; ++p) {
            const char* group = bridge::describeParameter(p).group;
            int page = 0;
            while (page < count && std::strcmp(names[page], group) != 0) ++page;
            if (page == count) names[count++] = group;
            if (filled[page] < kRemoteControlsPerPage) ids[page][filled[page]++] = static_cast<Id>(p);
        }
    }
};

// The pages are built once, on first use; a function-local static's first initialisation is
// thread-safe in C++11.
const RemotePages& remotePages()
{
    static const RemotePages pages;
    return pages;
}

// A parameter's new value (in its units) told to the host, at the block's start.
void pushValue(const OutputEvents* out, Id parameter, double value, uint32_t flags)
{
    // The event is zeroed first. Its header is size, time 0 (the block's first frame), the core
    // space, a value event, and the caller's flags.
    ParamValueEvent event{};
    event.header = {sizeof event, 0, kCoreEventSpace, kEventParamValue, flags};
    event.paramId = parameter;
    event.noteId = -1;
    // In CLAP, -1 in these fields means any port, channel, key or note, so the value applies to
    // the parameter as a whole.
    event.portIndex = event.channel = event.key = -1;
    event.value = value;
    // The result of tryPush is not checked: a push the host refuses is lost.
    out->tryPush(out, &event.header);
}

// snprintf stops at size - 1 characters and always terminates when size is above 0. A null source
// is written as an empty string.
void copyText(char* to, const char* from, size_t size) { std::snprintf(to, size, "%s", from ? from : ""); }

}  // namespace

const PluginDescriptor& parfelleDescriptor() { return kDescriptor; }

// ---- the calls, each finding its plug-in in the record -----------------------

struct ClapPlugin::Calls
{
    // pluginData was set to this object by the constructor, so the cast recovers the ClapPlugin
    // behind the record.
    static ClapPlugin* of(const Plugin* plugin)
    {
        return plugin ? static_cast<ClapPlugin*>(plugin->pluginData) : nullptr;
    }

    // The record.
    static bool CLAP_CALL init(const Plugin* plugin)
    {
        ClapPlugin* self = of(plugin);
        // A second init finds bridge_ already made and fails rather than replacing the effect.
        if (!self || self->bridge_) return false;
        self->bridge_ = bridge::Instance::create();
        if (!self->bridge_) return false;
        // Each host extension is looked up once here and may be null. Every later use checks its
        // pointer and the function in it.
        self->hostParams_ = self->hostExtension<HostParams>(kExtParams);
        self->hostGui_ = self->hostExtension<HostGui>(kExtGui);
        self->hostTimers_ = self->hostExtension<HostTimerSupport>(kExtTimerSupport);
        self->hostDescriptors_ = self->hostExtension<HostPosixFdSupport>(kExtPosixFdSupport);
        self->hostPresets_ = self->hostExtension<HostPresetLoad>(kExtPresetLoad);
        // If the stable preset-load id is not there, the draft id is tried, so both kinds of host
        // can get the callbacks.
        if (!self->hostPresets_) self->hostPresets_ = self->hostExtension<HostPresetLoad>(kExtPresetLoadDraft);
        // From here on, the editor's gestures reach beginEdit, performEdit and endEdit, and so the
        // queue.
        self->bridge_->setEditListener(self);
        return true;
    }

    static void CLAP_CALL destroy(const Plugin* plugin)
    {
        ClapPlugin* self = of(plugin);
        if (!self) return;
        // The editor, and the pump that calls back into this object, are shut down before the
        // delete frees it. That delete also frees record_, so the host's pointer is dead
        // afterwards.
        self->closeEditor();
        if (self->bridge_) self->bridge_->setEditListener(nullptr);
        delete self;
    }

    static bool CLAP_CALL activate(const Plugin* plugin, double sampleRate, uint32_t, uint32_t maxFrames)
    {
        ClapPlugin* self = of(plugin);
        // An activation while already active fails, and so does a sample rate the bridge refuses;
        // either way the effect is left as it was.
        if (!self || !self->bridge_ || self->bridge_->isActive() || !self->bridge_->setSampleRate(sampleRate))
            return false;
        // The bridge takes an int, so a frame count above INT32_MAX is clamped. A count of 0
        // leaves the block size unchanged.
        if (maxFrames > 0) self->bridge_->setMaxBlockSize(static_cast<int>(std::min<uint32_t>(maxFrames, INT32_MAX)));
        self->bridge_->activate();
        return true;
    }

    static void CLAP_CALL deactivate(const Plugin* plugin)
    {
        ClapPlugin* self = of(plugin);
        if (self && self->bridge_) self->bridge_->deactivate();
    }

    // Processing needs nothing beyond activation.
    static bool CLAP_CALL startProcessing(const Plugin* plugin)
    {
        ClapPlugin* self = of(plugin);
        // Succeeds only between activate and deactivate.
        return self && self->bridge_ && self->bridge_->isActive();
    }
    static void CLAP_CALL stopProcessing(const Plugin*) {}

    // The delay line holds what the effect heard: as the other formats, it is
    // cleared only by a new activation.
    static void CLAP_CALL reset(const Plugin*) {}

    static int32_t CLAP_CALL process(const Plugin* plugin, const Process* process)
    {
        ClapPlugin* self = of(plugin);
        // Events are taken before the audio, so values from this block's events apply to the whole
        // of this block.
        if (!self || !self->bridge_ || !self->bridge_->isActive() || !process) return kProcessError;
        self->takeEvents(process->inEvents);

        // A host that sends no transport gives the bridge a default-built Transport for the block.
        bridge::Transport transport;
        if (const TransportEvent* time = process->transport) {
            transport.hasTempo = (time->flags & kTransportHasTempo) != 0;
            transport.tempo = time->tempo;
            transport.playing = (time->flags & kTransportIsPlaying) != 0;
        }
        self->bridge_->setTransport(transport);

        // The block is processed only with stereo 32-bit buffers on the first ports; more than two
        // channels also pass. Without them the audio is skipped, but events are still exchanged
        // and the call still returns continue.
        const bool buffers = process->audioInputsCount >= 1 && process->audioOutputsCount >= 1 &&
                             process->audioInputs && process->audioOutputs &&
                             process->audioInputs[0].channelCount >= 2 && process->audioOutputs[0].channelCount >= 2 &&
                             process->audioInputs[0].data32 && process->audioOutputs[0].data32;
        if (buffers) {
            self->bridge_->process(process->audioInputs[0].data32, process->audioOutputs[0].data32,
                                   process->framesCount);
            // A mask of 0 tells the host that no output channel is constant in this block.
            process->audioOutputs[0].constantMask = 0;
        }
        // afterBlock is true, so the one-shots this block acted on are also reported back as at
        // rest.
        self->giveEvents(process->outEvents, true);
        // Feedback keeps echoes going: the host is to keep calling.
        return kProcessContinue;
    }

    static const void* CLAP_CALL extension(const Plugin* plugin, const char* id);

    static void CLAP_CALL onMainThread(const Plugin*) {}

    // Audio ports: one stereo pair in and out, which may be the same buffers.
    static uint32_t CLAP_CALL portCount(const Plugin*, bool) { return 1; }
    // There is one port on each side, index and id 0. An inPlacePair of 0 names the opposite
    // port's id, so the host may hand over shared buffers.
    static bool CLAP_CALL portInfo(const Plugin*, uint32_t index, bool isInput, AudioPortInfo* info)
    {
        if (index != 0 || !info) return false;
        std::memset(info, 0, sizeof *info);
        info->id = 0;
        copyText(info->name, isInput ? "Input" : "Output", sizeof info->name);
        info->flags = kAudioPortIsMain;
        info->channelCount = 2;
        info->portType = kPortStereo;
        info->inPlacePair = 0;
        return true;
    }

    // Parameters: the table's 21, in their own units, then the bypass.
    static uint32_t CLAP_CALL parameterCount(const Plugin*) { return bridge::kParameterCount + 1; }
    static bool CLAP_CALL parameterInfo(const Plugin*, uint32_t index, ParamInfo* info)
    {
        // The bypass runs from 0 to 1, stepped; its minimum and default stay at the 0 left by
        // memset.
        if (index == kBypass && info) {
            std::memset(info, 0, sizeof *info);
            info->id = kBypass;
            info->flags = kParamIsAutomatable | kParamIsStepped | kParamIsBypass;
            copyText(info->name, bridge::kBypassName, sizeof info->name);
            info->maxValue = 1.0;
            return true;
        }
        if (!isParameter(index) || !info) return false;
        const bridge::ParameterDescription d = bridge::describeParameter(static_cast<int>(index));
        std::memset(info, 0, sizeof *info);
        info->id = index;
        info->flags = kParamIsAutomatable;
        // Switches and integers are stepped; lists are also enums, so a host may show their
        // choices by name.
        if (d.isSwitch || d.isInteger) info->flags |= kParamIsStepped;
        if (d.isList) info->flags |= kParamIsEnum;
        copyText(info->name, d.name, sizeof info->name);
        copyText(info->module, d.group, sizeof info->module);
        info->minValue = d.minimum;
        info->maxValue = d.maximum;
        info->defaultValue = d.defaultValue;
        return true;
    }
    // What the effect holds, within the range the host was given. A one-shot
    // reads as at rest: once taken, by a block's events or by a flush, its
    // press waits in the effect for the next block, which acts on it and
    // writes back the 0 the host already reads.
    static bool CLAP_CALL parameterValue(const Plugin* plugin, Id id, double* value)
    {
        ClapPlugin* self = of(plugin);
        if (self && self->bridge_ && id == kBypass && value) {
            *value = self->bridge_->bypassed() ? 1.0 : 0.0;
            return true;
        }
        if (!self || !self->bridge_ || !isParameter(id) || !value) return false;
        const bridge::ParameterDescription d = bridge::describeParameter(static_cast<int>(id));
        *value = d.isOneShot ? 0.0
                             : std::min<double>(std::max<double>(self->bridge_->units(static_cast<int>(id)), d.minimum),
                                                d.maximum);
        return true;
    }
    static bool CLAP_CALL valueToText(const Plugin* plugin, Id id, double value, char* text, uint32_t capacity)
    {
        ClapPlugin* self = of(plugin);
        // The bypass text needs no effect. The 0.5 split is the same one takeEvents uses, so 0.4
        // shows Off and 0.6 shows On.
        if (id == kBypass && text && capacity > 0 && std::isfinite(value)) {
            copyText(text, value >= 0.5 ? "On" : "Off", capacity);
            return true;
        }
        if (!self || !self->bridge_ || !isParameter(id) || !text || capacity == 0 || !std::isfinite(value))
            return false;
        const int p = static_cast<int>(id);
        const bridge::ParameterDescription d = bridge::describeParameter(p);
        // The value is narrowed to float for the bridge. Any unit label is appended after a space,
        // so text "250" with a label such as "ms" reads "250 ms".
        std::string shown = self->bridge_->valueText(p, static_cast<float>(value));
        if (d.unitLabel && *d.unitLabel) shown += std::string(" ") + d.unitLabel;
        copyText(text, shown.c_str(), capacity);
        return true;
    }
    static bool CLAP_CALL textToValue(const Plugin* plugin, Id id, const char* text, double* value)
    {
        ClapPlugin* self = of(plugin);
        // Only the exact texts "On" and "Off" are read for the bypass; a different case or
        // spelling does not match here.
        if (id == kBypass && text && value && (std::strcmp(text, "On") == 0 || std::strcmp(text, "Off") == 0)) {
            *value = std::strcmp(text, "On") == 0 ? 1.0 : 0.0;
            return true;
        }
        float units = 0.0f;
        // Text the bridge cannot read leaves *value untouched and returns false.
        if (!self || !self->bridge_ || !isParameter(id) || !text || !value ||
            !self->bridge_->unitsFromText(static_cast<int>(id), text, units))
            return false;
        *value = units;
        return true;
    }
    // Values are taken and gestures are given, with afterBlock false, so one-shots are not written
    // back here. They wait for the next process call to act on them.
    static void CLAP_CALL flush(const Plugin* plugin, const InputEvents* in, const OutputEvents* out)
    {
        ClapPlugin* self = of(plugin);
        if (!self || !self->bridge_) return;
        self->takeEvents(in);
        self->giveEvents(out, false);
    }

    // State: the layout every format but VST 2.4 saves.
    static bool CLAP_CALL save(const Plugin* plugin, const OutputStream* stream)
    {
        ClapPlugin* self = of(plugin);
        if (!self || !self->bridge_ || !stream || !stream->write) return false;
        const std::vector<uint8_t> state = self->bridge_->saveState();
        size_t written = 0;
        // Writes are looped because a stream may take only part of what it is offered. A write of
        // nothing, a failed write, or a claim of more than was offered aborts the save.
        while (written < state.size()) {
            const int64_t n = stream->write(stream, state.data() + written, state.size() - written);
            if (n <= 0 || static_cast<uint64_t>(n) > state.size() - written) return false;
            written += static_cast<size_t>(n);
        }
        return true;
    }
    static bool CLAP_CALL load(const Plugin* plugin, const InputStream* stream)
    {
        ClapPlugin* self = of(plugin);
        if (!self || !self->bridge_ || !stream || !stream->read) return false;
        std::vector<uint8_t> state;
        uint8_t buffer[4096];
        for (;;) {
            // Reads until the stream returns 0, so a state need not arrive in one piece.
            const int64_t n = stream->read(stream, buffer, sizeof buffer);
            // More than was asked for is a stream gone wrong.
            if (n < 0 || n > static_cast<int64_t>(sizeof buffer)) return false;
            if (n == 0) break;
            state.insert(state.end(), buffer, buffer + n);
            // The cap is checked after each chunk, so an oversized stream is refused within one
            // buffer past kLargestState.
            if (state.size() > kLargestState) return false;
        }
        // A state the bridge refuses fails the load without a rescan.
        if (!self->bridge_->loadState(state.data(), state.size())) return false;
        // After a load every value may differ, so the host is asked to read them all again.
        if (self->hostParams_ && self->hostParams_->rescan) self->hostParams_->rescan(self->host_, kParamRescanValues);
        return true;
    }

    static uint32_t CLAP_CALL remotePageCount(const Plugin*) { return static_cast<uint32_t>(remotePages().count); }
    static bool CLAP_CALL remotePage(const Plugin*, uint32_t index, RemoteControlsPage* page)
    {
        const RemotePages& pages = remotePages();
        if (!page || index >= static_cast<uint32_t>(pages.count)) return false;
        std::memset(page, 0, sizeof *page);
        copyText(page->sectionName, kParfelleName, sizeof page->sectionName);
        copyText(page->pageName, pages.names[index], sizeof page->pageName);
        // A page's id is its index, so it stays stable for as long as the table is unchanged.
        page->pageId = index;
        for (int slot = 0; slot < kRemoteControlsPerPage; ++slot)
            page->paramIds[slot] = slot < pages.filled[index] ? pages.ids[index][slot] : kInvalidId;
        return true;
    }

    // A factory preset by its key (its name), into the current program.
    static bool CLAP_CALL loadPreset(const Plugin* plugin, uint32_t kind, const char* location, const char* key)
    {
        ClapPlugin* self = of(plugin);
        if (!self || !self->bridge_) return false;
        // Only plugin-kind presets with no location are looked up, by name. Any other request is
        // passed on as index -1, and whenever the bridge refuses an index, the host's error
        // callback hears of it.
        const int index = kind == kPresetLocationPlugin && !location ? factoryPresetIndex(key) : -1;
        if (!self->bridge_->loadFactoryPreset(index)) {
            if (self->hostPresets_ && self->hostPresets_->onError)
                self->hostPresets_->onError(self->host_, kind, location, key, 0, "no such preset of Parfelle's");
            return false;
        }
        // Values are rescanned before loaded is reported, so the host reads the preset's values.
        if (self->hostParams_ && self->hostParams_->rescan) self->hostParams_->rescan(self->host_, kParamRescanValues);
        if (self->hostPresets_ && self->hostPresets_->loaded)
            self->hostPresets_->loaded(self->host_, kind, location, key);
        return true;
    }

    static uint32_t CLAP_CALL latency(const Plugin*) { return 0; }
    // Echoes recirculate through feedback up to 100 %, a filter that can ring
    // freely and a saturator: no finite tail fits every setting.
    static uint32_t CLAP_CALL tail(const Plugin*) { return INT32_MAX; }

    // The editor, embedded in the host's window.
    static bool CLAP_CALL guiApiSupported(const Plugin*, const char* api, bool floating)
    {
        // Only embedded windows of this build's window API are accepted.
        return !floating && api && std::strcmp(api, kWindowApiHere) == 0;
    }
    static bool CLAP_CALL guiPreferredApi(const Plugin*, const char** api, bool* floating)
    {
        if (!api || !floating) return false;
        *api = kWindowApiHere;
        *floating = false;
        return true;
    }
    static bool CLAP_CALL guiCreate(const Plugin* plugin, const char* api, bool floating)
    {
        ClapPlugin* self = of(plugin);
        // Creation only marks the editor as allowed; the window itself opens when guiSetParent
        // gives a parent. A second create without a destroy is refused.
        if (!self || !self->bridge_ || self->guiCreated_ || !guiApiSupported(plugin, api, floating)) return false;
        self->guiCreated_ = true;
        return true;
    }
    static void CLAP_CALL guiDestroy(const Plugin* plugin)
    {
        ClapPlugin* self = of(plugin);
        if (!self) return;
        // Closing the editor is skipped when none is open, so a destroy without a parent is
        // harmless.
        self->closeEditor();
        self->guiCreated_ = false;
    }
    static bool CLAP_CALL guiScale(const Plugin* plugin, double scale)
    {
        ClapPlugin* self = of(plugin);
        // The scale is the bridge's to accept or refuse.
        return self && self->bridge_ && self->bridge_->setEditorScale(scale);
    }
    static bool CLAP_CALL guiSize(const Plugin* plugin, uint32_t* width, uint32_t* height)
    {
        ClapPlugin* self = of(plugin);
        // guiCreated_ is set only while bridge_ exists, which is what makes the unchecked bridge_
        // call below valid. An editor that reports no size fails the call.
        if (!self || !self->guiCreated_ || !width || !height) return false;
        int w = 0, h = 0;
        self->bridge_->editorSize(w, h);
        if (w <= 0 || h <= 0) return false;
        *width = static_cast<uint32_t>(w);
        *height = static_cast<uint32_t>(h);
        return true;
    }
    static bool CLAP_CALL guiCanResize(const Plugin*) { return false; }
    static bool CLAP_CALL guiResizeHints(const Plugin*, GuiResizeHints*) { return false; }
    // One size at a time: whatever is asked, the answer is the editor's.
    static bool CLAP_CALL guiAdjustSize(const Plugin* plugin, uint32_t* width, uint32_t* height)
    {
        // The size asked for is overwritten with the editor's only size, so any proposal comes
        // back unchanged from that size.
        return guiSize(plugin, width, height);
    }
    static bool CLAP_CALL guiSetSize(const Plugin* plugin, uint32_t width, uint32_t height)
    {
        uint32_t w = 0, h = 0;
        // A set-size call succeeds only when it asks for exactly the size the editor already has.
        return guiSize(plugin, &w, &h) && w == width && h == height;
    }
    static bool CLAP_CALL guiSetParent(const Plugin* plugin, const Window* window)
    {
        ClapPlugin* self = of(plugin);
        // Giving a parent is what opens the editor, inside the host's window.
        return self && self->guiCreated_ && self->openEditor(window);
    }
    static bool CLAP_CALL guiSetTransient(const Plugin*, const Window*) { return false; }
    static void CLAP_CALL guiSuggestTitle(const Plugin*, const char*) {}
    static bool CLAP_CALL guiShow(const Plugin* plugin)
    {
        ClapPlugin* self = of(plugin);
        // Showing and hiding need no action from an embedded editor; each succeeds once the editor
        // is created.
        return self && self->guiCreated_;
    }
    static bool CLAP_CALL guiHide(const Plugin* plugin) { return guiShow(plugin); }

    // The editor's idle, from the host's timer and when its X connection has events.
    static void CLAP_CALL onTimer(const Plugin* plugin, Id)
    {
        // The timer id is not checked, since the pump registers only the one timer.
        if (ClapPlugin* self = of(plugin); self && self->bridge_) self->bridge_->idleEditor();
    }
    static void CLAP_CALL onFd(const Plugin* plugin, int, uint32_t)
    {
        if (ClapPlugin* self = of(plugin); self && self->bridge_) self->bridge_->idleEditor();
    }
};

// The tables are function-local statics built on the first call, so their addresses stay valid for
// every instance and stay the same between calls.
const void* CLAP_CALL ClapPlugin::Calls::extension(const Plugin*, const char* id)
{
    if (!id) return nullptr;
    static const PluginAudioPorts kAudioPorts = {portCount, portInfo};
    static const PluginParams kParams = {parameterCount, parameterInfo, parameterValue,
                                         valueToText,    textToValue,   flush};
    static const PluginState kState = {save, load};
    static const PluginLatency kLatency = {latency};
    static const PluginRemoteControls kRemoteControls = {remotePageCount, remotePage};
    static const PluginPresetLoad kPresetLoad = {loadPreset};
    static const PluginTail kTail = {tail};
    static const PluginGui kGui = {guiApiSupported, guiPreferredApi, guiCreate,       guiDestroy,    guiScale,
                                   guiSize,         guiCanResize,    guiResizeHints,  guiAdjustSize, guiSetSize,
                                   guiSetParent,    guiSetTransient, guiSuggestTitle, guiShow,       guiHide};
    static const PluginTimerSupport kTimers = {onTimer};
    static const PluginPosixFdSupport kDescriptors = {onFd};
    struct Offered
    {
        const char* id;
        const void* extension;
    };
    // The stable and draft ids of remote controls and preset loading map to the same tables.
    static const Offered offered[] = {
        {kExtAudioPorts, &kAudioPorts},
        {kExtParams, &kParams},
        {kExtState, &kState},
        {kExtLatency, &kLatency},
        {kExtRemoteControls, &kRemoteControls},
        {kExtRemoteControlsDraft, &kRemoteControls},
        {kExtPresetLoad, &kPresetLoad},
        {kExtPresetLoadDraft, &kPresetLoad},
        {kExtTail, &kTail},
        {kExtGui, &kGui},
        {kExtTimerSupport, &kTimers},
        {kExtPosixFdSupport, &kDescriptors},
    };
    // The host's loop is offered to only where the editor needs it.
    if (!bridge::EditorPump::needsHostLoop() &&
        (std::strcmp(id, kExtTimerSupport) == 0 || std::strcmp(id, kExtPosixFdSupport) == 0))
        return nullptr;
    // A linear search; an id that is not listed gets null.
    for (const Offered& o : offered)
        if (std::strcmp(id, o.id) == 0) return o.extension;
    return nullptr;
}

// ---- the plug-in -------------------------------------------------------------

const Plugin* ClapPlugin::create(const Host* host)
{
    // Hosts whose CLAP version is not compatible get no plug-in. Any exception from allocation or
    // construction also becomes null.
    if (!host || !compatible(host->clapVersion)) return nullptr;
    try {
        // The host gets the address of the record inside the object; destroy frees both together.
        return &(new ClapPlugin(host))->record_;
    } catch (...) {
        return nullptr;
    }
}

ClapPlugin::ClapPlugin(const Host* host) : host_(host)
{
    // pluginData is this object; Calls::of relies on it in every call.
    record_ = Plugin{&kDescriptor,
                     this,
                     Calls::init,
                     Calls::destroy,
                     Calls::activate,
                     Calls::deactivate,
                     Calls::startProcessing,
                     Calls::stopProcessing,
                     Calls::reset,
                     Calls::process,
                     Calls::extension,
                     Calls::onMainThread};
}

template <typename Extension>
const Extension* ClapPlugin::hostExtension(const char* id) const
{
    // getExtension is optional in the host, so its absence yields null, like an unknown id.
    return host_->getExtension ? static_cast<const Extension*>(host_->getExtension(host_, id)) : nullptr;
}

// Each parameter takes its values in order; the effect reads the last of
// them for the whole block, as it reads its parameters once a block.
void ClapPlugin::takeEvents(const InputEvents* in)
{
    // A host may pass no event list or an incomplete one; that block simply changes nothing.
    if (!in || !in->size || !in->get) return;
    const uint32_t count = in->size(in);
    for (uint32_t i = 0; i < count; ++i) {
        const EventHeader* header = in->get(in, i);
        // Events of other spaces or types are skipped, and so are those too short to be parameter
        // values, before the cast below.
        if (!header || header->spaceId != kCoreEventSpace || header->type != kEventParamValue ||
            header->size < sizeof(ParamValueEvent))
            continue;
        const auto* event = reinterpret_cast<const ParamValueEvent*>(header);
        // Values are narrowed to float. A NaN bypass is ignored; any other value at or above 0.5
        // bypasses.
        if (isParameter(event->paramId))
            bridge_->setUnits(static_cast<int>(event->paramId), static_cast<float>(event->value));
        else if (event->paramId == kBypass && !std::isnan(event->value))
            bridge_->setBypassed(event->value >= 0.5);
    }
}

// The editor's gestures in the order made, then, after a block, the
// one-shots it acted on, back at 0.
void ClapPlugin::giveEvents(const OutputEvents* out, bool afterBlock)
{
    // The queue is drained even with nowhere to push, so the editor's gestures never pile up
    // between flushes.
    const bool pushing = out && out->tryPush;
    // Only this side writes editsRead_, so a relaxed load is enough. The acquire on editsWritten_
    // makes each Edit's fields visible before they are read.
    uint32_t read = editsRead_.load(std::memory_order_relaxed);
    const uint32_t written = editsWritten_.load(std::memory_order_acquire);
    for (; read != written; ++read) {
        const Edit& edit = edits_[read % kEditQueueSize];
        if (!pushing) continue;  // nobody to tell: dropped
        if (edit.type == kEventParamValue) {
            pushValue(out, edit.parameter, edit.value, kEventIsLive);
        } else {
            ParamGestureEvent event{};
            event.header = {sizeof event, 0, kCoreEventSpace, edit.type, kEventIsLive};
            event.paramId = edit.parameter;
            out->tryPush(out, &event.header);
        }
    }
    // The release store frees the read slots for queueEdit only after they have been copied out.
    editsRead_.store(read, std::memory_order_release);

    // A bit mask by table index. For example, 0b101 reports parameters 0 and 2 with their current
    // units, which the effect has set back to rest.
    const uint32_t reset = afterBlock ? bridge_->oneShotsWrittenBack() : 0;
    if (!reset || !pushing) return;
    for (int p = 0; p < bridge::kParameterCount; ++p) {
        if (reset >> p & 1u) pushValue(out, static_cast<Id>(p), bridge_->units(p), 0);
    }
}

// A full queue drops the newest: the host has not flushed for 256 gestures.
void ClapPlugin::queueEdit(const Edit& edit)
{
    // Only the main thread writes editsWritten_, hence the relaxed load. The difference is
    // unsigned, so it stays right across wrap-around: written 2 with read 4294967290 gives 8.
    // Because 2^32 is a multiple of 256, the modulo index keeps matching across the wrap.
    const uint32_t written = editsWritten_.load(std::memory_order_relaxed);
    if (written - editsRead_.load(std::memory_order_acquire) >= kEditQueueSize) return;
    edits_[written % kEditQueueSize] = edit;
    editsWritten_.store(written + 1, std::memory_order_release);
    // requestFlush lets a host that is not processing collect the edit through flush.
    if (hostParams_ && hostParams_->requestFlush) hostParams_->requestFlush(host_);
}

void ClapPlugin::beginEdit(int parameter) { queueEdit({kEventParamGestureBegin, static_cast<Id>(parameter), 0.0}); }

void ClapPlugin::performEdit(int parameter, double normalised)
{
    // Editor values arrive normalised, but the host's events carry units, so the value is
    // converted before queuing.
    queueEdit({kEventParamValue, static_cast<Id>(parameter), bridge::unitsFromNormalised(parameter, normalised)});
}

void ClapPlugin::endEdit(int parameter) { queueEdit({kEventParamGestureEnd, static_cast<Id>(parameter), 0.0}); }

bool ClapPlugin::resizeEditor(int width, int height)
{
    // Without the host's GUI extension, or its resize call, a resize is refused.
    return hostGui_ && hostGui_->requestResize &&
           hostGui_->requestResize(host_, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

bool ClapPlugin::openEditor(const Window* window)
{
    // A second open, a missing window, or a window of another API is refused before the bridge is
    // touched.
    if (bridge_->isEditorOpen() || !window || !window->api || std::strcmp(window->api, kWindowApiHere) != 0)
        return false;
    // editorParent gets both the win32 and the x11 handle and picks the parent window from them.
    if (!bridge_->openEditor(bridge::editorParent(window->win32, window->x11))) return false;
    bridge_->setEditorFrame(this);
    // The pump starts only once the editor exists and has its frame.
    pump_.start(*bridge_, *this);
    return true;
}

void ClapPlugin::closeEditor()
{
    // Teardown runs in the reverse order of openEditor: the pump stops before the frame is cleared
    // and the editor closed.
    if (!bridge_ || !bridge_->isEditorOpen()) return;
    pump_.stop(*this);
    bridge_->setEditorFrame(nullptr);
    bridge_->closeEditor();
}

bool ClapPlugin::startTimer(uint32_t milliseconds)
{
    // The host writes the new timer's id into timer_, which stopTimer needs later.
    return hostTimers_ && hostTimers_->registerTimer && hostTimers_->registerTimer(host_, milliseconds, &timer_);
}

void ClapPlugin::stopTimer()
{
    // The id is reset even without host support, so a later stop passes an invalid id.
    if (hostTimers_ && hostTimers_->unregisterTimer) hostTimers_->unregisterTimer(host_, timer_);
    timer_ = kInvalidId;
}

bool ClapPlugin::watchDescriptor(int descriptor)
{
    // The descriptor is watched for readability only; onFd then runs the editor's idle.
    return hostDescriptors_ && hostDescriptors_->registerFd && hostDescriptors_->registerFd(host_, descriptor, kFdRead);
}

void ClapPlugin::stopWatching(int descriptor)
{
    // Without host support there is nothing to unregister.
    if (hostDescriptors_ && hostDescriptors_->unregisterFd) hostDescriptors_->unregisterFd(host_, descriptor);
}

}  // namespace clap
