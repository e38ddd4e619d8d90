/*
 * Parses the host program's command line and dispatches it to its five commands: info, render,
 * bench, editor and soak. runHost picks the command from the first word and hands the remaining
 * words to that command's runner. Each runner calls parseCommandLine with the options the command
 * allows, converts values with parseReal, parseInteger and parseSetting, fills an options struct
 * and calls the matching routine. Every command-line mistake is thrown as a UsageError, caught
 * once in runHost and turned into kExitUsage. Failures of a file or the plug-in come back as error
 * strings and give kExitFailure.
 */
#include "host/HostCommand.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <utility>

#include "host/AudioFile.h"
#include "host/Bench.h"
#include "host/DefaultPlugin.h"
#include "host/Editor.h"
#include "host/HostedPlugin.h"
#include "host/PluginInfo.h"
#include "host/Render.h"
#include "host/Soak.h"

namespace host {

namespace {

// The command line's options, in the order given (bench's --set depends on
// where it stands), and the remaining words.
struct CommandLine
{
    // Each option as a (name, value) pair in command-line order, with an empty value for flags;
    // repeats are kept, so --set can appear many times.
    std::vector<std::pair<std::string, std::string>> options;
    // Words that are not options, plus every word after "--", in order.
    std::vector<std::string> positionals;

    // True if name was given at least once, whatever its value.
    bool has(const std::string& name) const
    {
        return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
    }
    // The last value given for name, or fallback.
    std::string value(const std::string& name, const std::string& fallback = {}) const
    {
        // Searches from the end so that a later repeat overrides an earlier one: "--block 256
        // --block 1024" yields "1024".
        for (auto it = options.rbegin(); it != options.rend(); ++it)
            if (it->first == name) return it->second;
        return fallback;
    }
};

// Thrown for any command-line mistake; runHost catches it, prints the message with a pointer to
// --help and returns kExitUsage.
struct UsageError
{
    std::string message;
};

// Options that take a value, either as the next word or after "="; each command's allowed list is
// drawn from these and kFlagOptions.
const std::vector<std::string> kValueOptions = {"--plugin",     "--set",   "--program", "--preset",  "--tempo",
                                                "--block",      "--rate",  "--tail",    "--seconds", "--scale",
                                                "--screenshot", "--after", "--minutes", "--seed"};
// Options without a value; "-v" is rewritten to "--verbose" before any lookup.
const std::vector<std::string> kFlagOptions = {"--verbose", "--silence"};

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Splits words into options and positionals, rejecting options that are unknown overall or absent
// from allowed; command only names the command in error messages.
CommandLine parseCommandLine(const std::vector<std::string>& words, const std::vector<std::string>& allowed,
                             const std::string& command)
{
    CommandLine line;
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        // A lone "-" or a word not starting with '-' is positional, so a negative number can reach
        // an option only as its next word or after '='.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            line.positionals.push_back(word);
            continue;
        }
        // "--" itself is dropped; it only turns the words after it into positionals.
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "-v") word = "--verbose";
        std::string value;
        bool hasValue = false;
        const size_t equals = word.find('=');
        // Only long options take "--name=value", split at the first '=': "--set=Mix=0.5" gives
        // name "--set" and value "Mix=0.5".
        if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = word.substr(equals + 1);
            word = word.substr(0, equals);
            hasValue = true;
        }
        // Unknown is checked before not-allowed, so a misspelt option and another command's option
        // get different messages.
        if (!contains(kValueOptions, word) && !contains(kFlagOptions, word)) throw UsageError{"unknown option " + word};
        if (!contains(allowed, word)) throw UsageError{command + " does not take " + word};
        if (contains(kFlagOptions, word)) {
            // "--verbose=yes" is refused rather than ignored.
            if (hasValue) throw UsageError{word + " takes no value"};
            line.options.emplace_back(word, "");
            continue;
        }
        if (!hasValue) {
            // A value option as the very last word has nothing to take.
            if (i + 1 >= words.size()) throw UsageError{word + " needs a value"};
            // The next word is consumed whatever it looks like, so "--plugin --verbose" names a
            // plug-in called "--verbose".
            value = words[++i];
        }
        line.options.emplace_back(word, value);
    }
    return line;
}

// Accepts text only if strtod reads all of it as a finite number inside [lowest, highest];
// otherwise throws a UsageError naming the option and the range.
double parseReal(const std::string& option, const std::string& text, double lowest, double highest)
{
    // strtod reports overflow only through errno, so errno is cleared first.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // *end != 0 rejects trailing text such as "120bpm"; isfinite rejects "inf" and "nan", which
    // strtod accepts.
    if (text.empty() || *end != 0 || errno != 0 || !std::isfinite(value) || value < lowest || value > highest) {
        throw UsageError{option + " takes a number from " + std::to_string(lowest) + " to " + std::to_string(highest) +
                         ", not \"" + text + "\""};
    }
    return value;
}

// As parseReal, but whole numbers in base 10 through strtol; the range is checked on the long
// before narrowing, and every caller's bound is at most 2147483647, so the int cast is exact.
int parseInteger(const std::string& option, const std::string& text, long lowest, long highest)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || errno != 0 || value < lowest || value > highest) {
        throw UsageError{option + " takes a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + ", not \"" + text + "\""};
    }
    return static_cast<int>(value);
}

// Wraps parseParameterSetting so that a malformed NAME=VALUE becomes a usage error prefixed with
// "--set: ".
ParameterSetting parseSetting(const std::string& text)
{
    ParameterSetting setting;
    std::string error;
    if (!parseParameterSetting(text, setting, error)) throw UsageError{"--set: " + error};
    return setting;
}

// Upper bound for --block in render and bench.
constexpr int kLargestBlock = 65536;

// Loads one plug-in, prepares it at 44100 Hz with 512-frame blocks, prints printPluginInfo's
// listing to the output stream, then closes it.
int runInfo(const std::vector<std::string>& words, const HostStreams& streams)
{
    const CommandLine line = parseCommandLine(words, {"--plugin", "--verbose"}, "info");
    // A plug-in named both as a positional and by --plugin is refused rather than letting one
    // silently win.
    if (line.positionals.size() > 1 || (line.positionals.size() == 1 && line.has("--plugin")))
        throw UsageError{"info takes one plug-in"};
    // The positional first, then the last --plugin, then the plug-in beside the executable.
    const std::string path = !line.positionals.empty() ? line.positionals[0]
                                                       : line.value("--plugin", defaultPluginPath());
    std::unique_ptr<HostedPlugin> loaded = pluginFor(path);
    HostedPlugin& plugin = *loaded;
    // With --verbose, the plug-in's requests are logged to the error stream while it loads and is
    // listed, and a summary of them follows after close.
    if (line.has("--verbose")) plugin.setLog(&streams.err);
    std::string error;
    if (!plugin.load(path, error)) {
        streams.err << "parfelle-host: " << error << "\n";
        return kExitFailure;
    }
    plugin.open();
    plugin.setSampleRate(44100.0);
    plugin.setBlockSize(512);
    printPluginInfo(plugin, streams.out);
    plugin.close();
    if (line.has("--verbose")) plugin.printRequestSummary(streams.err);
    return kExitSuccess;
}

// Renders an input file, or the built-in demo when only an output is named, through the plug-in
// into the output file.
int runRender(const std::vector<std::string>& words, const HostStreams& streams)
{
    const CommandLine line = parseCommandLine(
        words, {"--plugin", "--set", "--program", "--preset", "--tempo", "--block", "--rate", "--tail", "--verbose"},
        "render");
    RenderOptions options;
    if (line.positionals.empty()) throw UsageError{"render needs an output file"};
    if (line.positionals.size() > 2) throw UsageError{"render takes at most an input and an output file"};
    // The last positional is always the output, so "render OUT" uses the demo and "render IN OUT"
    // processes IN.
    options.outputPath = line.positionals.back();
    if (line.positionals.size() == 2) options.inputPath = line.positionals[0];
    // The output format is judged from the extension before anything is loaded, so a bad name
    // fails early as a usage error.
    if (audioFormatForPath(options.outputPath) == AudioFormat::Unknown)
        throw UsageError{"cannot tell the format of " + options.outputPath +
                         " from its name: use .wav, .flac, .aif or .aiff"};

    options.pluginPath = line.value("--plugin", defaultPluginPath());
    // Every --set is kept, in order, unlike the other options, where the last one given wins.
    for (const auto& option : line.options)
        if (option.first == "--set") options.settings.push_back(parseSetting(option.second));
    // Each value option is parsed only when present; absent ones keep RenderOptions' defaults.
    if (line.has("--program")) options.program = parseInteger("--program", line.value("--program"), 0, 1000000);
    if (line.has("--preset")) options.preset = line.value("--preset");
    if (line.has("--tempo")) options.tempo = parseReal("--tempo", line.value("--tempo"), 1.0, 999.0);
    if (line.has("--block")) options.blockSize = parseInteger("--block", line.value("--block"), 1, kLargestBlock);
    if (line.has("--tail")) options.tailSeconds = parseReal("--tail", line.value("--tail"), 0.0, 3600.0);
    // --rate applies only to the demo, so with an input file it is a usage error rather than
    // ignored; this relies on the positionals having been read above.
    if (line.has("--rate")) {
        if (!options.inputPath.empty())
            throw UsageError{"--rate is for the built-in demo; a file is processed at its own rate"};
        options.demoSampleRate = parseInteger("--rate", line.value("--rate"), 8000, 768000);
    }

    RenderOutput output;
    output.report = &streams.out;
    // A null log means the plug-in's requests are not logged.
    output.log = line.has("--verbose") ? &streams.err : nullptr;
    output.progress = streams.progress;
    output.progressColumns = streams.progressColumns;
    RenderResult result;
    std::string error;
    // A failure inside renderAudio is a runtime failure (exit 1), not a usage error (exit 2).
    if (!renderAudio(options, output, result, error)) {
        streams.err << "parfelle-host: " << error << "\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

// Times one or more plug-ins, named only by --plugin, so that the position of each --set can tie
// it to a plug-in.
int runBenchCommand(const std::vector<std::string>& words, const HostStreams& streams)
{
    const CommandLine line =
        parseCommandLine(words, {"--plugin", "--set", "--seconds", "--block", "--silence", "--verbose"}, "bench");
    if (!line.positionals.empty()) throw UsageError{"bench takes no file names: name plug-ins with --plugin"};

    BenchOptions options;
    options.silencePhase = line.has("--silence");
    if (line.has("--seconds")) options.seconds = parseReal("--seconds", line.value("--seconds"), 0.001, 86400.0);
    if (line.has("--block")) options.blockSize = parseInteger("--block", line.value("--block"), 1, kLargestBlock);

    // --set before the first --plugin is for every plug-in; after one, for that one.
    std::vector<ParameterSetting> common;
    // Walks the options in command-line order: for "--set A=1 --plugin X --set B=2 --plugin Y", X
    // gets A=1 and B=2, and Y gets only A=1.
    for (const auto& option : line.options) {
        if (option.first == "--plugin") {
            // Each plug-in starts with a copy of common; once a --plugin has been seen, common
            // stops growing, so every plug-in shares the same leading settings.
            options.plugins.push_back({option.second, common});
        } else if (option.first == "--set") {
            const ParameterSetting setting = parseSetting(option.second);
            if (options.plugins.empty())
                common.push_back(setting);
            else
                options.plugins.back().settings.push_back(setting);
        }
    }
    // Without any --plugin, the default plug-in is timed with every --set.
    if (options.plugins.empty()) options.plugins.push_back({defaultPluginPath(), common});

    std::vector<BenchResult> results;
    std::string error;
    // The results are printed only when runBench returns true.
    if (!runBench(options, results, streams.out, error)) {
        streams.err << "parfelle-host: " << error << "\n";
        return kExitFailure;
    }
    printBenchResults(results, streams.out);
    return kExitSuccess;
}

// Opens the plug-in's editor in a window of its own until the user closes it, or until a
// screenshot is saved when --screenshot and --after are given.
int runEditorCommand(const std::vector<std::string>& words, const HostStreams& streams)
{
    const CommandLine line = parseCommandLine(
        words, {"--plugin", "--set", "--tempo", "--scale", "--screenshot", "--after", "--verbose"}, "editor");
    if (line.positionals.size() > 1 || (line.positionals.size() == 1 && line.has("--plugin")))
        throw UsageError{"editor takes one plug-in"};
    // Giving only one of the two is a usage error.
    if (line.has("--screenshot") != line.has("--after")) throw UsageError{"--screenshot and --after go together"};

    EditorOptions options;
    options.pluginPath = !line.positionals.empty() ? line.positionals[0] : line.value("--plugin", defaultPluginPath());
    for (const auto& option : line.options)
        if (option.first == "--set") options.settings.push_back(parseSetting(option.second));
    if (line.has("--tempo")) options.tempo = parseReal("--tempo", line.value("--tempo"), 1.0, 999.0);
    if (line.has("--scale")) options.scale = parseReal("--scale", line.value("--scale"), 0.1, 10.0);
    if (line.has("--screenshot")) {
        options.screenshotPath = line.value("--screenshot");
        // "--screenshot=" would otherwise give an empty path, which runEditor reads as no
        // screenshot at all.
        if (options.screenshotPath.empty()) throw UsageError{"--screenshot needs a file name"};
        // --after is present here because of the pairing check above.
        options.screenshotAfter = parseReal("--after", line.value("--after"), 0.0, 86400.0);
    }

    if (line.has("--verbose")) options.log = &streams.err;

    EditorResult result;
    std::string error;
    if (!runEditor(options, streams.out, result, error)) {
        streams.err << "parfelle-host: " << error << "\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

// Runs randomised automation against one plug-in; without --seed, SoakOptions' default seed is
// used.
int runSoakCommand(const std::vector<std::string>& words, const HostStreams& streams)
{
    const CommandLine line = parseCommandLine(words, {"--plugin", "--minutes", "--seed", "--verbose"}, "soak");
    if (!line.positionals.empty()) throw UsageError{"soak takes no file names: name the plug-in with --plugin"};
    SoakOptions options;
    options.pluginPath = line.value("--plugin", defaultPluginPath());
    if (line.has("--minutes")) options.minutes = parseReal("--minutes", line.value("--minutes"), 0.0, 10080.0);
    // The bound stops at 2147483647 because parseInteger returns an int; the value is never
    // negative, so the cast to uint32_t keeps it unchanged.
    if (line.has("--seed"))
        options.seed = static_cast<uint32_t>(parseInteger("--seed", line.value("--seed"), 0, 2147483647));
    if (line.has("--verbose")) options.log = &streams.err;
    SoakResult result;
    std::string error;
    if (!runSoak(options, streams.out, result, error)) {
        streams.err << "parfelle-host: soak failed " << error << "\n";
        return kExitFailure;
    }
    streams.out << "Soak passed.\n";
    return kExitSuccess;
}

}  // namespace

// The help text, with the default plug-in's file name spliced in so the message matches this
// build.
std::string usageText()
{
    // The first literal is wrapped in std::string so that + joins it with the const char* file
    // name and the literals that follow.
    return std::string("Usage:\n"
                       "  parfelle-host info [PLUGIN] [--verbose]\n"
                       "  parfelle-host render [--plugin PLUGIN] [IN] OUT [options]\n"
                       "  parfelle-host bench [--plugin PLUGIN]... [options]\n"
                       "  parfelle-host editor [PLUGIN] [options]\n"
                       "  parfelle-host soak [--plugin PLUGIN] [--minutes N] [--seed N]\n"
                       "  parfelle-host --help | --version\n"
                       "\n"
                       "Without a plug-in named, the one beside this program is used (") +
           defaultPluginFileName() +
           ").\n"
           "\n"
           "info      Lists the plug-in's identity, its record, every parameter and\n"
           "          every program.\n"
           "\n"
           "render    Processes IN (WAV, FLAC or AIFF) through the plug-in into OUT.\n"
           "          OUT's extension sets its format: .wav 32-bit float; .flac, .aif and\n"
           "          .aiff 24-bit. A mono IN feeds every input of the plug-in. Without\n"
           "          IN, a built-in demo of 6 seconds is rendered.\n"
           "  --set NAME=VALUE   sets a parameter, in its own units: \"Delay Time=0.5\",\n"
           "                     \"Filter Type=Band\", \"Triplet=On\", \"Filter Cutoff=2000\".\n"
           "                     A number ending in n is normalised: \"Feedback=0.25n\".\n"
           "                     #N names parameter N. May be repeated.\n"
           "  --program N        selects program N before the --set values\n"
           "  --preset NAME      loads a factory preset (VST3, CLAP) into it, before\n"
           "                     the --set values\n"
           "  --tempo BPM        gives the plug-in a playing timeline at BPM, 4/4;\n"
           "                     without it the host has no timeline\n"
           "  --block N          frames per processing call (default 512)\n"
           "  --rate HZ          sample rate of the built-in demo (default 44100);\n"
           "                     a file is processed at its own rate\n"
           "  --tail SECONDS     silence processed after the input, so that echoes\n"
           "                     die away (default 3)\n"
           "  --verbose          logs what the plug-in asks of the host\n"
           "\n"
           "bench     Times the processing of stereo white noise at 44100 Hz and\n"
           "          prints the realtime factor (audio time / processing time).\n"
           "  --plugin PLUGIN    a plug-in to time; repeat to compare with the first\n"
           "  --seconds S        length of the noise (default 60)\n"
           "  --block N          frames per processing call (default 512)\n"
           "  --silence          then processes silence as long again, timed apart\n"
           "  --set NAME=VALUE   before any --plugin: for every plug-in;\n"
           "                     after one: for that plug-in only\n"
           "\n"
           "editor    Opens the plug-in's editor in a window of its own, with the\n"
           "          built-in demo going through the plug-in, unheard, at its real\n"
           "          pace, so that its displays move. Runs until the window is closed.\n"
           "  --set NAME=VALUE   sets a parameter before the editor opens\n"
           "  --tempo BPM        gives the plug-in a playing timeline at BPM, 4/4\n"
           "  --scale FACTOR     the host's scale for the editor, as hosts on dense\n"
           "                     screens give it (2 draws it at twice its size)\n"
           "  --screenshot FILE  saves what the window shows as a PNG file and\n"
           "  --after SECONDS    ends, that many seconds after the editor opened\n"
           "                     (if the window is still one colour then, once the\n"
           "                     editor has drawn, waiting at most 15 s more)\n"
           "  --verbose          logs what the plug-in asks of the host, knob moves\n"
           "                     (begin edit, automate with the value, end edit) included\n"
           "\n"
           "soak      Throws random automation at the plug-in for N minutes (default 1):\n"
           "          values in and out of range, texts, blocks of 0 to 8192 frames,\n"
           "          new rates, tempo jumps, programs, presets, bypass, the state\n"
           "          saved and loaded, the editor opened and closed. Fails at the\n"
           "          first sample that is not a number, a peak above what the\n"
           "          settings allow, an allocation while processing, a run of\n"
           "          stalled blocks, or a final state that renders otherwise in a\n"
           "          fresh instance. --seed N repeats a run.\n"
           "\n"
           "Exit status: 0 success; 1 failure (a file, the plug-in or a parameter);\n"
           "2 a mistake in the command line.\n";
}

// Takes the program's arguments without the program name and returns kExitSuccess, kExitFailure or
// kExitUsage.
int runHost(const std::vector<std::string>& arguments, const HostStreams& streams)
{
    // No arguments prints the usage to the error stream with exit status 2, whereas an asked-for
    // --help goes to the output stream with status 0.
    if (arguments.empty()) {
        streams.err << usageText();
        return kExitUsage;
    }
    // --help or -h anywhere wins over everything else, so "render --help" prints the help instead
    // of rendering.
    if (contains(arguments, "--help") || contains(arguments, "-h") || arguments[0] == "help") {
        streams.out << usageText();
        return kExitSuccess;
    }
    // --version counts only as the first word.
    if (arguments[0] == "--version") {
        streams.out << "parfelle-host " << PARFELLE_VERSION << "\n";
        return kExitSuccess;
    }
    const std::string& command = arguments[0];
    // The runners see only the words after the command.
    const std::vector<std::string> words(arguments.begin() + 1, arguments.end());
    try {
        if (command == "info") return runInfo(words, streams);
        if (command == "render") return runRender(words, streams);
        if (command == "bench") return runBenchCommand(words, streams);
        if (command == "editor") return runEditorCommand(words, streams);
        if (command == "soak") return runSoakCommand(words, streams);
        // An unknown command is reported through the same catch as option mistakes.
        throw UsageError{"unknown command " + command + " (info, render, bench, editor or soak)"};
    } catch (const UsageError& usage) {
        streams.err << "parfelle-host: " << usage.message << "\nTry parfelle-host --help\n";
        return kExitUsage;
    }
}

}  // namespace host
