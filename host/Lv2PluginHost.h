// One LV2 plug-in seen from the host's side (Linux): its bundle read with
// lilv, the first plug-in the bundle describes, its ports connected to the
// host's buffers, the host's timeline sent as a time:Position object, and
// its state and presets through LV2's own interfaces.
//
// Control ports are the parameters, spoken of as normalised 0..1 mapped
// straight onto each port's range; the port designated lv2:enabled is the
// host's bypass. An instance is made for a sample rate: a new rate makes a
// new instance, which takes the old one's state, as LV2 hosts do. LV2 has
// no programs and no text-to-value call; this host shows no LV2 editor.
//
// Single-threaded, like the other hosts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/HostedPlugin.h"

namespace host {

class Lv2PluginHost final : public HostedPlugin
{
public:
    Lv2PluginHost();
    ~Lv2PluginHost() override;
    Lv2PluginHost(const Lv2PluginHost&) = delete;
    Lv2PluginHost& operator=(const Lv2PluginHost&) = delete;

    bool load(const std::string& path, std::string& error) override;
    const std::string& path() const override;
    const char* formatName() const override { return "LV2"; }
    std::string effectName() override;

    int inputCount() const override;
    int outputCount() const override;
    int parameterCount() const override;
    std::string parameterName(int index) override;
    std::string parameterLabel(int) override { return {}; }
    std::string parameterDisplay(int index) override;
    float parameter(int index) override;
    void setParameter(int index, float normalised) override;
    bool setParameterText(int, const std::string&) override { return false; }
    bool setBypass(bool on) override;
    std::vector<std::string> presetNames() override;
    bool loadPreset(const std::string& name) override;
    bool saveState(std::vector<uint8_t>& state) override;
    bool loadState(const std::vector<uint8_t>& state, size_t readSize = 100) override;

    int programCount() const override { return 0; }
    void selectProgram(int) override {}
    int currentProgram() override { return 0; }
    std::string programName(int) override { return {}; }

    void open() override {}
    void setSampleRate(double rate) override;
    void setBlockSize(int frames) override;
    void resume() override;
    void suspend() override;
    void close() override;
    void process(float** inputs, float** outputs, int frames) override;
    void setTempo(double bpm) override;
    int latency() override { return 0; }

    bool hasEditor() override { return false; }
    bool editorSize(int&, int&) override { return false; }
    bool openEditor(void*) override { return false; }
    void idleEditor() override {}
    void closeEditor() override {}
    bool setEditorScale(float) override { return false; }

    void setLog(std::ostream*) override {}
    void printRequestSummary(std::ostream&) const override {}
    void describe(std::ostream& out) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
