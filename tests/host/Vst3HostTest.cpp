// The VST3 plug-in through the host's VST3 path, on every target: the same
// sound as the VST 2.4 plug-in, the parameters and programs a VST3 host
// lists, its saved state, what bad calls get, and a real pointer drag on its
// editor reaching the host as edits; and, for every format, no allocation
// while processing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "HostTestSupport.h"
#include "bridge/ParameterList.h"
#include "effect/ParfelleParameters.h"
#include "effect/ParfellePresets.h"
#include "support/System.h"
#include "support/TestHostWindow.h"
#include "host/AllocationCounter.h"
#include "host/HostedPlugin.h"
#include "host/PluginHost.h"
#include "host/Render.h"
#include "host/Vst3PluginHost.h"
#include "vst3/Vst3Interface.h"

using namespace host;
using namespace host_test;
using Edit = Vst3PluginHost::Edit;

namespace {

constexpr int kParameters = kParfelleParameterCount;

struct LoadedVst3
{
    LoadedVst3()
    {
        std::string error;
        loaded = host.load(vst3Bundle(), error);
        EXPECT_TRUE(loaded) << error;
        host.setSampleRate(44100.0);
        host.setBlockSize(512);
    }
    Vst3PluginHost host;
    bool loaded = false;
};

std::string ascii(const vst3::char16* text)
{
    std::string out;
    for (int i = 0; i < 128 && text[i]; ++i) out += static_cast<char>(text[i]);
    return out;
}

AudioData renderWith(const std::string& plugin, const std::vector<ParameterSetting>& settings, double tempo, int block,
                     int program, const std::string& input)
{
    RenderOptions options;
    options.pluginPath = plugin;
    options.inputPath = input;
    options.settings = settings;
    options.tempo = tempo;
    options.blockSize = block;
    options.program = program;
    options.tailSeconds = 1.0;
    return renderToData(options, "vst3-render.wav");
}

}  // namespace

// VST3 and CLAP against VST 2.4, sample for sample. CLAP has no programs;
// and its values are plain ones, so a number for a parameter whose scale is
// not straight (a frequency) is searched in other terms there and may land
// a rounding step from where the normalised search lands: those are left out.
TEST(PluginFormats, RenderWhatTheVst24PluginRenders)
{
    ScratchFile in("vst3-in.wav");
    const AudioData tones = makeTones(2, 44100, 66150);
    std::string error;
    ASSERT_TRUE(writeAudioFile(in.path(), tones, error)) << error;
    struct Scene
    {
        const char* what;
        std::vector<ParameterSetting> settings;
        double tempo;
        int block;
        int program;
    };
    const Scene scenes[] = {
        {"defaults, short window", {{"Delay Time", "0.3"}}, 0, 512, -1},
        {"filtered, saturated, swept, re-synced, no timeline",
         {{"Delay Time", "0.137"},
          {"Feedback", "91"},
          {"Filter Type", "2.5"},
          {"Filter Q", "0.8"},
          {"Saturation Amount", "6"},
          {"Filter LFO Speed", "7"},
          {"Filter LFO Amount", "-2"},
          {"Re-Sync", "On"},
          {"Host Tempo", "On"}},
         0,
         333,
         -1},
        {"delay and LFO synced at 123 BPM, one frame per call",
         {{"Host Tempo", "On"},
          {"Beats", "3"},
          {"Beat Divisor", "1/16"},
          {"Triplet", "On"},
          {"Filter Type", "Low"},
          {"Filter LFO Amount", "1.5"},
          {"LFO Host Tempo", "On"},
          {"LFO Beats", "2"}},
         123,
         1,
         -1},
        {"program 5", {{"Delay Time", "0.2"}, {"Dry Level", "0.3"}}, 0, 4096, 5},
    };
    for (const Scene& scene : scenes) {
        const AudioData vst2 = renderWith(parfelleFile(), scene.settings, scene.tempo, scene.block, scene.program,
                                          in.path());
        ASSERT_EQ(vst2.frames(), 66150 + 44100) << scene.what;
        for (const std::string& format : {vst3Bundle(), clapModule()}) {
            std::vector<ParameterSetting> settings = scene.settings;
            if (format == clapModule()) {
                if (scene.program >= 0) continue;
                settings.erase(std::remove_if(settings.begin(), settings.end(),
                                              [](const ParameterSetting& s) { return s.name == "Filter LFO Speed"; }),
                               settings.end());
            }
            const AudioData vst2Again = settings.size() == scene.settings.size()
                                            ? vst2
                                            : renderWith(parfelleFile(), settings, scene.tempo, scene.block,
                                                         scene.program, in.path());
            const AudioData other = renderWith(format, settings, scene.tempo, scene.block, scene.program, in.path());
            ASSERT_EQ(other.samples.size(), vst2Again.samples.size()) << scene.what << ", " << format;
            size_t differing = 0;
            double energy = 0;
            for (size_t i = 0; i < vst2Again.samples.size(); ++i) {
                differing += std::memcmp(&vst2Again.samples[i], &other.samples[i], sizeof(float)) != 0;
                energy += std::fabs(other.samples[i]);
            }
            EXPECT_EQ(differing, 0u) << scene.what << ", " << format;
            EXPECT_GT(energy, 1000.0) << scene.what << ", " << format;
        }
    }
}

// Blocks with parameter changes and a running timeline, in every format:
// the plug-in allocates nothing while it processes. The hosts' block paths
// allocate nothing once warmed up, so what the counter sees is the plug-in's.
TEST(PluginFormats, ProcessingAllocatesNothing)
{
    if (support::onWindows())
        GTEST_SKIP() << "a Windows module brings its own allocator, which this program's counter cannot see";
    std::vector<float> left(256, 0.25f), right(256, -0.25f), outLeft(256), outRight(256);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    for (const std::string& path : {parfelleFile(), vst3Bundle(), clapModule()}) {
        std::unique_ptr<HostedPlugin> plugin = pluginFor(path);
        std::string error;
        ASSERT_TRUE(plugin->load(path, error)) << error;
        plugin->open();
        plugin->setSampleRate(44100.0);
        plugin->setBlockSize(256);
        plugin->setTempo(128.0);
        plugin->resume();
        long allocations = 0;
        for (int block = 0; block < 40; ++block) {
            const float sweep = static_cast<float>(block % 10) / 9.0f;
            for (int p : {kDelayTime, kFeedback, kFilterType, kFilterCutoff, kSaturationAmount, kHostTempo})
                plugin->setParameter(p, sweep);
            if (block >= 2) allocation_counter::start();  // the first blocks warm the host's lists
            plugin->process(inputs, outputs, 256);
            plugin->process(inputs, outputs, 0);
            if (block >= 2) allocations += allocation_counter::stop();
        }
        EXPECT_EQ(allocations, 0) << plugin->formatName();
        // A new sample rate: its delay lines are made when the host announces
        // it (which shows the counter sees into the module), none by the
        // first block at that rate.
        plugin->suspend();
        allocation_counter::start();
        plugin->setSampleRate(96000.0);
        plugin->resume();
        EXPECT_GT(allocation_counter::stop(), 0) << plugin->formatName();
        allocation_counter::start();
        plugin->process(inputs, outputs, 256);
        EXPECT_EQ(allocation_counter::stop(), 0) << plugin->formatName() << ", the first block at the new rate";
        plugin->suspend();
        plugin->close();
    }
}

// The host's bypass, in the formats that let the plug-in own it: switched
// on, the output fades to the input with no step larger than the signal's
// own (a slow wave: a switch without a fade jumps by the echo, far more) and
// is then the input itself; switched off, it fades back and is then,
// sample for sample, what an instance never bypassed plays: the echoes ran on.
TEST(PluginFormats, BypassCrossFadesAndTheEchoesRunOn)
{
    // The echoes of the default one-second window have begun by the switch.
    constexpr int kBlock = 256, kBlocks = 300, kOn = 200, kOff = 260;
    constexpr int kFaded = 441 + kBlock;  // 10 ms at 44.1 kHz, to the next block's end
    std::vector<float> input[2];
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock * kBlocks; ++i)
            input[c].push_back(0.5f * std::sin(0.00627f * static_cast<float>(i) + static_cast<float>(c)) *
                               (0.75f + 0.25f * std::sin(0.0003f * static_cast<float>(i))));
    for (const std::string& path : {vst3Bundle(), clapModule()}) {
        std::vector<float> played[2][2];  // [bypassed, never][channel]
        for (int run = 0; run < 2; ++run) {
            std::unique_ptr<HostedPlugin> plugin = pluginFor(path);
            std::string error;
            ASSERT_TRUE(plugin->load(path, error)) << error;
            plugin->setSampleRate(44100.0);
            plugin->setBlockSize(kBlock);
            plugin->resume();
            std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
            for (int b = 0; b < kBlocks; ++b) {
                if (run == 0 && (b == kOn || b == kOff)) {
                    ASSERT_TRUE(plugin->setBypass(b == kOn)) << path;
                }
                float* in[2] = {input[0].data() + b * kBlock, input[1].data() + b * kBlock};
                float* outs[2] = {out[0].data(), out[1].data()};
                plugin->process(in, outs, kBlock);
                for (int c = 0; c < 2; ++c) played[run][c].insert(played[run][c].end(), out[c].begin(), out[c].end());
            }
        }
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(path + ", channel " + std::to_string(c));
            const std::vector<float>& bypassed = played[0][c];
            const std::vector<float>& never = played[1][c];
            float ownStep = 0.0f, stepAtSwitch = 0.0f;
            for (size_t i = 1; i < never.size(); ++i) {
                ownStep =
                    std::max({ownStep, std::fabs(never[i] - never[i - 1]), std::fabs(input[c][i] - input[c][i - 1])});
                const int block = static_cast<int>(i) / kBlock;
                if (block == kOn || block == kOff)
                    stepAtSwitch = std::max(stepAtSwitch, std::fabs(bypassed[i] - bypassed[i - 1]));
            }
            EXPECT_GT(stepAtSwitch, 0.0f);
            EXPECT_LE(stepAtSwitch, ownStep);
            for (int i = 0; i < kOn * kBlock; ++i) ASSERT_EQ(bypassed[i], never[i]) << i;
            EXPECT_NE(never[kOn * kBlock + kFaded], input[c][kOn * kBlock + kFaded]) << "the echoes are heard";
            for (int i = kOn * kBlock + kFaded; i < kOff * kBlock; ++i) ASSERT_EQ(bypassed[i], input[c][i]) << i;
            for (size_t i = kOff * kBlock + kFaded; i < never.size(); ++i) ASSERT_EQ(bypassed[i], never[i]) << i;
        }
    }
}

// Every factory preset: the VST3 plug-in's preset file, found where VST3
// hosts look, puts the table's values and name into the current program;
// and the VST3 and CLAP plug-ins, each through its own preset mechanism,
// render the same.
TEST(PluginFormats, EveryPresetLoadsAndRendersTheSameInVst3AndClap)
{
    LoadedVst3 vst3;
    ASSERT_TRUE(vst3.loaded);
    vst3.host.selectProgram(3);
    ASSERT_EQ(vst3.host.presetNames().size(), static_cast<size_t>(kFactoryPresetCount));
    for (const FactoryPreset& preset : kFactoryPresets) {
        SCOPED_TRACE(preset.name);
        ASSERT_TRUE(vst3.host.loadPreset(preset.name));
        EXPECT_EQ(vst3.host.currentProgram(), 3);
        EXPECT_EQ(vst3.host.programName(3), preset.name);
        EXPECT_EQ(vst3.host.programName(2), "Defaults");
        for (int p = 0; p < kParameters; ++p)
            EXPECT_FLOAT_EQ(vst3.host.parameter(p),
                            static_cast<float>(bridge::normalisedFromUnits(p, preset.values[p])))
                << p;

        RenderOptions options;
        options.preset = preset.name;
        options.tempo = 120.0;
        options.tailSeconds = 0.5;
        options.pluginPath = vst3Bundle();
        const AudioData fromVst3 = renderToData(options, "vst3-preset.wav");
        options.pluginPath = clapModule();
        const AudioData fromClap = renderToData(options, "clap-preset.wav");
        ASSERT_FALSE(fromVst3.samples.empty());
        EXPECT_EQ(fromVst3.samples, fromClap.samples);
    }
    EXPECT_FALSE(vst3.host.loadPreset("No Such Preset"));
}

TEST(Vst3Plugin, ListsParametersAndProgramsAsTheTableHasThem)
{
    LoadedVst3 vst3;
    ASSERT_TRUE(vst3.loaded);
    vst3::IEditController* controller = vst3.host.controller();
    ASSERT_EQ(controller->getParameterCount(), kParameters + 2);
    vst3::ParameterInfo bypass{};
    ASSERT_EQ(controller->getParameterInfo(kParameters, bypass), vst3::kResultOk);
    EXPECT_EQ(ascii(bypass.title), "Bypass");
    EXPECT_EQ(bypass.stepCount, 1);
    EXPECT_EQ(bypass.flags, vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsBypass);
    // Worked out from the table by hand: steps of the lists, switches and beats.
    const int steps[kParameters] = {0, 0, 0, 0, 1, 1, 15, 5, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 15, 5, 1};
    PluginHost vst2;
    std::string error;
    ASSERT_TRUE(vst2.load(parfelleFile(), error)) << error;
    for (int p = 0; p < kParameters; ++p) {
        vst3::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(p, info), vst3::kResultOk);
        const ParameterInfo& row = kParfelleParameters[p];
        EXPECT_EQ(info.id, static_cast<uint32_t>(p));
        EXPECT_EQ(ascii(info.title), row.name);
        EXPECT_EQ(ascii(info.shortTitle), vst2.parameterName(p)) << "the 15 characters VST 2.4 hosts see";
        EXPECT_EQ(ascii(info.units), vst2.parameterLabel(p));
        EXPECT_EQ(info.stepCount, steps[p]) << row.name;
        EXPECT_EQ(info.flags,
                  vst3::ParameterInfo::kCanAutomate | (row.unit == kUnitIndexed ? vst3::ParameterInfo::kIsList : 0))
            << row.name;
        EXPECT_FLOAT_EQ(static_cast<float>(info.defaultNormalizedValue), vst2.parameter(p)) << row.name;
        // Texts both ways, as the VST 2.4 plug-in shows the same values.
        for (float v : {0.0f, 0.37f, 0.5f, 1.0f}) {
            vst2.setParameter(p, v);
            vst3::String128 text{};
            ASSERT_EQ(controller->getParamStringByValue(p, v, text), vst3::kResultOk);
            EXPECT_EQ(ascii(text), vst2.parameterDisplay(p)) << row.name << " at " << v;
            vst3::ParamValue back = -1;
            ASSERT_EQ(controller->getParamValueByString(p, text, back), vst3::kResultOk) << ascii(text);
            vst3::String128 again{};
            controller->getParamStringByValue(p, back, again);
            EXPECT_EQ(ascii(again), ascii(text)) << row.name;
        }
    }
    EXPECT_NEAR(controller->plainParamToNormalized(kFilterCutoff, 1000.0), std::log(20.0) / std::log(240.0), 1e-6);
    EXPECT_EQ(controller->normalizedParamToPlain(kBeatDivisor, 0.55), 3.0);
    vst3::String128 typed{};
    vst3::copyText(typed, " 2000 hz", 128);
    vst3::ParamValue cutoff = 0;
    EXPECT_EQ(controller->getParamValueByString(kFilterCutoff, typed, cutoff), vst3::kResultOk);
    EXPECT_NEAR(controller->normalizedParamToPlain(kFilterCutoff, cutoff), 2000.0, 0.01);
    // Typed beyond the range: the range's end, never a value outside 0..1.
    vst3::copyText(typed, "11", 128);
    EXPECT_EQ(controller->getParamValueByString(kDryLevel, typed, cutoff), vst3::kResultOk);
    EXPECT_EQ(cutoff, 1.0);
    for (const char* bad : {"1/3", "Bandy", "", "12 seconds"}) {
        vst3::copyText(typed, bad, 128);
        EXPECT_EQ(controller->getParamValueByString(kBeatDivisor, typed, cutoff), vst3::kResultFalse) << bad;
    }

    vst3::ParameterInfo program{};
    ASSERT_EQ(controller->getParameterInfo(kParameters + 1, program), vst3::kResultOk);
    EXPECT_EQ(program.flags, vst3::ParameterInfo::kIsProgramChange | vst3::ParameterInfo::kIsList);
    EXPECT_EQ(program.stepCount, 7);
    ASSERT_EQ(vst3.host.programCount(), 8);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(vst3.host.programName(p), "Defaults");
    vst3.host.selectProgram(6);
    EXPECT_EQ(vst3.host.currentProgram(), 6);
}

TEST(Vst3Plugin, StateComesBackWholeAndBadStatesChangeNothing)
{
    LoadedVst3 first;
    ASSERT_TRUE(first.loaded);
    first.host.setParameter(kFeedback, 0.25f);
    first.host.selectProgram(5);
    first.host.setParameter(kFilterCutoff, 0.8f);
    first.host.setParameter(kBeatDivisor, 1.0f);
    ASSERT_TRUE(first.host.setBypass(true));
    std::vector<uint8_t> state;
    ASSERT_TRUE(first.host.saveState(state));
    ASSERT_EQ(state.size(), 20u + 8u * (32u + 21u * 4u) + 4u);
    EXPECT_EQ(std::vector<uint8_t>(state.end() - 4, state.end()), std::vector<uint8_t>({1, 0, 0, 0})) << "bypassed";
    ASSERT_EQ(std::string(state.begin(), state.begin() + 4), "PfSt");
    // Program 2 renamed, as a session from a VST 2.4 host would bring it.
    const size_t name2 = 20 + 2 * (32 + 21 * 4);
    std::memcpy(&state[name2], "Night Drive\0", 12);

    LoadedVst3 second;
    ASSERT_TRUE(second.loaded);
    ASSERT_TRUE(second.host.loadState(state));
    EXPECT_EQ(second.host.currentProgram(), 5);
    EXPECT_EQ(second.host.programName(2), "Night Drive");
    for (int p = 0; p < kParameters; ++p) EXPECT_EQ(second.host.parameter(p), first.host.parameter(p)) << p;
    second.host.selectProgram(0);
    EXPECT_FLOAT_EQ(second.host.parameter(kFeedback), 0.25f);
    second.host.selectProgram(5);
    std::vector<uint8_t> again;
    ASSERT_TRUE(second.host.saveState(again));
    EXPECT_EQ(again, state);
    EXPECT_EQ(second.host.controller()->getParamNormalized(kParameters), 1.0) << "bypassed again";

    // A state of the layout before the bypass: the same less its last word.
    std::vector<uint8_t> older(state.begin(), state.end() - 4);
    older[4] = 1;
    LoadedVst3 third;
    ASSERT_TRUE(third.loaded);
    ASSERT_TRUE(third.host.loadState(older));
    EXPECT_EQ(third.host.programName(2), "Night Drive");
    EXPECT_EQ(third.host.controller()->getParamNormalized(kParameters), 0.0) << "not bypassed";

    auto broken = [&state](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> copy = state;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    const uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    struct Bad
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Bad bad[] = {
        {"empty", {}},
        {"cut short", std::vector<uint8_t>(state.begin(), state.end() - 1)},
        {"header only", std::vector<uint8_t>(state.begin(), state.begin() + 20)},
        {"another layout", broken(0, {'P', 'f', 'S', 'u'})},
        {"a newer version", broken(4, {3, 0, 0, 0})},
        {"flags it does not know", broken(state.size() - 4, {2, 0, 0, 0})},
        {"other counts", broken(8, {22, 0, 0, 0})},
        {"no such program", broken(16, {8, 0, 0, 0})},
        {"a value not a number", broken(20 + 32 + 4, {nan[0], nan[1], nan[2], nan[3]})},
        {"a name without its end", broken(name2, std::vector<uint8_t>(32, 'x'))},
        // Found by fuzzing: read as a whole state, past its end.
        {"a preset's tag on a state cut short",
         [&] {
             std::vector<uint8_t> tagged = broken(0, {'P', 'f', 'P', 'r'});
             tagged.resize(256);
             return tagged;
         }()},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(second.host.loadState(b.bytes)) << b.what;
        std::vector<uint8_t> after;
        second.host.saveState(after);
        EXPECT_EQ(after, state) << b.what << " changed something";
    }
}

TEST(Vst3Plugin, StereoOnlyAndBadCallsChangeNothing)
{
    LoadedVst3 vst3;
    ASSERT_TRUE(vst3.loaded);
    vst3::IAudioProcessor* processor = vst3.host.processor();
    vst3::IEditController* controller = vst3.host.controller();
    vst3::SpeakerArrangement stereo = vst3::kStereo, mono = vst3::kMono, both[2] = {vst3::kStereo, vst3::kStereo};
    EXPECT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), vst3::kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &mono, 1), vst3::kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(both, 2, &stereo, 1), vst3::kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), vst3::kResultTrue);
    EXPECT_EQ(processor->canProcessSampleSize(vst3::kSample64), vst3::kResultFalse);
    for (double rate : {0.0, -44100.0, std::nan(""), 2e7}) {
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, 512, rate};
        EXPECT_EQ(processor->setupProcessing(setup), vst3::kResultFalse) << rate;
    }
    vst3::ProcessSetup wide{vst3::kRealtime, vst3::kSample64, 512, 44100.0};
    EXPECT_EQ(processor->setupProcessing(wide), vst3::kResultFalse);
    vst3::ProcessSetup odd{vst3::kRealtime, vst3::kSample32, 512, 1234.5678};
    EXPECT_EQ(processor->setupProcessing(odd), vst3::kResultOk);

    // Values the host should never send are handled as VST 2.4 hosts' are;
    // none is stored as anything but a finite number.
    const float feedback = vst3.host.parameter(kFeedback);
    EXPECT_EQ(controller->setParamNormalized(kFeedback, std::nan("")), vst3::kResultOk);
    EXPECT_EQ(vst3.host.parameter(kFeedback), feedback);
    EXPECT_EQ(controller->setParamNormalized(9999, 0.5), vst3::kInvalidArgument);
    controller->setParamNormalized(kSaturationAmount, INFINITY);
    controller->setParamNormalized(kDelayTime, -INFINITY);
    EXPECT_TRUE(std::isfinite(vst3.host.parameter(kSaturationAmount)));
    EXPECT_TRUE(std::isfinite(vst3.host.parameter(kDelayTime)));
    std::vector<uint8_t> state;
    ASSERT_TRUE(vst3.host.saveState(state));
    EXPECT_TRUE(vst3.host.loadState(state)) << "what the plug-in saves it reads back";

    // A call without audio takes the changes and nothing else; a one-shot the
    // effect acts on is reported back at 0.
    vst3.host.resume();
    vst3.host.setParameter(kDryLevel, 0.5f);
    float* none[2] = {nullptr, nullptr};
    vst3.host.process(none, none, 64);
    EXPECT_EQ(vst3.host.parameter(kDryLevel), 0.5f);
    std::vector<float> left(64, 0.25f), right(64, 0.25f);
    float* buffers[2] = {left.data(), right.data()};
    vst3.host.setParameter(kResync, 1.0f);
    vst3.host.process(buffers, buffers, 64);
    ASSERT_EQ(vst3.host.outputChanges().size(), 1u);
    EXPECT_EQ(vst3.host.outputChanges()[0].id, static_cast<uint32_t>(kResync));
    EXPECT_EQ(vst3.host.outputChanges()[0].value, 0.0);

    EXPECT_EQ(controller->createView("another"), nullptr);
    vst3::IPlugView* view = controller->createView(vst3::kEditorView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), vst3::kResultFalse);
    EXPECT_EQ(view->attached(nullptr, vst3::kPlatformX11), vst3::kInvalidArgument);
    EXPECT_EQ(view->canResize(), vst3::kResultFalse);
    vst3::ViewRect size{};
    EXPECT_EQ(view->getSize(&size), vst3::kResultOk);
    EXPECT_EQ(size.right - size.left, 770);
    EXPECT_EQ(size.bottom - size.top, 315);
    view->release();
}

// The bundle's moduleinfo.json says what the factory answers.
TEST(Vst3Plugin, ModuleInfoMatchesTheFactory)
{
    LoadedVst3 vst3;
    ASSERT_TRUE(vst3.loaded);
    std::ostringstream described;
    vst3.host.describe(described);
    std::ifstream file(vst3Bundle() + "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file) << "no moduleinfo.json in the bundle";
    std::stringstream json;
    json << file.rdbuf();
    auto said = [&](const std::string& label) {
        const std::string text = described.str();
        const size_t at = text.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        const size_t from = text.find_first_not_of(' ', at + label.size());
        return text.substr(from, text.find('\n', from) - from);
    };
    const std::string subcategories = said("Sub categories");
    const std::string inJson = "\"" + subcategories.substr(0, subcategories.find('|')) + "\", \"" +
                               subcategories.substr(subcategories.find('|') + 1) + "\"";
    for (const std::string& expected :
         {"\"CID\": \"" + said("Class id") + "\"", "\"Name\": \"" + said("Class name") + "\"",
          "\"Vendor\": \"" + said("Class vendor") + "\"", "\"Version\": \"" + said("Class version") + "\"",
          "\"SDKVersion\": \"" + said("SDK version") + "\"", "\"Category\": \"" + said("Class category") + "\"",
          "\"URL\": \"" + said("Factory URL") + "\"", "\"Sub Categories\": [" + inJson + "]",
          "\"Cardinality\": " + said("Cardinality")})
        EXPECT_NE(json.str().find(expected), std::string::npos) << expected << " not in\n" << json.str();
}

TEST(Vst3Plugin, EditorGesturesReachTheHostInOrder)
{
    support::HostWindow window(800, 400);
    ASSERT_TRUE(window.ok());
    LoadedVst3 vst3;
    ASSERT_TRUE(vst3.loaded);
    vst3.host.resume();
    ASSERT_TRUE(vst3.host.openEditor(window.handle()));
    // Linux: pumped from the run loop's timer and the X connection's descriptor.
    EXPECT_EQ(vst3.host.runLoopTimers(), vst3.host.runLoopDescriptors());

    // The Dry knob, 40 pixels up at 0.005 a pixel: 1 is its top already, so
    // it is dragged down from there, then a little up.
    const int x = 145, y = 275;
    window.move(x, y);
    window.press(1);
    for (int step = 1; step <= 4; ++step) window.move(x, y + 10 * step);
    window.move(x, y + 30);
    window.release(1);
    const auto ended = [&] {
        for (const Edit& e : vst3.host.edits())
            if (e.kind == 'e') return true;
        return false;
    };
    window.deliverThroughHost([&] { vst3.host.idleEditor(); }, ended);
    const std::vector<Edit>& edits = vst3.host.edits();
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, 'b');
    EXPECT_EQ(edits.back().kind, 'e');
    for (const Edit& e : edits) EXPECT_EQ(e.id, static_cast<uint32_t>(kDryLevel));
    for (size_t i = 1; i + 1 < edits.size(); ++i) EXPECT_EQ(edits[i].kind, 'p') << i;
    EXPECT_NEAR(edits[edits.size() - 2].value, 0.85, 1e-6);
    EXPECT_FLOAT_EQ(vst3.host.parameter(kDryLevel), 0.85f);

    // Host changes turn the knob; the view comes and goes and comes again.
    vst3.host.setParameter(kDryLevel, 0.25f);
    vst3.host.idleEditor();
    vst3.host.closeEditor();
    EXPECT_EQ(vst3.host.runLoopTimers() + vst3.host.runLoopDescriptors(), 0) << "a view gone leaves nothing registered";
    ASSERT_TRUE(vst3.host.openEditor(window.handle()));
    vst3.host.idleEditor();
    // The plug-in goes while its editor is open: the editor closes with it.
    vst3.host.close();
    EXPECT_EQ(vst3.host.runLoopTimers() + vst3.host.runLoopDescriptors(), 0);
}

// The host's content scale sizes the view, closed or open; open, the view
// asks the frame for its new size. What is not a positive number is refused.
TEST(Vst3Plugin, ContentScaleSizesTheViewAndAsksTheFrameToResize)
{
    support::HostWindow window(2400, 1000);
    ASSERT_TRUE(window.ok());
    LoadedVst3 vst3;
    ASSERT_TRUE(vst3.loaded);
    std::vector<std::pair<int, int>> asked;
    vst3.host.setResizeHandler([&](int width, int height) {
        asked.emplace_back(width, height);
        return true;
    });
    int width = 0, height = 0;
    ASSERT_TRUE(vst3.host.setEditorScale(2.0f));
    ASSERT_TRUE(vst3.host.editorSize(width, height));
    EXPECT_EQ(width, 1540);
    EXPECT_EQ(height, 630);
    ASSERT_TRUE(vst3.host.openEditor(window.handle()));
    EXPECT_TRUE(asked.empty()) << "it opens at the size it gave";
    ASSERT_TRUE(vst3.host.setEditorScale(1.25f));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<int, int>{963, 394}));
    ASSERT_TRUE(vst3.host.editorSize(width, height));
    EXPECT_EQ(width, 963);
    for (float bad : {std::nanf(""), -1.0f, 0.0f, INFINITY}) EXPECT_FALSE(vst3.host.setEditorScale(bad)) << bad;
    EXPECT_EQ(asked.size(), 1u);
    vst3.host.closeEditor();
}
