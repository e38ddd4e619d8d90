// The CLAP plug-in through parfelle-host's CLAP host: its parameters as the
// table has them, its state in the VST3 plug-in's layout, the calls it
// refuses, one-shots and gestures as events, and the editor's scale. Its
// sound against the other formats: PluginFormats in Vst3HostTest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "HostTestSupport.h"
#include "bridge/ParameterList.h"
#include "bridge/SavedState.h"
#include "clap/ClapInterface.h"
#include "effect/ParfelleParameters.h"
#include "effect/ParfellePresets.h"
#include "platform/DynamicModule.h"
#include "support/System.h"
#include "support/TestHostWindow.h"
#include "host/ClapPluginHost.h"
#include "host/Vst3PluginHost.h"

namespace {

using host::ClapPluginHost;
using namespace host_test;

struct LoadedClap
{
    LoadedClap()
    {
        std::string error;
        loaded = host.load(clapModule(), error);
        EXPECT_TRUE(loaded) << error;
        host.setSampleRate(44100.0);
        host.setBlockSize(512);
    }
    ClapPluginHost host;
    bool loaded = false;
};

}  // namespace

// Ids are the table's indices; ranges, defaults and names in the
// parameter's units; texts both ways through the effect's own code; the
// remote-control pages are the editor's groups.
TEST(ClapPlugin, ParametersAsTheTableHasThem)
{
    LoadedClap clap;
    ASSERT_TRUE(clap.loaded);
    ASSERT_EQ(clap.host.parameterCount(), kParfelleParameterCount);
    for (int p = 0; p < kParfelleParameterCount; ++p) {
        SCOPED_TRACE(p);
        const bridge::ParameterDescription d = bridge::describeParameter(p);
        EXPECT_EQ(clap.host.parameterName(p), d.name);
        EXPECT_EQ(clap.host.plainValue(p), static_cast<double>(d.defaultValue));
        clap.host.setParameter(p, 1.0f);
        EXPECT_EQ(clap.host.plainValue(p), d.isOneShot ? 0.0 : static_cast<double>(d.maximum));
    }
    // Remote-control pages: the editor's groups, every parameter on one page.
    std::vector<int> onPages(kParfelleParameterCount, 0);
    for (const ClapPluginHost::RemotePage& page : clap.host.remotePages()) {
        EXPECT_LE(page.ids.size(), 8u) << page.name;
        for (uint32_t id : page.ids) {
            ASSERT_LT(id, static_cast<uint32_t>(kParfelleParameterCount)) << page.name;
            EXPECT_EQ(page.name, bridge::describeParameter(static_cast<int>(id)).group);
            ++onPages[id];
        }
    }
    EXPECT_EQ(clap.host.remotePages().size(), 6u);
    EXPECT_EQ(onPages, std::vector<int>(kParfelleParameterCount, 1));

    clap.host.setPlainValue(kFilterType, 2.0);
    EXPECT_EQ(clap.host.parameterDisplay(kFilterType), "Band");
    clap.host.setPlainValue(kFilterCutoff, 2000.0);
    EXPECT_EQ(clap.host.parameterDisplay(kFilterCutoff), "2000 Hz");
    clap.host.setPlainValue(kDelayTime, 0.5);
    EXPECT_EQ(clap.host.parameterDisplay(kDelayTime), "0.500 seconds");
}

// The state is the VST3 plug-in's, byte for byte, both ways; a bad one is
// refused with nothing changed.
TEST(ClapPlugin, StateIsTheVst3PluginsAndBadStatesChangeNothing)
{
    host::Vst3PluginHost vst3;
    std::string error;
    ASSERT_TRUE(vst3.load(vst3Bundle(), error)) << error;
    vst3.setParameter(kFeedback, 0.25f);
    vst3.setParameter(kBeatDivisor, 1.0f);
    vst3.selectProgram(3);
    vst3.setParameter(kFilterType, 0.5f);
    std::vector<uint8_t> state;
    ASSERT_TRUE(vst3.saveState(state));

    LoadedClap clap;
    ASSERT_TRUE(clap.loaded);
    ASSERT_TRUE(clap.host.loadState(state));
    EXPECT_EQ(clap.host.plainValue(kFilterType), 2.0);
    EXPECT_EQ(clap.host.requestCount("params.rescan"), 1) << "the host is told the values changed";
    std::vector<uint8_t> again;
    ASSERT_TRUE(clap.host.saveState(again));
    EXPECT_EQ(again, state);

    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{}, std::vector<uint8_t>(state.begin(), state.end() - 1),
          std::vector<uint8_t>(state.size(), 0), std::vector<uint8_t>(2 << 20, 'P')}) {
        EXPECT_FALSE(clap.host.loadState(bad)) << bad.size() << " bytes";
        std::vector<uint8_t> after;
        clap.host.saveState(after);
        EXPECT_EQ(after, state);
    }
}

// Calls in the wrong state, values and ids no host should send, unknown
// extensions and window systems: refused or held as the other formats hold
// them, never a crash.
TEST(ClapPlugin, BadCallsAndValuesAreRefusedOrHeld)
{
    platform::DynamicModule module;
    ASSERT_TRUE(module.load(clapModule())) << module.error();
    const auto* entry = static_cast<const clap::PluginEntry*>(module.symbol("clap_entry"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->init(clapModule().c_str()));
    EXPECT_EQ(entry->getFactory("clap.preset-discovery-factory"), nullptr);
    EXPECT_EQ(entry->getFactory(clap::kPresetDiscoveryFactoryId),
              entry->getFactory(clap::kPresetDiscoveryFactoryIdDraft));
    const auto* factory = static_cast<const clap::PluginFactory*>(entry->getFactory(clap::kPluginFactoryId));
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->getPluginCount(factory), 1u);
    EXPECT_EQ(factory->getPluginDescriptor(factory, 1), nullptr);
    const clap::PluginDescriptor* d = factory->getPluginDescriptor(factory, 0);
    EXPECT_STREQ(d->id, "com.haldrane.parfelle");
    EXPECT_STREQ(d->name, "Parfelle");
    EXPECT_STREQ(d->vendor, "Haldrane");
    std::vector<std::string> features;
    for (const char* const* f = d->features; *f; ++f) features.push_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "delay", "stereo"}));

    clap::Host old{};
    old.clapVersion = {0, 9, 0};
    EXPECT_EQ(factory->createPlugin(factory, &old, d->id), nullptr) << "a host before 1.0";
    clap::Host bare{};
    bare.clapVersion = clap::kVersion;
    EXPECT_EQ(factory->createPlugin(factory, &bare, "com.haldrane.other"), nullptr);
    const clap::Plugin* plugin = factory->createPlugin(factory, &bare, d->id);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init(plugin));
    EXPECT_EQ(plugin->getExtension(plugin, "clap.note-ports"), nullptr);
    // A preset key that names none, or another kind of location: refused.
    const auto* presets =
        static_cast<const clap::PluginPresetLoad*>(plugin->getExtension(plugin, clap::kExtPresetLoad));
    ASSERT_NE(presets, nullptr);
    EXPECT_FALSE(presets->fromLocation(plugin, clap::kPresetLocationPlugin, nullptr, "No Such Preset"));
    EXPECT_FALSE(presets->fromLocation(plugin, clap::kPresetLocationPlugin, nullptr, nullptr));
    EXPECT_FALSE(presets->fromLocation(plugin, clap::kPresetLocationFile, "/tmp/Dark Reverse", "Dark Reverse"));
    EXPECT_EQ(plugin->getExtension(plugin, nullptr), nullptr);
    clap::Process process{};
    EXPECT_EQ(plugin->process(plugin, &process), clap::kProcessError) << "before activation";
    EXPECT_FALSE(plugin->startProcessing(plugin));
    EXPECT_FALSE(plugin->activate(plugin, std::nan(""), 1, 512));
    EXPECT_FALSE(plugin->activate(plugin, -1.0, 1, 512));
    EXPECT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
    EXPECT_FALSE(plugin->activate(plugin, 48000.0, 1, 512)) << "twice";
    EXPECT_EQ(plugin->process(plugin, &process), clap::kProcessContinue) << "no buffers: nothing to do";

    const auto* params = static_cast<const clap::PluginParams*>(plugin->getExtension(plugin, clap::kExtParams));
    ASSERT_NE(params, nullptr);
    clap::ParamInfo info{};
    EXPECT_FALSE(params->getInfo(plugin, kParfelleParameterCount + 1, &info));
    ASSERT_TRUE(params->getInfo(plugin, kParfelleParameterCount, &info));
    EXPECT_EQ(info.flags & clap::kParamIsBypass, clap::kParamIsBypass) << "the host's bypass";
    ASSERT_TRUE(params->getInfo(plugin, kBeatDivisor, &info));
    EXPECT_EQ(info.flags & (clap::kParamIsStepped | clap::kParamIsEnum | clap::kParamIsAutomatable),
              clap::kParamIsStepped | clap::kParamIsEnum | clap::kParamIsAutomatable);
    EXPECT_STREQ(info.module, "Sync");
    ASSERT_TRUE(params->getInfo(plugin, kFilterType, &info));
    EXPECT_EQ(info.flags, clap::kParamIsAutomatable) << "a type between two is a mix of them";
    EXPECT_STREQ(info.module, "Filter");
    double value = 0.0;
    EXPECT_FALSE(params->getValue(plugin, 9999, &value));
    char text[64];
    EXPECT_FALSE(params->valueToText(plugin, kFeedback, INFINITY, text, sizeof text));
    EXPECT_FALSE(params->textToValue(plugin, kFilterType, "Sideways", &value));
    ASSERT_TRUE(params->textToValue(plugin, kFilterCutoff, "2000 Hz", &value));
    EXPECT_EQ(value, 2000.0);
    ASSERT_TRUE(params->textToValue(plugin, kFilterCutoff, "-1e30", &value));
    EXPECT_EQ(value, 50.0) << "beyond the range: its end";

    // Through flush: not a number changes nothing, an infinity is held at the
    // farthest value processing takes, an unknown id is passed over.
    auto flushValue = [&](clap::Id id, double v) {
        clap::ParamValueEvent event{};
        event.header = {sizeof event, 0, clap::kCoreEventSpace, clap::kEventParamValue, 0};
        event.paramId = id;
        event.value = v;
        const clap::InputEvents in{&event, [](const clap::InputEvents*) -> uint32_t { return 1; },
                                   [](const clap::InputEvents* list, uint32_t) {
                                       return &static_cast<const clap::ParamValueEvent*>(list->context)->header;
                                   }};
        params->flush(plugin, &in, nullptr);
    };
    flushValue(kFeedback, std::nan(""));
    ASSERT_TRUE(params->getValue(plugin, kFeedback, &value));
    EXPECT_EQ(value, 70.0);
    flushValue(kSaturationAmount, INFINITY);
    flushValue(9999, 1.0);
    ASSERT_TRUE(params->getValue(plugin, kSaturationAmount, &value));
    EXPECT_EQ(value, 11.0) << "reported within the range";

    const auto* gui = static_cast<const clap::PluginGui*>(plugin->getExtension(plugin, clap::kExtGui));
    ASSERT_NE(gui, nullptr);
    EXPECT_FALSE(gui->isApiSupported(plugin, "cocoa", false));
    EXPECT_FALSE(gui->isApiSupported(plugin, support::onWindows() ? "win32" : "x11", true)) << "floating";
    EXPECT_FALSE(gui->create(plugin, "wayland", false));
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui->getSize(plugin, &width, &height)) << "before create";
    ASSERT_TRUE(gui->create(plugin, support::onWindows() ? "win32" : "x11", false));
    EXPECT_FALSE(gui->create(plugin, support::onWindows() ? "win32" : "x11", false)) << "twice";
    clap::Window elsewhere{};
    elsewhere.api = "cocoa";
    EXPECT_FALSE(gui->setParent(plugin, &elsewhere));
    EXPECT_FALSE(gui->setParent(plugin, nullptr));
    gui->destroy(plugin);

    plugin->deactivate(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    entry->deinit();
}

// The factory presets as a host's browser finds them through the preset
// factory, each loaded by its key: the table's values and name in the
// current program, the other programs untouched.
TEST(ClapPlugin, FactoryPresetsLoadByTheirKeys)
{
    LoadedClap clap;
    ASSERT_TRUE(clap.loaded);
    const std::vector<ClapPluginHost::Preset> presets = clap.host.presets();
    ASSERT_EQ(presets.size(), static_cast<size_t>(kFactoryPresetCount));
    for (int i = 0; i < kFactoryPresetCount; ++i) {
        const FactoryPreset& expected = kFactoryPresets[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(presets[i].name, expected.name);
        EXPECT_EQ(presets[i].category, expected.category);
        ASSERT_TRUE(clap.host.loadPreset(presets[i].name));
        for (int p = 0; p < kParfelleParameterCount; ++p)
            EXPECT_EQ(clap.host.plainValue(p), static_cast<double>(expected.values[p])) << p;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(clap.host.saveState(bytes));
        bridge::SavedState state;
        ASSERT_TRUE(state.decode(bytes.data(), bytes.size()));
        EXPECT_STREQ(state.programs[state.current].name, expected.name);
        EXPECT_STREQ(state.programs[(state.current + 1) % bridge::SavedState::kPrograms].name, "Defaults");
    }
    EXPECT_FALSE(clap.host.loadPreset("No Such Preset"));
}

// A one-shot the effect acts on comes back at 0 as an event of the block;
// set through a flush instead (before any block), it reads and saves the
// same as after that block; the tail is endless, the latency none.
TEST(ClapPlugin, OneShotsComeBackAsEventsOfTheBlock)
{
    LoadedClap flushed;
    ASSERT_TRUE(flushed.loaded);
    ASSERT_TRUE(flushed.host.setPlainValue(kResync, 1.0));
    ASSERT_TRUE(flushed.host.setPlainValue(kFeedback, 25.0));
    std::vector<uint8_t> flushedState;
    ASSERT_TRUE(flushed.host.saveState(flushedState));

    LoadedClap clap;
    ASSERT_TRUE(clap.loaded);
    EXPECT_GE(clap.host.tail(), static_cast<uint32_t>(INT32_MAX));
    EXPECT_EQ(clap.host.latency(), 0);
    clap.host.resume();
    std::vector<float> left(64, 0.25f), right(64, 0.25f);
    float* buffers[2] = {left.data(), right.data()};
    clap.host.setPlainValue(kResync, 1.0);
    clap.host.setPlainValue(kFeedback, 25.0);
    clap.host.process(buffers, buffers, 64);
    ASSERT_EQ(clap.host.blockEdits().size(), 1u);
    EXPECT_EQ(clap.host.blockEdits()[0].kind, 'p');
    EXPECT_EQ(clap.host.blockEdits()[0].id, static_cast<uint32_t>(kResync));
    EXPECT_EQ(clap.host.blockEdits()[0].value, 0.0);
    std::vector<uint8_t> processedState;
    ASSERT_TRUE(clap.host.saveState(processedState));
    EXPECT_EQ(processedState, flushedState);
    EXPECT_EQ(flushed.host.plainValue(kResync), clap.host.plainValue(kResync));
    clap.host.process(buffers, buffers, 64);
    EXPECT_TRUE(clap.host.blockEdits().empty());
}

// A real pointer drag on the Dry knob reaches the host as events; the host's
// scale sizes the editor, and open, the editor asks the host to resize.
TEST(ClapPlugin, EditorGesturesAndScale)
{
    support::HostWindow window(1600, 700);  // on the screen: the pointer reaches all of it
    ASSERT_TRUE(window.ok());
    LoadedClap clap;
    ASSERT_TRUE(clap.loaded);
    std::vector<std::pair<int, int>> asked;
    clap.host.setResizeHandler([&](int width, int height) {
        asked.emplace_back(width, height);
        return true;
    });
    ASSERT_TRUE(clap.host.setEditorScale(2.0f));
    int width = 0, height = 0;
    ASSERT_TRUE(clap.host.editorSize(width, height));
    EXPECT_EQ(width, 1540);
    EXPECT_EQ(height, 630);
    ASSERT_TRUE(clap.host.openEditor(window.handle()));
    EXPECT_EQ(clap.host.timers(), support::onWindows() ? 0 : 1);
    EXPECT_EQ(clap.host.descriptors(), support::onWindows() ? 0 : 1);

    // As in the VST3 test, at twice the size: down from the top, a little up.
    const int x = 290, y = 550;
    window.move(x, y);
    window.press(1);
    for (int step = 1; step <= 4; ++step) window.move(x, y + 20 * step);
    window.move(x, y + 60);
    window.release(1);
    const auto ended = [&] {
        for (const ClapPluginHost::Edit& e : clap.host.edits())
            if (e.kind == 'e') return true;
        return false;
    };
    window.deliverThroughHost([&] { clap.host.idleEditor(); }, ended);
    const std::vector<ClapPluginHost::Edit>& edits = clap.host.edits();
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, 'b');
    EXPECT_EQ(edits.back().kind, 'e');
    for (const ClapPluginHost::Edit& e : edits) EXPECT_EQ(e.id, static_cast<uint32_t>(kDryLevel));
    for (size_t i = 1; i + 1 < edits.size(); ++i) EXPECT_EQ(edits[i].kind, 'p') << i;
    EXPECT_EQ(edits[edits.size() - 2].value, bridge::unitsFromNormalised(kDryLevel, 0.85));
    EXPECT_GE(clap.host.requestCount("params.request_flush"), 3);

    ASSERT_TRUE(clap.host.setEditorScale(1.25f));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<int, int>{963, 394}));
    for (float bad : {std::nanf(""), 0.0f, -3.0f}) EXPECT_FALSE(clap.host.setEditorScale(bad)) << bad;
    clap.host.closeEditor();
    EXPECT_EQ(clap.host.timers() + clap.host.descriptors(), 0) << "nothing left registered";
}
