// One loaded CLAP plug-in seen from the host's side: the module's entry, its
// factory and the first plug-in it offers, and what a host gives it
// (parameter events, the transport, the editor's window, timers and file
// descriptors, and an ear for its requests).
//
// Parameters are plain values in CLAP; as the other hosts here, this one
// speaks of them as normalised 0..1, mapped straight onto each parameter's
// range. The plug-in's saved state stands for programs, which CLAP has none of.
//
// Single-threaded, like the other hosts: every call from the thread that
// loaded it, which is the plug-in's main thread and its audio thread in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/HostedPlugin.h"

namespace host {

class ClapPluginHost final : public HostedPlugin
{
public:
    ClapPluginHost();
    ~ClapPluginHost() override;
    ClapPluginHost(const ClapPluginHost&) = delete;
    ClapPluginHost& operator=(const ClapPluginHost&) = delete;

    bool load(const std::string& path, std::string& error) override;
    const std::string& path() const override;
    const char* formatName() const override { return "CLAP"; }
    std::string effectName() override;

    int inputCount() const override;
    int outputCount() const override;
    int parameterCount() const override;
    std::string parameterName(int index) override;
    std::string parameterLabel(int) override { return {}; }
    // As a CLAP host shows them: the values it set or heard from the plug-in
    // since the plug-in last asked for a rescan (a one-shot reads at rest in
    // the plug-in while its press waits for the next block).
    std::string parameterDisplay(int index) override;
    float parameter(int index) override;
    // Outside processing through the plug-in's flush at once; while resumed,
    // as an event of the next block.
    void setParameter(int index, float normalised) override;
    bool setParameterText(int index, const std::string& text) override;
    bool setBypass(bool on) override;

    int programCount() const override { return 0; }
    void selectProgram(int) override {}
    int currentProgram() override { return 0; }
    std::string programName(int) override { return {}; }

    void open() override {}
    void setSampleRate(double rate) override;
    void setBlockSize(int frames) override;
    // activate, then start_processing; suspend undoes both.
    void resume() override;
    void suspend() override;
    void close() override;
    void process(float** inputs, float** outputs, int frames) override;
    void setTempo(double bpm) override;
    int latency() override;

    bool hasEditor() override;
    bool editorSize(int& width, int& height) override;
    bool openEditor(void* parent) override;
    // Runs the timers the plug-in registered, and its descriptors that are readable.
    void idleEditor() override;
    bool setEditorScale(float scale) override;
    void closeEditor() override;

    void setLog(std::ostream* log) override;
    void printRequestSummary(std::ostream& out) const override;
    void describe(std::ostream& out) override;

    // What the tests look at more closely.
    bool saveState(std::vector<uint8_t>& state) override;
    bool loadState(const std::vector<uint8_t>& state, size_t readSize = 100) override;
    // The plug-in's parameter events, in order: 'b' gesture begin, 'p' value
    // (plain), 'e' gesture end; from its flushes and its blocks alike.
    struct Edit
    {
        char kind;
        uint32_t id;
        double value;
    };
    const std::vector<Edit>& edits() const;
    // Those of the last block alone.
    const std::vector<Edit>& blockEdits() const;
    // The plug-in's own answers.
    uint32_t tail() const;
    // What the plug-in itself answers.
    double plainValue(int index) const;
    bool setPlainValue(int index, double value);
    // The factory presets a host's browser finds, by name, with their keys
    // and categories; loaded by key through the plug-in's preset-load.
    struct Preset
    {
        std::string name, key, category;
    };
    std::vector<Preset> presets() const;
    std::vector<std::string> presetNames() override;
    bool loadPreset(const std::string& name) override;
    // The remote-control pages: each page's name and its parameters' ids.
    struct RemotePage
    {
        std::string name;
        std::vector<uint32_t> ids;
    };
    std::vector<RemotePage> remotePages() const;
    // Timers and descriptors the editor asked for.
    int timers() const;
    int descriptors() const;
    // How often the plug-in asked for a flush, a resize, a rescan.
    int requestCount(const std::string& name) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
