// The effect as every plug-in format but VST 2.4 drives it: the same effect
// object and editor the VST 2.4 module makes, driven by the effect's own
// typed calls in the order a VST 2.4 host drives it, so that each format
// hears, stores and shows exactly what a VST 2.4 host's effect would. A
// format adapter turns its host's calls into these and nothing more.
//
// Threads, as the formats name them: the main (user-interface) thread
// creates, sets up, activates, saves and loads, renames and selects programs,
// asks for texts and runs the editor; the audio thread calls setTransport and
// process; parameter values may be set from either, as a VST 2.4 host's are.
// The edit listener hears the editor's gestures on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/ParameterList.h"

class HaldParfelle;
struct VstTimeInfo;

namespace bridge {

// What a host tells of its timeline for the next block.
struct Transport
{
    bool hasTempo = false;  // false: the effect runs as with a host that has no timeline
    double tempo = 0.0;     // beats per minute; the effect judges whether it is usable
    bool playing = false;
};

// Where the editor's gestures go: a knob grabbed, each value it takes (already
// stored: the host records it), and let go.
class EditListener
{
public:
    virtual void beginEdit(int parameter) = 0;
    virtual void performEdit(int parameter, double normalised) = 0;
    virtual void endEdit(int parameter) = 0;

protected:
    ~EditListener() = default;
};

// Where the editor's requests for a new window size go: the host's own
// resize call. True when the host resizes (or will) its window to that size.
class EditorFrame
{
public:
    virtual bool resizeEditor(int width, int height) = 0;

protected:
    ~EditorFrame() = default;
};

class Instance
{
public:
    // Rates beyond this are refused rather than tried (a 30-second line at
    // ten million frames a second would not fit in memory anyway).
    static constexpr double kHighestSampleRate = 1e7;

    // Null when the effect could not be made (never throws).
    static std::unique_ptr<Instance> create();
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Set-up (main thread, not while active). False for a rate that is not a
    // positive number up to kHighestSampleRate; nothing changes then.
    bool setSampleRate(double rate);
    double sampleRate() const;
    void setMaxBlockSize(int frames);
    void activate();
    void deactivate();
    bool isActive() const { return active_; }

    // Parameter values (any thread). setNormalised is a VST 2.4 host's
    // setParameter: the value reaches the effect as that float, extrapolated
    // a little outside 0..1 as the effect allows. setUnits takes a value in
    // units (LV2's and CLAP's) and stores what a VST 2.4 host's value for it
    // stores, so that the same setting sounds the same in every format. Both
    // ignore what is not a number and hold infinities at the farthest value
    // processing takes, so nothing stored is ever NaN or infinite.
    float units(int parameter) const;
    double normalised(int parameter) const;
    void setNormalised(int parameter, double normalised);
    void setUnits(int parameter, float units);

    // Audio thread. The transport holds until the next call.
    void setTransport(const Transport& transport);
    // Runs of any length, 0 included (still a block for the effect's time base).
    // Missing buffers: nothing is processed.
    void process(const float* const* inputs, float* const* outputs, uint32_t frames);
    // The one-shots the last process call acted on and wrote back to 0, as a
    // mask of parameter bits, for formats that report such changes to the host.
    uint32_t oneShotsWrittenBack() const { return oneShotsWrittenBack_; }

    // The host's bypass, for formats that let a plug-in own it (any thread).
    // Bypassed, the output becomes the input, cross-faded over
    // kBypassFadeSeconds both ways, while the effect goes on processing
    // underneath, so that its echoes are where they would have been when the
    // bypass ends. Saved and loaded with the state.
    static constexpr double kBypassFadeSeconds = 0.01;
    void setBypassed(bool bypassed) { bypassed_.store(bypassed, std::memory_order_relaxed); }
    bool bypassed() const { return bypassed_.load(std::memory_order_relaxed); }

    // Programs (main thread).
    int programCount() const;
    int currentProgram() const;
    // Out of range: ignored. The knobs of an open editor follow.
    void selectProgram(int program);
    std::string programName(int program) const;
    void setProgramName(int program, const char* name);

    // The saved state (main thread): the programs, their names and the
    // current one. load refuses (false, nothing changed) anything but a whole
    // state of our layout; the knobs of an open editor follow a load. A
    // preset (SavedPreset's layout, as VST3 preset files hold it) loads too,
    // into the current program alone.
    std::vector<uint8_t> saveState() const;
    bool loadState(const uint8_t* data, size_t size);
    // A factory preset into the current program, its values and its name
    // (main thread); false, nothing changed, for an index that names none.
    bool loadFactoryPreset(int index);

    // Texts (main thread): what the VST 2.4 host shows for a value in units,
    // and the value a text stands for (false when it stands for none).
    std::string valueText(int parameter, float units) const;
    bool unitsFromText(int parameter, const char* text, float& units) const;

    // The editor (main thread). Its size in pixels: the open editor's, else
    // the size it will open with.
    void editorSize(int& width, int& height) const;
    // The host's scale for the editor (1: its own size), open or not, as the
    // VST 2.4 vendor-specific call gives it; false when the editor ignores it
    // (what is not a positive number). An open editor asks the frame for its
    // new size.
    bool setEditorScale(double scale);
    void setEditorFrame(EditorFrame* frame) { frame_ = frame; }
    // Opens the editor inside parent; returns the editor's own window (an
    // HWND, or an X Window as an integer), or null when it cannot open or is
    // open already.
    void* openEditor(void* parent);
    bool isEditorOpen() const { return editorOpen_; }
    // Delivers the editor's input and queued knob updates; call it often
    // (from a timer, and on X when eventSource() is readable).
    void idleEditor();
    int editorEventSource() const;
    void closeEditor();
    void setEditListener(EditListener* listener) { listener_.store(listener, std::memory_order_release); }

    // The effect behind it (tests).
    HaldParfelle* effect() const { return effect_; }

private:
    explicit Instance(HaldParfelle* effect);
    // The host's side of the effect's record: answers the effect's requests.
    friend class HostSide;
    void setProgram(int program);
    void showCurrentValues();
    void loadIntoCurrentProgram(const char* name, const float* values);
    // Mixes the input kept in bypassInput_ into n frames of output at the
    // bypass's share, moving that share towards target (audio thread).
    void mixBypass(float* const* outputs, uint32_t n, float target);

    HaldParfelle* effect_;
    bool active_ = false;
    bool editorOpen_ = false;
    std::unique_ptr<VstTimeInfo> timeInfo_;
    uint32_t oneShotsWrittenBack_ = 0;
    std::atomic<bool> bypassed_{false};
    // Audio thread: the input's share of the output (0 processing, 1
    // bypassed), its step a frame, and the input kept while it is not 0, for
    // hosts that process in place. Blocks longer than the keeping room are
    // processed in parts while the share is not 0.
    static constexpr uint32_t kBypassFrames = 8192;
    float bypassShare_ = 0.0f;
    float bypassStep_ = 1.0f;
    std::vector<float> bypassInput_;
    std::atomic<EditListener*> listener_{nullptr};
    EditorFrame* frame_ = nullptr;
};

}  // namespace bridge
