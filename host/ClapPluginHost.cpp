/*
 * Hosts one CLAP plug-in from a loaded module: it loads the module, makes the first plug-in its
 * factory describes, and collects whichever extensions the plug-in offers. It then lets the caller
 * read and set parameters, run audio blocks, open the editor, walk presets and remote pages, and
 * save or load state. Impl holds all the shared state and also acts as the host side the plug-in
 * sees, through static callbacks that find their Impl via hostData. Parameter values go out as
 * events in the next block while active, otherwise through a params flush. Events the plug-in
 * sends back are gathered in blockEdits during the call and copied into edits and shown
 * afterwards. load must succeed before the other calls do anything, resume must come before
 * process, and close tears things down in reverse order.
 */
#include "host/ClapPluginHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>

#include "clap/ClapInterface.h"
#include "platform/DynamicModule.h"

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace host {

using namespace clap;

namespace {

// Caps the queued value events and the plug-in's output events per block or flush; blockEdits
// reserves this much so pushes during a block need no allocation.
constexpr uint32_t kMostEvents = 4096;

}  // namespace

struct ClapPluginHost::Impl
{
    // Gets the Impl back from the Host pointer the plug-in passes in; this depends on the
    // constructor setting hostData to this Impl.
    static Impl& of(const Host* host) { return *static_cast<Impl*>(host->hostData); }

    // Counts the request under its name alone, for requestCount and the summary; the detail
    // appears only in the log line, which is written only when a log is set.
    void request(const std::string& name, const std::string& detail = {})
    {
        ++requests[name];
        if (log) *log << "plug-in request: " << name << (detail.empty() ? "" : " (" + detail + ")") << "\n";
    }

    // The host's side, as the plug-in finds it.
    static const void* CLAP_CALL extension(const Host* host, const char* id);
    // These requests are only counted and logged; nothing is restarted or scheduled in answer.
    static void CLAP_CALL requestRestart(const Host* host) { of(host).request("request_restart"); }
    static void CLAP_CALL requestProcess(const Host* host) { of(host).request("request_process"); }
    static void CLAP_CALL requestCallback(const Host* host) { of(host).request("request_callback"); }

    // A rescan drops every value the host was showing, so shownValue asks the plug-in again until
    // values are set or heard anew.
    static void CLAP_CALL rescan(const Host* host, uint32_t flags)
    {
        of(host).shown.clear();
        of(host).request("params.rescan", "flags " + std::to_string(flags));
    }
    static void CLAP_CALL clear(const Host* host, Id, uint32_t) { of(host).request("params.clear"); }
    static void CLAP_CALL requestFlush(const Host* host) { of(host).request("params.request_flush"); }
    static void CLAP_CALL markDirty(const Host* host) { of(host).request("state.mark_dirty"); }
    static void CLAP_CALL resizeHintsChanged(const Host* host) { of(host).request("gui.resize_hints_changed"); }
    // Passes the size on to the owner's editor window, and the result tells the plug-in whether
    // the resize happened.
    static bool CLAP_CALL requestResize(const Host* host, uint32_t width, uint32_t height)
    {
        Impl& h = of(host);
        h.request("gui.request_resize", std::to_string(width) + " x " + std::to_string(height));
        return h.owner.resizeEditorWindow(static_cast<int>(width), static_cast<int>(height));
    }
    // Show and hide requests are recorded but always refused.
    static bool CLAP_CALL requestShow(const Host* host)
    {
        of(host).request("gui.request_show");
        return false;
    }
    static bool CLAP_CALL requestHide(const Host* host)
    {
        of(host).request("gui.request_hide");
        return false;
    }
    static void CLAP_CALL closed(const Host* host, bool) { of(host).request("gui.closed"); }
    // Ids come from a counter that starts at 1 and is never reused, so the first two timers get 1
    // and 2. The period is only logged, because idleEditor fires every registered timer on each
    // call.
    static bool CLAP_CALL registerTimer(const Host* host, uint32_t period, Id* id)
    {
        Impl& h = of(host);
        if (!id) return false;
        *id = h.nextTimer++;
        h.timers.push_back(*id);
        h.request("timer.register", std::to_string(period) + " ms");
        return true;
    }
    // An unknown id gives false; unregistering is not counted as a request.
    static bool CLAP_CALL unregisterTimer(const Host* host, Id id)
    {
        Impl& h = of(host);
        const auto found = std::find(h.timers.begin(), h.timers.end(), id);
        if (found == h.timers.end()) return false;
        h.timers.erase(found);
        return true;
    }
    // Negative descriptors are refused. The flags are not kept, because idleEditor only polls for
    // reading.
    static bool CLAP_CALL registerFd(const Host* host, int fd, uint32_t)
    {
        Impl& h = of(host);
        if (fd < 0) return false;
        h.descriptors.push_back(fd);
        h.request("posix_fd.register", "descriptor " + std::to_string(fd));
        return true;
    }
    // Only reports whether the descriptor is registered; the new flags are not stored.
    static bool CLAP_CALL modifyFd(const Host* host, int fd, uint32_t)
    {
        Impl& h = of(host);
        return std::find(h.descriptors.begin(), h.descriptors.end(), fd) != h.descriptors.end();
    }
    static bool CLAP_CALL unregisterFd(const Host* host, int fd)
    {
        Impl& h = of(host);
        const auto found = std::find(h.descriptors.begin(), h.descriptors.end(), fd);
        if (found == h.descriptors.end()) return false;
        h.descriptors.erase(found);
        return true;
    }

    // Event lists for a block or a flush.
    struct Events
    {
        std::vector<ParamValueEvent> values;
        // The list's context is this Events object, so a copy of an Events would still hand out
        // the original's values.
        InputEvents list{this, size, get};
        static uint32_t CLAP_CALL size(const InputEvents* list)
        {
            return static_cast<uint32_t>(static_cast<const Events*>(list->context)->values.size());
        }
        static const EventHeader* CLAP_CALL get(const InputEvents* list, uint32_t index)
        {
            const auto& values = static_cast<const Events*>(list->context)->values;
            // An out-of-range index gives nullptr rather than reading past the vector.
            return index < values.size() ? &values[index].header : nullptr;
        }
    };
    // The output list for a single process or flush call, made on the stack around that call.
    struct Heard
    {
        Impl* host;
        OutputEvents list{this, push};
        static bool CLAP_CALL push(const OutputEvents* list, const EventHeader* event)
        {
            Impl& h = *static_cast<const Heard*>(list->context)->host;
            // A false return tells the plug-in the event was not taken: this happens for null
            // events, events outside the core space, any event once kMostEvents are held, and
            // unsupported types.
            if (!event || h.blockEdits.size() >= kMostEvents || event->spaceId != kCoreEventSpace) return false;
            Edit edit{0, 0, 0.0};
            // The size checks make sure the event is at least as large as the struct it is read
            // as.
            if (event->type == kEventParamValue && event->size >= sizeof(ParamValueEvent)) {
                const auto* value = reinterpret_cast<const ParamValueEvent*>(event);
                // The kind is a letter: 'p' is a value change with its value, while 'b' and 'e'
                // mark a gesture's begin and end with value 0.
                edit = {'p', value->paramId, value->value};
            } else if ((event->type == kEventParamGestureBegin || event->type == kEventParamGestureEnd) &&
                       event->size >= sizeof(ParamGestureEvent)) {
                const auto* gesture = reinterpret_cast<const ParamGestureEvent*>(event);
                edit = {event->type == kEventParamGestureBegin ? 'b' : 'e', gesture->paramId, 0.0};
            } else {
                return false;
            }
            // Into room made beforehand: this runs inside the plug-in's block.
            h.blockEdits.push_back(edit);
            return true;
        }
        // What was heard, recorded once the plug-in has returned.
        ~Heard()
        {
            // Copying happens here, after the plug-in has returned, so that the allocation in
            // edits, shown and the log stays out of push. Only 'p' edits update shown, which lets
            // displays follow the plug-in's own changes.
            for (const Edit& edit : host->blockEdits) {
                host->edits.push_back(edit);
                if (edit.kind == 'p') host->shown[edit.id] = edit.value;
                if (host->log)
                    *host->log << "plug-in event: " << edit.kind << " #" << edit.id
                               << (edit.kind == 'p' ? " " + std::to_string(edit.value) : std::string()) << "\n";
            }
        }
    };

    // Fills the Host struct with this Impl as hostData, which of depends on.
    explicit Impl(ClapPluginHost& owner) : owner(owner)
    {
        host = Host{kVersion, this,      "parfelle-host", "Haldrane",     "https://www.haldrane.com/",
                    "1",      extension, requestRestart,  requestProcess, requestCallback};
        blockEdits.reserve(kMostEvents);
    }

    // Parameters by the host's position among those listed.
    ParamInfo info(int index) const
    {
        // Gives a zeroed ParamInfo (id 0, empty name, zero range) when there is no params
        // extension or the index is outside listed.
        ParamInfo i{};
        // The host index goes through listed to the plug-in's own index, so host positions skip
        // the bypass and any parameter whose info failed.
        if (params && params->getInfo && index >= 0 && static_cast<size_t>(index) < listed.size())
            params->getInfo(plugin, listed[static_cast<size_t>(index)], &i);
        return i;
    }

    // A plain value to the plug-in: an event of the next block while active,
    // else through flush at once.
    bool setValue(Id id, double value);
    // Plain values to the plug-in outside a block: through flush at once.
    void flushValues(Events& events)
    {
        // blockEdits is cleared before the Heard is made, so its destructor records only this
        // flush's edits.
        blockEdits.clear();
        Heard heard{this};
        if (params && params->flush) params->flush(plugin, &events.list, &heard.list);
    }

    ClapPluginHost& owner;
    Host host{};
    platform::DynamicModule module;
    const PluginEntry* entry = nullptr;
    const Plugin* plugin = nullptr;
    const PluginParams* params = nullptr;
    const PluginAudioPorts* ports = nullptr;
    const PluginState* state = nullptr;
    const PluginGui* gui = nullptr;
    const PluginLatency* latencyExtension = nullptr;
    const PluginTail* tailExtension = nullptr;
    const PluginRemoteControls* remoteControls = nullptr;
    std::vector<uint32_t> listed;  // the plug-in's parameter indices the host lists
    // The id of the parameter flagged as bypass, or kInvalidId; if several are flagged, the last
    // one found is kept.
    Id bypass = kInvalidId;
    const PluginTimerSupport* timerCalls = nullptr;
    const PluginPosixFdSupport* descriptorCalls = nullptr;
    std::string path;
    // active and processing hold the results of activate and startProcessing; guiCreated holds
    // whether the gui was created.
    bool initialised = false, active = false, processing = false, guiCreated = false;
    // Holds the sample rate, block size, tempo and running frame position that resume and process
    // read.
    Timeline timeline;
    Events pending;  // values waiting for the next block
    // As a host shows them: the values it set and those the plug-in's events
    // told, until the plug-in asks for a rescan; the plug-in's own otherwise.
    std::map<Id, double> shown;
    // Prefers the value held in shown and otherwise asks the plug-in; it gives 0 when neither can
    // answer.
    double shownValue(int index) const
    {
        const Id id = info(index).id;
        const auto found = shown.find(id);
        if (found != shown.end()) return found->second;
        double value = 0.0;
        if (params && params->getValue) params->getValue(plugin, id, &value);
        return value;
    }
    // edits keeps every edit heard over the whole session; blockEdits keeps only those of the
    // latest process or flush call.
    std::vector<Edit> edits, blockEdits;
    std::vector<Id> timers;
    std::vector<int> descriptors;
    Id nextTimer = 1;
    std::ostream* log = nullptr;
    std::map<std::string, int> requests;
};

// The tables are function-local statics shared by all instances. They hold only function pointers,
// and each callback finds its own Impl through the host argument. Ids the host does not offer are
// recorded as get_extension requests and answered with nullptr.
const void* CLAP_CALL ClapPluginHost::Impl::extension(const Host* host, const char* id)
{
    static const HostParams kParams = {rescan, clear, requestFlush};
    static const HostState kState = {markDirty};
    static const HostGui kGui = {resizeHintsChanged, requestResize, requestShow, requestHide, closed};
    static const HostTimerSupport kTimers = {registerTimer, unregisterTimer};
    static const HostPosixFdSupport kDescriptors = {registerFd, modifyFd, unregisterFd};
    if (!id) return nullptr;
    if (std::strcmp(id, kExtParams) == 0) return &kParams;
    if (std::strcmp(id, kExtState) == 0) return &kState;
    if (std::strcmp(id, kExtGui) == 0) return &kGui;
    if (std::strcmp(id, kExtTimerSupport) == 0) return &kTimers;
    if (std::strcmp(id, kExtPosixFdSupport) == 0) return &kDescriptors;
    of(host).request("get_extension", id);
    return nullptr;
}

// Impl gets a reference to its owner so that requestResize can reach the editor window.
ClapPluginHost::ClapPluginHost() : impl_(std::make_unique<Impl>(*this)) {}

ClapPluginHost::~ClapPluginHost() { close(); }

// The steps run in order: load the module, find clap_entry, check its version and functions, init
// the entry, get the factory, take the first descriptor, then create and init the plug-in. Each
// step depends on the one before.
bool ClapPluginHost::load(const std::string& path, std::string& error)
{
    Impl& h = *impl_;
    h.path = path;
    if (!h.module.load(path)) {
        error = "cannot load " + path + ": " + h.module.error();
        return false;
    }
    h.entry = static_cast<const PluginEntry*>(h.module.symbol("clap_entry"));
    if (!h.entry || !compatible(h.entry->clapVersion) || !h.entry->init || !h.entry->getFactory) {
        error = path + " has no CLAP entry";
        return false;
    }
    // When the entry refuses to init, entry is cleared so that close does not call deinit for it.
    if (!h.entry->init(path.c_str())) {
        h.entry = nullptr;
        error = "the CLAP entry of " + path + " refused to start";
        return false;
    }
    const auto* factory = static_cast<const PluginFactory*>(h.entry->getFactory(kPluginFactoryId));
    const PluginDescriptor* descriptor = factory && factory->getPluginCount(factory) > 0
                                             ? factory->getPluginDescriptor(factory, 0)
                                             : nullptr;
    // createPlugin receives this Impl's host, so every callback from the plug-in lands here.
    h.plugin = descriptor && descriptor->id ? factory->createPlugin(factory, &h.host, descriptor->id) : nullptr;
    if (!h.plugin || !h.plugin->init(h.plugin)) {
        error = "the CLAP module " + path + " made no plug-in";
        // A plug-in that was created but failed to init is destroyed at once.
        if (h.plugin) h.plugin->destroy(h.plugin);
        h.plugin = nullptr;
        return false;
    }
    h.initialised = true;
    // Each extension pointer stays null if the plug-in does not offer that extension, and later
    // calls check the pointer they need.
    auto find = [&](const char* id) { return h.plugin->getExtension(h.plugin, id); };
    h.params = static_cast<const PluginParams*>(find(kExtParams));
    h.ports = static_cast<const PluginAudioPorts*>(find(kExtAudioPorts));
    h.state = static_cast<const PluginState*>(find(kExtState));
    h.gui = static_cast<const PluginGui*>(find(kExtGui));
    h.latencyExtension = static_cast<const PluginLatency*>(find(kExtLatency));
    h.tailExtension = static_cast<const PluginTail*>(find(kExtTail));
    h.remoteControls = static_cast<const PluginRemoteControls*>(find(kExtRemoteControls));
    h.timerCalls = static_cast<const PluginTimerSupport*>(find(kExtTimerSupport));
    h.descriptorCalls = static_cast<const PluginPosixFdSupport*>(find(kExtPosixFdSupport));
    // The parameters, less the bypass, which a host shows apart.
    const uint32_t count = h.params && h.params->count ? std::min<uint32_t>(h.params->count(h.plugin), 100000) : 0;
    // The count is capped at 100000. A plug-in listing gain, bypass and mix at indices 0, 1 and 2
    // ends with listed = {0, 2}, so host index 1 means the plug-in's index 2.
    for (uint32_t i = 0; i < count; ++i) {
        ParamInfo info{};
        if (!h.params->getInfo || !h.params->getInfo(h.plugin, i, &info)) continue;
        if (info.flags & kParamIsBypass)
            h.bypass = info.id;
        else
            h.listed.push_back(i);
    }
    return true;
}

const std::string& ClapPluginHost::path() const { return impl_->path; }

// Gives an empty name when there is no plug-in or it declares no name.
std::string ClapPluginHost::effectName()
{
    const Plugin* plugin = impl_->plugin;
    return plugin && plugin->descriptor && plugin->descriptor->name ? plugin->descriptor->name : std::string();
}

namespace {

// Looks only at the first port in the given direction. Its channel count is capped at 64, and the
// result is 0 when there are no ports or get fails.
int channelsOf(const PluginAudioPorts* ports, const Plugin* plugin, bool input)
{
    if (!ports || !plugin) return 0;
    AudioPortInfo info{};
    return ports->count(plugin, input) > 0 && ports->get(plugin, 0, input, &info)
               ? static_cast<int>(std::min<uint32_t>(info.channelCount, 64))
               : 0;
}

}  // namespace

int ClapPluginHost::inputCount() const { return channelsOf(impl_->ports, impl_->plugin, true); }
int ClapPluginHost::outputCount() const { return channelsOf(impl_->ports, impl_->plugin, false); }

// Counts only listed parameters, so the bypass is left out.
int ClapPluginHost::parameterCount() const { return static_cast<int>(impl_->listed.size()); }

std::string ClapPluginHost::parameterName(int index) { return impl_->info(index).name; }

// Asks the plug-in directly, unlike parameter and parameterDisplay, which prefer shown. While
// active, it can therefore lag a value set just now until the next block runs.
double ClapPluginHost::plainValue(int index) const
{
    Impl& h = *impl_;
    double value = 0.0;
    if (h.params && h.params->getValue) h.params->getValue(h.plugin, h.info(index).id, &value);
    return value;
}

std::string ClapPluginHost::parameterDisplay(int index)
{
    Impl& h = *impl_;
    // A zeroed 256-byte buffer; an empty string is returned when conversion is unavailable or
    // fails.
    char text[256] = {};
    if (!h.params || !h.params->valueToText ||
        !h.params->valueToText(h.plugin, h.info(index).id, h.shownValue(index), text, sizeof text))
        return {};
    return text;
}

// Normalises the shown value into the declared range: with min -60, max 0 and shown -15, the
// result is 45/60 = 0.75. A zero or negative span gives 0.
float ClapPluginHost::parameter(int index)
{
    const ParamInfo i = impl_->info(index);
    const double span = i.maxValue - i.minValue;
    return span > 0.0 ? static_cast<float>((impl_->shownValue(index) - i.minValue) / span) : 0.0f;
}

bool ClapPluginHost::setPlainValue(int index, double value)
{
    // The index is checked before info is asked, and the value is passed on without clamping.
    if (!impl_->params || index < 0 || index >= parameterCount()) return false;
    return impl_->setValue(impl_->info(index).id, value);
}

// The bool becomes the plain value 0.0 or 1.0 of the bypass parameter.
bool ClapPluginHost::setBypass(bool on) { return impl_->bypass != kInvalidId && impl_->setValue(impl_->bypass, on); }

// The value goes into shown first, so displays follow at once. The event has time 0, no flags, and
// -1 in the note, port, channel and key fields.
bool ClapPluginHost::Impl::setValue(Id id, double value)
{
    Impl& h = *this;
    ParamValueEvent event{};
    event.header = {sizeof event, 0, kCoreEventSpace, kEventParamValue, 0};
    event.paramId = id;
    event.noteId = -1;
    event.portIndex = event.channel = event.key = -1;
    event.value = value;
    h.shown[event.paramId] = value;
    if (h.active) {
        // While active, values wait in pending for the next process call. Past kMostEvents further
        // values are not queued, and true is returned either way.
        if (h.pending.values.size() < kMostEvents) h.pending.values.push_back(event);
        return true;
    }
    // When not active, a one-event list is sent through flush straight away.
    Impl::Events events;
    events.values.push_back(event);
    h.flushValues(events);
    return true;
}

void ClapPluginHost::setParameter(int index, float normalised)
{
    const ParamInfo i = impl_->info(index);
    // Maps the normalised value onto the range: with min 20, max 20000 and 0.5, the plain value is
    // 20 + 0.5 * 19980 = 10010.
    setPlainValue(index, i.minValue + static_cast<double>(normalised) * (i.maxValue - i.minValue));
}

bool ClapPluginHost::setParameterText(int index, const std::string& text)
{
    Impl& h = *impl_;
    double value = 0.0;
    // The plug-in parses the text, and the parsed value then goes through setPlainValue with its
    // index checks.
    if (!h.params || !h.params->textToValue || index < 0 || index >= parameterCount() ||
        !h.params->textToValue(h.plugin, h.info(index).id, text.c_str(), &value))
        return false;
    return setPlainValue(index, value);
}

// These only store values; sample rate and block size take effect at the next resume.
void ClapPluginHost::setSampleRate(double rate) { impl_->timeline.sampleRate = rate; }
void ClapPluginHost::setBlockSize(int frames) { impl_->timeline.blockSize = frames; }
void ClapPluginHost::setTempo(double bpm) { impl_->timeline.tempo = bpm; }

// Does nothing when already active. Activation asks for at least 1 and at most the block size
// (never below 1) frames per call. Processing starts only if activation succeeded, and the
// position is reset so steadyTime and the beat position start from 0.
void ClapPluginHost::resume()
{
    Impl& h = *impl_;
    if (!h.plugin || h.active) return;
    h.active = h.plugin->activate(h.plugin, h.timeline.sampleRate, 1,
                                  static_cast<uint32_t>(std::max(h.timeline.blockSize, 1)));
    h.processing = h.active && h.plugin->startProcessing(h.plugin);
    h.timeline.position = 0;
}

// Stops processing before deactivating, the reverse of resume.
void ClapPluginHost::suspend()
{
    Impl& h = *impl_;
    if (!h.active) return;
    if (h.processing) h.plugin->stopProcessing(h.plugin);
    h.plugin->deactivate(h.plugin);
    h.active = h.processing = false;
}

// Closes the editor, suspends, destroys the plug-in and deinits the entry, in that order. Each
// step checks its own flag or pointer, so a second call finds nothing left to do.
void ClapPluginHost::close()
{
    Impl& h = *impl_;
    closeEditor();
    suspend();
    if (h.plugin) h.plugin->destroy(h.plugin);
    h.plugin = nullptr;
    h.params = nullptr;
    h.gui = nullptr;
    if (h.entry && h.entry->deinit) h.entry->deinit();
    h.entry = nullptr;
}

// Does nothing unless processing. It sends one input port and one output port, with channel counts
// taken from the plug-in's first ports, so the caller's arrays must hold that many channels of
// frames samples each.
void ClapPluginHost::process(float** inputs, float** outputs, int frames)
{
    Impl& h = *impl_;
    if (!h.processing || frames < 0) return;
    AudioBuffer in{inputs, nullptr, static_cast<uint32_t>(inputCount()), 0, 0};
    AudioBuffer out{outputs, nullptr, static_cast<uint32_t>(outputCount()), 0, 0};
    TransportEvent transport{};
    transport.header = {sizeof transport, 0, kCoreEventSpace, kEventTransport, 0};
    // Transport is sent only when a tempo is known. The beat position is scaled by
    // kFixedPointFactor and rounded, and the time signature is always 4/4.
    if (h.timeline.hasTempo()) {
        transport.flags = kTransportHasTempo | kTransportIsPlaying | kTransportHasBeatsTimeline;
        transport.tempo = h.timeline.tempo;
        const double beats = h.timeline.beats();
        transport.songPositionBeats =
            static_cast<int64_t>(std::llround(beats * static_cast<double>(kFixedPointFactor)));
        transport.timeSignatureNumerator = 4;
        transport.timeSignatureDenominator = 4;
    }
    // Cleared before Heard is made; Heard's destructor runs when this function returns, which
    // moves the block's edits into edits and shown.
    h.blockEdits.clear();
    Impl::Heard heard{&h};
    Process p{};
    p.steadyTime = h.timeline.position;
    p.framesCount = static_cast<uint32_t>(frames);
    p.transport = h.timeline.hasTempo() ? &transport : nullptr;
    p.audioInputs = &in;
    p.audioOutputs = &out;
    p.audioInputsCount = p.audioOutputsCount = 1;
    p.inEvents = &h.pending.list;
    p.outEvents = &heard.list;
    watchProcessing(true);
    h.plugin->process(h.plugin, &p);
    watchProcessing(false);
    // The queued values were used by this block, and the position advances by the block's frames
    // for the next steadyTime.
    h.pending.values.clear();
    h.timeline.position += frames;
}

// Capped at INT32_MAX so the conversion to int cannot wrap.
int ClapPluginHost::latency()
{
    const Impl& h = *impl_;
    return h.latencyExtension ? static_cast<int>(std::min<uint32_t>(h.latencyExtension->get(h.plugin), INT32_MAX)) : 0;
}

// Given as the plug-in reports it; describe treats INT32_MAX and above as an endless tail.
uint32_t ClapPluginHost::tail() const
{
    const Impl& h = *impl_;
    return h.tailExtension ? h.tailExtension->get(h.plugin) : 0;
}

// Only the platform's window api in embedded (not floating) form counts.
bool ClapPluginHost::hasEditor()
{
    const Impl& h = *impl_;
    return h.gui && h.gui->isApiSupported(h.plugin, kWindowApiHere, false);
}

namespace {

// Creates the gui once and remembers success; after a failed create, guiCreated stays false, so
// the next call tries again.
bool createGui(ClapPluginHost::Impl& h)
{
    if (!h.guiCreated) h.guiCreated = h.gui && h.gui->create(h.plugin, kWindowApiHere, false);
    return h.guiCreated;
}

}  // namespace

bool ClapPluginHost::editorSize(int& width, int& height)
{
    Impl& h = *impl_;
    uint32_t w = 0, hgt = 0;
    // Zero width or height is treated as failure, just like a failed getSize.
    if (!hasEditor() || !createGui(h) || !h.gui->getSize(h.plugin, &w, &hgt) || w == 0 || hgt == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(hgt);
    return true;
}

bool ClapPluginHost::setEditorScale(float scale)
{
    Impl& h = *impl_;
    return hasEditor() && createGui(h) && h.gui->setScale(h.plugin, scale);
}

// The parent is passed as a window handle on Windows and as an X11 window id elsewhere. show is
// called only when setParent succeeds.
bool ClapPluginHost::openEditor(void* parent)
{
    Impl& h = *impl_;
    if (!hasEditor() || !createGui(h)) return false;
    Window window{};
    window.api = kWindowApiHere;
#if defined(_WIN32)
    window.win32 = parent;
#else
    window.x11 = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent));
#endif
    return h.gui->setParent(h.plugin, &window) && h.gui->show(h.plugin);
}

// Iterates over copies of timers and descriptors, so the plug-in can register or unregister from
// inside a callback. poll with a zero timeout never blocks.
void ClapPluginHost::idleEditor()
{
    Impl& h = *impl_;
    if (h.timerCalls)
        for (Id timer : std::vector<Id>(h.timers)) h.timerCalls->onTimer(h.plugin, timer);
#if !defined(_WIN32)
    if (h.descriptorCalls)
        for (int fd : std::vector<int>(h.descriptors)) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 0) > 0) h.descriptorCalls->onFd(h.plugin, fd, kFdRead);
        }
#endif
    // The plug-in's edits wait for a flush: outside a block, here.
    if (!h.active) {
        Impl::Events none;
        h.flushValues(none);
    }
}

// Destroys the gui only when one was created, and clears the flag so a repeat call does nothing.
void ClapPluginHost::closeEditor()
{
    Impl& h = *impl_;
    if (!h.guiCreated) return;
    h.gui->destroy(h.plugin);
    h.guiCreated = false;
}

void ClapPluginHost::setLog(std::ostream* log) { impl_->log = log; }

void ClapPluginHost::printRequestSummary(std::ostream& out) const { printNamedRequests(out, impl_->requests); }

// Names never requested give 0.
int ClapPluginHost::requestCount(const std::string& name) const
{
    const auto found = impl_->requests.find(name);
    return found == impl_->requests.end() ? 0 : found->second;
}

// Prints nothing without a plug-in descriptor. The remote pages are listed after the extensions,
// one line each.
void ClapPluginHost::describe(std::ostream& out)
{
    const Impl& h = *impl_;
    const PluginDescriptor* d = h.plugin ? h.plugin->descriptor : nullptr;
    if (!d) return;
    auto text = [](const char* s) { return s ? s : ""; };
    out << "Format: CLAP " << h.entry->clapVersion.major << "." << h.entry->clapVersion.minor << "."
        << h.entry->clapVersion.revision << "\n"
        << "Id: " << text(d->id) << "\nName: " << text(d->name) << "\nVendor: " << text(d->vendor)
        << "\nVersion: " << text(d->version) << "\nURL: " << text(d->url) << "\nDescription: " << text(d->description)
        << "\nFeatures:";
    for (const char* const* f = d->features; f && *f; ++f) out << " " << *f;
    out << "\nAudio ports: " << inputCount() << " in, " << outputCount() << " out"
        << "\nLatency: " << latency() << " frames"
        << "\nTail: " << (tail() >= static_cast<uint32_t>(INT32_MAX) ? std::string("endless") : std::to_string(tail()))
        << "\nExtensions:" << (h.params ? " params" : "") << (h.state ? " state" : "") << (h.gui ? " gui" : "")
        << (h.timerCalls ? " timer-support" : "") << (h.descriptorCalls ? " posix-fd-support" : "")
        << (h.remoteControls ? " remote-controls" : "") << "\n";
    for (const RemotePage& page : remotePages()) {
        out << "Remote controls \"" << page.name << "\":";
        for (uint32_t id : page.ids) out << " #" << id;
        out << "\n";
    }
}

// As a host's browser indexes them: every provider of the module's preset
// factory (under the stable id, else the draft's), each location it declares
// where the presets are the plug-in's own; the names and load keys of those.
std::vector<ClapPluginHost::Preset> ClapPluginHost::presets() const
{
    const Impl& h = *impl_;
    std::vector<Preset> found;
    if (!h.entry || !h.entry->getFactory) return found;
    const auto* factory = static_cast<const PresetDiscoveryFactory*>(h.entry->getFactory(kPresetDiscoveryFactoryId));
    if (!factory)
        factory = static_cast<const PresetDiscoveryFactory*>(h.entry->getFactory(kPresetDiscoveryFactoryIdDraft));
    // Each factory function is checked before use, and nothing is returned when any of them is
    // missing.
    if (!factory || !factory->count || !factory->getDescriptor || !factory->create) return found;
    // Shared context for the indexer and receiver callbacks, which are captureless lambdas and can
    // reach it only through their data pointers.
    struct Indexing
    {
        std::vector<uint32_t> pluginLocations;
        std::vector<Preset>* presets;
        std::string name;
    } indexing{{}, &found, {}};
    PresetIndexer indexer{kVersion,  "parfelle-host", "Haldrane", nullptr, "1",
                          &indexing, nullptr,         nullptr,    nullptr, nullptr};
    // Only locations of the plug-in kind are noted, and only their flags are kept; the callback
    // accepts every location.
    indexer.declareLocation = [](const PresetIndexer* i, const PresetLocation* location) {
        if (location && location->kind == kPresetLocationPlugin)
            static_cast<Indexing*>(i->indexerData)->pluginLocations.push_back(location->flags);
        return true;
    };
    PresetMetadataReceiver receiver{};
    receiver.receiverData = &indexing;
    receiver.beginPreset = [](const PresetMetadataReceiver* r, const char* name, const char* key) {
        auto* in = static_cast<Indexing*>(r->receiverData);
        // Stops at 10000 presets, and the false return tells the provider to stop.
        if (in->presets->size() >= 10000) return false;
        in->presets->push_back({name ? name : "", key ? key : "", {}});
        return true;
    };
    receiver.addFeature = [](const PresetMetadataReceiver* r, const char* feature) {
        auto* in = static_cast<Indexing*>(r->receiverData);
        // A feature applies to the latest preset; a later feature overwrites an earlier one, so
        // category holds the last.
        if (!in->presets->empty() && feature) in->presets->back().category = feature;
    };
    // At most 100 providers are asked.
    for (uint32_t i = 0; i < factory->count(factory) && i < 100; ++i) {
        const PresetProviderDescriptor* d = factory->getDescriptor(factory, i);
        const PresetProvider* provider = d && d->id ? factory->create(factory, &indexer, d->id) : nullptr;
        if (!provider) continue;
        // The location list is reset for each provider. getMetadata is then called once per
        // plug-in location declared during init, so two declared locations mean two calls.
        indexing.pluginLocations.clear();
        if (provider->init && provider->init(provider) && provider->getMetadata)
            for (size_t l = 0; l < indexing.pluginLocations.size(); ++l)
                provider->getMetadata(provider, kPresetLocationPlugin, nullptr, &receiver);
        // Each provider is destroyed before the next is created, including one whose init failed.
        if (provider->destroy) provider->destroy(provider);
    }
    return found;
}

std::vector<std::string> ClapPluginHost::presetNames()
{
    std::vector<std::string> names;
    for (const Preset& preset : presets()) names.push_back(preset.name);
    return names;
}

// Tries the stable preset-load id and then the draft one. It loads the first preset whose name
// matches, using that preset's key.
bool ClapPluginHost::loadPreset(const std::string& name)
{
    Impl& h = *impl_;
    auto find = [&](const char* id) {
        return static_cast<const PluginPresetLoad*>(h.plugin ? h.plugin->getExtension(h.plugin, id) : nullptr);
    };
    const PluginPresetLoad* load = find(kExtPresetLoad);
    if (!load) load = find(kExtPresetLoadDraft);
    if (!load || !load->fromLocation) return false;
    for (const Preset& preset : presets())
        if (preset.name == name)
            return load->fromLocation(h.plugin, kPresetLocationPlugin, nullptr, preset.key.c_str());
    return false;
}

std::vector<ClapPluginHost::RemotePage> ClapPluginHost::remotePages() const
{
    const Impl& h = *impl_;
    std::vector<RemotePage> pages;
    // At most 1000 pages are read.
    const uint32_t count = h.remoteControls && h.remoteControls->count ? h.remoteControls->count(h.plugin) : 0;
    for (uint32_t i = 0; i < count && i < 1000; ++i) {
        RemoteControlsPage page{};
        if (!h.remoteControls->get || !h.remoteControls->get(h.plugin, i, &page)) continue;
        // Forces the page name to end within its array before it is copied into a string.
        page.pageName[kNameSize - 1] = 0;
        RemotePage seen{page.pageName, {}};
        // Empty slots marked kInvalidId are skipped, so a page's ids come out packed together.
        for (Id id : page.paramIds)
            if (id != kInvalidId) seen.ids.push_back(id);
        pages.push_back(seen);
    }
    return pages;
}

bool ClapPluginHost::saveState(std::vector<uint8_t>& state)
{
    Impl& h = *impl_;
    state.clear();
    // Each write takes at most 100 bytes and returns the count, so the plug-in must loop: a
    // 250-byte state arrives as 100, 100 and 50.
    OutputStream stream{&state, [](const OutputStream* s, const void* buffer, uint64_t size) -> int64_t {
                            auto* bytes = static_cast<std::vector<uint8_t>*>(s->context);
                            const auto* from = static_cast<const uint8_t*>(buffer);
                            // A few bytes at a time, as streams may take them.
                            const uint64_t taken = std::min<uint64_t>(size, 100);
                            bytes->insert(bytes->end(), from, from + taken);
                            return static_cast<int64_t>(taken);
                        }};
    return h.state && h.state->save(h.plugin, &stream);
}

bool ClapPluginHost::loadState(const std::vector<uint8_t>& state, size_t readSize)
{
    Impl& h = *impl_;
    struct Reading
    {
        const std::vector<uint8_t>* bytes;
        size_t at;
        size_t most;
    } reading{&state, 0, std::max<size_t>(readSize, 1)};
    InputStream stream{
        &reading, [](const InputStream* s, void* buffer, uint64_t size) -> int64_t {
            auto* r = static_cast<Reading*>(s->context);
            // A few bytes at a time, as streams may give them.
            const size_t n = static_cast<size_t>(std::min<uint64_t>({size, r->most, r->bytes->size() - r->at}));
            if (n > 0) std::memcpy(buffer, r->bytes->data() + r->at, n);
            r->at += n;
            return static_cast<int64_t>(n);
        }};
    return h.state && h.state->load(h.plugin, &stream);
}

// edits spans the whole session, while blockEdits holds only the latest call's edits.
const std::vector<ClapPluginHost::Edit>& ClapPluginHost::edits() const { return impl_->edits; }
const std::vector<ClapPluginHost::Edit>& ClapPluginHost::blockEdits() const { return impl_->blockEdits; }
int ClapPluginHost::timers() const { return static_cast<int>(impl_->timers.size()); }
int ClapPluginHost::descriptors() const { return static_cast<int>(impl_->descriptors.size()); }

}  // namespace host
