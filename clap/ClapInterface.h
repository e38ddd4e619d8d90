// The parts of the CLAP plug-in interface (version 1.x) this project uses,
// written here from the interface's public documentation: the entry and its
// plug-in factory, the plug-in and the host, processing with its audio
// buffers and events, and the extensions for audio ports, parameters, state,
// latency, tail, the editor, timers and file descriptors.
//
// Every structure is a plain C layout shared with the host, so member order
// and types are the interface's; functions use the C calling convention
// (cdecl on 32-bit Windows).
#pragma once

#include <cstdint>

#if defined(_WIN32)
// Elsewhere the platform's default convention already is the C one, so the macro is empty.
#define CLAP_CALL __cdecl
#else
#define CLAP_CALL
#endif

namespace clap {

extern "C" {

// Only major is compared by compatible. The minor and revision fields are carried but not checked.
struct Version
{
    uint32_t major, minor, revision;
};
// The interface version this module is written against.
constexpr Version kVersion{1, 2, 0};
// A host or plug-in of any 1.x version can talk to another.
inline bool compatible(const Version& v) { return v.major >= 1; }

using Id = uint32_t;
// Marks "no id", for example an unused remote-control slot or a port with no in-place partner.
constexpr Id kInvalidId = UINT32_MAX;

// Room for names and paths the plug-in writes into the host's buffers.
constexpr int kNameSize = 256;
// Sizes ParamInfo's module path, which is longer than a name.
constexpr int kPathSize = 1024;

// ---- the plug-in and the host --------------------------------------------

struct Host;
// Declared ahead so that the function pointers below can take these types.
struct Plugin;
struct Process;

// The strings are read by the host while the descriptor is in use, so they must stay valid for
// that long. ClapEntry returns a reference to one long-lived descriptor.
struct PluginDescriptor
{
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features;  // ends with a null
};

// The host calls every function through this table and passes the table back as plugin. pluginData
// is the plug-in's own pointer, which the host does not read.
struct Plugin
{
    const PluginDescriptor* descriptor;
    void* pluginData;
    bool(CLAP_CALL* init)(const Plugin* plugin);
    void(CLAP_CALL* destroy)(const Plugin* plugin);
    // Each later process call carries between minFrames and maxFrames frames at this sample rate.
    bool(CLAP_CALL* activate)(const Plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void(CLAP_CALL* deactivate)(const Plugin* plugin);
    bool(CLAP_CALL* startProcessing)(const Plugin* plugin);
    void(CLAP_CALL* stopProcessing)(const Plugin* plugin);
    void(CLAP_CALL* reset)(const Plugin* plugin);
    // Returns one of the ProcessStatus values.
    int32_t(CLAP_CALL* process)(const Plugin* plugin, const Process* process);
    const void*(CLAP_CALL* getExtension)(const Plugin* plugin, const char* id);
    // Runs on the main thread in answer to the host's requestCallback.
    void(CLAP_CALL* onMainThread)(const Plugin* plugin);
};

struct Host
{
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Looks up the host's extension tables, such as HostParams or HostGui, by their id strings.
    const void*(CLAP_CALL* getExtension)(const Host* host, const char* id);
    void(CLAP_CALL* requestRestart)(const Host* host);
    void(CLAP_CALL* requestProcess)(const Host* host);
    // Asks the host to call the plug-in's onMainThread later.
    void(CLAP_CALL* requestCallback)(const Host* host);
};

// What getFactory hands out for kPluginFactoryId. ClapEntry's factory reports one plug-in.
struct PluginFactory
{
    uint32_t(CLAP_CALL* getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor*(CLAP_CALL* getPluginDescriptor)(const PluginFactory* factory, uint32_t index);
    const Plugin*(CLAP_CALL* createPlugin)(const PluginFactory* factory, const Host* host, const char* pluginId);
};
constexpr const char* kPluginFactoryId = "clap.plugin-factory";

// What the module exports as clap_entry.
struct PluginEntry
{
    Version clapVersion;
    // Called once with the module's path before any factory is asked for. deinit is the last call.
    bool(CLAP_CALL* init)(const char* pluginPath);
    void(CLAP_CALL* deinit)();
    const void*(CLAP_CALL* getFactory)(const char* factoryId);
};

// ---- processing ------------------------------------------------------------

enum ProcessStatus : int32_t
{
    // Zero means error, so a zero-filled status reads as failure.
    kProcessError = 0,
    kProcessContinue = 1,
    kProcessContinueIfNotQuiet = 2,
    // kProcessTail leaves the decision on when to stop to the tail extension. kProcessSleep lets
    // the host stop calling until input or events arrive.
    kProcessTail = 3,
    kProcessSleep = 4,
};

struct AudioBuffer
{
    // Per-channel arrays of framesCount samples. The host fills the one that matches the port's
    // sample size.
    float** data32;
    double** data64;
    uint32_t channelCount;
    uint32_t latency;
    // Bit n set means channel n holds one value through the whole block.
    uint64_t constantMask;
};

struct EventHeader
{
    uint32_t size;  // of the whole event
    uint32_t time;  // frame within the block
    // The types below are only meaningful when spaceId is kCoreEventSpace.
    uint16_t spaceId;
    uint16_t type;
    uint32_t flags;
};
constexpr uint16_t kCoreEventSpace = 0;
enum EventFlags : uint32_t
{
    kEventIsLive = 1u << 0,
    kEventDontRecord = 1u << 1,
};
enum EventType : uint16_t
{
    // Only these core event types are named here. Events of other types are skipped by reading
    // header.size.
    kEventParamValue = 5,
    kEventParamMod = 6,
    kEventParamGestureBegin = 7,
    kEventParamGestureEnd = 8,
    kEventTransport = 9,
};

// value is in the parameter's own range from ParamInfo. noteId, portIndex, channel and key of -1
// mean "any".
struct ParamValueEvent
{
    EventHeader header;
    Id paramId;
    // Echoes the cookie the plug-in put in that parameter's ParamInfo.
    void* cookie;
    int32_t noteId;
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double value;
};

// Sent with type kEventParamGestureBegin or kEventParamGestureEnd around a user's drag of one
// parameter.
struct ParamGestureEvent
{
    EventHeader header;
    Id paramId;
};

// Each "Has" flag marks which of TransportEvent's fields hold valid values.
enum TransportFlags : uint32_t
{
    kTransportHasTempo = 1u << 0,
    kTransportHasBeatsTimeline = 1u << 1,
    kTransportHasSecondsTimeline = 1u << 2,
    kTransportHasTimeSignature = 1u << 3,
    kTransportIsPlaying = 1u << 4,
    kTransportIsRecording = 1u << 5,
    kTransportIsLoopActive = 1u << 6,
    kTransportIsWithinPreRoll = 1u << 7,
};
// Positions are fixed point: the value times 2^31.
constexpr int64_t kFixedPointFactor = int64_t{1} << 31;

struct TransportEvent
{
    EventHeader header;
    uint32_t flags;
    // Fixed point by kFixedPointFactor: 2.5 beats is stored as 2.5 × 2147483648 = 5368709120.
    int64_t songPositionBeats;
    int64_t songPositionSeconds;
    // Beats per minute, valid only when kTransportHasTempo is set.
    double tempo;
    double tempoIncrement;
    int64_t loopStartBeats;
    int64_t loopEndBeats;
    int64_t loopStartSeconds;
    int64_t loopEndSeconds;
    // The beat position of the current bar's start, in the same fixed point.
    int64_t barStart;
    int32_t barNumber;
    uint16_t timeSignatureNumerator;
    uint16_t timeSignatureDenominator;
};

// Events come ordered by time. get takes indices from 0 to size() - 1.
struct InputEvents
{
    void* context;
    uint32_t(CLAP_CALL* size)(const InputEvents* list);
    const EventHeader*(CLAP_CALL* get)(const InputEvents* list, uint32_t index);
};

struct OutputEvents
{
    void* context;
    // The host copies the event. false means the list could not take it.
    bool(CLAP_CALL* tryPush)(const OutputEvents* list, const EventHeader* event);
};

// transport may be null when the host has no transport to give.
struct Process
{
    // -1 when the host keeps no steady sample counter.
    int64_t steadyTime;
    uint32_t framesCount;
    const TransportEvent* transport;
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    uint32_t audioInputsCount;
    uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// ---- extensions ------------------------------------------------------------

constexpr const char* kExtAudioPorts = "clap.audio-ports";
// The port type string for two-channel ports.
constexpr const char* kPortStereo = "stereo";
enum AudioPortFlags : uint32_t
{
    kAudioPortIsMain = 1u << 0,
};
struct AudioPortInfo
{
    Id id;
    char name[kNameSize];
    uint32_t flags;
    uint32_t channelCount;
    const char* portType;
    // kInvalidId when the port shares no buffer with an output.
    Id inPlacePair;
};
struct PluginAudioPorts
{
    uint32_t(CLAP_CALL* count)(const Plugin* plugin, bool isInput);
    bool(CLAP_CALL* get)(const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

constexpr const char* kExtParams = "clap.params";
enum ParamFlags : uint32_t
{
    // Stepped parameters take whole values only. Enum adds that each value names a choice.
    kParamIsStepped = 1u << 0,
    kParamIsPeriodic = 1u << 1,
    kParamIsHidden = 1u << 2,
    kParamIsReadOnly = 1u << 3,
    kParamIsBypass = 1u << 4,
    kParamIsAutomatable = 1u << 5,
    kParamIsModulatable = 1u << 10,
    kParamRequiresProcess = 1u << 15,
    kParamIsEnum = 1u << 16,
};
struct ParamInfo
{
    Id id;
    uint32_t flags;
    void* cookie;
    char name[kNameSize];
    // A group path with "/" between levels, which hosts show as folders.
    char module[kPathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};
struct PluginParams
{
    uint32_t(CLAP_CALL* count)(const Plugin* plugin);
    bool(CLAP_CALL* getInfo)(const Plugin* plugin, uint32_t index, ParamInfo* info);
    // Writes the parameter's current value in its own units, not normalised.
    bool(CLAP_CALL* getValue)(const Plugin* plugin, Id id, double* value);
    bool(CLAP_CALL* valueToText)(const Plugin* plugin, Id id, double value, char* text, uint32_t capacity);
    bool(CLAP_CALL* textToValue)(const Plugin* plugin, Id id, const char* text, double* value);
    // Applies parameter events while the plug-in is not processing. Changes it makes go to out.
    void(CLAP_CALL* flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};
enum ParamRescanFlags : uint32_t
{
    // Flags for rescan telling the host what to reread. kParamRescanAll also covers the parameter
    // count and ids.
    kParamRescanValues = 1u << 0,
    kParamRescanText = 1u << 1,
    kParamRescanInfo = 1u << 2,
    kParamRescanAll = 1u << 3,
};
struct HostParams
{
    void(CLAP_CALL* rescan)(const Host* host, uint32_t flags);
    void(CLAP_CALL* clear)(const Host* host, Id id, uint32_t flags);
    // Asks the host to call the plug-in's flush soon.
    void(CLAP_CALL* requestFlush)(const Host* host);
};

// Pages of up to eight parameters for a host's hardware-style controls.
constexpr const char* kExtRemoteControls = "clap.remote-controls/2";
constexpr const char* kExtRemoteControlsDraft = "clap.remote-controls.draft/2";
constexpr int kRemoteControlsPerPage = 8;
struct RemoteControlsPage
{
    char sectionName[kNameSize];
    Id pageId;
    char pageName[kNameSize];
    // Up to eight ids per page, filled in order.
    Id paramIds[kRemoteControlsPerPage];  // kInvalidId where a control is unused
    // True when the page belongs to the loaded preset rather than the plug-in.
    bool isForPreset;
};
struct PluginRemoteControls
{
    uint32_t(CLAP_CALL* count)(const Plugin* plugin);
    bool(CLAP_CALL* get)(const Plugin* plugin, uint32_t pageIndex, RemoteControlsPage* page);
};

// Factory presets: found by a host's browser through the preset-discovery
// factory, loaded by the plug-in's preset-load extension.
constexpr const char* kPresetDiscoveryFactoryId = "clap.preset-discovery-factory/2";
constexpr const char* kPresetDiscoveryFactoryIdDraft = "clap.preset-discovery-factory/draft-2";
constexpr uint32_t kPresetLocationFile = 0;
// A location of this kind is a name only. The presets come from the plug-in itself.
constexpr uint32_t kPresetLocationPlugin = 1;  // presets the plug-in holds itself: no location
// Marks presets shipped with the product rather than made by the user.
constexpr uint32_t kPresetIsFactoryContent = 1u << 0;
struct UniversalPluginId
{
    const char* abi;  // "clap"
    const char* id;
};
struct PresetMetadataReceiver
{
    void* receiverData;
    void(CLAP_CALL* onError)(const PresetMetadataReceiver* receiver, int32_t osError, const char* message);
    // Starts one preset's metadata. The calls that follow until the next beginPreset describe it.
    // loadKey picks it within its location.
    bool(CLAP_CALL* beginPreset)(const PresetMetadataReceiver* receiver, const char* name, const char* loadKey);
    void(CLAP_CALL* addPluginId)(const PresetMetadataReceiver* receiver, const UniversalPluginId* pluginId);
    void(CLAP_CALL* setSoundpackId)(const PresetMetadataReceiver* receiver, const char* soundpackId);
    void(CLAP_CALL* setFlags)(const PresetMetadataReceiver* receiver, uint32_t flags);
    void(CLAP_CALL* addCreator)(const PresetMetadataReceiver* receiver, const char* creator);
    void(CLAP_CALL* setDescription)(const PresetMetadataReceiver* receiver, const char* description);
    // Times in seconds since the Unix epoch, 0 where unknown.
    void(CLAP_CALL* setTimestamps)(const PresetMetadataReceiver* receiver, uint64_t created, uint64_t modified);
    void(CLAP_CALL* addFeature)(const PresetMetadataReceiver* receiver, const char* feature);
    void(CLAP_CALL* addExtraInfo)(const PresetMetadataReceiver* receiver, const char* key, const char* value);
};
struct PresetFiletype
{
    const char* name;
    const char* description;
    const char* fileExtension;
};
struct PresetLocation
{
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;  // null for kPresetLocationPlugin
};
struct PresetSoundpack;
struct PresetProviderDescriptor
{
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
};
// Made by the discovery factory for one indexer. getMetadata reports every preset at one location
// through the receiver.
struct PresetProvider
{
    const PresetProviderDescriptor* desc;
    void* providerData;
    bool(CLAP_CALL* init)(const PresetProvider* provider);
    void(CLAP_CALL* destroy)(const PresetProvider* provider);
    bool(CLAP_CALL* getMetadata)(const PresetProvider* provider, uint32_t locationKind, const char* location,
                                 const PresetMetadataReceiver* receiver);
    const void*(CLAP_CALL* getExtension)(const PresetProvider* provider, const char* id);
};
struct PresetIndexer
{
    Version clapVersion;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexerData;
    bool(CLAP_CALL* declareFiletype)(const PresetIndexer* indexer, const PresetFiletype* filetype);
    // The provider declares where its presets live. The host later passes each location back to
    // getMetadata.
    bool(CLAP_CALL* declareLocation)(const PresetIndexer* indexer, const PresetLocation* location);
    bool(CLAP_CALL* declareSoundpack)(const PresetIndexer* indexer, const PresetSoundpack* soundpack);
    const void*(CLAP_CALL* getExtension)(const PresetIndexer* indexer, const char* id);
};
struct PresetDiscoveryFactory
{
    uint32_t(CLAP_CALL* count)(const PresetDiscoveryFactory* factory);
    const PresetProviderDescriptor*(CLAP_CALL* getDescriptor)(const PresetDiscoveryFactory* factory, uint32_t index);
    // providerId names one descriptor from getDescriptor. The provider keeps the indexer for its
    // later calls.
    const PresetProvider*(CLAP_CALL* create)(const PresetDiscoveryFactory* factory, const PresetIndexer* indexer,
                                             const char* providerId);
};
constexpr const char* kExtPresetLoad = "clap.preset-load/2";
constexpr const char* kExtPresetLoadDraft = "clap.preset-load.draft/2";
struct PluginPresetLoad
{
    // Receives a locationKind, location and loadKey that getMetadata reported earlier. The plug-in
    // reports the outcome through HostPresetLoad.
    bool(CLAP_CALL* fromLocation)(const Plugin* plugin, uint32_t locationKind, const char* location,
                                  const char* loadKey);
};
struct HostPresetLoad
{
    void(CLAP_CALL* onError)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey,
                             int32_t osError, const char* message);
    void(CLAP_CALL* loaded)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey);
};

struct InputStream
{
    void* context;
    // Returns the bytes read, 0 at the end and a negative number on error. One call may return
    // fewer than size.
    int64_t(CLAP_CALL* read)(const InputStream* stream, void* buffer, uint64_t size);
};
struct OutputStream
{
    void* context;
    // May write fewer than size bytes, so a caller loops. A negative number is an error.
    int64_t(CLAP_CALL* write)(const OutputStream* stream, const void* buffer, uint64_t size);
};

constexpr const char* kExtState = "clap.state";
struct PluginState
{
    // save writes the whole state and load reads one back, both through the streams above.
    bool(CLAP_CALL* save)(const Plugin* plugin, const OutputStream* stream);
    bool(CLAP_CALL* load)(const Plugin* plugin, const InputStream* stream);
};
struct HostState
{
    // Tells the host the state changed, so the session needs saving.
    void(CLAP_CALL* markDirty)(const Host* host);
};

constexpr const char* kExtLatency = "clap.latency";
struct PluginLatency
{
    // In frames. The host may ask again after requestRestart.
    uint32_t(CLAP_CALL* get)(const Plugin* plugin);
};

// A tail of INT32_MAX frames or more is an endless one.
constexpr const char* kExtTail = "clap.tail";
struct PluginTail
{
    // Counts frames of output that follow silent input. kExtTail's note covers the endless case.
    uint32_t(CLAP_CALL* get)(const Plugin* plugin);
};

constexpr const char* kExtGui = "clap.gui";
constexpr const char* kWindowApiWin32 = "win32";
constexpr const char* kWindowApiX11 = "x11";
// The one this system embeds windows with.
#if defined(_WIN32)
constexpr const char* kWindowApiHere = kWindowApiWin32;
#else
// X11 anywhere but Windows.
constexpr const char* kWindowApiHere = kWindowApiX11;
#endif
struct Window
{
    const char* api;
    // Only the member that matches api is valid.
    union
    {
        void* win32;        // an HWND
        unsigned long x11;  // an X Window
        void* pointer;
    };
};
struct GuiResizeHints
{
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    uint32_t aspectRatioWidth;
    uint32_t aspectRatioHeight;
};
struct PluginGui
{
    bool(CLAP_CALL* isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool(CLAP_CALL* getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool(CLAP_CALL* create)(const Plugin* plugin, const char* api, bool isFloating);
    void(CLAP_CALL* destroy)(const Plugin* plugin);
    // The factor the host's display uses, for example 2 on a doubled-density screen.
    bool(CLAP_CALL* setScale)(const Plugin* plugin, double scale);
    bool(CLAP_CALL* getSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAP_CALL* canResize)(const Plugin* plugin);
    bool(CLAP_CALL* getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    // Turns a requested size into the nearest one the editor accepts, changing the values in
    // place.
    bool(CLAP_CALL* adjustSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool(CLAP_CALL* setSize)(const Plugin* plugin, uint32_t width, uint32_t height);
    // Embeds the editor in the host's window. A floating editor uses setTransient instead.
    bool(CLAP_CALL* setParent)(const Plugin* plugin, const Window* window);
    bool(CLAP_CALL* setTransient)(const Plugin* plugin, const Window* window);
    void(CLAP_CALL* suggestTitle)(const Plugin* plugin, const char* title);
    bool(CLAP_CALL* show)(const Plugin* plugin);
    bool(CLAP_CALL* hide)(const Plugin* plugin);
};
struct HostGui
{
    void(CLAP_CALL* resizeHintsChanged)(const Host* host);
    bool(CLAP_CALL* requestResize)(const Host* host, uint32_t width, uint32_t height);
    bool(CLAP_CALL* requestShow)(const Host* host);
    bool(CLAP_CALL* requestHide)(const Host* host);
    // wasDestroyed says whether the host also needs the editor destroyed.
    void(CLAP_CALL* closed)(const Host* host, bool wasDestroyed);
};

constexpr const char* kExtTimerSupport = "clap.timer-support";
struct PluginTimerSupport
{
    void(CLAP_CALL* onTimer)(const Plugin* plugin, Id timerId);
};
struct HostTimerSupport
{
    // Writes the new timer's id. onTimer later receives that id once per period.
    bool(CLAP_CALL* registerTimer)(const Host* host, uint32_t periodMilliseconds, Id* timerId);
    bool(CLAP_CALL* unregisterTimer)(const Host* host, Id timerId);
};

constexpr const char* kExtPosixFdSupport = "clap.posix-fd-support";
enum PosixFdFlags : uint32_t
{
    kFdRead = 1u << 0,
    kFdWrite = 1u << 1,
    // kFdError reports a failure on the descriptor rather than readiness.
    kFdError = 1u << 2,
};
struct PluginPosixFdSupport
{
    // Called on the main thread with the flags that are ready for a registered descriptor.
    void(CLAP_CALL* onFd)(const Plugin* plugin, int fd, uint32_t flags);
};
struct HostPosixFdSupport
{
    bool(CLAP_CALL* registerFd)(const Host* host, int fd, uint32_t flags);
    // Changes which of read and write the host waits on for a descriptor it already watches.
    bool(CLAP_CALL* modifyFd)(const Host* host, int fd, uint32_t flags);
    bool(CLAP_CALL* unregisterFd)(const Host* host, int fd);
};

}  // extern "C"

}  // namespace clap
