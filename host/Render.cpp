/*
 * Renders an input through a hosted plug-in into an audio file and reports what came out.
 * renderAudio checks the options, opens a Source (a file or the in-memory demo), then
 * preparePlugin loads and configures the plug-in in host order and fills the shared RenderResult.
 * processAll then streams blocks through routeInputChannels and the plug-in into the writer,
 * adding tail silence and dropping latency frames. reportOutput summarises the result. The plug-in
 * is configured with the input's sample rate, which also sets the output file's rate.
 */
#include "host/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>

#include "host/AudioFile.h"
#include "host/ChannelBuffers.h"
#include "host/DemoSignal.h"
#include "host/HostedPlugin.h"
#include "host/ParameterSetter.h"
#include "host/Progress.h"

namespace host {

namespace {

// A plug-in reporting more latency than this is not believed.
constexpr double kLongestLatencySeconds = 10.0;

std::string seconds(int64_t frames, int rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(frames) / rate);
    return text;
}

std::string decibels(float peak)
{
    // The negated test also sends NaN, zero and negative peaks to "silent", so log10 only ever
    // sees a positive value; a peak of 0.5 gives about -6.0 dBFS.
    if (!(peak > 0.0f)) return "silent";
    char text[32];
    std::snprintf(text, sizeof text, "peak %.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

// The input: a file read block by block, or the demo from memory.
struct Source
{
    // Used when an input path is given; otherwise the fields below describe the demo held in
    // memory.
    AudioReader reader;
    AudioData demo;
    // Next demo frame to hand out; only the demo path advances it.
    int64_t demoPosition = 0;
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;

    bool open(const RenderOptions& options, std::ostream& report, std::string& error)
    {
        if (options.inputPath.empty()) {
            demo = makeDemoSignal(options.demoSampleRate);
            channels = demo.channels;
            sampleRate = demo.sampleRate;
            frames = demo.frames();
            report << "Input: the built-in demo, " << seconds(frames, sampleRate) << ", " << channels << " channels, "
                   << sampleRate << " Hz\n";
            return true;
        }
        if (!reader.open(options.inputPath, error)) return false;
        channels = reader.channels();
        sampleRate = reader.sampleRate();
        frames = reader.frames();
        report << "Input: " << options.inputPath << ", " << seconds(frames, sampleRate) << ", " << channels
               << (channels == 1 ? " channel, " : " channels, ") << sampleRate << " Hz\n";
        return true;
    }

    // Up to count interleaved frames; fewer at the end.
    int64_t read(float* buffer, int64_t count)
    {
        // A reader reporting channels means a file was opened; otherwise the demo is served.
        if (reader.channels() > 0) return reader.read(buffer, count);
        // Clamps to the frames left, so reads past the demo's end return 0, which ends the input
        // in processAll.
        const int64_t n = std::min(count, demo.frames() - demoPosition);
        std::copy(demo.samples.begin() + demoPosition * demo.channels,
                  demo.samples.begin() + (demoPosition + n) * demo.channels, buffer);
        demoPosition += n;
        return n;
    }
};

// The plug-in loaded and set up as a host sets it up before it plays.
bool preparePlugin(HostedPlugin& plugin, const RenderOptions& options, const RenderOutput& output, int fileChannels,
                   RenderResult& result, std::ostream& report, std::string& error)
{
    // The log and tempo are set before load so the plug-in's earliest requests already see them.
    plugin.setLog(output.log);
    plugin.setTempo(options.tempo);
    if (!plugin.load(options.pluginPath, error)) return false;
    const int inputCount = plugin.inputCount();
    result.outputChannels = plugin.outputCount();
    if (result.outputChannels == 0) {
        error = "the plug-in has no audio outputs";
        return false;
    }
    plugin.open();
    result.effectName = plugin.effectName();
    report << "Plug-in: " << (result.effectName.empty() ? options.pluginPath : result.effectName) << ", " << inputCount
           << " in, " << result.outputChannels << " out\n";
    // Only warned for more than one input: a single-input plug-in gets the average of all
    // channels, so nothing is dropped.
    if (fileChannels > inputCount && inputCount > 1)
        report << "Warning: the input has " << fileChannels << " channels and the plug-in takes " << inputCount
               << "; the rest are left out\n";

    // The plug-in runs at the input's rate; the output file is opened at the same rate.
    plugin.setSampleRate(result.sampleRate);
    plugin.setBlockSize(options.blockSize);
    if (options.program >= 0) {
        if (options.program >= plugin.programCount()) {
            error = "the plug-in has " + std::to_string(plugin.programCount()) + " programs; there is no program " +
                    std::to_string(options.program);
            return false;
        }
        plugin.selectProgram(options.program);
        report << "Program " << options.program << ": " << plugin.programName(options.program) << "\n";
    }
    if (!options.preset.empty()) {
        if (!plugin.loadPreset(options.preset)) {
            const std::vector<std::string> names = plugin.presetNames();
            error = "the plug-in has no preset called \"" + options.preset + "\"";
            if (names.empty()) error += " (its format gives it none: try its VST3 or CLAP plug-in)";
            for (size_t i = 0; i < names.size(); ++i) error += (i == 0 ? "; its presets: " : ", ") + names[i];
            return false;
        }
        report << "Preset: " << options.preset << "\n";
    }
    if (!applyParameterSettings(plugin, options.settings, report, error)) return false;

    // Latency is taken off the start and the render runs that much longer,
    // so the output lines up with the input as a host's delay compensation would.
    const int declared = plugin.latency();
    // Latency above ten seconds is ignored and leaves result.latency at 0, e.g. at 48000 Hz
    // anything over 480000 frames.
    if (declared > 0 && declared <= kLongestLatencySeconds * result.sampleRate) result.latency = declared;
    return true;
}

// The input and then the tail's silence through the plug-in, block by block,
// into the writer; the latency's first frames left out.
bool processAll(HostedPlugin& plugin, Source& source, AudioWriter& writer, const RenderOptions& options,
                const RenderOutput& output, RenderResult& result, std::string& error)
{
    const int block = options.blockSize;
    const int inputCount = plugin.inputCount();
    const int outputCount = result.outputChannels;
    ChannelBuffers inputs(inputCount, block);
    ChannelBuffers outputs(outputCount, block);
    // Sized for the file's channels, not the plug-in's; routeInputChannels maps between them.
    std::vector<float> fileBlock(static_cast<size_t>(block) * static_cast<size_t>(source.channels));
    std::vector<float> outBlock(static_cast<size_t>(block) * static_cast<size_t>(outputCount));

    // Tail frames plus latency, e.g. 3 s at 44100 Hz with 64 frames of latency gives 132364 extra
    // frames, so the output still gets the full tail after the skipped start.
    const int64_t extraFrames =
        static_cast<int64_t>(std::llround(std::max(0.0, options.tailSeconds) * result.sampleRate)) + result.latency;
    ProgressBar progress(output.progress, output.progressColumns, source.frames + extraFrames, "Rendering");

    plugin.resume();
    bool inputEnded = false;
    int64_t silenceFed = 0;  // frames processed after the input's end
    int64_t toSkip = result.latency;
    for (;;) {
        int got = 0;
        if (!inputEnded) {
            got = static_cast<int>(source.read(fileBlock.data(), block));
            result.inputFrames += got;
            if (got < block) inputEnded = true;
        }
        int frames = block;
        // Once the input has ended, the block covers the last real frames plus whatever silence is
        // still owed. With block 512, got 100 and 132364 owed, that is 512, of which 412 is
        // silence.
        if (inputEnded) frames = static_cast<int>(std::min<int64_t>(block, got + (extraFrames - silenceFed)));
        // Reached when the input length is an exact multiple of the block and no tail or latency
        // is owed.
        if (frames <= 0) break;
        // Pads everything after the real frames with zeros, so the tail is silence and not stale
        // samples.
        std::fill(fileBlock.begin() + static_cast<std::ptrdiff_t>(got) * source.channels, fileBlock.end(), 0.0f);
        // Plug-ins with no inputs skip the routing and are processed anyway.
        if (inputCount > 0)
            routeInputChannels(fileBlock.data(), source.channels, frames, inputs.pointers.data(), inputCount);

        plugin.process(inputs.pointers.data(), outputs.pointers.data(), frames);
        // Counts only the zero-padded frames, so the real frames of the last input block do not
        // use up the tail.
        if (inputEnded) silenceFed += frames - got;

        // The latency is dropped from the front and may span several blocks when it exceeds the
        // block size.
        const int skip = static_cast<int>(std::min<int64_t>(toSkip, frames));
        toSkip -= skip;
        const int keep = frames - skip;
        for (int i = 0; i < keep; ++i) {
            for (int c = 0; c < outputCount; ++c) {
                const float sample = outputs.pointers[static_cast<size_t>(c)][skip + i];
                outBlock[static_cast<size_t>(i * outputCount + c)] = sample;
                // Non-finite samples are still written but are kept out of the peak and counted
                // instead.
                if (std::isfinite(sample))
                    result.peak = std::max(result.peak, std::fabs(sample));
                else
                    ++result.nonFiniteSamples;
            }
        }
        if (!writer.write(outBlock.data(), keep, error)) return false;
        result.outputFrames += keep;
        progress.update(result.inputFrames + silenceFed);
        // Total output is inputFrames + extraFrames - latency, that is the input plus the tail
        // frames.
        if (inputEnded && silenceFed >= extraFrames) break;
    }
    progress.finish();
    plugin.suspend();
    plugin.close();
    return true;
}

void reportOutput(const RenderOptions& options, const RenderResult& result, std::ostream& report)
{
    // The tail reported is the output length minus the input length.
    report << "Output: " << options.outputPath << " (" << describeAudioFormat(audioFormatForPath(options.outputPath))
           << "), " << result.outputChannels << (result.outputChannels == 1 ? " channel, " : " channels, ")
           << seconds(result.outputFrames, result.sampleRate) << " with a "
           << seconds(result.outputFrames - result.inputFrames, result.sampleRate) << " tail, " << decibels(result.peak)
           << "\n";
    if (result.latency > 0) report << "Latency of " << result.latency << " frames compensated\n";
    if (result.nonFiniteSamples > 0)
        report << "Warning: the plug-in produced " << result.nonFiniteSamples << " samples that are not numbers\n";
}

}  // namespace

void routeInputChannels(const float* interleaved, int fileChannels, int frames, float* const* inputs, int inputCount)
{
    for (int k = 0; k < inputCount; ++k) {
        float* input = inputs[k];
        // A mono file is tested first, so even a single-input plug-in gets a plain copy.
        if (fileChannels == 1) {
            std::copy(interleaved, interleaved + frames, input);
        } else if (inputCount == 1) {
            // Averages the channels, e.g. a stereo file gives 0.5 * (left + right).
            const float scale = 1.0f / static_cast<float>(fileChannels);
            for (int i = 0; i < frames; ++i) {
                float sum = 0.0f;
                for (int c = 0; c < fileChannels; ++c) sum += interleaved[i * fileChannels + c];
                input[i] = sum * scale;
            }
        } else if (k < fileChannels) {
            for (int i = 0; i < frames; ++i) input[i] = interleaved[i * fileChannels + k];
        } else {
            std::fill(input, input + frames, 0.0f);
        }
    }
}

bool renderAudio(const RenderOptions& options, const RenderOutput& output, RenderResult& result, std::string& error)
{
    // Report writes go here when no report stream is given, so the steps below never check for
    // null.
    std::ostringstream discard;
    std::ostream& report = output.report ? *output.report : discard;

    // Checked before the input or plug-in is opened, so a bad output name fails at once.
    if (audioFormatForPath(options.outputPath) == AudioFormat::Unknown) {
        error = "cannot tell the format of " + options.outputPath + " from its name: use .wav, .flac, .aif or .aiff";
        return false;
    }
    if (options.blockSize <= 0) {
        error = "the block size must be positive";
        return false;
    }

    Source source;
    if (!source.open(options, report, error)) return false;
    result.inputChannels = source.channels;
    result.sampleRate = source.sampleRate;

    // The plug-in is chosen by its path.
    std::unique_ptr<HostedPlugin> plugin = pluginFor(options.pluginPath);
    if (!preparePlugin(*plugin, options, output, source.channels, result, report, error)) return false;

    AudioWriter writer;
    // Opened only after preparePlugin, because the channel count comes from the plug-in's outputs.
    if (!writer.open(options.outputPath, result.outputChannels, result.sampleRate, error)) return false;
    if (!processAll(*plugin, source, writer, options, output, result, error)) return false;
    if (!writer.close(error)) return false;

    reportOutput(options, result, report);
    // The request summary goes to the log only, and only when a log stream is set.
    if (output.log) plugin->printRequestSummary(*output.log);
    return true;
}

}  // namespace host
