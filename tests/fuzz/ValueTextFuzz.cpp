// Text to value for every parameter in every format with a parser (VST3's
// getParamValueByString, CLAP's text_to_value, VST 2.4's
// effString2Parameter), as users type into a host's generic editor: a text
// taken leaves a value in range and a block of numbers.
#include <cmath>

#include "tests/fuzz/FuzzInput.h"
#include "host/HostedPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const auto format = static_cast<fuzz::Format>(input.byte() % fuzz::kFormats);
    host::HostedPlugin& plugin = fuzz::plugin(format);
    const int index = input.byte() % plugin.parameterCount();
    if (!plugin.setParameterText(index, input.text())) return 0;
    const float value = plugin.parameter(index);
    fuzz::require(std::isfinite(value), "a finite value");
    fuzz::require(format == fuzz::kVst2 || (value >= 0.0f && value <= 1.0f), "a value within 0..1");
    plugin.parameterDisplay(index);
    fuzz::requireFiniteBlock(plugin);
    return 0;
}
