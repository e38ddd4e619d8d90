#include "bridge/Instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "bridge/SavedState.h"
#include "effect/HaldParfelle.h"
#include "effect/ParfellePresets.h"
#include "plugin/EffectFactory.h"
#include "plugin/FloatingPointGuard.h"

namespace bridge {

namespace {

constexpr intptr_t kHostVstVersion = 2400;

// Processing holds every parameter within one span of its range each way,
// which is normalised -1..2 for every mapping of the table.
constexpr double kLowestNormalised = -1.0;
constexpr double kHighestNormalised = 2.0;

constexpr uint32_t kOneShotMask = [] {
    uint32_t mask = 0;
    for (int p = 0; p < kParameterCount; ++p)
        if (isOneShotParameter(p)) mask |= 1u << p;
    return mask;
}();
static_assert(kParameterCount <= 32, "one bit per parameter");

// Nothing the effect throws reaches a host: a call that throws answers its
// neutral value, as the VST 2.4 record's entries answer theirs.
template <typename Call>
auto guarded(Call&& call) noexcept -> decltype(call())
{
    try {
        return call();
    } catch (...) {
        if constexpr (!std::is_void_v<decltype(call())>) return {};
    }
}

// A value in units as the effect stores it: on the grid of values a VST 2.4
// host's normalised float maps to, so that a setting renders in every format
// the samples it renders in the VST 2.4 plug-in, and within the span
// processing takes. Below a frequency's range lies everything down to 0.
float storedUnits(int parameter, float units)
{
    double normalised = normalisedFromUnits(parameter, units);
    if (std::isnan(normalised)) normalised = kLowestNormalised;
    return unitsFromNormalised(parameter, std::clamp(normalised, kLowestNormalised, kHighestNormalised));
}

}  // namespace

class HostSide
{
public:
    static intptr_t VST_CALLBACK callback(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* data,
                                          float opt);
};

std::unique_ptr<Instance> Instance::create()
{
    std::unique_ptr<HaldParfelle> effect;
    try {
        effect.reset(static_cast<HaldParfelle*>(createEffectInstance(HostSide::callback)));
        std::unique_ptr<Instance> made(new Instance(effect.get()));
        effect.release();
        return made;
    } catch (...) {
        return nullptr;
    }
}

Instance::Instance(HaldParfelle* effect) : effect_(effect), timeInfo_(std::make_unique<VstTimeInfo>())
{
    bypassInput_.resize(2 * kBypassFrames);
    // The effect finds its host through its record.
    effect_->getAeffect()->user = this;
    timeInfo_->sampleRate = effect_->getSampleRate();
    bypassStep_ = static_cast<float>(1.0 / std::max(1.0, kBypassFadeSeconds * timeInfo_->sampleRate));
    guarded([this] { effect_->open(); });
}

Instance::~Instance()
{
    closeEditor();
    if (active_) deactivate();
    guarded([this] { effect_->close(); });
    delete effect_;
}

bool Instance::setSampleRate(double rate)
{
    if (!(rate > 0.0 && rate <= kHighestSampleRate)) return false;
    timeInfo_->sampleRate = rate;
    bypassStep_ = static_cast<float>(1.0 / std::max(1.0, kBypassFadeSeconds * rate));
    guarded([this, rate] { effect_->setSampleRate(static_cast<float>(rate)); });
    return true;
}

void Instance::setMaxBlockSize(int frames)
{
    guarded([this, frames] { effect_->setBlockSize(frames); });
}

void Instance::activate()
{
    if (active_) return;
    // A new start has nothing to fade from.
    bypassShare_ = bypassed() ? 1.0f : 0.0f;
    guarded([this] {
        effect_->resume();
        effect_->startProcess();
    });
    active_ = true;
}

void Instance::deactivate()
{
    if (!active_) return;
    guarded([this] {
        effect_->stopProcess();
        effect_->suspend();
    });
    active_ = false;
}

float Instance::units(int parameter) const { return effect_->getValue(parameter); }

double Instance::normalised(int parameter) const
{
    if (parameter < 0 || parameter >= kParameterCount) return 0.0;
    return guarded([this, parameter] { return effect_->getParameter(parameter); });
}

void Instance::setNormalised(int parameter, double normalised)
{
    if (parameter < 0 || parameter >= kParameterCount || std::isnan(normalised)) return;
    const float value = static_cast<float>(std::clamp(normalised, kLowestNormalised, kHighestNormalised));
    guarded([this, parameter, value] { effect_->setParameter(parameter, value); });
}

// A value the effect holds already is no change, even one off the grid:
// snapping it would move it by a rounding step. An LV2 host sends every
// default, which a VST 2.4 host never does, and hosts send back values they
// read from us.
void Instance::setUnits(int parameter, float units)
{
    if (parameter < 0 || parameter >= kParameterCount || std::isnan(units)) return;
    const float held = effect_->getValue(parameter);
    if (units == held) return;
    const float value = storedUnits(parameter, units);
    if (value != held) guarded([this, parameter, value] { effect_->changeValue(parameter, value); });
}

void Instance::setTransport(const Transport& transport)
{
    timeInfo_->tempo = transport.hasTempo ? transport.tempo : 0.0;
    timeInfo_->flags = (transport.hasTempo ? kVstTempoValid : 0) | (transport.playing ? kVstTransportPlaying : 0);
}

void Instance::process(const float* const* inputs, float* const* outputs, uint32_t frames)
{
    oneShotsWrittenBack_ = 0;
    if (!inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1]) return;
    uint32_t armed = 0;
    for (int p = 0; p < kParameterCount; ++p)
        if ((kOneShotMask >> p & 1u) && effect_->getValue(p) != 0.0f) armed |= 1u << p;

    // processReplacing takes a signed count: no host hands 2^31 frames at
    // once, but the count must not wrap if one does.
    constexpr uint32_t kMostFrames = 1u << 30;
    const float bypassTarget = bypassed() ? 1.0f : 0.0f;
    uint32_t done = 0;
    do {
        uint32_t n = std::min(frames - done, kMostFrames);
        float* in[2] = {const_cast<float*>(inputs[0] + done), const_cast<float*>(inputs[1] + done)};
        float* out[2] = {outputs[0] + done, outputs[1] + done};
        const bool mixing = bypassShare_ != 0.0f || bypassTarget != 0.0f;
        if (mixing) {
            n = std::min(n, kBypassFrames);
            std::copy(in[0], in[0] + n, bypassInput_.begin());
            std::copy(in[1], in[1] + n, bypassInput_.begin() + kBypassFrames);
        }
        {
            FloatingPointGuard denormalsOff;
            guarded([this, &in, &out, n] { effect_->processReplacing(in, out, static_cast<int32_t>(n)); });
        }
        if (mixing) mixBypass(out, n, bypassTarget);
        done += n;
    } while (done < frames);

    for (int p = 0; p < kParameterCount; ++p)
        if ((armed >> p & 1u) && effect_->getValue(p) == 0.0f) oneShotsWrittenBack_ |= 1u << p;
}

// output = input x share + effect x (1 - share), the share a straight line
// between 0 and 1; wholly bypassed, the input itself.
void Instance::mixBypass(float* const* outputs, uint32_t n, float target)
{
    const float* kept[2] = {bypassInput_.data(), bypassInput_.data() + kBypassFrames};
    for (uint32_t i = 0; i < n; ++i) {
        if (bypassShare_ < target)
            bypassShare_ = std::min(target, bypassShare_ + bypassStep_);
        else if (bypassShare_ > target)
            bypassShare_ = std::max(target, bypassShare_ - bypassStep_);
        for (int c = 0; c < 2; ++c) {
            const float dry = kept[c][i];
            outputs[c][i] = bypassShare_ == 1.0f ? dry : dry * bypassShare_ + outputs[c][i] * (1.0f - bypassShare_);
        }
    }
}

int Instance::programCount() const { return HaldAuBase::kProgramCount; }

int Instance::currentProgram() const { return effect_->getProgram(); }

void Instance::selectProgram(int program)
{
    if (program < 0 || program >= programCount() || program == currentProgram()) return;
    guarded([this] { effect_->beginSetProgram(); });
    setProgram(program);
    guarded([this] { effect_->endSetProgram(); });
    showCurrentValues();
}

void Instance::setProgram(int program)
{
    if (program >= 0 && program < programCount()) guarded([this, program] { effect_->setProgram(program); });
}

std::string Instance::programName(int program) const
{
    if (program < 0 || program >= programCount()) return {};
    return effect_->program(program)->getName();
}

void Instance::setProgramName(int program, const char* name)
{
    if (program >= 0 && program < programCount() && name) effect_->program(program)->setName(name);
}

std::vector<uint8_t> Instance::saveState() const
{
    SavedState state;
    state.current = currentProgram();
    state.bypassed = bypassed();
    for (int i = 0; i < SavedState::kPrograms; ++i) {
        HaldProgram* program = effect_->program(i);
        state.programs[i].setName(program->getName());
        // A one-shot is an action, not a setting: saved at rest, so that a
        // press not yet acted on neither fires on loading nor makes two
        // otherwise equal states differ.
        for (int p = 0; p < kParameterCount; ++p)
            state.programs[i].values[p] = isOneShotParameter(p) ? 0.0f : program->getValue(p);
    }
    return state.encode();
}

bool Instance::loadState(const uint8_t* data, size_t size)
{
    SavedPreset preset;
    if (preset.decode(data, size)) {
        loadIntoCurrentProgram(preset.name, preset.values);
        return true;
    }
    SavedState state;
    if (!state.decode(data, size)) return false;
    for (int i = 0; i < SavedState::kPrograms; ++i) {
        HaldProgram* program = effect_->program(i);
        program->setName(state.programs[i].name);
        for (int p = 0; p < kParameterCount; ++p) program->setValue(p, state.programs[i].values[p]);
    }
    setProgram(state.current);
    setBypassed(state.bypassed);
    showCurrentValues();
    return true;
}

bool Instance::loadFactoryPreset(int index)
{
    if (index < 0 || index >= kFactoryPresetCount) return false;
    loadIntoCurrentProgram(kFactoryPresets[index].name, kFactoryPresets[index].values);
    return true;
}

void Instance::loadIntoCurrentProgram(const char* name, const float* values)
{
    HaldProgram* program = effect_->program(currentProgram());
    program->setName(name);
    for (int p = 0; p < kParameterCount; ++p) program->setValue(p, values[p]);
    showCurrentValues();
}

// The editor hears of values that changed behind it, as of a host's change.
void Instance::showCurrentValues()
{
    if (HaldEditor* editor = effect_->haldEditor())
        for (int p = 0; p < kParameterCount; ++p) editor->parameterChanged(p, effect_->getValue(p));
}

std::string Instance::valueText(int parameter, float units) const
{
    if (parameter < 0 || parameter >= kParameterCount) return {};
    char text[kValueTextBytes] = {};
    effect_->displayValue(parameter, units, text);
    return text;
}

bool Instance::unitsFromText(int parameter, const char* text, float& units) const
{
    return parameter >= 0 && parameter < kParameterCount && effect_->valueFromText(parameter, text, units);
}

void Instance::editorSize(int& width, int& height) const
{
    ERect* rect = nullptr;
    width = height = 0;
    HaldEditor* editor = effect_->haldEditor();
    if (editor && guarded([editor, &rect] { return editor->getRect(&rect); }) && rect) {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }
}

bool Instance::setEditorScale(double scale)
{
    const float factor = static_cast<float>(scale);
    return guarded([this, factor] {
               return effect_->vendorSpecific(kHostScaleIndex, kHostScaleValue, nullptr, factor);
           }) != 0;
}

void* Instance::openEditor(void* parent)
{
    HaldEditor* editor = effect_->haldEditor();
    if (!editor || !parent || editorOpen_) return nullptr;
    guarded([editor, parent] { editor->open(parent); });
    void* handle = editor->windowHandle();
    if (!handle) {
        guarded([editor] { editor->close(); });
        return nullptr;
    }
    editorOpen_ = true;
    return handle;
}

void Instance::idleEditor()
{
    HaldEditor* editor = effect_->haldEditor();
    if (editorOpen_ && editor) guarded([editor] { editor->idle(); });
}

int Instance::editorEventSource() const
{
    HaldEditor* editor = effect_->haldEditor();
    return editorOpen_ && editor ? editor->eventSource() : -1;
}

void Instance::closeEditor()
{
    if (!editorOpen_) return;
    editorOpen_ = false;
    if (HaldEditor* editor = effect_->haldEditor()) guarded([editor] { editor->close(); });
}

double Instance::sampleRate() const { return timeInfo_->sampleRate; }

intptr_t VST_CALLBACK HostSide::callback(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* data,
                                         float opt)
{
    Instance* self = record ? static_cast<Instance*>(record->user) : nullptr;
    switch (opcode) {
    // The editor's size follows its zoom: the frame resizes the host's window.
    case audioMasterCanDo:
        return self && self->frame_ && data && std::strcmp(static_cast<const char*>(data), "sizeWindow") == 0 ? 1 : 0;
    case audioMasterSizeWindow:
        return self && self->frame_ && index > 0 && value > 0 &&
                       self->frame_->resizeEditor(index, static_cast<int>(value))
                   ? 1
                   : 0;
    case audioMasterVersion: return kHostVstVersion;
    // Without a tempo the effect runs as under a host with no timeline.
    case audioMasterGetTime:
        return self && (self->timeInfo_->flags & kVstTempoValid) ? reinterpret_cast<intptr_t>(self->timeInfo_.get())
                                                                 : 0;
    case audioMasterGetSampleRate: return self ? static_cast<intptr_t>(self->timeInfo_->sampleRate) : 0;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit: {
        EditListener* listener = self ? self->listener_.load(std::memory_order_acquire) : nullptr;
        if (!listener || index < 0 || index >= kParameterCount) return 0;
        if (opcode == audioMasterAutomate)
            listener->performEdit(index, opt);
        else if (opcode == audioMasterBeginEdit)
            listener->beginEdit(index);
        else
            listener->endEdit(index);
        return 1;
    }
    default: return 0;
    }
}

}  // namespace bridge
