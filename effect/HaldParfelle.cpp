// The effect itself: its making, its identity and each block's processing,
// with the time base fed from the parameters and the host's tempo.
#include "effect/HaldParfelle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/TimeBase.h"
#include "effect/CParfelleKernel.h"
#include "effect/ParfelleIdentity.h"
#include "framework/HaldEditor.h"

namespace {

void copyIdentity(char* text, const char* value) { std::memcpy(text, value, std::strlen(value) + 1); }

}  // namespace

HaldParfelle::HaldParfelle(audioMasterCallback audioMaster, EditorFactory editorFactory)
    : HaldAuBase(audioMaster, kParfelleParameters, kParfelleParameterCount),
      waveform_(new std::atomic<float>[kWaveformFloats])
{
    for (int column = 0; column < kWaveformColumns; ++column) {
        std::atomic<float>* vertex = &waveform_[column * 4];
        vertex[0].store(static_cast<float>(column), std::memory_order_relaxed);
        vertex[1].store(0.0f, std::memory_order_relaxed);
        vertex[2].store(static_cast<float>(column), std::memory_order_relaxed);
        vertex[3].store(0.0f, std::memory_order_relaxed);
    }

    canProcessReplacing();
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(vstFourCC('V', 'e', 'D', 'i'));

    createKernels();

    if (editorFactory) {
        setEditor(editorFactory(this));
        cEffect.flags |= effFlagsHasEditor;
    }
}

HaldParfelle::~HaldParfelle()
{
    // The editor's render thread reads this effect's display words and
    // waveform columns: it must stop before any of them goes.
    setEditor(nullptr);
}

bool HaldParfelle::getEffectName(char* name)
{
    copyIdentity(name, kParfelleName);
    return true;
}

bool HaldParfelle::getVendorString(char* text)
{
    copyIdentity(text, kParfelleVendor);
    return true;
}

bool HaldParfelle::getProductString(char* text)
{
    copyIdentity(text, kParfelleName);
    return true;
}

void HaldParfelle::setSampleRate(float rate)
{
    // The rate the effect held, not the lines': those are the audio thread's.
    const bool changed = rate != getSampleRate();
    HaldAuBase::setSampleRate(rate);
    if (!changed || !(rate > 0.0f)) return;
    for (const std::unique_ptr<AUKernelBase>& kernel : kernels)
        static_cast<CParfelleKernel*>(kernel.get())->prepare(rate);
}

AUKernelBase* HaldParfelle::newKernel() { return new CParfelleKernel(this); }

HaldParfelle::CParfelleKernel& HaldParfelle::kernel(size_t channel)
{
    return *static_cast<CParfelleKernel*>(kernels[channel].get());
}

float HaldParfelle::processingValue(int index)
{
    const ParameterInfo& info = kParfelleParameters[index];
    const float value = getValue(index);
    if (info.unit == kUnitBoolean) return value;
    float lowest, highest;
    if (info.unit == kUnitHertz) {
        const float ratio = info.maximum / info.minimum;
        lowest = info.minimum / ratio;
        highest = info.maximum * ratio;
    } else {
        const float span = info.maximum - info.minimum;
        lowest = info.minimum - span;
        highest = info.maximum + span;
    }
    if (!(value >= lowest)) return lowest;  // NaN too
    return value > highest ? highest : value;
}

void HaldParfelle::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    const uint32_t count = frames > 0 ? static_cast<uint32_t>(frames) : 0u;

    CParfelleKernel& first = kernel(0);
    sweepStartPosition_ = first.position();
    sweepStartForward_ = first.forward();

    runTimeBase(count);
    if (!processBothChannels(inputs, outputs, count)) HaldAuBase::processReplacing(inputs, outputs, frames);
    updateWaveformAfterBlock(count);
}

bool HaldParfelle::processBothChannels(float** inputs, float** outputs, uint32_t frames)
{
    if (kernels.size() != 2 || !kernels[0] || !kernels[1] || !inputs || !outputs) return false;
    const float* const sources[2] = {inputs[0], inputs[1]};
    float* const destinations[2] = {outputs[0], outputs[1]};
    if (!sources[0] || !sources[1] || !destinations[0] || !destinations[1]) return false;

    // One kernel after the other, the right channel would read the left
    // channel's finished output if that were its input; side by side it
    // reads each input before writing that frame's outputs. The two orders
    // agree when every output buffer is either an input itself (same
    // channel, or the right output on the left input) or apart from it.
    const auto apart = [frames](const float* a, const float* b) {
        const uintptr_t from = reinterpret_cast<uintptr_t>(a), to = reinterpret_cast<uintptr_t>(b);
        const uintptr_t bytes = uintptr_t{frames} * sizeof(float);
        return from + bytes <= to || to + bytes <= from;
    };
    for (int out = 0; out < 2; ++out)
        for (int in = 0; in < 2; ++in) {
            const bool same = destinations[out] == sources[in];
            if (same ? out == 0 && in == 1 : !apart(destinations[out], sources[in])) return false;
        }
    return CParfelleKernel::ProcessPair(kernel(0), kernel(1), sources, destinations, frames);
}

void HaldParfelle::runTimeBase(uint32_t frames)
{
    if (getValue(kResync) != 0.0f) {
        for (size_t i = 0; i < kernels.size(); ++i) kernel(i).restartSweep();
        setValue(kResync, 0.0f);
        updateDisplay();
    }

    dsp::TimeBaseSettings settings;
    settings.delayFollowsHost = getValue(kHostTempo) != 0.0f;
    settings.lfoFollowsHost = getValue(kLfoHostTempo) != 0.0f;
    if (settings.delayFollowsHost || settings.lfoFollowsHost) {
        const VstTimeInfo* time = getTimeInfo(kVstTempoValid);
        if (time && (time->flags & kVstTempoValid)) settings.tempo = time->tempo;
    }
    if (settings.delayFollowsHost) {
        settings.beats = processingValue(kBeats);
        settings.divisor = processingValue(kBeatDivisor);
        settings.triplet = getValue(kTriplet) != 0.0f;
    }
    if (settings.lfoFollowsHost) {
        settings.lfoBeats = processingValue(kLfoBeats);
        settings.lfoDivisor = processingValue(kLfoBeatDivisor);
        settings.lfoTriplet = getValue(kLfoTriplet) != 0.0f;
    }
    settings.delaySeconds = processingValue(kDelayTime);
    settings.lfoRate = processingValue(kLfoSpeed);
    settings.restartLfo = getValue(kLfoResync) != 0.0f;
    if (settings.restartLfo) {
        setValue(kLfoResync, 0.0f);
        updateDisplay();
    }

    const float sr = getSampleRate();
    timeBase_.setSampleRate(sr);
    if (timeBase_.process(settings, frames)) resetWaveform();
    displayLfoPhase_.store(timeBase_.lfoPhase() * dsp::timebase::kInverseTwoPi, std::memory_order_relaxed);

    block_.feedback = processingValue(kFeedback);
    block_.dryLevel = processingValue(kDryLevel);
    block_.effectLevel = processingValue(kEffectLevel);
    block_.echo.saturationAmount = processingValue(kSaturationAmount);
    block_.echo.saturationShape = processingValue(kSaturationShape);
    block_.echo.cutoff = processingValue(kFilterCutoff);
    block_.echo.resonance = processingValue(kFilterQ);
    block_.echo.type = processingValue(kFilterType);
    block_.echo.lfoDepth = processingValue(kLfoAmount);
    block_.echo.lfoPhase = timeBase_.lfoPhase();
    block_.echo.sampleRate = sr;
}
