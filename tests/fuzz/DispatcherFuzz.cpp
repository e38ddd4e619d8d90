// The VST 2.4 dispatcher's calls that take strings or buffers, with any
// index, value and option: the buffer is ample for every structure the
// calls name, filled with the input and terminated, so anything written or
// read past it is the plug-in's fault.
#include <cstring>
#include <vector>

#include "plugin/VstInterface.h"
#include "tests/fuzz/FuzzInput.h"
#include "host/PluginHost.h"

namespace {

const int32_t kOpcodes[] = {
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effEditGetRect,
    effGetChunk,
    effSetChunk,
    effString2Parameter,
    effGetProgramNameIndexed,
    effGetInputProperties,
    effGetOutputProperties,
    effSetSpeakerArrangement,
    effGetEffectName,
    effGetVendorString,
    effGetProductString,
    effVendorSpecific,
    effCanDo,
    effGetParameterProperties,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProgram,
    effCanBeAutomated,
    effGetMidiKeyName,
    effGetMidiProgramName,
    effGetErrorText,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& plugin = static_cast<host::PluginHost&>(fuzz::plugin(fuzz::kVst2));
    fuzz::Input input(data, size);
    const int32_t opcode = kOpcodes[input.byte() % (sizeof kOpcodes / sizeof kOpcodes[0])];
    int32_t index = 0;
    int64_t value = 0;
    for (int i = 0; i < 4; ++i) index = index << 8 | input.byte();
    for (int i = 0; i < 8; ++i) value = value << 8 | input.byte();
    float option;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | input.byte();
    std::memcpy(&option, &bits, sizeof option);

    std::vector<uint8_t> buffer = input.rest();
    buffer.resize(4096, 0);
    buffer.back() = 0;
    void* pointer = buffer.data();
    void* pointerTo = buffer.data();
    switch (opcode) {
    case effEditGetRect:
    case effGetChunk: pointer = &pointerTo; break;  // the plug-in's own block comes back
    case effSetChunk: value = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(value), size)); break;
    case effSetSpeakerArrangement:
    case effGetSpeakerArrangement: value = reinterpret_cast<intptr_t>(buffer.data()); break;
    default: break;
    }
    plugin.dispatch(opcode, index, static_cast<intptr_t>(value), pointer, option);
    // Whatever a call left set, processing goes on in numbers.
    fuzz::requireFiniteBlock(plugin);
    return 0;
}
