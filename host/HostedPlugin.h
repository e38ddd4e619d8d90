// A loaded plug-in as the host's commands use it, whatever its format:
// the VST 2.4 record (PluginHost) or a VST3 module (Vst3PluginHost). The
// calls come in the order a real host makes them: load, open, sample rate
// and block size, resume, process..., suspend, close.
//
// Single-threaded: every call comes from the thread that loaded the plug-in.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {

// The timeline a host gives the plug-in with each block, the same in every
// format: frames since resume at the sample rate, and 4/4 at the tempo (no
// timeline without one).
struct Timeline
{
    double sampleRate = 44100.0;
    int blockSize = 512;
    double tempo = 0.0;
    int64_t position = 0;  // frames processed since resume

    bool hasTempo() const { return tempo > 0.0; }
    // Quarter notes since the start, and where the current bar began.
    double beats() const { return static_cast<double>(position) / sampleRate * tempo / 60.0; }
    double barStart() const { return std::floor(beats() / 4.0) * 4.0; }
};

class HostedPlugin
{
public:
    virtual ~HostedPlugin() = default;

    // On failure returns false with a message in error.
    virtual bool load(const std::string& path, std::string& error) = 0;
    virtual const std::string& path() const = 0;
    // "VST 2.4", "VST3".
    virtual const char* formatName() const = 0;
    // The plug-in's own name, or empty.
    virtual std::string effectName() = 0;

    virtual int inputCount() const = 0;
    virtual int outputCount() const = 0;

    // Parameters by position, values normalised to 0..1.
    virtual int parameterCount() const = 0;
    virtual std::string parameterName(int index) = 0;
    virtual std::string parameterLabel(int index) = 0;
    virtual std::string parameterDisplay(int index) = 0;
    virtual float parameter(int index) = 0;
    virtual void setParameter(int index, float normalised) = 0;
    // A value typed as text, read by the plug-in's own parser where the
    // format has one; false, nothing changed, when it is refused or there is
    // no parser.
    virtual bool setParameterText(int index, const std::string& text) = 0;
    // The host's bypass, where the format lets the plug-in own it (it is
    // then not among the parameters): as a value of the next block, as the
    // host's others. False where the plug-in has none.
    virtual bool setBypass(bool) { return false; }
    // The plug-in's factory presets by name, through the format's own preset
    // mechanism; loading one sets the current program's values and name.
    // None where the format has no such mechanism.
    virtual std::vector<std::string> presetNames() { return {}; }
    virtual bool loadPreset(const std::string&) { return false; }

    // The state a session keeps of the plug-in, as the format hands it over
    // (VST3 and CLAP: the plug-in's own bytes; VST 2.4 without chunks: every
    // program's name and values, as hosts store them). loadState hands the
    // bytes over at most readSize at a time where the format streams them;
    // false when the plug-in refused them.
    virtual bool saveState(std::vector<uint8_t>& state) = 0;
    virtual bool loadState(const std::vector<uint8_t>& state, size_t readSize = 100) = 0;

    virtual int programCount() const = 0;
    virtual void selectProgram(int program) = 0;
    virtual int currentProgram() = 0;
    virtual std::string programName(int program) = 0;

    // The lifecycle; each step is idempotent.
    virtual void open() = 0;
    virtual void setSampleRate(double rate) = 0;
    virtual void setBlockSize(int frames) = 0;
    virtual void resume() = 0;
    virtual void suspend() = 0;
    virtual void close() = 0;

    // One block: inputCount() input and outputCount() output buffers (at
    // least two each), frames long. Advances the transport.
    virtual void process(float** inputs, float** outputs, int frames) = 0;
    // A tempo gives the plug-in a playing timeline; zero or less, none.
    virtual void setTempo(double bpm) = 0;
    // Frames the plug-in delays its output by.
    virtual int latency() = 0;

    virtual bool hasEditor() = 0;
    virtual bool editorSize(int& width, int& height) = 0;
    // Opens the editor inside the host's window; true when it opened.
    virtual bool openEditor(void* parent) = 0;
    // The host's idle or run loop, called often while the editor is open.
    virtual void idleEditor() = 0;
    virtual void closeEditor() = 0;
    // The host's scale for the editor (VST 2.4's vendor call, VST3's content
    // scale), open or not; false when the plug-in takes none.
    virtual bool setEditorScale(float scale) = 0;
    // Where the plug-in's requests to resize its open editor go: true when
    // the host's window took the size. Without one they are refused.
    using ResizeHandler = std::function<bool(int width, int height)>;
    void setResizeHandler(ResizeHandler handler) { resize_ = std::move(handler); }

    // Called on entering (true) and leaving (false) the plug-in's own
    // processing call, with the host's bookkeeping around it left out: what
    // a check of the audio thread watches. Null: none.
    using ProcessingWatch = void (*)(bool entering);
    void setProcessingWatch(ProcessingWatch watch) { watch_ = watch; }

protected:
    void watchProcessing(bool entering) const
    {
        if (watch_) watch_(entering);
    }
    bool resizeEditorWindow(int width, int height) const { return resize_ && resize_(width, height); }
    bool resizes() const { return static_cast<bool>(resize_); }

public:
    // Where the plug-in's requests worth telling are logged, or null.
    virtual void setLog(std::ostream* log) = 0;
    virtual void printRequestSummary(std::ostream& out) const = 0;
    // What the format tells of the plug-in beyond its parameters and programs.
    virtual void describe(std::ostream& out) = 0;

private:
    ResizeHandler resize_;
    ProcessingWatch watch_ = nullptr;
};

// An unloaded plug-in of the format path names: a VST3 bundle or module
// (ending in .vst3), a CLAP module (.clap), an LV2 bundle (.lv2, Linux),
// else a VST 2.4 library.
std::unique_ptr<HostedPlugin> pluginFor(const std::string& path);

// "Requests from the plug-in:" and each request by name with its count, as
// the hosts that count them by name print their summary.
void printNamedRequests(std::ostream& out, const std::map<std::string, int>& requests);

}  // namespace host
