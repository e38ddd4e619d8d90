// One loaded VST3 plug-in seen from the host's side: the module, its
// factory, the component with its processor and edit controller, and what a
// host gives them (a component handler that hears edits, parameter queues,
// the process context, a frame with a run loop for the editor's view).
//
// Single-threaded, like PluginHost: every call from the thread that loaded it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/HostedPlugin.h"

namespace vst3 {
class IComponent;
class IAudioProcessor;
class IEditController;
}  // namespace vst3

namespace host {

class Vst3PluginHost final : public HostedPlugin
{
public:
    Vst3PluginHost();
    ~Vst3PluginHost() override;
    Vst3PluginHost(const Vst3PluginHost&) = delete;
    Vst3PluginHost& operator=(const Vst3PluginHost&) = delete;

    // A bundle (Parfelle.vst3/) or the module file itself.
    bool load(const std::string& path, std::string& error) override;
    const std::string& path() const override;
    const char* formatName() const override { return "VST3"; }
    std::string effectName() override;

    int inputCount() const override;
    int outputCount() const override;
    // The automatable parameters; the program list is the programs.
    int parameterCount() const override;
    std::string parameterName(int index) override;
    std::string parameterLabel(int index) override;
    std::string parameterDisplay(int index) override;
    float parameter(int index) override;
    void setParameter(int index, float normalised) override;
    bool setParameterText(int index, const std::string& text) override;
    bool setBypass(bool on) override;
    // Factory presets as preset files in the folders VST3 hosts search.
    std::vector<std::string> presetNames() override;
    bool loadPreset(const std::string& name) override;
    bool loadPresetFile(const std::string& path);

    int programCount() const override;
    void selectProgram(int program) override;
    int currentProgram() override;
    std::string programName(int program) override;

    void open() override {}
    void setSampleRate(double rate) override;
    void setBlockSize(int frames) override;
    // Stereo buses asked for, processing set up, the component activated.
    void resume() override;
    void suspend() override;
    void close() override;
    void process(float** inputs, float** outputs, int frames) override;
    void setTempo(double bpm) override;
    int latency() override;

    bool hasEditor() override;
    bool editorSize(int& width, int& height) override;
    bool openEditor(void* parent) override;
    // Runs the timers and descriptor handlers the view registered.
    void idleEditor() override;
    bool setEditorScale(float scale) override;
    void closeEditor() override;

    void setLog(std::ostream* log) override;
    void printRequestSummary(std::ostream& out) const override;
    void describe(std::ostream& out) override;

    // What the tests look at more closely.
    vst3::IComponent* component() const;
    vst3::IAudioProcessor* processor() const;
    vst3::IEditController* controller() const;
    // The component's state, and a state given back (the controller hears it too).
    bool saveState(std::vector<uint8_t>& state) override;
    bool loadState(const std::vector<uint8_t>& state, size_t readSize = 100) override;
    // The module file inside a bundle for this system, or the path itself.
    static std::string moduleFile(const std::string& path);
    // The parameter id at index.
    uint32_t parameterId(int index) const;
    // The edit calls heard from the plug-in, in order: 'b' begin, 'p' perform
    // (with its value), 'e' end, 'r' restart (flags in value).
    struct Edit
    {
        char kind;
        uint32_t id;
        double value;
    };
    const std::vector<Edit>& edits() const;
    // The changes the plug-in reported from its last process call.
    const std::vector<Edit>& outputChanges() const;
    // Timers and descriptors the editor's view has asked the run loop for.
    int runLoopTimers() const;
    int runLoopDescriptors() const;

    struct Impl;

private:
    // Where VST3 hosts look for this plug-in's presets, and the preset files
    // there as (name, path), the first of each name.
    std::vector<std::string> presetFolders() const;
    std::vector<std::pair<std::string, std::string>> presetFiles() const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
