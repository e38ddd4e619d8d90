/*
 * Loads a VST3 plug-in from a bundle folder or a single module file, takes the factory's first
 * audio effect class, and drives its component, processor and controller as a host does. The
 * host-side objects the plug-in talks back through (a memory stream, parameter change lists, a
 * component handler, an editor frame with a run loop, an application) are built here with
 * reference counts that do nothing, and all of them live inside Impl for the host's whole life. A
 * value the host sets reaches the controller at once and goes into a pending change list, which
 * the next process call hands to the processor and then clears; the changes the plug-in reports
 * back are gathered into outputChanges and logged. load must come first; resume passes the
 * timeline's rate and block size to the processor, and close tears down the view, processing,
 * controller, component, factory and module in that order.
 */
#include "host/Vst3PluginHost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>

#include "platform/DynamicModule.h"
#include "vst3/Vst3Interface.h"

namespace host {

using namespace vst3;

namespace {

#if defined(_WIN32)
#if defined(_WIN64)
// The folder under a bundle's Contents where moduleFile looks for this build's binary;
// kModuleSuffix is that binary's file ending.
constexpr const char* kArchitecture = "x86_64-win";
#else
constexpr const char* kArchitecture = "x86-win";
#endif
constexpr const char* kModuleSuffix = ".vst3";
// The window type openEditor asks the view to support and attaches with, so the parent handed to
// openEditor must be of this kind.
constexpr const char* kPlatformType = kPlatformHwnd;
#else
constexpr const char* kArchitecture = "x86_64-linux";
constexpr const char* kModuleSuffix = ".so";
constexpr const char* kPlatformType = kPlatformX11;
#endif

using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();
using InitDllProc = bool(VST3_API*)();

// True only when at least one byte can be read, so an empty file counts as absent, just as a
// folder does.
bool fileExists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // A folder opens for reading on some systems; it cannot be read.
    char byte;
    const bool readable = std::fread(&byte, 1, 1, file) == 1;
    std::fclose(file);
    return readable;
}

// Narrows UTF-16 text, stopping at the first zero or after size characters; any character of 128
// or more becomes '?', so "é" gives "?".
std::string ascii(const char16* text, int size = 128)
{
    std::string out;
    for (int i = 0; i < size && text[i]; ++i) out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Splits the 16 id bytes into four words and lets formatUid write them as 32 characters plus the
// terminator.
std::string uidText(const uint8_t* bytes)
{
    uint32_t words[4];
    Uid::wordsOf(bytes, words);
    char text[33];
    formatUid(words[0], words[1], words[2], words[3], text);
    return text;
}

// Names the common result codes for logs; any other code is printed as "error" followed by its
// number.
std::string resultText(tresult result)
{
    if (result == kResultOk) return "ok";
    if (result == kResultFalse) return "false";
    if (result == kNoInterface) return "no interface";
    if (result == kInvalidArgument) return "invalid argument";
    if (result == kNotImplemented) return "not implemented";
    return "error " + std::to_string(result);
}

// Host objects live as long as the host: their reference counts change nothing.
#define VST3_HOST_OBJECT(Interface)                                                                          \
    tresult VST3_API queryInterface(const TUID iid, void** object) override                                  \
    {                                                                                                        \
        if (!object) return kInvalidArgument;                                                                \
        *object = FUnknown::iid.is(iid) || Interface::iid.is(iid) ? static_cast<Interface*>(this) : nullptr; \
        return *object ? kResultOk : kNoInterface;                                                           \
    }                                                                                                        \
    uint32_t VST3_API addRef() override { return 1; }                                                        \
    uint32_t VST3_API release() override { return 1; }

// A growable in-memory stream for getState and setState. A seek may move position past the end: a
// read there then gives 0 bytes, and a write first fills the gap with zero bytes through resize.
class MemoryStream final : public IBStream
{
public:
    VST3_HOST_OBJECT(IBStream)
    std::vector<uint8_t> data;
    int64_t position = 0;
    // The most a read gives, as a stream from a slow source does.
    int64_t readSize = INT32_MAX;

    tresult VST3_API read(void* buffer, int32_t bytes, int32_t* bytesRead) override
    {
        if (!buffer || bytes < 0) return kInvalidArgument;
        // Clamped at zero so that a position past the end leaves nothing to read instead of a
        // negative count.
        const int64_t available = std::max<int64_t>(0, static_cast<int64_t>(data.size()) - position);
        // Takes the smallest of the request, the bytes left and readSize: asking for 100 with 30
        // left and readSize 16 gives 16. Running out is not an error: the result stays kResultOk
        // and bytesRead reports 0.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>({bytes, available, readSize}));
        if (n > 0) std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
        position += n;
        if (bytesRead) *bytesRead = n;
        return kResultOk;
    }
    tresult VST3_API write(void* buffer, int32_t bytes, int32_t* bytesWritten) override
    {
        if (!buffer || bytes < 0) return kInvalidArgument;
        // A write that reaches past the end grows the buffer first, so writing 8 bytes at position
        // 4 of a 6-byte stream leaves 12 bytes.
        if (static_cast<size_t>(position) + static_cast<size_t>(bytes) > data.size())
            data.resize(static_cast<size_t>(position) + static_cast<size_t>(bytes));
        std::memcpy(data.data() + position, buffer, static_cast<size_t>(bytes));
        position += bytes;
        if (bytesWritten) *bytesWritten = bytes;
        return kResultOk;
    }
    tresult VST3_API seek(int64_t to, int32_t mode, int64_t* result) override
    {
        // The base is worked out before the mode is checked; an unknown mode is then refused on
        // the next line. With 10 bytes, kSeekEnd and -4 put position at 6.
        const int64_t base = mode == kSeekSet ? 0 : mode == kSeekCur ? position : static_cast<int64_t>(data.size());
        if (mode < kSeekSet || mode > kSeekEnd || base + to < 0) return kInvalidArgument;
        position = base + to;
        if (result) *result = position;
        return kResultOk;
    }
    tresult VST3_API tell(int64_t* at) override
    {
        if (!at) return kInvalidArgument;
        *at = position;
        return kResultOk;
    }
};

// One parameter's points within a block.
class ValueQueue final : public IParamValueQueue
{
public:
    // Holds at most 64 points in a fixed array, so adding a point never allocates.
    VST3_HOST_OBJECT(IParamValueQueue)
    static constexpr int kMostPoints = 64;
    ParamID id = 0;
    int count = 0;
    std::array<std::pair<int32_t, ParamValue>, kMostPoints> points{};

    ParamID VST3_API getParameterId() override { return id; }
    int32_t VST3_API getPointCount() override { return count; }
    tresult VST3_API getPoint(int32_t index, int32_t& offset, ParamValue& value) override
    {
        if (index < 0 || index >= count) return kInvalidArgument;
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    tresult VST3_API addPoint(int32_t offset, ParamValue value, int32_t& index) override
    {
        // A full queue refuses the point with kResultFalse and leaves index untouched.
        if (count == kMostPoints) return kResultFalse;
        index = count;
        points[static_cast<size_t>(count++)] = {offset, value};
        return kResultOk;
    }
};

// The changes of one block, both ways; room for every parameter.
class ParameterChanges final : public IParameterChanges
{
public:
    // All 1024 queues are made at construction and clear only resets count, so the queues are
    // reused and adding a parameter's queue never allocates.
    VST3_HOST_OBJECT(IParameterChanges)
    static constexpr int kMostQueues = 1024;
    std::vector<ValueQueue> queues = std::vector<ValueQueue>(kMostQueues);
    int count = 0;

    int32_t VST3_API getParameterCount() override { return count; }
    IParamValueQueue* VST3_API getParameterData(int32_t index) override
    {
        return index >= 0 && index < count ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    IParamValueQueue* VST3_API addParameterData(const ParamID& id, int32_t& index) override
    {
        // A repeated id gets back its existing queue, so each parameter has at most one queue per
        // block.
        for (int i = 0; i < count; ++i)
            if (queues[static_cast<size_t>(i)].id == id) {
                index = i;
                return &queues[static_cast<size_t>(i)];
            }
        if (count == kMostQueues) return nullptr;
        index = count;
        ValueQueue& queue = queues[static_cast<size_t>(count++)];
        queue.id = id;
        // A reused slot can still hold the points of an earlier block; resetting count here drops
        // them.
        queue.count = 0;
        return &queue;
    }
    // The host's own change, at the block's start after those before it
    // (the last point of a full queue taking each further one).
    void set(ParamID id, ParamValue value)
    {
        // Every point is placed at offset 0, and queued after any points already there for this
        // id.
        int32_t index = 0;
        ValueQueue* queue = static_cast<ValueQueue*>(addParameterData(id, index));
        if (!queue) return;
        // Once 64 points are queued, each further value overwrites the last one, so the latest
        // value set still reaches the processor: a 65th call replaces the 64th value.
        if (queue->count == ValueQueue::kMostPoints)
            queue->points[ValueQueue::kMostPoints - 1] = {0, value};
        else
            queue->addPoint(0, value, index);
    }
    void clear() { count = 0; }
};

}  // namespace

struct Vst3PluginHost::Impl
{
    // What the plug-in asks of the host, counted and logged.
    void request(const std::string& name, const std::string& detail)
    {
        // Every request is counted by name, whether or not a log is set; printRequestSummary
        // reports these counts.
        ++requests[name];
        if (log) *log << "plug-in request: " << name << (detail.empty() ? "" : " (" + detail + ")") << "\n";
    }

    // Records every edit the controller makes in edits, with a letter for its kind: 'b' begin, 'p'
    // perform, 'e' end, 'r' restart, where a restart keeps its flags as the value and 0 as the id.
    class Handler final : public IComponentHandler
    {
    public:
        VST3_HOST_OBJECT(IComponentHandler)
        explicit Handler(Impl& host) : host_(host) {}
        tresult VST3_API beginEdit(ParamID id) override { return edit('b', "beginEdit", id, 0.0); }
        tresult VST3_API performEdit(ParamID id, ParamValue value) override
        {
            return edit('p', "performEdit", id, value);
        }
        tresult VST3_API endEdit(ParamID id) override { return edit('e', "endEdit", id, 0.0); }
        tresult VST3_API restartComponent(int32_t flags) override
        {
            host_.edits.push_back({'r', 0, static_cast<double>(flags)});
            host_.request("restartComponent", "flags " + std::to_string(flags));
            return kResultOk;
        }

    private:
        tresult edit(char kind, const char* name, ParamID id, ParamValue value)
        {
            host_.edits.push_back({kind, id, value});
            char text[64];
            // Only a perform carries a value, so only that kind of edit prints one.
            std::snprintf(text, sizeof text, kind == 'p' ? "parameter %u, value %g" : "parameter %u", id, value);
            host_.request(name, text);
            return kResultOk;
        }
        Impl& host_;
    };

    // The editor's frame and the run loop hosts offer through it.
    class Frame final : public IPlugFrame, public IRunLoop
    {
    public:
        explicit Frame(Impl& host) : host_(host) {}
        tresult VST3_API queryInterface(const TUID iid, void** object) override
        {
            if (!object) return kInvalidArgument;
            *object = nullptr;
            // A request for FUnknown gets the IPlugFrame side; a request for the run loop gets the
            // IRunLoop side, whose pointer differs under multiple inheritance.
            if (FUnknown::iid.is(iid) || IPlugFrame::iid.is(iid)) *object = static_cast<IPlugFrame*>(this);
            if (IRunLoop::iid.is(iid)) *object = static_cast<IRunLoop*>(this);
            return *object ? kResultOk : kNoInterface;
        }
        uint32_t VST3_API addRef() override { return 1; }
        uint32_t VST3_API release() override { return 1; }

        // The window takes the size where the command has one; the view hears
        // its new size as hosts tell it.
        tresult VST3_API resizeView(IPlugView* view, ViewRect* size) override
        {
            host_.request("resizeView", size ? std::to_string(size->right - size->left) + " x " +
                                                   std::to_string(size->bottom - size->top)
                                             : std::string());
            // The view hears its new size only when the owner's window took it; otherwise the view
            // is answered kResultFalse and told nothing.
            if (!view || !size || !host_.resize(size->right - size->left, size->bottom - size->top))
                return kResultFalse;
            view->onSize(size);
            return kResultOk;
        }
        tresult VST3_API registerEventHandler(IEventHandler* handler, int fd) override
        {
            if (!handler) return kInvalidArgument;
            host_.request("registerEventHandler", "descriptor " + std::to_string(fd));
            // The same handler may be registered more than once, with one entry for each
            // descriptor.
            descriptors.push_back({handler, fd});
            return kResultOk;
        }
        tresult VST3_API unregisterEventHandler(IEventHandler* handler) override
        {
            const auto before = descriptors.size();
            // Removes every entry of that handler, and answers kInvalidArgument when it had none.
            descriptors.erase(std::remove_if(descriptors.begin(), descriptors.end(),
                                             [handler](const auto& d) { return d.first == handler; }),
                              descriptors.end());
            return descriptors.size() < before ? kResultOk : kInvalidArgument;
        }
        tresult VST3_API registerTimer(ITimerHandler* handler, uint64_t milliseconds) override
        {
            if (!handler) return kInvalidArgument;
            host_.request("registerTimer", std::to_string(milliseconds) + " ms");
            timers.push_back(handler);
            return kResultOk;
        }
        tresult VST3_API unregisterTimer(ITimerHandler* handler) override
        {
            const auto before = timers.size();
            // Removes every registration of the timer, and answers kInvalidArgument when it was
            // not registered.
            timers.erase(std::remove(timers.begin(), timers.end(), handler), timers.end());
            return timers.size() < before ? kResultOk : kInvalidArgument;
        }

        // This host idles often enough for any timer: every one is due each time.
        void run()
        {
            // Iterates over copies, because a callback may register or unregister handlers, and
            // changing the live vector would invalidate the loop.
            const auto now = timers;
            for (ITimerHandler* timer : now) timer->onTimer();
            const auto watched = descriptors;
            for (const auto& [handler, fd] : watched) handler->onFDIsSet(fd);
        }

        std::vector<ITimerHandler*> timers;
        std::vector<std::pair<IEventHandler*, int>> descriptors;

    private:
        Impl& host_;
    };

    // Gives the plug-in its host name and refuses every createInstance, so the plug-in cannot get
    // any object made by this host.
    class Application final : public IHostApplication
    {
    public:
        VST3_HOST_OBJECT(IHostApplication)
        tresult VST3_API getName(String128 name) override
        {
            copyText(name, "parfelle-host", 128);
            return kResultOk;
        }
        tresult VST3_API createInstance(TUID, TUID, void** object) override
        {
            if (object) *object = nullptr;
            return kResultFalse;
        }
    };

    // handler and frame keep a reference to this Impl, and owner is used so the frame's resize
    // requests reach the host's window.
    explicit Impl(Vst3PluginHost& owner) : handler(*this), frame(*this), owner(owner) {}
    bool resize(int width, int height) { return owner.resizeEditorWindow(width, height); }

    platform::DynamicModule module;
    std::string path;
    std::string modulePath;
    IPluginFactory* factory = nullptr;
    PFactoryInfo factoryInfo{};
    PClassInfo2 classInfo{};
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IUnitInfo* units = nullptr;
    bool separateController = false;
    std::vector<ParameterInfo> parameters;
    ParameterInfo programParameter{};
    bool hasProgramParameter = false;
    ParameterInfo bypassParameter{};
    bool hasBypassParameter = false;
    // -1 while no program list has been found; programs then comes from the program parameter, or
    // stays 0.
    ProgramListID programList = -1;
    int programs = 0;
    int inputs = 0, outputs = 0;

    Timeline timeline;
    // True between resume and suspend; unload reads it to stop processing and deactivate before
    // releasing anything.
    bool resumed = false;
    ParameterChanges pending;
    // Filled by the processor with the changes it reports during a block; cleared before each
    // process call.
    ParameterChanges reported;
    std::vector<Edit> edits;
    std::vector<Edit> outputChanges;
    IPlugView* view = nullptr;
    Handler handler;
    Frame frame;
    Application application;
    std::ostream* log = nullptr;
    std::map<std::string, int> requests;
    Vst3PluginHost& owner;

    // The steps of loading, each false with error set when it fails.
    bool openFactory(std::string& error);
    bool findEffectClass(std::string& error);
    bool createComponent(std::string& error);
    // Buses, parameters and programs, as the plug-in describes them.
    void readLayout();
    void unload();
};

bool Vst3PluginHost::Impl::openFactory(std::string& error)
{
#if defined(_WIN32)
    // The module's entry function is optional; only one that is exported and then fails stops the
    // load.
    if (auto init = reinterpret_cast<InitDllProc>(module.symbol("InitDll")))
        if (!init()) return error = "the plug-in's InitDll failed", false;
#else
    if (auto entry = reinterpret_cast<ModuleEntryProc>(module.symbol("ModuleEntry")))
        if (!entry(module.nativeHandle())) return error = "the plug-in's ModuleEntry failed", false;
#endif
    auto getFactory = reinterpret_cast<GetFactoryProc>(module.symbol("GetPluginFactory"));
    // GetPluginFactory is the one export a VST3 module must have.
    if (!getFactory) return error = "not a VST3 plug-in: " + modulePath + " exports no GetPluginFactory", false;
    factory = getFactory();
    if (!factory) return error = "the plug-in's GetPluginFactory returned no factory", false;
    // The result is not checked; factoryInfo is only used by describe.
    factory->getFactoryInfo(&factoryInfo);
    return true;
}

// The first audio effect class; its second-version description where there is one.
bool Vst3PluginHost::Impl::findEffectClass(std::string& error)
{
    IPluginFactory2* second = nullptr;
    // The second-version interface is optional; without it, or when it fails for a class, the
    // plain description is copied into the fields the two descriptions share.
    factory->queryInterface(IPluginFactory2::iid.bytes, reinterpret_cast<void**>(&second));
    bool found = false;
    // countClasses is asked again on every pass, and the loop stops at the first class whose
    // category is exactly kAudioEffectClass.
    for (int32_t i = 0; i < factory->countClasses() && !found; ++i) {
        PClassInfo2 info{};
        if (!second || second->getClassInfo2(i, &info) != kResultOk) {
            PClassInfo plain{};
            if (factory->getClassInfo(i, &plain) != kResultOk) continue;
            std::memcpy(info.cid, plain.cid, sizeof info.cid);
            info.cardinality = plain.cardinality;
            std::memcpy(info.category, plain.category, sizeof info.category);
            std::memcpy(info.name, plain.name, sizeof info.name);
        }
        found = std::strcmp(info.category, kAudioEffectClass) == 0;
        if (found) classInfo = info;
    }
    // The second-version interface is released here because only its class info was needed.
    if (second) second->release();
    if (!found) error = "the plug-in's factory offers no audio effect";
    return found;
}

// The component with its processor, and its controller: the component
// itself, or a class of its own that hears the component's state.
bool Vst3PluginHost::Impl::createComponent(std::string& error)
{
    // Succeeds only when the factory both answers kResultOk and hands back a non-null object.
    const auto make = [this](const uint8_t* cid, const Uid& iid, void** object) {
        return factory->createInstance(reinterpret_cast<const char*>(cid), reinterpret_cast<const char*>(iid.bytes),
                                       object) == kResultOk &&
               *object;
    };
    if (!make(classInfo.cid, IComponent::iid, reinterpret_cast<void**>(&component)))
        return error = "the plug-in's factory made no component", false;
    // Each step needs the one before it; any failure returns here, and load then unloads whatever
    // was already made.
    if (component->initialize(&application) != kResultOk)
        return error = "the plug-in's component did not initialise", false;
    if (component->queryInterface(IAudioProcessor::iid.bytes, reinterpret_cast<void**>(&processor)) != kResultOk)
        return error = "the plug-in's component processes no audio", false;
    // A component that is also its own controller is used directly; otherwise the controller is a
    // separate class, made, initialised and given the component's state.
    if (component->queryInterface(IEditController::iid.bytes, reinterpret_cast<void**>(&controller)) != kResultOk) {
        TUID id{};
        if (component->getControllerClassId(id) != kResultOk ||
            !make(id, IEditController::iid, reinterpret_cast<void**>(&controller)))
            return error = "the plug-in has no edit controller", false;
        separateController = true;
        if (controller->initialize(&application) != kResultOk)
            return error = "the plug-in's edit controller did not initialise", false;
        MemoryStream state;
        if (component->getState(&state) == kResultOk) {
            // getState left the stream at its end; it is rewound so the controller reads the state
            // from the start.
            state.position = 0;
            controller->setComponentState(&state);
        }
    }
    // Set for both kinds of controller, so every edit reaches the Handler.
    controller->setComponentHandler(&handler);
    return true;
}

void Vst3PluginHost::Impl::readLayout()
{
    BusInfo bus{};
    // Only the first audio bus in each direction is used; a plug-in without one keeps a channel
    // count of 0.
    if (component->getBusCount(kAudio, kInput) > 0 && component->getBusInfo(kAudio, kInput, 0, bus) == kResultOk)
        inputs = bus.channelCount;
    if (component->getBusCount(kAudio, kOutput) > 0 && component->getBusInfo(kAudio, kOutput, 0, bus) == kResultOk)
        outputs = bus.channelCount;

    for (int32_t i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk) continue;
        // The program-change and bypass parameters are kept apart from the list the host exposes,
        // and when several carry the flag the last one wins.
        if (info.flags & ParameterInfo::kIsProgramChange) {
            programParameter = info;
            hasProgramParameter = true;
        } else if (info.flags & ParameterInfo::kIsBypass) {
            bypassParameter = info;
            hasBypassParameter = true;
        } else {
            parameters.push_back(info);
        }
    }
    // Unit info is looked for on the component first, then on the controller.
    if (component->queryInterface(IUnitInfo::iid.bytes, reinterpret_cast<void**>(&units)) != kResultOk)
        controller->queryInterface(IUnitInfo::iid.bytes, reinterpret_cast<void**>(&units));
    ProgramListInfo list{};
    if (units && units->getProgramListCount() > 0 && units->getProgramListInfo(0, list) == kResultOk) {
        programList = list.id;
        programs = list.programCount;
    } else if (hasProgramParameter) {
        // Without a program list, the program parameter's steps set the count: a stepCount of 7
        // gives 8 programs.
        programs = programParameter.stepCount + 1;
    }
}

void Vst3PluginHost::Impl::unload()
{
    // The view goes first, while the controller that made it is still alive.
    if (view) {
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }
    // Processing is stopped before deactivation, and both happen only when resume ran.
    if (resumed && processor) processor->setProcessing(0);
    if (resumed && component) component->setActive(0);
    resumed = false;
    if (controller) controller->setComponentHandler(nullptr);
    if (units) units->release();
    units = nullptr;
    // Only a separate controller is terminated here; a controller that is the component itself is
    // terminated through the component below.
    if (separateController && controller) controller->terminate();
    if (controller) controller->release();
    controller = nullptr;
    if (processor) processor->release();
    processor = nullptr;
    if (component) {
        component->terminate();
        component->release();
    }
    component = nullptr;
    if (factory) factory->release();
    factory = nullptr;
    // The module's exit function runs before the module is unloaded, and after every object it
    // made has been released.
    if (module.isLoaded()) {
#if defined(_WIN32)
        if (auto exitDll = reinterpret_cast<InitDllProc>(module.symbol("ExitDll"))) exitDll();
#else
        if (auto exit = reinterpret_cast<ModuleExitProc>(module.symbol("ModuleExit"))) exit();
#endif
        module.unload();
    }
    // Clears the parameter list and program details that readLayout filled.
    parameters.clear();
    hasProgramParameter = false;
    programs = 0;
}

Vst3PluginHost::Vst3PluginHost() : impl_(std::make_unique<Impl>(*this)) {}

// Closing on destruction releases the plug-in and its module even when the caller never called
// close.
Vst3PluginHost::~Vst3PluginHost() { close(); }

std::string Vst3PluginHost::moduleFile(const std::string& path)
{
    // Trailing slashes are dropped, though never the last character, so a bundle path given with a
    // slash still finds its module.
    std::string bundle = path;
    while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\')) bundle.pop_back();
    const size_t slash = bundle.find_last_of("/\\");
    std::string stem = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    // The last five characters are dropped without being checked, and a name of five characters or
    // fewer is kept whole.
    if (stem.size() > 5) stem.resize(stem.size() - 5);  // ".vst3"
    // For "/p/Fx.vst3/" on Linux this gives "/p/Fx.vst3/Contents/x86_64-linux/Fx.so"; when that
    // cannot be read, the path itself is taken as the module.
    const std::string inside = bundle + "/Contents/" + kArchitecture + "/" + stem + kModuleSuffix;
    return fileExists(inside) ? inside : path;
}

bool Vst3PluginHost::load(const std::string& path, std::string& error)
{
    // Any plug-in already loaded is released first, so one host holds at most one plug-in at a
    // time.
    close();
    Impl& h = *impl_;
    h.path = path;
    h.modulePath = moduleFile(path);
    if (!fileExists(h.modulePath)) {
        error = "cannot open plug-in " + path + ": no such file (nor " + kArchitecture + " module inside it)";
        return false;
    }
    if (!h.module.load(h.modulePath)) {
        error = "cannot load plug-in " + h.modulePath + ": " + h.module.error();
        return false;
    }
    // Evaluated in order and stopped at the first failure, which sets error; unload then releases
    // everything acquired so far.
    if (!h.openFactory(error) || !h.findEffectClass(error) || !h.createComponent(error)) {
        h.unload();
        return false;
    }
    h.readLayout();
    return true;
}

const std::string& Vst3PluginHost::path() const { return impl_->path; }

std::string Vst3PluginHost::effectName() { return impl_->classInfo.name; }

// Clamped to 0..256 so a bus reporting a negative or very large channel count cannot give a
// negative or huge count.
int Vst3PluginHost::inputCount() const { return std::clamp(impl_->inputs, 0, 256); }
int Vst3PluginHost::outputCount() const { return std::clamp(impl_->outputs, 0, 256); }
int Vst3PluginHost::parameterCount() const { return static_cast<int>(impl_->parameters.size()); }

uint32_t Vst3PluginHost::parameterId(int index) const
{
    // An index out of range gives 0xFFFFFFFF rather than a real parameter's id.
    return index >= 0 && index < parameterCount() ? impl_->parameters[static_cast<size_t>(index)].id : 0xFFFFFFFFu;
}

std::string Vst3PluginHost::parameterName(int index)
{
    return index >= 0 && index < parameterCount() ? ascii(impl_->parameters[static_cast<size_t>(index)].title) : "";
}

std::string Vst3PluginHost::parameterLabel(int index)
{
    return index >= 0 && index < parameterCount() ? ascii(impl_->parameters[static_cast<size_t>(index)].units) : "";
}

std::string Vst3PluginHost::parameterDisplay(int index)
{
    if (index < 0 || index >= parameterCount()) return "";
    const ParamID id = parameterId(index);
    String128 text{};
    // The controller formats its own current normalised value; if that fails the result is an
    // empty string.
    if (impl_->controller->getParamStringByValue(id, impl_->controller->getParamNormalized(id), text) != kResultOk)
        return "";
    return ascii(text);
}

float Vst3PluginHost::parameter(int index)
{
    if (index < 0 || index >= parameterCount()) return 0.0f;
    return static_cast<float>(impl_->controller->getParamNormalized(parameterId(index)));
}

// As a host does: the controller hears the value now, the processor with its next block.
void Vst3PluginHost::setParameter(int index, float normalised)
{
    if (index < 0 || index >= parameterCount()) return;
    const ParamID id = parameterId(index);
    // The float is widened on its way in, so the processor sees the single-precision value, not
    // the caller's double.
    impl_->controller->setParamNormalized(id, normalised);
    impl_->pending.set(id, normalised);
}

bool Vst3PluginHost::setParameterText(int index, const std::string& text)
{
    if (index < 0 || index >= parameterCount()) return false;
    String128 wide{};
    // Each byte is widened as it is, so a UTF-8 character of several bytes becomes several
    // characters; at most 127 characters are kept, leaving the zero terminator.
    for (size_t i = 0; i < text.size() && i + 1 < 128; ++i)
        wide[i] = static_cast<char16>(static_cast<uint8_t>(text[i]));
    ParamValue normalised = 0.0;
    if (impl_->controller->getParamValueByString(parameterId(index), wide, normalised) != kResultOk) return false;
    // The parsed value goes through setParameter, so it reaches the processor on the next block
    // like any other change.
    setParameter(index, static_cast<float>(normalised));
    return true;
}

bool Vst3PluginHost::setBypass(bool on)
{
    Impl& h = *impl_;
    // False when the plug-in has no bypass parameter; otherwise the parameter is set to 1 or 0 for
    // both controller and processor.
    if (!h.hasBypassParameter) return false;
    h.controller->setParamNormalized(h.bypassParameter.id, on ? 1.0 : 0.0);
    h.pending.set(h.bypassParameter.id, on ? 1.0 : 0.0);
    return true;
}

int Vst3PluginHost::programCount() const { return impl_->programs; }

void Vst3PluginHost::selectProgram(int program)
{
    Impl& h = *impl_;
    // Selection needs a program parameter: a plug-in with only a unit program list cannot change
    // program here.
    if (!h.hasProgramParameter || program < 0 || program >= h.programs) return;
    // Program 3 of a parameter with stepCount 7 is 3/7, about 0.4286; a stepCount of 0 always
    // gives 0.
    const double value = h.programParameter.stepCount > 0 ? static_cast<double>(program) / h.programParameter.stepCount
                                                          : 0.0;
    h.controller->setParamNormalized(h.programParameter.id, value);
    h.pending.set(h.programParameter.id, value);
}

int Vst3PluginHost::currentProgram()
{
    Impl& h = *impl_;
    if (!h.hasProgramParameter) return 0;
    // Turns the normalised value back into steps: 0.4286 times 7 rounds to 3.
    return static_cast<int>(
        std::lround(h.controller->getParamNormalized(h.programParameter.id) * h.programParameter.stepCount));
}

std::string Vst3PluginHost::programName(int program)
{
    Impl& h = *impl_;
    String128 name{};
    // The unit's program list is asked first, then the program parameter's text for that program's
    // normalised value; if neither answers, the name is empty.
    if (h.units && h.programList >= 0 && h.units->getProgramName(h.programList, program, name) == kResultOk)
        return ascii(name);
    if (h.hasProgramParameter && h.programParameter.stepCount > 0 &&
        h.controller->getParamStringByValue(
            h.programParameter.id, static_cast<double>(program) / h.programParameter.stepCount, name) == kResultOk)
        return ascii(name);
    return "";
}

// These only set the timeline. The rate and block size reach the processor at the next resume,
// while the tempo is read on every process call.
void Vst3PluginHost::setSampleRate(double rate) { impl_->timeline.sampleRate = rate; }
void Vst3PluginHost::setBlockSize(int frames) { impl_->timeline.blockSize = frames; }
void Vst3PluginHost::setTempo(double bpm) { impl_->timeline.tempo = bpm; }

void Vst3PluginHost::resume()
{
    Impl& h = *impl_;
    if (!h.component || h.resumed) return;
    // Mono only for exactly one channel; any other count, including 0, asks for stereo.
    SpeakerArrangement in = h.inputs == 1 ? kMono : kStereo, out = h.outputs == 1 ? kMono : kStereo;
    const tresult buses = h.processor->setBusArrangements(&in, 1, &out, 1);
    // A refusal is logged as a request and resume carries on, so the plug-in keeps whatever
    // arrangement it chose itself.
    if (buses != kResultOk) h.request("setBusArrangements refused", resultText(buses));
    h.component->activateBus(kAudio, kInput, 0, 1);
    h.component->activateBus(kAudio, kOutput, 0, 1);
    // The setup is given before activation, as the plug-in must know rate and block size before it
    // becomes active.
    ProcessSetup setup{kRealtime, kSample32, h.timeline.blockSize, h.timeline.sampleRate};
    const tresult setupResult = h.processor->setupProcessing(setup);
    if (setupResult != kResultOk) h.request("setupProcessing refused", resultText(setupResult));
    h.component->setActive(1);
    h.processor->setProcessing(1);
    // Each resume starts the timeline again at sample 0.
    h.timeline.position = 0;
    h.resumed = true;
}

void Vst3PluginHost::suspend()
{
    Impl& h = *impl_;
    if (!h.resumed) return;
    // The reverse order of resume: processing stops before the component is deactivated.
    h.processor->setProcessing(0);
    h.component->setActive(0);
    h.resumed = false;
}

void Vst3PluginHost::close() { impl_->unload(); }

void Vst3PluginHost::process(float** inputs, float** outputs, int frames)
{
    Impl& h = *impl_;
    // A call with no frames, or before a plug-in is loaded, does nothing; the buffers must hold
    // the bus's channel count, each of at least frames samples.
    if (!h.processor || frames <= 0) return;
    AudioBusBuffers in{};
    in.numChannels = h.inputs;
    in.channelBuffers32 = inputs;
    AudioBusBuffers out{};
    out.numChannels = h.outputs;
    out.channelBuffers32 = outputs;

    // The same timeline the VST 2.4 host gives: 4/4 at the tempo, playing
    // while resumed; no tempo, none.
    ProcessContext context{};
    context.sampleRate = h.timeline.sampleRate;
    context.projectTimeSamples = h.timeline.position;
    context.continousTimeSamples = h.timeline.position;
    // The musical fields are flagged valid only when there is a tempo; the sample positions are
    // always given.
    if (h.timeline.hasTempo()) {
        context.state |= ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
                         ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;
        context.tempo = h.timeline.tempo;
        context.projectTimeMusic = h.timeline.beats();
        context.barPositionMusic = h.timeline.barStart();
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
    }
    if (h.resumed) context.state |= ProcessContext::kPlaying;

    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = h.inputs > 0 ? 1 : 0;
    data.numOutputs = h.outputs > 0 ? 1 : 0;
    data.inputs = &in;
    data.outputs = &out;
    // Changes queued since the last block reach the processor at offset 0 of this block.
    data.inputParameterChanges = &h.pending;
    h.reported.clear();
    data.outputParameterChanges = &h.reported;
    data.processContext = &context;
    // Only the processor's own call is bracketed; the logging of output changes after it falls
    // outside.
    watchProcessing(true);
    h.processor->process(data);
    watchProcessing(false);
    // Cleared after the call, so each queued change reaches exactly one block.
    h.pending.clear();
    h.timeline.position += frames;

    h.outputChanges.clear();
    // Each point the plug-in reported becomes an Edit of kind 'p' and a logged request, so
    // outputChanges describes only the latest block.
    for (int i = 0; i < h.reported.count; ++i) {
        const ValueQueue& queue = h.reported.queues[static_cast<size_t>(i)];
        for (int p = 0; p < queue.count; ++p) {
            h.outputChanges.push_back({'p', queue.id, queue.points[static_cast<size_t>(p)].second});
            char text[64];
            std::snprintf(text, sizeof text, "parameter %u, value %g", queue.id,
                          queue.points[static_cast<size_t>(p)].second);
            h.request("output change", text);
        }
    }
}

// 0 when no plug-in is loaded.
int Vst3PluginHost::latency() { return impl_->processor ? static_cast<int>(impl_->processor->getLatencySamples()) : 0; }

bool Vst3PluginHost::hasEditor()
{
    Impl& h = *impl_;
    if (h.view) return true;
    if (!h.controller) return false;
    // The view is made once and kept until closeEditor or unload, so later calls reuse it.
    h.view = h.controller->createView(kEditorView);
    return h.view != nullptr;
}

bool Vst3PluginHost::editorSize(int& width, int& height)
{
    Impl& h = *impl_;
    ViewRect rect{};
    // An empty or inverted rectangle counts as no size.
    if (!hasEditor() || h.view->getSize(&rect) != kResultOk || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    return true;
}

bool Vst3PluginHost::openEditor(void* parent)
{
    Impl& h = *impl_;
    // Only a view that answers kResultTrue for this platform's window type is attached; its frame
    // is set first so it can ask for resizes while attaching.
    if (!hasEditor() || h.view->isPlatformTypeSupported(kPlatformType) != kResultTrue) return false;
    h.view->setFrame(&h.frame);
    return h.view->attached(parent, kPlatformType) == kResultOk;
}

// Runs every registered timer and event handler once; the caller decides how often.
void Vst3PluginHost::idleEditor() { impl_->frame.run(); }

bool Vst3PluginHost::setEditorScale(float scale)
{
    Impl& h = *impl_;
    if (!hasEditor()) return false;
    void* found = nullptr;
    // The scaling interface is optional; it is released at once after use, and false means the
    // view lacks it or refused the factor.
    if (h.view->queryInterface(IPlugViewContentScaleSupport::iid.bytes, &found) != kResultOk || !found) return false;
    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(found);
    const bool taken = scaling->setContentScaleFactor(scale) == kResultOk;
    scaling->release();
    return taken;
}

void Vst3PluginHost::closeEditor()
{
    Impl& h = *impl_;
    if (!h.view) return;
    // The same teardown unload does: removed, frame cleared, then released.
    h.view->removed();
    h.view->setFrame(nullptr);
    h.view->release();
    h.view = nullptr;
}

void Vst3PluginHost::setLog(std::ostream* log) { impl_->log = log; }

void Vst3PluginHost::printRequestSummary(std::ostream& out) const { printNamedRequests(out, impl_->requests); }

// Calls the processor directly, so it needs a plug-in that loaded.
void Vst3PluginHost::describe(std::ostream& out)
{
    Impl& h = *impl_;
    const PClassInfo2& c = h.classInfo;
    SpeakerArrangement in = 0, outArrangement = 0;
    h.processor->getBusArrangement(kInput, 0, in);
    h.processor->getBusArrangement(kOutput, 0, outArrangement);
    const uint32_t tail = h.processor->getTailSamples();
    out << "Module          " << h.modulePath << "\n"
        << "Factory vendor  " << h.factoryInfo.vendor << "\n"
        << "Factory URL     " << h.factoryInfo.url << "\n"
        << "Factory e-mail  " << h.factoryInfo.email << "\n"
        << "Factory flags   " << h.factoryInfo.flags << "\n"
        << "Class id        " << uidText(c.cid) << "\n"
        << "Class category  " << c.category << "\n"
        << "Class name      " << c.name << "\n"
        << "Sub categories  " << c.subCategories << "\n"
        << "Class vendor    " << c.vendor << "\n"
        << "Class version   " << c.version << "\n"
        << "SDK version     " << c.sdkVersion << "\n"
        << "Cardinality     " << c.cardinality << "\n"
        << "Audio buses     " << h.inputs << " in (arrangement " << in << "), " << h.outputs << " out (arrangement "
        << outArrangement << ")\n"
        << "Latency         " << h.processor->getLatencySamples() << "\n"
        << "Tail            " << (tail == kInfiniteTail ? std::string("infinite") : std::to_string(tail)) << "\n"
        << "Controller      " << (h.separateController ? "a class of its own" : "the component itself") << "\n";
}

IComponent* Vst3PluginHost::component() const { return impl_->component; }
IAudioProcessor* Vst3PluginHost::processor() const { return impl_->processor; }
IEditController* Vst3PluginHost::controller() const { return impl_->controller; }
const std::vector<Vst3PluginHost::Edit>& Vst3PluginHost::edits() const { return impl_->edits; }
const std::vector<Vst3PluginHost::Edit>& Vst3PluginHost::outputChanges() const { return impl_->outputChanges; }
int Vst3PluginHost::runLoopTimers() const { return static_cast<int>(impl_->frame.timers.size()); }
int Vst3PluginHost::runLoopDescriptors() const { return static_cast<int>(impl_->frame.descriptors.size()); }

bool Vst3PluginHost::saveState(std::vector<uint8_t>& state)
{
    if (!impl_->component) return false;
    MemoryStream stream;
    if (impl_->component->getState(&stream) != kResultOk) return false;
    // The stream's bytes are copied out, and the stream is freed on return.
    state = stream.data;
    return true;
}

// Where VST3 hosts look for a maker's presets of a plug-in: the user's
// folder and the system's; and, for a plug-in in a build folder, the preset
// files the build wrote beside it.
std::vector<std::string> Vst3PluginHost::presetFolders() const
{
    const Impl& h = *impl_;
    // Every folder ends in vendor and class name, as the class info gives them.
    const std::string tail = std::string("/") + h.classInfo.vendor + "/" + h.classInfo.name;
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    std::error_code failed;
    // A failure here is ignored; the path is then empty and the first folder is only
    // "/vst3-presets" plus the tail.
    const std::filesystem::path bundle = std::filesystem::absolute(h.path, failed);
    // The build folder comes first, then the user's folder, then the system's: presetFiles keeps
    // the first file of each name, so a build's preset wins over an installed preset of the same
    // name.
    std::vector<std::string> folders = {bundle.parent_path().string() + "/vst3-presets" + tail};
#if defined(_WIN32)
    if (!env("USERPROFILE").empty()) folders.push_back(env("USERPROFILE") + "/Documents/VST3 Presets" + tail);
    if (!env("PROGRAMDATA").empty()) folders.push_back(env("PROGRAMDATA") + "/VST3 Presets" + tail);
#else
    if (!env("HOME").empty()) folders.push_back(env("HOME") + "/.vst3/presets" + tail);
    folders.push_back("/usr/share/vst3/presets" + tail);
    folders.push_back("/usr/local/share/vst3/presets" + tail);
#endif
    return folders;
}

// The preset files found there, by name (a file's name less its ending),
// the first of each name.
std::vector<std::pair<std::string, std::string>> Vst3PluginHost::presetFiles() const
{
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& folder : presetFolders()) {
        std::error_code failed;
        std::vector<fs::path> files;
        // The walk of a folder stops at its first error, and a missing folder simply adds nothing.
        for (fs::recursive_directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
            if (it->path().extension() == ".vstpreset") files.push_back(it->path());
        // Sorted by full path so that, within one folder, the first path in order wins when two
        // files share a name.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string name = file.stem().string();
            if (std::none_of(found.begin(), found.end(), [&](const auto& f) { return f.first == name; }))
                found.emplace_back(name, file.string());
        }
    }
    return found;
}

std::vector<std::string> Vst3PluginHost::presetNames()
{
    std::vector<std::string> names;
    for (const auto& file : presetFiles()) names.push_back(file.first);
    return names;
}

bool Vst3PluginHost::loadPreset(const std::string& name)
{
    for (const auto& file : presetFiles())
        if (file.first == name) return loadPresetFile(file.second);
    return false;
}

// A preset file of this plug-in's class: its component chunk becomes the
// plug-in's state, as a host loads a preset.
bool Vst3PluginHost::loadPresetFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives no bytes and fails the size check below.
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads a little-endian number of the given byte count: the bytes 0x10 0x02 give 0x0210.
    const auto little = [&file](size_t at, int bytes) {
        uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | file[at + static_cast<size_t>(i)];
        return value;
    };
    uint32_t words[4];
    Uid::wordsOf(impl_->classInfo.cid, words);
    char classId[33];
    // The file's class id must match these 32 upper-case hex digits exactly, so a preset of
    // another class is refused.
    std::snprintf(classId, sizeof classId, "%08X%08X%08X%08X", words[0], words[1], words[2], words[3]);
    // The 48-byte header holds "VST3", the class id at offset 8 and, at offset 40, where the chunk
    // list starts.
    if (file.size() < 48 || std::memcmp(file.data(), "VST3", 4) != 0 || std::memcmp(file.data() + 8, classId, 32) != 0)
        return false;
    const uint64_t list = little(40, 8);
    // The list must lie inside the file with room for its "List" tag and its 4-byte entry count.
    if (list > file.size() || file.size() - list < 8 || std::memcmp(file.data() + list, "List", 4) != 0) return false;
    const uint64_t count = little(static_cast<size_t>(list) + 4, 4);
    // Each entry is 20 bytes: a 4-byte tag, then an 8-byte offset and an 8-byte size. An entry
    // that would run past the file ends the loop whatever the count says.
    for (uint64_t i = 0; i < count && list + 8 + 20 * (i + 1) <= file.size(); ++i) {
        const size_t entry = static_cast<size_t>(list + 8 + 20 * i);
        const uint64_t at = little(entry + 4, 8), size = little(entry + 12, 8);
        // Only a "Comp" entry whose bytes lie within the file is used; the first such entry is
        // loaded and its result returned.
        if (std::memcmp(file.data() + entry, "Comp", 4) != 0 || at > file.size() || size > file.size() - at) continue;
        return loadState(std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at),
                                              file.begin() + static_cast<std::ptrdiff_t>(at + size)));
    }
    return false;
}

bool Vst3PluginHost::loadState(const std::vector<uint8_t>& state, size_t readSize)
{
    Impl& h = *impl_;
    if (!h.component) return false;
    MemoryStream stream;
    stream.data = state;
    // readSize is held to 1..INT32_MAX, so 0 becomes 1 and the component reads one byte at a time.
    stream.readSize = static_cast<int64_t>(std::clamp<size_t>(readSize, 1, INT32_MAX));
    if (h.component->setState(&stream) != kResultOk) return false;
    // setState has consumed the first stream, so the controller gets a fresh one with the same
    // bytes and the same read size; true only when both accept the state.
    MemoryStream again;
    again.data = state;
    again.readSize = stream.readSize;
    return h.controller->setComponentState(&again) == kResultOk;
}

}  // namespace host
