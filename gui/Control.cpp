#include "gui/Control.h"

#include <cmath>

#include "gui/ParameterSource.h"
#include "gui/UIWindow.h"

namespace HD {

Control::Control(int index, UIWindow* window) : ControlBase(window)
{
    if (window && index >= 0 && index < window->parameterCount()) {
        descriptor_ = window->descriptors[static_cast<size_t>(index)];
        window->binding.addControl(index, this, descriptor_);
    } else {
        descriptor_.index = index;
    }
    stepped = descriptor_.source && descriptor_.source->isStepped(index);
}

Control::~Control() { endEditing(); }

void Control::getBounds(BoundingBox& box) { box.enlarge(bounds); }

UIElement* Control::hitTest(Point point) { return bounds.contains(point) ? this : nullptr; }

void Control::mouseDown(Point, int)
{
    beginEditing();
    window()->activeIndex.store(descriptor_.index, std::memory_order_relaxed);
}

void Control::gestureEnded() { endEditing(); }

void Control::beginEditing()
{
    ParameterSource* source = descriptor_.source;
    if (editing_ || !source) return;
    editing_ = true;
    told_ = source->normalisedFromValue(descriptor_.index, source->value(descriptor_.index));
    source->beginEdit(descriptor_.index);
}

void Control::endEditing()
{
    ParameterSource* source = descriptor_.source;
    if (!editing_ || !source) return;
    editing_ = false;
    source->endEdit(descriptor_.index);
}

void Control::mouseUp(Point, int)
{
    int mine = descriptor_.index;
    window()->activeIndex.compare_exchange_strong(mine, -1, std::memory_order_relaxed);
}

void Control::mouseEnter()
{
    window()->hoverIndex.store(descriptor_.index, std::memory_order_relaxed);
    window()->tooltipElement.store(this, std::memory_order_relaxed);
}

void Control::mouseLeave()
{
    // Another element may have published its index since; leave that alone.
    int mine = descriptor_.index;
    window()->hoverIndex.compare_exchange_strong(mine, -1, std::memory_order_relaxed);
}

void Control::parameterChanged(const ParameterDescriptor*, float)
{
    // The value passed may be stale by now: the source holds the latest.
    ParameterSource* source = descriptor_.source;
    if (!source) return;
    storeValue(source->normalisedFromValue(descriptor_.index, source->value(descriptor_.index)));
}

void Control::setNormalisedValue(float& n)
{
    ParameterSource* source = descriptor_.source;
    if (!source) return;
    float value;
    if (stepped) {
        const float range = descriptor_.maximum - descriptor_.minimum;
        value = std::floor(descriptor_.minimum + n * range + 0.5f);
        if (range != 0.0f) n = (value - descriptor_.minimum) / range;
    } else {
        value = source->valueFromNormalised(descriptor_.index, n);
    }
    setValue(value);
}

void Control::setValue(float value)
{
    ParameterSource* source = descriptor_.source;
    if (!source) return;
    // Queued by the source's owner for every control of the parameter, this one included.
    source->setValue(descriptor_.index, value);
    if (!editing_) return;
    // The host's answer (setParameter of this value) only stores it again and
    // turns the knob to where it is: it neither moves the drag nor comes back.
    const float normalised = source->normalisedFromValue(descriptor_.index, value);
    if (normalised == told_) return;
    told_ = normalised;
    source->performEdit(descriptor_.index, normalised);
}

}  // namespace HD
