// One loaded VST 2.4 plug-in seen from the host's side: the module, the
// record its entry point returned, the host callback that answers it, and
// the calls a host makes, in the order a real host makes them.
//
// Single-threaded: every call comes from the thread that loaded the plug-in,
// except that the callback may be entered from any thread the plug-in owns.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/DynamicModule.h"
#include "plugin/VstInterface.h"
#include "host/HostedPlugin.h"

namespace host {

class PluginHost final : public HostedPlugin
{
public:
    // What the host answers to audioMasterVersion.
    static constexpr intptr_t kHostVersion = 2400;
    // A record claiming more channels than this is refused: buffers for the
    // claim would be nonsense, and handing fewer would let it write past them.
    static constexpr int kMaxChannels = 256;

    PluginHost();
    ~PluginHost() override;
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Loads the module, calls its entry point (VSTPluginMain, else main) and
    // checks the record. On failure returns false with a message in error.
    bool load(const std::string& path, std::string& error) override;
    // Suspends and closes the plug-in if needed, then unloads the module.
    void unload();
    bool isLoaded() const { return effect_ != nullptr; }
    AEffect* effect() const { return effect_; }
    const std::string& path() const override { return path_; }
    const char* formatName() const override { return "VST 2.4"; }
    // effGetEffectName, else effGetProductString.
    std::string effectName() override;

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // A text the plug-in writes into a buffer, without surrounding spaces.
    std::string dispatchText(int32_t opcode, int32_t index = 0, intptr_t value = 0);

    // The record's counts, clamped to sane ranges (0 when the record is odd).
    int parameterCount() const override;
    int programCount() const override;
    int inputCount() const override;
    int outputCount() const override;

    std::string parameterName(int index) override;
    std::string parameterLabel(int index) override;
    std::string parameterDisplay(int index) override;
    float parameter(int index) override;
    void setParameter(int index, float normalised) override;
    // effString2Parameter.
    bool setParameterText(int index, const std::string& text) override;
    bool saveState(std::vector<uint8_t>& state) override;
    bool loadState(const std::vector<uint8_t>& state, size_t readSize = 100) override;

    // Program changes come between effBeginSetProgram and effEndSetProgram,
    // as hosts send them.
    void selectProgram(int program) override;
    int currentProgram() override;
    std::string programName(int program) override;

    // The lifecycle. open() is effOpen; resume() is effMainsChanged 1 then
    // effStartProcess; suspend() undoes it. Each is idempotent.
    void open() override;
    void setSampleRate(double rate) override;
    void setBlockSize(int frames) override;
    void resume() override;
    void suspend() override;
    void close() override;
    bool isResumed() const { return resumed_; }

    // One block through processReplacing (the accumulating call, on zeroed
    // outputs, for plug-ins that lack it). Advances the transport.
    void process(float** inputs, float** outputs, int frames) override;
    // Frames processed since resume().
    int64_t position() const { return timeline_.position; }

    // Transport: a tempo makes audioMasterGetTime answer; zero or less
    // makes it answer null, as a host without a timeline does.
    void setTempo(double bpm) override { timeline_.tempo = bpm; }
    double tempo() const { return timeline_.tempo; }
    double sampleRate() const { return timeline_.sampleRate; }
    int blockSize() const { return timeline_.blockSize; }

    // Every request the plug-in makes lands here; public so that tests can
    // ask what the host would answer.
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // How often the plug-in made each request (opcodes below 64).
    int requestCount(int32_t opcode) const;
    // Log each request worth telling (not the per-block time queries) here.
    void setLog(std::ostream* log) override { log_ = log; }
    void printRequestSummary(std::ostream& out) const override;

    // The record's initial delay, when it is believable.
    int latency() override;
    bool hasEditor() override;
    bool editorSize(int& width, int& height) override;
    bool openEditor(void* parent) override;
    void idleEditor() override;
    void closeEditor() override;
    bool setEditorScale(float scale) override;
    // The identity the dispatcher answers and the record's fields.
    void describe(std::ostream& out) override;

    static const char* requestName(int32_t opcode);

private:
    static intptr_t VST_CALLBACK callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                          float opt);
    void fillTimeInfo();

    platform::DynamicModule module_;
    AEffect* effect_ = nullptr;
    std::string path_;
    bool opened_ = false;
    bool resumed_ = false;
    bool processing_ = false;
    bool transportStarted_ = false;
    Timeline timeline_;
    VstTimeInfo timeInfo_{};
    std::array<std::atomic<int>, 64> requests_{};
    std::ostream* log_ = nullptr;
};

}  // namespace host
