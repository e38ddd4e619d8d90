// The framework's editor: an AEffEditor that also hears of parameter changes.
#pragma once

#include "plugin/AEffEditor.h"

class HaldEditor : public AEffEditor
{
public:
    using AEffEditor::AEffEditor;

    // A parameter took a new value (in units). Called on the thread that made
    // the change (the host's, possibly the audio thread); ignored while closed.
    virtual void parameterChanged(int /*index*/, float /*value*/) {}

    // For hosts that embed the editor by its own window rather than by the
    // parent they gave (LV2, VST3, CLAP), on the user-interface thread while
    // open: the system window (HWND, or the X Window as an integer), or null;
    // and on X the file descriptor of the connection whose events idle()
    // drains, so a host's run loop can call idle() when they arrive (-1: none).
    virtual void* windowHandle() { return nullptr; }
    virtual int eventSource() { return -1; }

    // The host's scale for the editor, as its content scale (1: the
    // editor's own size in pixels), open or not, on the user-interface
    // thread. False when the editor takes no scale (this one, or what is not
    // a positive number); anything else counts, held within what the editor
    // can show.
    virtual bool setHostScale(float /*scale*/) { return false; }
};

// The VST 2.4 vendor-specific call by which hosts give a plug-in the scale of
// its editor: effVendorSpecific with this index and value, the scale in opt.
constexpr int32_t kHostScaleIndex = 0x50726553;   // 'PreS'
constexpr intptr_t kHostScaleValue = 0x41654373;  // 'AeCs'
