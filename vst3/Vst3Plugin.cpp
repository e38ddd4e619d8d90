#include "vst3/Vst3Plugin.h"

#include <cmath>
#include <cstring>
#include <string>

#include "bridge/SavedState.h"
#include "vst3/Vst3View.h"

namespace vst3 {

namespace {

constexpr const char* kProgramTitle = "Program";

// Texts of the interface (UTF-16) as ours (ASCII; anything else stands out).
std::string asciiOf(const char16* text)
{
    std::string out;
    for (int i = 0; text && text[i] && i < 128; ++i) out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

}  // namespace

Vst3Plugin* Vst3Plugin::create()
{
    std::unique_ptr<bridge::Instance> instance = bridge::Instance::create();
    if (!instance) return nullptr;
    try {
        return new Vst3Plugin(std::move(instance));
    } catch (...) {
        return nullptr;
    }
}

Vst3Plugin::Vst3Plugin(std::unique_ptr<bridge::Instance> instance) : bridge_(std::move(instance))
{
    // The host's first call is setupProcessing; until then, the effect's own rate.
    bridge_->setMaxBlockSize(1024);
}

Vst3Plugin::~Vst3Plugin() { terminate(); }

tresult VST3_API Vst3Plugin::queryInterface(const TUID iid, void** object)
{
    if (!object) return kInvalidArgument;
    void* found = nullptr;
    if (FUnknown::iid.is(iid) || IPluginBase::iid.is(iid) || IComponent::iid.is(iid))
        found = static_cast<IComponent*>(this);
    else if (IAudioProcessor::iid.is(iid))
        found = static_cast<IAudioProcessor*>(this);
    else if (IEditController::iid.is(iid))
        found = static_cast<IEditController*>(&controller_);
    else if (IUnitInfo::iid.is(iid))
        found = static_cast<IUnitInfo*>(&controller_);
    else if (IProcessContextRequirements::iid.is(iid))
        found = static_cast<IProcessContextRequirements*>(this);
    *object = found;
    if (!found) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32_t VST3_API Vst3Plugin::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t VST3_API Vst3Plugin::release()
{
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

tresult VST3_API Vst3Plugin::initialize(FUnknown* context)
{
    if (initialized_) return kResultFalse;
    initialized_ = true;
    if (context) {
        context->addRef();
        hostContext_ = context;
    }
    return kResultOk;
}

tresult VST3_API Vst3Plugin::terminate()
{
    if (view_) view_->close();
    bridge_->setEditListener(nullptr);
    bridge_->deactivate();
    if (handler_) handler_->release();
    handler_ = nullptr;
    if (hostContext_) hostContext_->release();
    hostContext_ = nullptr;
    initialized_ = false;
    return kResultOk;
}

void Vst3Plugin::viewClosed(Vst3View* view)
{
    if (view_ == view) view_ = nullptr;
}

// ---- component ------------------------------------------------------------

tresult VST3_API Vst3Plugin::getControllerClassId(TUID) { return kNotImplemented; }

tresult VST3_API Vst3Plugin::setIoMode(int32_t) { return kNotImplemented; }

int32_t VST3_API Vst3Plugin::getBusCount(int32_t type, int32_t direction)
{
    return type == kAudio && (direction == kInput || direction == kOutput) ? 1 : 0;
}

tresult VST3_API Vst3Plugin::getBusInfo(int32_t type, int32_t direction, int32_t index, BusInfo& bus)
{
    if (type != kAudio || (direction != kInput && direction != kOutput) || index != 0) return kInvalidArgument;
    std::memset(&bus, 0, sizeof bus);
    bus.mediaType = kAudio;
    bus.direction = direction;
    bus.channelCount = 2;
    copyText(bus.name, direction == kInput ? "Stereo In" : "Stereo Out", 128);
    bus.busType = kMain;
    bus.flags = kDefaultActive;
    return kResultOk;
}

tresult VST3_API Vst3Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult VST3_API Vst3Plugin::activateBus(int32_t type, int32_t direction, int32_t index, TBool)
{
    return type == kAudio && (direction == kInput || direction == kOutput) && index == 0 ? kResultOk : kInvalidArgument;
}

tresult VST3_API Vst3Plugin::setActive(TBool state)
{
    if (state)
        bridge_->activate();
    else
        bridge_->deactivate();
    return kResultOk;
}

tresult Vst3Plugin::readState(IBStream* stream, bool apply)
{
    if (!stream) return kInvalidArgument;
    // Exactly one state is read, its header telling its length: a host may
    // keep more after it in the stream.
    uint8_t bytes[bridge::SavedState::kBytes];
    int32_t got = 0;
    auto readUpTo = [&](size_t wanted) {
        while (got < static_cast<int32_t>(wanted)) {
            int32_t read = 0;
            if (stream->read(bytes + got, static_cast<int32_t>(wanted) - got, &read) != kResultOk || read <= 0) break;
            got += read;
        }
    };
    readUpTo(bridge::SavedState::kHeaderBytes);
    if (got == static_cast<int32_t>(bridge::SavedState::kHeaderBytes))
        readUpTo(bridge::SavedState::sizeFromHeader(bytes));
    if (apply) return bridge_->loadState(bytes, static_cast<size_t>(got)) ? kResultOk : kResultFalse;
    bridge::SavedState state;
    bridge::SavedPreset preset;
    return state.decode(bytes, static_cast<size_t>(got)) || preset.decode(bytes, static_cast<size_t>(got))
               ? kResultOk
               : kResultFalse;
}

tresult VST3_API Vst3Plugin::setState(IBStream* state)
{
    const tresult result = readState(state, true);
    if (result == kResultOk && handler_) handler_->restartComponent(kParamValuesChanged);
    return result;
}

tresult VST3_API Vst3Plugin::getState(IBStream* state)
{
    if (!state) return kInvalidArgument;
    std::vector<uint8_t> bytes = bridge_->saveState();
    int32_t written = 0;
    if (state->write(bytes.data(), static_cast<int32_t>(bytes.size()), &written) != kResultOk ||
        written != static_cast<int32_t>(bytes.size()))
        return kResultFalse;
    return kResultOk;
}

// ---- processor ------------------------------------------------------------

tresult VST3_API Vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32_t inputCount,
                                                SpeakerArrangement* outputs, int32_t outputCount)
{
    const bool stereo = inputCount == 1 && outputCount == 1 && inputs && outputs && inputs[0] == kStereo &&
                        outputs[0] == kStereo;
    return stereo ? kResultTrue : kResultFalse;
}

tresult VST3_API Vst3Plugin::getBusArrangement(int32_t direction, int32_t index, SpeakerArrangement& arrangement)
{
    if ((direction != kInput && direction != kOutput) || index != 0) return kInvalidArgument;
    arrangement = kStereo;
    return kResultOk;
}

tresult VST3_API Vst3Plugin::canProcessSampleSize(int32_t symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult VST3_API Vst3Plugin::setupProcessing(ProcessSetup& setup)
{
    if (setup.symbolicSampleSize != kSample32 || !bridge_->setSampleRate(setup.sampleRate)) return kResultFalse;
    if (setup.maxSamplesPerBlock > 0) bridge_->setMaxBlockSize(setup.maxSamplesPerBlock);
    return kResultOk;
}

tresult VST3_API Vst3Plugin::setProcessing(TBool) { return kResultOk; }

int Vst3Plugin::programOf(ParamValue normalised) const
{
    const int last = bridge_->programCount() - 1;
    if (!(normalised > 0.0)) return 0;
    if (normalised >= 1.0) return last;
    return static_cast<int>(std::lround(normalised * last));
}

ParamValue Vst3Plugin::valueOfProgram(int program) const
{
    return static_cast<double>(program) / (bridge_->programCount() - 1);
}

tresult VST3_API Vst3Plugin::process(ProcessData& data)
{
    // Each parameter takes the last value of its queue for the whole block,
    // as the effect reads its parameters once a block.
    if (IParameterChanges* changes = data.inputParameterChanges) {
        const int32_t count = changes->getParameterCount();
        for (int32_t i = 0; i < count; ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (!queue) continue;
            const int32_t points = queue->getPointCount();
            int32_t offset = 0;
            ParamValue value = 0.0;
            if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
            const ParamID id = queue->getParameterId();
            if (isParameter(id))
                bridge_->setNormalised(static_cast<int>(id), value);
            else if (id == kBypassParameter && value == value)
                bridge_->setBypassed(value >= 0.5);
            else if (id == kProgramParameter && value == value)
                bridge_->selectProgram(programOf(value));
        }
    }

    bridge::Transport transport;
    if (const ProcessContext* context = data.processContext) {
        transport.hasTempo = (context->state & ProcessContext::kTempoValid) != 0;
        transport.tempo = context->tempo;
        transport.playing = (context->state & ProcessContext::kPlaying) != 0;
    }
    bridge_->setTransport(transport);

    if (data.numSamples <= 0) return kResultOk;
    if (data.symbolicSampleSize != kSample32) return kResultFalse;
    const bool buffers = data.numInputs >= 1 && data.numOutputs >= 1 && data.inputs && data.outputs &&
                         data.inputs[0].numChannels >= 2 && data.outputs[0].numChannels >= 2 &&
                         data.inputs[0].channelBuffers32 && data.outputs[0].channelBuffers32;
    if (!buffers) return kResultOk;  // nothing to process with
    bridge_->process(data.inputs[0].channelBuffers32, data.outputs[0].channelBuffers32,
                     static_cast<uint32_t>(data.numSamples));
    data.outputs[0].silenceFlags = 0;

    // One-shots the effect acted on are back at 0: the host hears it.
    const uint32_t reset = bridge_->oneShotsWrittenBack();
    if (reset && data.outputParameterChanges) {
        for (int p = 0; p < bridge::kParameterCount; ++p) {
            if (!(reset >> p & 1u)) continue;
            const ParamID id = static_cast<ParamID>(p);
            int32_t index = 0;
            if (IParamValueQueue* queue = data.outputParameterChanges->addParameterData(id, index))
                queue->addPoint(0, bridge_->normalised(p), index);
        }
    }
    return kResultOk;
}

// ---- controller ---------------------------------------------------------

tresult VST3_API Vst3Plugin::Controller::setComponentState(IBStream* state) { return plugin_.readState(state, false); }

// The table's parameters, the bypass, then the program change.
int32_t VST3_API Vst3Plugin::Controller::getParameterCount() { return bridge::kParameterCount + 2; }

tresult VST3_API Vst3Plugin::Controller::getParameterInfo(int32_t index, ParameterInfo& info)
{
    if (index < 0 || index > bridge::kParameterCount + 1) return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.unitId = kRootUnitId;
    if (index == bridge::kBypassParameter) {
        info.id = kBypassParameter;
        copyText(info.title, bridge::kBypassName, 128);
        copyText(info.shortTitle, bridge::kBypassName, 128);
        info.stepCount = 1;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
        return kResultOk;
    }
    if (index == bridge::kParameterCount + 1) {
        info.id = kProgramParameter;
        copyText(info.title, kProgramTitle, 128);
        copyText(info.shortTitle, kProgramTitle, 128);
        info.stepCount = plugin_.bridge_->programCount() - 1;
        info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList;
        return kResultOk;
    }
    const bridge::ParameterDescription d = bridge::describeParameter(index);
    info.id = static_cast<ParamID>(index);
    copyText(info.title, d.name, 128);
    copyText(info.shortTitle, d.shortName.c_str(), 128);
    copyText(info.units, d.unitLabel, 128);
    info.stepCount = d.stepCount;
    info.defaultNormalizedValue = d.defaultNormalised;
    info.flags = ParameterInfo::kCanAutomate | (d.isList ? ParameterInfo::kIsList : 0);
    return kResultOk;
}

tresult VST3_API Vst3Plugin::Controller::getParamStringByValue(ParamID id, ParamValue normalised, String128 text)
{
    if (!text) return kInvalidArgument;
    std::string shown;
    if (plugin_.isParameter(id))
        shown = plugin_.bridge_->valueText(static_cast<int>(id),
                                           bridge::unitsFromNormalised(static_cast<int>(id), normalised));
    else if (id == kProgramParameter)
        shown = plugin_.bridge_->programName(plugin_.programOf(normalised));
    else if (id == kBypassParameter)
        shown = normalised >= 0.5 ? "On" : "Off";
    else
        return kInvalidArgument;
    copyText(text, shown.c_str(), 128);
    return kResultOk;
}

tresult VST3_API Vst3Plugin::Controller::getParamValueByString(ParamID id, char16* text, ParamValue& normalised)
{
    if (!text) return kInvalidArgument;
    const std::string wanted = asciiOf(text);
    if (id == kProgramParameter) {
        for (int p = 0; p < plugin_.bridge_->programCount(); ++p)
            if (plugin_.bridge_->programName(p) == wanted) {
                normalised = plugin_.valueOfProgram(p);
                return kResultOk;
            }
        return kResultFalse;
    }
    if (id == kBypassParameter && (wanted == "On" || wanted == "Off")) {
        normalised = wanted == "On" ? 1.0 : 0.0;
        return kResultOk;
    }
    if (!plugin_.isParameter(id)) return kInvalidArgument;
    float units = 0.0f;
    if (!plugin_.bridge_->unitsFromText(static_cast<int>(id), wanted.c_str(), units)) return kResultFalse;
    normalised = bridge::normalisedFromUnits(static_cast<int>(id), units);
    return std::isfinite(normalised) ? kResultOk : kResultFalse;
}

ParamValue VST3_API Vst3Plugin::Controller::normalizedParamToPlain(ParamID id, ParamValue normalised)
{
    if (plugin_.isParameter(id)) return bridge::unitsFromNormalised(static_cast<int>(id), normalised);
    if (id == kProgramParameter) return plugin_.programOf(normalised);
    return normalised;
}

ParamValue VST3_API Vst3Plugin::Controller::plainParamToNormalized(ParamID id, ParamValue plain)
{
    if (plugin_.isParameter(id)) return bridge::normalisedFromUnits(static_cast<int>(id), static_cast<float>(plain));
    if (id == kProgramParameter) return plain / (plugin_.bridge_->programCount() - 1);
    return plain;
}

ParamValue VST3_API Vst3Plugin::Controller::getParamNormalized(ParamID id)
{
    if (plugin_.isParameter(id)) return plugin_.bridge_->normalised(static_cast<int>(id));
    if (id == kProgramParameter) return plugin_.valueOfProgram(plugin_.bridge_->currentProgram());
    if (id == kBypassParameter) return plugin_.bridge_->bypassed() ? 1.0 : 0.0;
    return 0.0;
}

tresult VST3_API Vst3Plugin::Controller::setParamNormalized(ParamID id, ParamValue normalised)
{
    if (plugin_.isParameter(id)) {
        plugin_.bridge_->setNormalised(static_cast<int>(id), normalised);
        return kResultOk;
    }
    if (normalised != normalised) return kInvalidArgument;
    if (id == kBypassParameter) {
        plugin_.bridge_->setBypassed(normalised >= 0.5);
        return kResultOk;
    }
    if (id != kProgramParameter) return kInvalidArgument;
    const int program = plugin_.programOf(normalised);
    if (program != plugin_.bridge_->currentProgram()) {
        plugin_.bridge_->selectProgram(program);
        if (plugin_.handler_) plugin_.handler_->restartComponent(kParamValuesChanged);
    }
    return kResultOk;
}

tresult VST3_API Vst3Plugin::Controller::setComponentHandler(IComponentHandler* handler)
{
    if (handler == plugin_.handler_) return kResultOk;
    plugin_.bridge_->setEditListener(nullptr);
    if (plugin_.handler_) plugin_.handler_->release();
    plugin_.handler_ = handler;
    if (plugin_.handler_) {
        plugin_.handler_->addRef();
        plugin_.bridge_->setEditListener(&plugin_);
    }
    return kResultOk;
}

IPlugView* VST3_API Vst3Plugin::Controller::createView(FIDString name)
{
    if (!name || std::strcmp(name, kEditorView) != 0) return nullptr;
    try {
        return new Vst3View(&plugin_);
    } catch (...) {
        return nullptr;
    }
}

void Vst3Plugin::beginEdit(int parameter)
{
    if (handler_) handler_->beginEdit(static_cast<ParamID>(parameter));
}

void Vst3Plugin::performEdit(int parameter, double normalised)
{
    if (handler_) handler_->performEdit(static_cast<ParamID>(parameter), normalised);
}

void Vst3Plugin::endEdit(int parameter)
{
    if (handler_) handler_->endEdit(static_cast<ParamID>(parameter));
}

// ---- programs -------------------------------------------------------------

tresult VST3_API Vst3Plugin::Controller::getUnitInfo(int32_t index, UnitInfo& info)
{
    if (index != 0) return kInvalidArgument;
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copyText(info.name, "Root", 128);
    info.programListId = kProgramList;
    return kResultOk;
}

tresult VST3_API Vst3Plugin::Controller::getProgramListInfo(int32_t index, ProgramListInfo& info)
{
    if (index != 0) return kInvalidArgument;
    info.id = kProgramList;
    copyText(info.name, "Programs", 128);
    info.programCount = plugin_.bridge_->programCount();
    return kResultOk;
}

tresult VST3_API Vst3Plugin::Controller::getProgramName(ProgramListID list, int32_t program, String128 name)
{
    if (list != kProgramList || program < 0 || program >= plugin_.bridge_->programCount() || !name)
        return kInvalidArgument;
    copyText(name, plugin_.bridge_->programName(program).c_str(), 128);
    return kResultOk;
}

}  // namespace vst3
