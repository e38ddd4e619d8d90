#include <cmath>
#include <memory>
#include <string>

#include "tests/fuzz/FuzzInput.h"
#include "host/ChannelBuffers.h"
#include "host/HostedPlugin.h"

namespace fuzz {

host::HostedPlugin& plugin(Format format)
{
    static std::unique_ptr<host::HostedPlugin> loaded[kFormats];
    static const char* const paths[kFormats] = {PARFELLE_FUZZ_VST2, PARFELLE_FUZZ_VST3, PARFELLE_FUZZ_CLAP};
    std::unique_ptr<host::HostedPlugin>& p = loaded[format];
    if (!p) {
        p = host::pluginFor(paths[format]);
        std::string error;
        if (!p->load(paths[format], error)) {
            std::fprintf(stderr, "fuzz: %s\n", error.c_str());
            std::exit(2);
        }
        p->open();
        p->setSampleRate(44100.0);
        p->setBlockSize(512);
        p->resume();
    }
    return *p;
}

void requireFiniteBlock(host::HostedPlugin& plugin)
{
    static host::ChannelBuffers inputs(2, 512), outputs(2, 512);
    for (auto& channel : inputs.storage)
        for (size_t i = 0; i < channel.size(); ++i) channel[i] = i % 64 < 32 ? 0.5f : -0.5f;
    plugin.process(inputs.pointers.data(), outputs.pointers.data(), 512);
    for (int c = 0; c < plugin.outputCount(); ++c)
        for (float y : outputs.storage[static_cast<size_t>(c)]) require(std::isfinite(y), "a finite output");
}

}  // namespace fuzz
