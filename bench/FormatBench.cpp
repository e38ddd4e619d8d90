// Cost of the formats around the effect: the LV2 instance (port values
// checked and the record's call on every run, at a host's usual block and at
// one frame per run, as lv2apply runs) and the VST3 processor (queues,
// context and buffers read on every call).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "effect/HaldParfelle.h"
#include "lv2/Lv2Effect.h"
#include "plugin/EffectFactory.h"
#include "vst3/Vst3Plugin.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) { return new HaldParfelle(audioMaster); }

namespace {

void noiseBlock(std::vector<float>& left, std::vector<float>& right)
{
    std::mt19937 generator(42);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    for (size_t i = 0; i < left.size(); ++i) left[i] = uniform(generator), right[i] = uniform(generator);
}

void lv2Run(benchmark::State& state, uint32_t frames)
{
    const LV2_Feature* none[] = {nullptr};
    std::unique_ptr<Lv2Effect> lv2(Lv2Effect::create(44100.0, none));
    float controls[kParfelleParameterCount];
    for (int p = 0; p < kParfelleParameterCount; ++p) {
        controls[p] = kParfelleParameters[p].defaultValue;
        lv2->connect(static_cast<uint32_t>(p), &controls[p]);
    }
    std::vector<float> left(512), right(512), outLeft(512), outRight(512);
    noiseBlock(left, right);
    lv2->activate();
    for (auto _ : state) {
        for (uint32_t done = 0; done < 512; done += frames) {
            lv2->connect(lv2port::kAudioInLeft, left.data() + done);
            lv2->connect(lv2port::kAudioInRight, right.data() + done);
            lv2->connect(lv2port::kAudioOutLeft, outLeft.data() + done);
            lv2->connect(lv2port::kAudioOutRight, outRight.data() + done);
            lv2->run(frames);
        }
        benchmark::DoNotOptimize(outLeft.data());
    }
    lv2->deactivate();
    state.SetItemsProcessed(state.iterations() * 512);
}

void BM_Lv2Run512(benchmark::State& state) { lv2Run(state, 512); }
void BM_Lv2RunOneFrame(benchmark::State& state) { lv2Run(state, 1); }

// 512-frame blocks through the VST3 processor, as a host without a timeline
// calls it: no parameter changes, a process context without a tempo.
void BM_Vst3Process512(benchmark::State& state)
{
    vst3::Vst3Plugin* plugin = vst3::Vst3Plugin::create();
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 512, 44100.0};
    plugin->setupProcessing(setup);
    plugin->setActive(1);
    plugin->setProcessing(1);
    std::vector<float> left(512), right(512), outLeft(512), outRight(512);
    noiseBlock(left, right);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    vst3::AudioBusBuffers inputs{};
    inputs.numChannels = 2;
    inputs.channelBuffers32 = in;
    vst3::AudioBusBuffers outputs{};
    outputs.numChannels = 2;
    outputs.channelBuffers32 = out;
    vst3::ProcessContext context{};
    context.sampleRate = 44100.0;
    vst3::ProcessData data{};
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = 512;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.processContext = &context;
    for (auto _ : state) {
        plugin->process(data);
        benchmark::DoNotOptimize(outLeft.data());
    }
    plugin->setProcessing(0);
    plugin->setActive(0);
    plugin->release();
    state.SetItemsProcessed(state.iterations() * 512);
}

}  // namespace

BENCHMARK(BM_Lv2Run512);
BENCHMARK(BM_Lv2RunOneFrame);
BENCHMARK(BM_Vst3Process512);
