// Parfelle as a CLAP plug-in: the interface's plug-in record and the
// extensions it offers (audio ports, parameters, state, latency, tail, the
// editor, remote-control pages, factory presets by key, and on Linux the
// timer and file-descriptor callbacks), each call turned into the format
// bridge's and nothing more.
//
// Threads, as the interface names them: the main thread for set-up,
// activation, parameter texts, state and the editor; the audio thread for
// process, and for flush while active (never at the same time as process).
// The editor's gestures are made on the main thread and reach the host as
// events from the next process or flush, through a queue that neither side
// waits on.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "bridge/EditorPump.h"
#include "bridge/Instance.h"
#include "clap/ClapInterface.h"

namespace clap {

// The one plug-in of the module.
const PluginDescriptor& parfelleDescriptor();

class ClapPlugin final : private bridge::EditListener, private bridge::EditorFrame, private bridge::HostLoop
{
public:
    // The record the host drives; null when the effect cannot be made. The
    // host's destroy call frees it.
    static const Plugin* create(const Host* host);

private:
    explicit ClapPlugin(const Host* host);

    // The record's and the extensions' calls.
    struct Calls;
    friend struct Calls;

    // Events both ways: the host's parameter values in, the editor's
    // gestures and the one-shots written back out.
    void takeEvents(const InputEvents* in);
    void giveEvents(const OutputEvents* out, bool afterBlock);
    template <typename Extension>
    const Extension* hostExtension(const char* id) const;

    // bridge::EditListener, the editor's gestures (main thread).
    void beginEdit(int parameter) override;
    void performEdit(int parameter, double normalised) override;
    void endEdit(int parameter) override;
    // bridge::EditorFrame: the editor's new size, asked of the host.
    bool resizeEditor(int width, int height) override;

    // The editor (main thread).
    bool openEditor(const Window* window);
    void closeEditor();
    // The host's timer and descriptor support, as the editor's pump asks.
    bool startTimer(uint32_t milliseconds) override;
    void stopTimer() override;
    bool watchDescriptor(int descriptor) override;
    void stopWatching(int descriptor) override;

    // A gesture or value on its way to the host: main thread in, process or
    // flush out.
    struct Edit
    {
        uint16_t type;  // an EventType
        Id parameter;
        double value;
    };
    void queueEdit(const Edit& edit);
    static constexpr uint32_t kEditQueueSize = 256;  // a power of two

    Plugin record_;
    const Host* host_;
    std::unique_ptr<bridge::Instance> bridge_;
    const HostParams* hostParams_ = nullptr;
    const HostGui* hostGui_ = nullptr;
    const HostTimerSupport* hostTimers_ = nullptr;
    const HostPosixFdSupport* hostDescriptors_ = nullptr;
    const HostPresetLoad* hostPresets_ = nullptr;

    bool guiCreated_ = false;
    bridge::EditorPump pump_;
    Id timer_ = kInvalidId;

    Edit edits_[kEditQueueSize];
    std::atomic<uint32_t> editsWritten_{0};
    std::atomic<uint32_t> editsRead_{0};
};

}  // namespace clap
