// A plug-in's audio buffers, one per channel, never fewer than two: plug-ins
// made for stereo have been seen to touch both whatever they declare.
#pragma once

#include <algorithm>
#include <vector>

namespace host {

struct ChannelBuffers
{
    ChannelBuffers(int channels, int frames)
        : storage(static_cast<size_t>(std::max(channels, 2)), std::vector<float>(static_cast<size_t>(frames)))
    {
        for (auto& channel : storage) pointers.push_back(channel.data());
    }
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
};

}  // namespace host
