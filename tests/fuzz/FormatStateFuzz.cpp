// The saved state as VST3 (setState) and CLAP (state load) hosts hand it
// over, through streams that give a few bytes at a time. A state taken is
// saved back as read (a version 1 state as its version 2 form) and a block
// after it is all numbers.
#include "tests/fuzz/FuzzInput.h"
#include "host/HostedPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    host::HostedPlugin& plugin = fuzz::plugin(input.byte() % 2 ? fuzz::kClap : fuzz::kVst3);
    const size_t readSize = 1 + input.byte() % 64;
    const std::vector<uint8_t> state = input.rest();
    if (!plugin.loadState(state, readSize)) return 0;
    std::vector<uint8_t> saved;
    fuzz::require(plugin.saveState(saved), "a state saved after one was taken");
    fuzz::require(plugin.loadState(saved, readSize), "the saved state taken back");
    std::vector<uint8_t> again;
    fuzz::require(plugin.saveState(again) && again == saved, "the same state saved twice");
    fuzz::requireFiniteBlock(plugin);
    return 0;
}
