// What the fuzz targets share: the fuzzer's bytes taken from the front
// (choices first, the rest as data), a check that stops the run with the
// input kept, and the build's plug-ins, each loaded once per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace host {
class HostedPlugin;
}

namespace fuzz {

class Input
{
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte()
    {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    std::vector<uint8_t> rest() const { return std::vector<uint8_t>(data_, data_ + size_); }
    std::string text() const { return std::string(reinterpret_cast<const char*>(data_), size_); }

private:
    const uint8_t* data_;
    size_t size_;
};

// A broken promise: the fuzzer keeps the input that led here.
inline void require(bool promise, const char* what)
{
    if (promise) return;
    std::fprintf(stderr, "fuzz: broken: %s\n", what);
    std::abort();
}

enum Format
{
    kVst2,
    kVst3,
    kClap,
    kFormats
};

// The build's plug-in of that format, loaded, open and resumed at 44.1 kHz
// with blocks of up to 512 frames.
host::HostedPlugin& plugin(Format format);

// One block of 512 frames of a steady signal; every output sample must be a number.
void requireFiniteBlock(host::HostedPlugin& plugin);

}  // namespace fuzz
