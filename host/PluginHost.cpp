/*
 * Loads a VST 2.4 plug-in from a shared library, calls its entry point with a static callback,
 * checks the record it returns, and wraps the record's dispatcher, parameter and process calls as
 * a HostedPlugin. Calls back from the plug-in are routed through a process-wide registry from
 * record to host. During the entry point, before any record exists, they go to the host being
 * loaded. answer counts each request, logs the ones that do not come every block, and supplies
 * time information from timeline_. resume and suspend bracket processing, and close ends the
 * record; unload also unloads the library. Without chunks, state is a flat array of 32-bit words
 * of program names and parameter values.
 */
#include "host/PluginHost.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

#include "host/PluginInfo.h"

namespace host {

namespace {

// Plug-ins call back with their record, or with null from inside the entry
// point before the record exists. The registry maps records to hosts; the
// host being loaded answers the calls made before its record is known.
std::mutex registryMutex;
// Searched linearly. Each successful load adds one entry, and close removes all of that host's
// entries.
std::vector<std::pair<AEffect*, PluginHost*>> registry;
// Non-null only while an entry point runs under loadMutex.
PluginHost* loadingHost = nullptr;
// Entry points run one at a time, so "the host being loaded" is unambiguous.
std::mutex loadMutex;
// One lock for every host's log writes, so lines from different hosts do not interleave.
std::mutex logMutex;

// A record not in the registry, or a null one, falls back to loadingHost. Outside a load that is
// null, and callback then answers on its own.
PluginHost* hostFor(AEffect* effect)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    if (effect) {
        for (const auto& entry : registry)
            if (entry.first == effect) return entry.second;
    }
    return loadingHost;
}

void setLoadingHost(PluginHost* host)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    loadingHost = host;
}

void registerHost(AEffect* effect, PluginHost* host)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.emplace_back(effect, host);
}

// Removes every entry that points at host, whatever its record.
void unregisterHost(const PluginHost* host)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.erase(
        std::remove_if(registry.begin(), registry.end(),
                       [host](const std::pair<AEffect*, PluginHost*>& entry) { return entry.second == host; }),
        registry.end());
}

// Only the text is lowered, so the suffix must be given in lower case: "PLUGIN.DLL" matches
// ".dll".
bool endsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[text.size() - length + i])));
        if (a != suffix[i]) return false;
    }
    return true;
}

// Uses opening for reading as the test, so a file that exists but cannot be opened counts as
// missing.
bool fileExists(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// A negative count becomes 0 and a large one the limit: 200000 with a limit of 100000 gives
// 100000.
int clampCount(int32_t count, int limit) { return count < 0 ? 0 : std::min<int>(count, limit); }

// Requests that come every block and would drown the log.
bool isPerBlockRequest(int32_t opcode)
{
    // These are still counted in requests_; they are only kept out of the log.
    return opcode == audioMasterGetTime || opcode == audioMasterGetCurrentProcessLevel ||
           opcode == audioMasterGetSampleRate || opcode == audioMasterGetBlockSize;
}

// Far more than any text the interface allows, since plug-ins often write
// past those limits.
constexpr size_t kTextBufferBytes = 1024;

// The last byte is forced to zero, so a buffer filled without a terminator still gives at most
// 1023 characters. Spaces and tabs are cut at both ends: "  Gain   " gives "Gain".
std::string textFromBuffer(char (&buffer)[kTextBufferBytes])
{
    buffer[kTextBufferBytes - 1] = 0;
    std::string text(buffer);
    // Some plug-ins pad with spaces to the old fixed widths.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    size_t first = 0;
    while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
    return text.substr(first);
}

constexpr intptr_t kProcessLevelUser = 1;
constexpr intptr_t kProcessLevelRealtime = 2;

}  // namespace

PluginHost::PluginHost() = default;

// unload ends the record and releases the library.
PluginHost::~PluginHost() { unload(); }

// Starts with unload, so a host can load another file. path_ is set even when loading fails, so
// path() names the file that was tried.
bool PluginHost::load(const std::string& path, std::string& error)
{
    unload();
    path_ = path;
    if (path.empty()) {
        error = "no plug-in file given";
        return false;
    }
    if (!fileExists(path)) {
        error = "cannot open plug-in " + path + ": no such file";
        return false;
    }
    if (!module_.load(path)) {
        error = "cannot load plug-in " + path + ": " + module_.error();
#if defined(_WIN32)
        if (endsWith(path, ".so")) error += " (a Linux plug-in: use the Linux build of the host)";
#else
        if (endsWith(path, ".dll")) error += " (a Windows plug-in: run the Windows build of the host under Wine)";
#endif
        return false;
    }

    // VSTPluginMain is looked for first, and main only when it is absent.
    auto entry = reinterpret_cast<VstPluginMainProc>(module_.symbol("VSTPluginMain"));
    if (!entry) entry = reinterpret_cast<VstPluginMainProc>(module_.symbol("main"));
    if (!entry) {
        error = "not a VST 2.4 plug-in: " + path + " exports neither VSTPluginMain nor main";
        module_.unload();
        return false;
    }

    // loadMutex keeps one entry point running at a time, so loadingHost names this host for every
    // call made before the record is returned. It is cleared before the lock is released.
    AEffect* effect = nullptr;
    {
        std::lock_guard<std::mutex> lock(loadMutex);
        setLoadingHost(this);
        effect = entry(&PluginHost::callback);
        setLoadingHost(nullptr);
    }
    if (!effect) {
        error = "the plug-in " + path + " returned no effect from its entry point";
        module_.unload();
        return false;
    }
    if (effect->magic != kEffectMagic) {
        char text[96];
        std::snprintf(text, sizeof text, "the plug-in's record has the wrong magic number (0x%08x)",
                      static_cast<unsigned>(effect->magic));
        error = text;
        module_.unload();
        return false;
    }
    if (!effect->dispatcher) {
        error = "the plug-in's record has no dispatcher";
        module_.unload();
        return false;
    }
    // Both counts are checked, and the message reports both whichever one is out of range.
    for (const int32_t count : {effect->numInputs, effect->numOutputs}) {
        if (count < 0 || count > kMaxChannels) {
            error = "the plug-in's record claims " + std::to_string(effect->numInputs) + " inputs and " +
                    std::to_string(effect->numOutputs) + " outputs; at most " + std::to_string(kMaxChannels) +
                    " of each are taken";
            module_.unload();
            return false;
        }
    }
    // Registered only after every check, so a rejected record is never looked up later.
    effect_ = effect;
    registerHost(effect_, this);
    return true;
}

void PluginHost::unload()
{
    close();
    module_.unload();
}

// Without a record every dispatch does nothing and returns 0, so the wrappers below can be called
// before load and after close.
intptr_t PluginHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (!effect_) return 0;
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string PluginHost::dispatchText(int32_t opcode, int32_t index, intptr_t value)
{
    // Zeroed so a plug-in that writes nothing gives an empty text.
    char buffer[kTextBufferBytes] = {};
    dispatch(opcode, index, value, buffer, 0.0f);
    return textFromBuffer(buffer);
}

std::string PluginHost::effectName()
{
    // The product string answers when the plug-in leaves the effect name empty.
    std::string name = dispatchText(effGetEffectName);
    return name.empty() ? dispatchText(effGetProductString) : name;
}

// A negative initialDelay reports 0.
int PluginHost::latency() { return effect_ && effect_->initialDelay > 0 ? effect_->initialDelay : 0; }

bool PluginHost::hasEditor() { return effect_ && (effect_->flags & effFlagsHasEditor); }

bool PluginHost::editorSize(int& width, int& height)
{
    ERect* rect = nullptr;
    // The plug-in writes a pointer to its own rectangle into rect. A rectangle left null, empty or
    // inverted means there is no size, so a zero-width one gives false.
    dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

// Hosts that read effEditOpen's answer offer the editor only when it is 1;
// this host opens the editor whatever it answers, as Audacity does.
bool PluginHost::openEditor(void* parent)
{
    dispatch(effEditOpen, 0, 0, parent);
    return true;
}

void PluginHost::describe(std::ostream& out) { describeVst2(*this, out); }

void PluginHost::idleEditor() { dispatch(effEditIdle); }

void PluginHost::closeEditor() { dispatch(effEditClose); }

// Sent as the hosts that scale their plug-ins send it.
bool PluginHost::setEditorScale(float scale)
{
    constexpr int32_t kIndex = 0x50726553;   // 'PreS'
    constexpr intptr_t kValue = 0x41654373;  // 'AeCs'
    return dispatch(effVendorSpecific, kIndex, kValue, nullptr, scale) != 0;
}

// Counts are read from the record on each call, clamped so a corrupt negative or huge value cannot
// drive loops.
int PluginHost::parameterCount() const { return effect_ ? clampCount(effect_->numParams, 100000) : 0; }
int PluginHost::programCount() const { return effect_ ? clampCount(effect_->numPrograms, 100000) : 0; }
int PluginHost::inputCount() const { return effect_ ? clampCount(effect_->numInputs, kMaxChannels) : 0; }
int PluginHost::outputCount() const { return effect_ ? clampCount(effect_->numOutputs, kMaxChannels) : 0; }

std::string PluginHost::parameterName(int index) { return dispatchText(effGetParamName, index); }
std::string PluginHost::parameterLabel(int index) { return dispatchText(effGetParamLabel, index); }
std::string PluginHost::parameterDisplay(int index) { return dispatchText(effGetParamDisplay, index); }

// Out-of-range indices and missing functions give 0 rather than reaching the plug-in.
float PluginHost::parameter(int index)
{
    if (!effect_ || !effect_->getParameter || index < 0 || index >= parameterCount()) return 0.0f;
    return effect_->getParameter(effect_, index);
}

void PluginHost::setParameter(int index, float normalised)
{
    if (!effect_ || !effect_->setParameter || index < 0 || index >= parameterCount()) return;
    effect_->setParameter(effect_, index, normalised);
}

bool PluginHost::setParameterText(int index, const std::string& text)
{
    if (index < 0 || index >= parameterCount()) return false;
    // Copied with a terminator because the dispatcher takes a writable pointer. A non-zero answer
    // means the plug-in took the text.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return dispatch(effString2Parameter, index, 0, buffer.data()) != 0;
}

// Without chunks a host keeps what it can ask for: every program's name and
// values, and which one is current, here as 32-bit words: programs,
// parameters, current, then per program kStateNameBytes of name and the
// values as floats.
constexpr size_t kStateNameBytes = 64;

// Example layout: 2 programs and 3 parameters give 3 + 2 * (16 + 3) = 41 words, 164 bytes. A
// plug-in without programs is treated as having one, so its values are still saved once.
bool PluginHost::saveState(std::vector<uint8_t>& state)
{
    if (!effect_) return false;
    const int programs = std::max(programCount(), 1), parameters = parameterCount(), current = currentProgram();
    std::vector<uint32_t> words = {static_cast<uint32_t>(programs), static_cast<uint32_t>(parameters),
                                   static_cast<uint32_t>(current)};
    for (int program = 0; program < programs; ++program) {
        // Each program is made current in turn to read its name and values, and the current one is
        // selected again at the end.
        if (programCount() > 0) selectProgram(program);
        char name[kStateNameBytes] = {};
        // snprintf cuts the name to 63 bytes plus its zero; the rest of the 64 stays zero.
        std::snprintf(name, sizeof name, "%s", dispatchText(effGetProgramName).c_str());
        const size_t at = words.size();
        words.resize(at + kStateNameBytes / 4);
        std::memcpy(words.data() + at, name, kStateNameBytes);
        for (int i = 0; i < parameters; ++i) {
            const float value = parameter(i);
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            words.push_back(bits);
        }
    }
    if (programCount() > 0) selectProgram(current);
    state.assign(reinterpret_cast<const uint8_t*>(words.data()),
                 reinterpret_cast<const uint8_t*>(words.data() + words.size()));
    return true;
}

// The size must equal exactly the layout computed from the plug-in's present counts, and the
// header must repeat those counts with a current program in range; otherwise false is returned
// before anything is changed.
bool PluginHost::loadState(const std::vector<uint8_t>& state, size_t)
{
    const int programs = std::max(programCount(), 1), parameters = parameterCount();
    const size_t perProgram = kStateNameBytes / 4 + static_cast<size_t>(parameters);
    if (!effect_ || state.size() != 4 * (3 + perProgram * static_cast<size_t>(programs))) return false;
    std::vector<uint32_t> words(state.size() / 4);
    std::memcpy(words.data(), state.data(), state.size());
    if (words[0] != static_cast<uint32_t>(programs) || words[1] != static_cast<uint32_t>(parameters) ||
        words[2] >= static_cast<uint32_t>(programs))
        return false;
    for (int program = 0; program < programs; ++program) {
        const uint32_t* at = words.data() + 3 + perProgram * static_cast<size_t>(program);
        if (programCount() > 0) selectProgram(program);
        char name[kStateNameBytes];
        std::memcpy(name, at, kStateNameBytes);
        // The name is cut at kVstMaxProgNameLen, however long the saved bytes run.
        name[kVstMaxProgNameLen] = 0;
        dispatch(effSetProgramName, 0, 0, name);
        for (int i = 0; i < parameters; ++i) {
            float value;
            std::memcpy(&value, at + kStateNameBytes / 4 + i, 4);
            setParameter(i, value);
        }
    }
    // The saved current program is selected last, so the last values set are not what stays
    // current.
    if (programCount() > 0) selectProgram(static_cast<int>(words[2]));
    return true;
}

// Each switch is bracketed by the begin and end requests, whatever the plug-in does with them.
void PluginHost::selectProgram(int program)
{
    dispatch(effBeginSetProgram);
    dispatch(effSetProgram, 0, program);
    dispatch(effEndSetProgram);
}

int PluginHost::currentProgram() { return static_cast<int>(dispatch(effGetProgram)); }

// -1 as the value is passed with the indexed query, and a non-zero answer means the buffer holds
// the name.
std::string PluginHost::programName(int program)
{
    // The indexed query leaves the current program alone; plug-ins without it
    // are switched to the program and back.
    char buffer[kTextBufferBytes] = {};
    if (dispatch(effGetProgramNameIndexed, program, -1, buffer) != 0) return textFromBuffer(buffer);
    const int current = currentProgram();
    selectProgram(program);
    std::string name = dispatchText(effGetProgramName);
    selectProgram(current);
    return name;
}

// Sends effOpen at most once per record; close clears opened_.
void PluginHost::open()
{
    if (!effect_ || opened_) return;
    dispatch(effOpen);
    opened_ = true;
}

// Stored even without a record, since GetSampleRate and the time information answer from
// timeline_.
void PluginHost::setSampleRate(double rate)
{
    timeline_.sampleRate = rate;
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void PluginHost::setBlockSize(int frames)
{
    timeline_.blockSize = frames;
    dispatch(effSetBlockSize, 0, frames);
}

// Rewinds the timeline and clears transportStarted_, so the first time information after resume
// reports a transport change.
void PluginHost::resume()
{
    if (!effect_ || resumed_) return;
    timeline_.position = 0;
    transportStarted_ = false;
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    resumed_ = true;
}

// The stop comes before the mains-off, the reverse of resume.
void PluginHost::suspend()
{
    if (!effect_ || !resumed_) return;
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
}

// Suspends first, then ends the record and unregisters. effect_ is cleared so every later dispatch
// returns 0.
void PluginHost::close()
{
    if (!effect_) return;
    suspend();
    // effClose ends the plug-in's record whether or not effOpen came first.
    dispatch(effClose);
    unregisterHost(this);
    effect_ = nullptr;
    opened_ = false;
}

void PluginHost::process(float** inputs, float** outputs, int frames)
{
    if (!effect_ || frames <= 0) return;
    // Set for the call, so a process-level request made from inside processing is answered as
    // realtime.
    processing_ = true;
    watchProcessing(true);
    if (effect_->processReplacing) {
        effect_->processReplacing(effect_, inputs, outputs, frames);
    } else {
        // Outputs are zeroed before the accumulating process call, which adds into them.
        for (int c = 0; c < outputCount(); ++c) std::fill(outputs[c], outputs[c] + frames, 0.0f);
        if (effect_->process) effect_->process(effect_, inputs, outputs, frames);
    }
    watchProcessing(false);
    processing_ = false;
    // The timeline advances by the block: two blocks of 512 frames give position 1024.
    timeline_.position += frames;
    transportStarted_ = true;
}

void PluginHost::fillTimeInfo()
{
    // Rebuilt on every request into a member, so the pointer handed to the plug-in stays valid
    // after the call returns.
    timeInfo_ = VstTimeInfo{};
    timeInfo_.samplePos = static_cast<double>(timeline_.position);
    timeInfo_.sampleRate = timeline_.sampleRate;
    timeInfo_.tempo = timeline_.tempo;
    timeInfo_.ppqPos = timeline_.beats();
    // Always 4/4 here, so a bar is four quarter notes.
    timeInfo_.barStartPos = timeline_.barStart();
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
    timeInfo_.flags = kVstTempoValid | kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid;
    if (resumed_) timeInfo_.flags |= kVstTransportPlaying;
    if (resumed_ && !transportStarted_) timeInfo_.flags |= kVstTransportChanged;
}

intptr_t PluginHost::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Counts opcodes within requests_ only; counting is relaxed-atomic, so a call from another
    // thread still counts.
    if (opcode >= 0 && opcode < static_cast<int32_t>(requests_.size()))
        requests_[static_cast<size_t>(opcode)].fetch_add(1, std::memory_order_relaxed);
    if (log_ && !isPerBlockRequest(opcode)) {
        std::lock_guard<std::mutex> lock(logMutex);
        *log_ << "plug-in request: " << requestName(opcode) << " (index " << index << ", value ";
        // An edit's value is the normalised one in opt.
        if (opcode == audioMasterAutomate)
            *log_ << opt;
        else
            *log_ << static_cast<long long>(value);
        *log_ << ")\n";
    }

    switch (opcode) {
    case audioMasterVersion: return kHostVersion;
    case audioMasterGetTime:
        // Without a tempo the answer is 0, meaning no time information.
        if (!timeline_.hasTempo()) return 0;
        fillTimeInfo();
        return reinterpret_cast<intptr_t>(&timeInfo_);
    case audioMasterUpdateDisplay: return 1;
    // The user's edits in the editor: this host records nothing, but says it
    // heard them (the log shows them).
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit: return 1;
    case audioMasterGetSampleRate: return static_cast<intptr_t>(timeline_.sampleRate);
    case audioMasterGetBlockSize: return timeline_.blockSize;
    // The editor's window follows the plug-in's size where the command has one.
    case audioMasterCanDo:
        // Only "sizeWindow" gets a yes, and only when resizes() says the editor can follow.
        return ptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 && resizes() ? 1 : 0;
    case audioMasterSizeWindow: return resizeEditorWindow(index, static_cast<int>(value)) ? 1 : 0;
    // Rendering runs as fast as it can, but through the same calls as live
    // playback: plug-ins that choose another path offline would be measured
    // and heard on a path live users never get.
    case audioMasterGetCurrentProcessLevel: return processing_ ? kProcessLevelRealtime : kProcessLevelUser;
    default: return 0;
    }
}

// Static so the entry point gets a plain function pointer; the host is found from the record
// through hostFor.
intptr_t VST_CALLBACK PluginHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                           float opt)
{
    if (PluginHost* host = hostFor(effect)) return host->answer(opcode, index, value, ptr, opt);
    // A call from nowhere we know: only the version has a safe answer.
    return opcode == audioMasterVersion ? kHostVersion : 0;
}

// Out-of-range opcodes give 0, matching what answer never counts.
int PluginHost::requestCount(int32_t opcode) const
{
    if (opcode < 0 || opcode >= static_cast<int32_t>(requests_.size())) return 0;
    return requests_[static_cast<size_t>(opcode)].load(std::memory_order_relaxed);
}

// Prints only opcodes with a non-zero count, or " none" on the same line when there are none.
void PluginHost::printRequestSummary(std::ostream& out) const
{
    out << "Requests from the plug-in:";
    bool any = false;
    for (size_t opcode = 0; opcode < requests_.size(); ++opcode) {
        const int count = requests_[opcode].load(std::memory_order_relaxed);
        if (count == 0) continue;
        out << "\n  " << requestName(static_cast<int32_t>(opcode)) << ": " << count;
        any = true;
    }
    out << (any ? "\n" : " none\n");
}

// Names for known opcodes; any other opcode gives "unknown request".
const char* PluginHost::requestName(int32_t opcode)
{
    switch (opcode) {
    case audioMasterAutomate: return "audioMasterAutomate";
    case audioMasterVersion: return "audioMasterVersion";
    case audioMasterCurrentId: return "audioMasterCurrentId";
    case audioMasterIdle: return "audioMasterIdle";
    case audioMasterPinConnected: return "audioMasterPinConnected";
    case audioMasterWantMidi: return "audioMasterWantMidi";
    case audioMasterGetTime: return "audioMasterGetTime";
    case audioMasterProcessEvents: return "audioMasterProcessEvents";
    case audioMasterIOChanged: return "audioMasterIOChanged";
    case audioMasterSizeWindow: return "audioMasterSizeWindow";
    case audioMasterGetSampleRate: return "audioMasterGetSampleRate";
    case audioMasterGetBlockSize: return "audioMasterGetBlockSize";
    case audioMasterGetInputLatency: return "audioMasterGetInputLatency";
    case audioMasterGetOutputLatency: return "audioMasterGetOutputLatency";
    case audioMasterGetCurrentProcessLevel: return "audioMasterGetCurrentProcessLevel";
    case audioMasterGetAutomationState: return "audioMasterGetAutomationState";
    case audioMasterGetVendorString: return "audioMasterGetVendorString";
    case audioMasterGetProductString: return "audioMasterGetProductString";
    case audioMasterGetVendorVersion: return "audioMasterGetVendorVersion";
    case audioMasterVendorSpecific: return "audioMasterVendorSpecific";
    case audioMasterCanDo: return "audioMasterCanDo";
    case audioMasterGetLanguage: return "audioMasterGetLanguage";
    case audioMasterGetDirectory: return "audioMasterGetDirectory";
    case audioMasterUpdateDisplay: return "audioMasterUpdateDisplay";
    case audioMasterBeginEdit: return "audioMasterBeginEdit";
    case audioMasterEndEdit: return "audioMasterEndEdit";
    case audioMasterOpenFileSelector: return "audioMasterOpenFileSelector";
    case audioMasterCloseFileSelector: return "audioMasterCloseFileSelector";
    default: return "unknown request";
    }
}

}  // namespace host
