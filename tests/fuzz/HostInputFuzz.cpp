// The command-line host's readers of outside data: an audio file's header
// and body (WAV, FLAC, AIFF, by the name it is given) and the --set texts
// applied to the plug-in. A file read has a sane shape; a setting taken
// leaves a value the plug-in shows.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/fuzz/FuzzInput.h"
#include "host/AudioFile.h"
#include "host/HostedPlugin.h"
#include "host/ParameterSetter.h"

namespace {

void readFile(fuzz::Input& input)
{
    static const char* const endings[] = {".wav", ".flac", ".aiff"};
    static const std::string stem = "/tmp/parfelle-fuzz-" + std::to_string(getpid());
    const std::string path = stem + endings[input.byte() % 3];
    const std::vector<uint8_t> bytes = input.rest();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    fuzz::require(file != nullptr, "a scratch file");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    host::AudioData audio;
    std::string error;
    if (host::readAudioFile(path, audio, error)) {
        fuzz::require(audio.channels > 0 && audio.sampleRate > 0, "a file read has channels and a rate");
        fuzz::require(audio.samples.size() % static_cast<size_t>(audio.channels) == 0, "whole frames");
    } else {
        fuzz::require(!error.empty(), "a refusal says why");
    }
    std::remove(path.c_str());
}

void applySetting(fuzz::Input& input)
{
    host::HostedPlugin& plugin = fuzz::plugin(static_cast<fuzz::Format>(input.byte() % fuzz::kFormats));
    host::ParameterSetting setting;
    std::string error;
    if (!host::parseParameterSetting(input.text(), setting, error)) return;
    host::ParameterSetter setter(plugin);
    host::ParameterOutcome outcome;
    if (!setter.apply(setting, outcome, error)) return;
    fuzz::require(std::isfinite(outcome.normalised) && outcome.normalised >= 0.0f && outcome.normalised <= 1.0f,
                  "a setting taken is a value within 0..1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    if (input.byte() % 2)
        readFile(input);
    else
        applySetting(input);
    return 0;
}
