// What the editor reads of the effect: value texts and the properties
// behind them, the display words and the waveform columns, which the audio
// thread keeps up to date after each block.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/CellRange.h"
#include "effect/CParfelleKernel.h"
#include "effect/HaldParfelle.h"

int32_t HaldParfelle::getParameterValueStrings(uint32_t scope, int32_t parameter, CFArray** strings)
{
    if (!strings) return kResultOk;
    // The indexed parameters' lists; other parameters have none.
    if (scope != 0 || parameter < 0 || parameter >= kParfelleParameterCount ||
        kParfelleParameters[parameter].unit != kUnitIndexed)
        return kResultInvalidParameter;
    const ParameterTexts& texts = kParfelleParameterTexts[parameter];
    CFString* names[kMaximumValueTexts];
    for (int i = 0; i < texts.count; ++i) names[i] = constantString(texts.names[i]);
    *strings = makeArray(names, texts.count);
    return kResultOk;
}

int32_t HaldParfelle::getProperty(int32_t property, uint32_t /*scope*/, uint32_t /*element*/, void* data)
{
    switch (property) {
    case kPropertyParameterStringFromValue: {
        auto* request = static_cast<ParameterStringRequest*>(data);
        // A continuous parameter with names at its whole values ("Filter Type").
        if (!request || request->parameter < 0 || request->parameter >= kParfelleParameterCount ||
            kParfelleParameters[request->parameter].unit == kUnitIndexed ||
            kParfelleParameterTexts[request->parameter].count == 0)
            return kResultInvalidParameter;
        const ParameterTexts& texts = kParfelleParameterTexts[request->parameter];
        request->string = nullptr;
        const float value = request->value ? *request->value : getValue(request->parameter);
        // Only whole selections have names; a fraction between two shows its number.
        if (!(value > -0.5f && value < static_cast<float>(texts.count) - 0.5f)) return kResultOk;
        const int nearest = static_cast<int>(value + 0.5f);
        if (std::fabs(value - static_cast<float>(nearest)) <= 0.005f) {
            request->string = constantString(texts.names[nearest]);
            CFRetain(request->string);
        }
        return kResultOk;
    }
    case kPropertyDisplayState:
        if (!data) return kResultInvalidParameter;
        getDisplayState(static_cast<DisplayState*>(data));
        return kResultOk;
    case kPropertyWaveformColumns:
        if (!data) return kResultInvalidParameter;
        *static_cast<WaveformColumnsAddress*>(data) = waveform_.get();
        return kResultOk;
    default: return kResultInvalidProperty;
    }
}

int32_t HaldParfelle::getPropertyInfo(int32_t property, uint32_t /*scope*/, uint32_t /*element*/, uint32_t* size,
                                      bool* writable)
{
    uint32_t bytes = 0;
    switch (property) {
    case kPropertyParameterStringFromValue: bytes = sizeof(ParameterStringRequest); break;
    case kPropertyDisplayState: bytes = sizeof(DisplayState); break;
    case kPropertyWaveformColumns: bytes = sizeof(WaveformColumnsAddress); break;
    default: return kResultInvalidProperty;
    }
    if (size) *size = bytes;
    if (writable) *writable = false;
    return kResultOk;
}

void HaldParfelle::getDisplayState(DisplayState* state)
{
    if (!state) return;
    state->sweepPosition = displaySweepPosition_.load(std::memory_order_relaxed);
    state->sweepDirection = displaySweepDirection_.load(std::memory_order_relaxed);
    state->lfoPhase = displayLfoPhase_.load(std::memory_order_relaxed);
}

void HaldParfelle::publishSweep(float position, bool forward)
{
    displaySweepPosition_.store(position, std::memory_order_relaxed);
    displaySweepDirection_.store(forward ? 1u : 0u, std::memory_order_relaxed);
}

void HaldParfelle::resetWaveform()
{
    if (timeBase_.delayLength() < kWaveformColumns) {
        for (int column = 0; column < kWaveformColumns; ++column) {
            waveform_[column * 4 + 1].store(0.0f, std::memory_order_relaxed);
            waveform_[column * 4 + 3].store(0.0f, std::memory_order_relaxed);
        }
        return;
    }
    updateWaveform(0, timeBase_.delayLength());
}

void HaldParfelle::updateWaveform(int64_t start, int64_t end)
{
    const int64_t width = timeBase_.delayLength() / kWaveformColumns;
    if (width == 0 || end <= start) return;

    // A kernel still sized for an older, lower rate must not be read past its
    // end: columns beyond the smallest line are left as they are.
    int64_t cells = INT64_MAX;
    for (size_t i = 0; i < kernels.size(); ++i) cells = std::min<int64_t>(cells, kernel(i).bufferCells());

    const int64_t first = start / width;
    const int64_t last = std::min<int64_t>((end + width - 1) / width - 1, kWaveformColumns - 1);
    for (int64_t column = first; column <= last; ++column) {
        const int64_t from = column * width;
        const int64_t to = from + width;
        if (to > cells) break;
        float lowest = INFINITY;
        float highest = -INFINITY;
        for (size_t i = 0; i < kernels.size(); ++i)
            dsp::widenToCells(kernel(i).buffer() + from, to - from, lowest, highest);
        const auto signedRoot = [](float v) { return v >= 0.0f ? std::sqrt(v) : -std::sqrt(-v); };
        waveform_[column * 4 + 1].store(signedRoot(lowest), std::memory_order_relaxed);
        waveform_[column * 4 + 3].store(signedRoot(highest), std::memory_order_relaxed);
    }
}

void HaldParfelle::updateWaveformAfterBlock(uint32_t frames)
{
    // The kernels clip the length to their line; this step reads inside the
    // line anyway (updateWaveform), so the time base's length serves.
    const int64_t L = timeBase_.delayLength();
    const int64_t p0 = CParfelleKernel::blockStartPosition(sweepStartPosition_, sweepStartForward_,
                                                           timeBase_.delayLength());
    const int64_t n = frames;
    if (sweepStartForward_) {
        const int64_t e = p0 + n;
        if (e <= L)
            updateWaveform(p0, e);
        else
            updateWaveform(std::max<int64_t>(0, std::min(2 * L - e, p0)), L);
    } else {
        const int64_t d = p0 - n;
        if (d >= 0)
            updateWaveform(d, p0);
        else
            updateWaveform(0, std::min(L, std::max(p0, n - p0)));
    }
}
