// The editor as an LV2 X11 UI: the effect's own editor opened inside the
// host's window, reaching the running effect through instance-access.
#include "lv2/Lv2Ui.h"

#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "lv2/Lv2Effect.h"

namespace {

// The URIDs of the host's scale option, when the host maps URIs.
struct ScaleOption
{
    LV2_URID key = 0, type = 0;
    explicit operator bool() const { return key != 0; }
};

ScaleOption scaleOption(const LV2_URID_Map* map)
{
    ScaleOption option;
    if (map && map->map) {
        option.key = map->map(map->handle, LV2_UI__scaleFactor);
        option.type = map->map(map->handle, LV2_ATOM__Float);
    }
    return option;
}

// The scale among options (a zero-keyed list), given to the editor; false
// when there is none.
bool applyScale(bridge::Instance& effect, const ScaleOption& scale, const LV2_Options_Option* options)
{
    if (!scale) return false;
    bool applied = false;
    for (const LV2_Options_Option* o = options; o && o->key != 0; ++o)
        if (o->key == scale.key && o->type == scale.type && o->size == sizeof(float) && o->value) {
            float factor;
            std::memcpy(&factor, o->value, sizeof factor);
            applied = effect.setEditorScale(factor) || applied;
        }
    return applied;
}

class Lv2Ui final : public bridge::EditListener, public bridge::EditorFrame
{
public:
    Lv2Ui(Lv2Effect* instance, LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
          const LV2UI_Resize* resize, ScaleOption scale)
        : instance_(instance), scale_(scale), write_(write), controller_(controller), touch_(touch), resize_(resize)
    {
    }

    bool resizeEditor(int width, int height) override
    {
        return resize_ && resize_->ui_resize && resize_->ui_resize(resize_->handle, width, height) == 0;
    }

    void beginEdit(int parameter) override { touch(parameter, true); }
    void endEdit(int parameter) override { touch(parameter, false); }
    void performEdit(int parameter, double normalised) override
    {
        const float units = bridge::unitsFromNormalised(parameter, normalised);
        if (write_) write_(controller_, static_cast<uint32_t>(parameter), sizeof units, 0, &units);
    }

    Lv2Effect* instance_;
    const ScaleOption scale_;

private:
    void touch(int parameter, bool grabbed)
    {
        if (touch_ && touch_->touch) touch_->touch(touch_->handle, static_cast<uint32_t>(parameter), grabbed);
    }

    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const LV2UI_Touch* touch_;
    const LV2UI_Resize* resize_;
};

const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    if (!pluginUri || std::strcmp(pluginUri, lv2port::kPluginUri) != 0 || !widget) return nullptr;
    // Without the running instance or a window to live in there is no editor;
    // the host then shows its own controls.
    // The instance pointer is the host's word alone: it is used only when it
    // is one of our live instances, found without reading through it.
    const void* given = feature(features, LV2_INSTANCE_ACCESS_URI);
    auto* instance = Lv2Effect::live(given);
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    if (!instance || !parent) return nullptr;

    bridge::Instance& effect = instance->bridge();
    // The host's scale first: the editor opens at its size.
    const ScaleOption scale = scaleOption(static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map)));
    applyScale(effect, scale, static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options)));
    void* window = effect.openEditor(parent);  // null when one is open already
    if (!window) return nullptr;
    *widget = window;

    const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    auto* touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
    auto* ui = new Lv2Ui(instance, write, controller, touch, resize, scale);
    int width = 0, height = 0;
    effect.editorSize(width, height);
    ui->resizeEditor(width, height);
    effect.setEditListener(ui);
    effect.setEditorFrame(ui);
    return ui;
}

void cleanup(LV2UI_Handle handle)
{
    auto* ui = static_cast<Lv2Ui*>(handle);
    ui->instance_->bridge().setEditorFrame(nullptr);
    ui->instance_->bridge().setEditListener(nullptr);
    ui->instance_->bridge().closeEditor();
    delete ui;
}

// Host changes of a port move its knob: the value goes to the effect as the
// port's value would at the next run, so the knob turns even while the host
// is not running the plug-in. One-shots act only from the audio side.
void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (format != 0 || size != sizeof(float) || !buffer || port >= static_cast<uint32_t>(kParfelleParameterCount))
        return;
    const int parameter = static_cast<int>(port);
    if (isOneShotParameter(parameter)) return;
    float units;
    std::memcpy(&units, buffer, sizeof units);
    static_cast<Lv2Ui*>(handle)->instance_->bridge().setUnits(parameter, units);
}

int idle(LV2UI_Handle handle)
{
    static_cast<Lv2Ui*>(handle)->instance_->bridge().idleEditor();
    return 0;
}

// Options the host changes later: a new scale resizes the open editor.
uint32_t getOptions(LV2_Handle, LV2_Options_Option*) { return LV2_OPTIONS_ERR_UNKNOWN; }

uint32_t setOptions(LV2_Handle handle, const LV2_Options_Option* options)
{
    auto* ui = static_cast<Lv2Ui*>(handle);
    return applyScale(ui->instance_->bridge(), ui->scale_, options) ? LV2_OPTIONS_SUCCESS : LV2_OPTIONS_ERR_UNKNOWN;
}

const void* extensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface = {idle};
    static const LV2_Options_Interface optionsInterface = {getOptions, setOptions};
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    if (uri && std::strcmp(uri, LV2_OPTIONS__interface) == 0) return &optionsInterface;
    return nullptr;
}

const LV2UI_Descriptor descriptor = {lv2port::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

const LV2UI_Descriptor* parfelleUiDescriptor() { return &descriptor; }
