// Where a window's controls find their parameters: whatever holds them
// (the effect framework) implements this, so the toolkit knows nothing of
// plug-ins. Values are in each parameter's own units; a control shows them
// as positions from 0 to 1.
//
// Threads: describe, the edits and editsEnded on the window thread; value,
// the two mappings and isStepped on any thread (the render thread draws
// from them); text on the render thread (the status line).
#pragma once

namespace HD {

struct ParameterDescriptor;

class ParameterSource
{
public:
    virtual int parameterCount() = 0;
    // The parameter's name, unit, range and default into descriptor.
    virtual void describe(int index, ParameterDescriptor& descriptor) = 0;
    // Whether a control moves it in whole steps.
    virtual bool isStepped(int index) = 0;

    virtual float value(int index) = 0;
    virtual float valueFromNormalised(int index, float normalised) = 0;
    virtual float normalisedFromValue(int index, float value) = 0;
    // The value's text and the unit's label as the host shows them (each
    // buffer holds 24 bytes).
    virtual void text(int index, char* value, char* label) = 0;

    // An edit of the user's: taken hold of, each value set (stored and shown
    // by every control of the parameter), each told to the host while held
    // (normalised), let go; and when a gesture is over, the host asked to
    // read every value again.
    virtual void beginEdit(int index) = 0;
    virtual void setValue(int index, float value) = 0;
    virtual void performEdit(int index, float normalised) = 0;
    virtual void endEdit(int index) = 0;
    virtual void editsEnded() = 0;

protected:
    ~ParameterSource() = default;
};

}  // namespace HD
