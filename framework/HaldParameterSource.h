// The framework's parameters as the editor's toolkit reaches them: the
// current program's values, the table's mapping and texts, and the host
// told of the user's edits (beginEdit, automate, endEdit, updateDisplay).
//
// Threads: as HD::ParameterSource says.
#pragma once

#include "gui/ParameterSource.h"

class HaldAuBase;

class HaldParameterSource final : public HD::ParameterSource
{
public:
    explicit HaldParameterSource(HaldAuBase& effect) : effect_(effect) {}

    int parameterCount() override;
    void describe(int index, HD::ParameterDescriptor& descriptor) override;
    bool isStepped(int index) override;
    float value(int index) override;
    float valueFromNormalised(int index, float normalised) override;
    float normalisedFromValue(int index, float value) override;
    void text(int index, char* value, char* label) override;
    void beginEdit(int index) override;
    // Into the current program; the editor hears of it as of any change.
    void setValue(int index, float value) override;
    void performEdit(int index, float normalised) override;
    void endEdit(int index) override;
    void editsEnded() override;

private:
    HaldAuBase& effect_;
};
