#include "host/Soak.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "platform/HostWindow.h"
#include "host/AllocationCounter.h"
#include "host/ChannelBuffers.h"
#include "host/HostedPlugin.h"
#include "host/ParameterSetter.h"

namespace host {

double saturatorPeak(double amount, double shape)
{
    const double drive = 1.0 + amount * 15.0 / 11.0;
    const double makeUp = drive > 0.0 ? std::max(1.0 / drive, 0.125) : 0.125;
    return std::max(1.5, 1.5 - 3.375 * shape * 4.0 / 27.0) * makeUp;
}

double peakBound(const PeakSettings& s)
{
    if (!(s.leastDamping > 1e-6)) return -1.0;
    const double filterGain = std::max(200.0, 3.0 + 2.0 / s.leastDamping);
    const double effect = s.inputPeak * std::pow(std::fabs(s.dryLevel), 3.0) +
                          std::pow(std::fabs(s.effectLevel), 3.0) * s.saturatorPeak * filterGain * s.responseWeights;
    return std::max(effect, s.inputPeak);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLargestBlock = 8192;
constexpr double kRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
// A stall: this many blocks in a row, each this many times slower per frame
// than the median. One slow block is the machine's doing; a run is ours.
constexpr double kStallFactor = 20.0;
constexpr int kStallRun = 8;
// The filter's gain bounds a filter that stands still; its cutoff and
// damping move from block to block (the LFO, automation), which lifts a
// ringing state above that: by up to 2.03 times in the runs made so far.
constexpr double kCoefficientMotion = 4.0;
// Blocks shorter than this are not timed: their cost is the call's, not the frames'.
constexpr int kTimedFrames = 256;
// The median is of this many timed blocks, the last ones.
constexpr int kTimedWindow = 64;
const char* const kJunkTexts[] = {"",         " ",        "nan",    "-nan",  "inf",
                                  "-1e39",    "1e999",    "0x1p99", "abc",   "12abc",
                                  "-0",       "On",       "Off",    "1/128", "99999999999999999999",
                                  "\xff\xfe", "Band Band"};

// Allocations made inside the plug-in's processing calls.
long processingAllocations = 0;
void countAllocations(bool entering)
{
    if (entering)
        allocation_counter::start();
    else
        processingAllocations += allocation_counter::stop();
}

double normalisedUnits(double normalised, double lowest, double highest)
{
    return lowest + normalised * (highest - lowest);
}

// The parameters the peak bound is worked out from, in the order of kBoundingNames.
enum Bounding
{
    kDry,
    kEffect,
    kAmount,
    kQ,
    kType,
    kShape,
    kBoundingCount
};
const char* const kBoundingNames[kBoundingCount] = {"Dry Level", "Effect Level", "Saturation Amount",
                                                    "Filter Q",  "Filter Type",  "Saturation Shape"};

class Soak
{
public:
    Soak(HostedPlugin& plugin, const SoakOptions& options, std::ostream& report)
        : plugin_(plugin), options_(options), report_(report), random_(options.seed)
    {
    }

    ~Soak()
    {
        if (editorOpen_) plugin_.closeEditor();
    }
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    bool run(SoakResult& result, std::string& error);

private:
    double uniform(double lowest, double highest) { return std::uniform_real_distribution<>(lowest, highest)(random_); }
    int integer(int lowest, int highest) { return std::uniform_int_distribution<>(lowest, highest)(random_); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    void findBoundParameters();
    void collectTexts();
    void restart();
    bool act(std::string& error);
    void changeParameter();
    bool reloadState(std::string& error);
    void toggleEditor();
    bool processBlock(std::string& error);
    bool checkBlock(int frames, double inputPeak, std::string& error);
    bool timeBlock(int frames, double seconds, std::string& error);
    void noteSettings();
    double held(int which) const;
    template <typename Allowance>
    double worst(int which, Allowance allowance) const;

    HostedPlugin& plugin_;
    const SoakOptions& options_;
    std::ostream& report_;
    std::mt19937 random_;
    SoakResult* result_ = nullptr;

    double rate_ = 44100.0;
    int maxBlock_ = 512;
    double level_ = 0.5;  // the noise's peak; 0 for silence
    std::unique_ptr<ChannelBuffers> inputs_, outputs_;
    std::vector<std::vector<std::string>> texts_;
    std::vector<uint8_t> keptState_;

    // Parfelle's parameters that set the peak bound, by Bounding; -1 where
    // the plug-in has no such parameter.
    int bounding_[kBoundingCount] = {-1, -1, -1, -1, -1, -1};
    double sent_[kBoundingCount] = {};
    PeakSettings bounds_;  // the worst since the line and filter were cleared

    // The last kTimedWindow timed blocks' cost per frame, and how many were timed.
    std::array<double, kTimedWindow> perFrame_{};
    int64_t timed_ = 0;
    int slowRun_ = 0;

    std::unique_ptr<platform::HostWindow> window_;
    bool editorOpen_ = false;
};

void Soak::findBoundParameters()
{
    ParameterSetter setter(plugin_);
    std::string ignored;
    for (int i = 0; i < kBoundingCount; ++i) bounding_[i] = setter.find(kBoundingNames[i], ignored);
    if (std::find(std::begin(bounding_), std::end(bounding_), -1) != std::end(bounding_))
        report_ << "Not Parfelle's parameters: no peak bound is checked.\n";
}

// Each parameter's texts at a few values, to type back in later.
void Soak::collectTexts()
{
    texts_.resize(static_cast<size_t>(plugin_.parameterCount()));
    for (int i = 0; i < plugin_.parameterCount(); ++i) {
        const float before = plugin_.parameter(i);
        for (float at : {0.0f, 0.3f, 0.6f, 1.0f}) {
            plugin_.setParameter(i, at);
            texts_[static_cast<size_t>(i)].push_back(plugin_.parameterDisplay(i));
        }
        plugin_.setParameter(i, before);
    }
}

// A new rate and largest block, announced while suspended, as hosts do.
void Soak::restart()
{
    plugin_.suspend();
    const double before = rate_;
    rate_ = kRates[integer(0, static_cast<int>(std::size(kRates)) - 1)];
    maxBlock_ = chance(0.3) ? kLargestBlock : integer(1, kLargestBlock);
    allocation_counter::start();
    plugin_.setSampleRate(rate_);
    plugin_.setBlockSize(maxBlock_);
    plugin_.resume();
    // A new rate's delay lines are made now: proof that the counter sees
    // what the module allocates.
    if (allocation_counter::stop() > 0 && rate_ != before) result_->allocationsCounted = true;
    bounds_ = PeakSettings{};  // the line and filter start cleared
    timed_ = 0;
    slowRun_ = 0;
    ++result_->rateChanges;
}

double Soak::held(int which) const
{
    const int index = bounding_[which];
    return index < 0 ? 0.0 : static_cast<double>(plugin_.parameter(index));
}

void Soak::changeParameter()
{
    const int index = integer(0, plugin_.parameterCount() - 1);
    const int kind = integer(0, 9);
    float value;
    if (kind <= 4) {
        value = static_cast<float>(uniform(0.0, 1.0));
    } else if (kind == 5) {
        value = static_cast<float>(uniform(-1.0, 2.0));
    } else if (kind == 6) {
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             0.0f,
                             1.0f,
                             -0.0f};
        value = odd[integer(0, 5)];
    } else {
        const auto& known = texts_[static_cast<size_t>(index)];
        const std::string text = kind == 7 ? kJunkTexts[integer(0, static_cast<int>(std::size(kJunkTexts)) - 1)]
                                           : known[static_cast<size_t>(integer(0, static_cast<int>(known.size()) - 1))];
        plugin_.setParameterText(index, text);
        if (options_.log) *options_.log << "text #" << index << " \"" << text << "\"\n";
        return;
    }
    plugin_.setParameter(index, value);
    if (options_.log) *options_.log << "value #" << index << " " << value << "\n";
    // What reaches the effect is at most the farthest a format lets through.
    for (int i = 0; i < kBoundingCount; ++i)
        if (bounding_[i] == index && !std::isnan(value)) sent_[i] = std::clamp(static_cast<double>(value), -1.0, 2.0);
}

// The state saved and loaded back at once, or a state kept from earlier;
// either way what the plug-in then saves is what it was given.
bool Soak::reloadState(std::string& error)
{
    std::vector<uint8_t> state;
    if (!plugin_.saveState(state)) {
        error = "the plug-in saved no state";
        return false;
    }
    const bool earlier = !keptState_.empty() && chance(0.5);
    const std::vector<uint8_t>& loaded = earlier ? keptState_ : state;
    if (!plugin_.loadState(loaded, static_cast<size_t>(integer(1, 300)))) {
        error = std::string("the plug-in refused ") +
                (earlier ? "a state it saved earlier" : "the state it just saved");
        return false;
    }
    std::vector<uint8_t> again;
    if (!plugin_.saveState(again) || again != loaded) {
        error = "the state saved after a load is not the state loaded";
        return false;
    }
    if (!earlier) keptState_ = state;
    ++result_->stateLoads;
    return true;
}

void Soak::toggleEditor()
{
    if (editorOpen_) {
        plugin_.closeEditor();
        editorOpen_ = false;
        return;
    }
    int width = 0, height = 0;
    if (!plugin_.hasEditor() || !plugin_.editorSize(width, height)) return;
    std::string ignored;
    if (!window_) window_ = platform::HostWindow::create("soak", width, height, ignored);
    if (window_ && plugin_.openEditor(window_->handle())) {
        editorOpen_ = true;
        ++result_->editorOpenings;
    }
}

// One random action.
bool Soak::act(std::string& error)
{
    ++result_->actions;
    const int kind = integer(0, 99);
    if (kind < 60) {
        changeParameter();
    } else if (kind < 68) {
        level_ = chance(0.4) ? 0.0 : uniform(0.0, 1.0);  // long silences let tails decay towards denormals
    } else if (kind < 75) {
        const double tempos[] = {0.0, uniform(30.0, 300.0), uniform(30.0, 300.0), 0.5, 5000.0};
        plugin_.setTempo(tempos[integer(0, 4)]);
    } else if (kind < 80) {
        plugin_.selectProgram(integer(-1, plugin_.programCount()));
    } else if (kind < 83) {
        const std::vector<std::string> presets = plugin_.presetNames();
        if (!presets.empty()) plugin_.loadPreset(presets[static_cast<size_t>(integer(0, presets.size() - 1))]);
    } else if (kind < 88) {
        plugin_.setBypass(chance(0.5));
    } else if (kind < 94) {
        if (!reloadState(error)) return false;
    } else if (kind < 97) {
        restart();
    } else if (options_.editor) {
        toggleEditor();
    }
    return true;
}

// Of what the plug-in shows and what was last sent, whichever allows more.
template <typename Allowance>
double Soak::worst(int which, Allowance allowance) const
{
    return std::max(allowance(held(which)), allowance(sent_[which]));
}

// The filter and the line keep what earlier settings made of the echoes
// until they are cleared: the bound takes the worst since then.
void Soak::noteSettings()
{
    const double q = worst(kQ, [](double n) { return std::clamp(normalisedUnits(n, 0.01, 1.0), 0.0, 1.0); });
    const double saturation = worst(kAmount, [this](double amount) {
        return worst(kShape, [amount](double shape) {
            return saturatorPeak(normalisedUnits(amount, 0.0, 11.0), normalisedUnits(shape, 0.0, 1.0));
        });
    });
    // Cross-fade weights beyond 0..1 where the filter type is outside 0..4.
    const double weights = worst(kType, [](double n) {
        const double type = normalisedUnits(n, 0.0, 4.0);
        return 1.0 + 2.0 * std::max(0.0, std::max(-type, type - 4.0));
    });
    bounds_.leastDamping = std::min(bounds_.leastDamping, 2.0 * (1.0 - std::pow(q, 0.25)));
    bounds_.saturatorPeak = std::max(bounds_.saturatorPeak, saturation);
    bounds_.responseWeights = std::max(bounds_.responseWeights, weights);
}

bool Soak::processBlock(std::string& error)
{
    const int frames = chance(0.05) ? 0 : chance(0.5) ? integer(1, std::min(maxBlock_, 1024)) : integer(1, maxBlock_);
    const int inputCount = plugin_.inputCount();
    double inputPeak = 0.0;
    for (int c = 0; c < std::max(inputCount, 2); ++c)
        for (int i = 0; i < frames; ++i) {
            const float x = static_cast<float>(level_ * uniform(-1.0, 1.0));
            inputs_->pointers[static_cast<size_t>(c)][static_cast<size_t>(i)] = x;
            inputPeak = std::max(inputPeak, static_cast<double>(std::fabs(x)));
        }
    noteSettings();
    const Clock::time_point start = Clock::now();
    processingAllocations = 0;
    plugin_.process(inputs_->pointers.data(), outputs_->pointers.data(), frames);
    const long allocations = processingAllocations;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ++result_->blocks;
    result_->frames += frames;
    if (result_->allocationsCounted && allocations > 0) {
        result_->allocations += allocations;
        error = std::to_string(allocations) + " allocations while processing " + std::to_string(frames) + " frames";
        return false;
    }
    return checkBlock(frames, inputPeak, error) && timeBlock(frames, seconds, error);
}

bool Soak::checkBlock(int frames, double inputPeak, std::string& error)
{
    PeakSettings settings = bounds_;
    settings.inputPeak = inputPeak;
    settings.dryLevel = worst(kDry, [](double n) { return std::fabs(n); });
    settings.effectLevel = worst(kEffect, [](double n) { return std::fabs(n); });
    const double bound = bounding_[kDry] >= 0 ? kCoefficientMotion * peakBound(settings) : -1.0;
    double peak = 0.0;
    for (int c = 0; c < plugin_.outputCount(); ++c)
        for (int i = 0; i < frames; ++i) {
            const float y = outputs_->pointers[static_cast<size_t>(c)][static_cast<size_t>(i)];
            if (!std::isfinite(y)) {
                error = "output " + std::to_string(c) + " frame " + std::to_string(i) + " is not a number";
                return false;
            }
            peak = std::max(peak, static_cast<double>(std::fabs(y)));
        }
    result_->peak = std::max(result_->peak, peak);
    if (bound > kCoefficientMotion * inputPeak)
        result_->nearestBound = std::max(result_->nearestBound, kCoefficientMotion * peak / bound);
    if (bound >= 0.0 && peak > bound * (1.0 + 1e-5) + 1e-6) {
        error = "peak " + std::to_string(peak) + " above the bound " + std::to_string(bound) + " (input " +
                std::to_string(inputPeak) + ", dry " + std::to_string(settings.dryLevel) + ", effect " +
                std::to_string(settings.effectLevel) + ", saturator " + std::to_string(settings.saturatorPeak) +
                ", damping " + std::to_string(settings.leastDamping) + ")";
        return false;
    }
    return true;
}

bool Soak::timeBlock(int frames, double seconds, std::string& error)
{
    if (frames < kTimedFrames) return true;
    const double cost = seconds / frames;
    perFrame_[static_cast<size_t>(timed_++ % kTimedWindow)] = cost;
    if (timed_ < kTimedWindow) return true;
    std::array<double, kTimedWindow> sorted = perFrame_;
    std::nth_element(sorted.begin(), sorted.begin() + kTimedWindow / 2, sorted.end());
    const double median = sorted[kTimedWindow / 2];
    result_->slowestRatio = std::max(result_->slowestRatio, cost / median);
    slowRun_ = cost > kStallFactor * median ? slowRun_ + 1 : 0;
    if (slowRun_ >= kStallRun) {
        error = std::to_string(kStallRun) + " blocks in a row over " + std::to_string(kStallFactor) +
                " times the median time per frame";
        return false;
    }
    return true;
}

// Noise of a fixed seed through the plug-in at 44.1 kHz from a clear line:
// only a new rate clears it (a suspension keeps it, as musicians expect of
// a delay), so a block at another rate comes first.
std::vector<float> renderAfterRestart(HostedPlugin& plugin)
{
    ChannelBuffers inputs(plugin.inputCount(), 512), outputs(plugin.outputCount(), 512);
    plugin.suspend();
    plugin.setSampleRate(8000.0);
    plugin.resume();
    plugin.process(inputs.pointers.data(), outputs.pointers.data(), 1);
    plugin.suspend();
    plugin.setSampleRate(44100.0);
    plugin.setBlockSize(512);
    plugin.setTempo(120.0);
    plugin.resume();
    // The sweep and the LFO run on from where they were: both restart.
    ParameterSetter setter(plugin);
    std::string ignored;
    for (const char* name : {"Re-Sync", "LFO Re-Sync"})
        if (const int index = setter.find(name, ignored); index >= 0) plugin.setParameter(index, 1.0f);
    std::mt19937 noise(7);
    std::vector<float> rendered;
    for (int block = 0; block < 200; ++block) {
        for (auto& channel : inputs.storage)
            for (float& x : channel) x = std::uniform_real_distribution<float>(-0.5f, 0.5f)(noise);
        plugin.process(inputs.pointers.data(), outputs.pointers.data(), 512);
        for (int c = 0; c < plugin.outputCount(); ++c)
            rendered.insert(rendered.end(), outputs.storage[static_cast<size_t>(c)].begin(),
                            outputs.storage[static_cast<size_t>(c)].end());
    }
    return rendered;
}

bool Soak::run(SoakResult& result, std::string& error)
{
    result_ = &result;
    plugin_.setProcessingWatch(countAllocations);
    plugin_.open();
    findBoundParameters();
    plugin_.setSampleRate(rate_);
    plugin_.setBlockSize(maxBlock_);
    collectTexts();
    for (int i = 0; i < kBoundingCount; ++i) sent_[i] = held(i);
    inputs_ = std::make_unique<ChannelBuffers>(plugin_.inputCount(), kLargestBlock);
    outputs_ = std::make_unique<ChannelBuffers>(plugin_.outputCount(), kLargestBlock);
    restart();
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(options_.minutes * 60.0));
    while (Clock::now() < end) {
        if (chance(0.3) && !act(error)) return false;
        if (!processBlock(error)) return false;
        if (editorOpen_) {
            window_->processEvents();
            plugin_.idleEditor();
        }
    }
    if (editorOpen_) toggleEditor();
    window_.reset();
    return true;
}

// The soaked plug-in's state, loaded into a fresh instance: both render the same.
bool restoresToSameRender(HostedPlugin& soaked, const std::string& path, std::string& error)
{
    // Values still on their way to the plug-in go with an empty block, as
    // hosts send them before saving.
    ChannelBuffers inputs(soaked.inputCount(), 1), outputs(soaked.outputCount(), 1);
    soaked.process(inputs.pointers.data(), outputs.pointers.data(), 0);
    std::vector<uint8_t> state;
    if (!soaked.saveState(state)) {
        error = "the plug-in saved no state at the end";
        return false;
    }
    const std::vector<float> expected = renderAfterRestart(soaked);
    std::unique_ptr<HostedPlugin> fresh = pluginFor(path);
    if (!fresh->load(path, error)) return false;
    fresh->open();
    fresh->setSampleRate(44100.0);
    fresh->setBlockSize(512);
    if (!fresh->loadState(state)) {
        error = "a fresh instance refused the final state";
        return false;
    }
    const std::vector<float> got = renderAfterRestart(*fresh);
    fresh->suspend();
    fresh->close();
    if (got != expected) {
        const auto differs = std::mismatch(got.begin(), got.end(), expected.begin());
        error = "the final state, loaded into a fresh instance, renders otherwise from sample " +
                std::to_string(differs.first - got.begin());
        return false;
    }
    return true;
}

}  // namespace

bool runSoak(const SoakOptions& options, std::ostream& report, SoakResult& result, std::string& error)
{
    std::unique_ptr<HostedPlugin> plugin = pluginFor(options.pluginPath);
    plugin->setLog(options.log);
    if (!plugin->load(options.pluginPath, error)) return false;
    report << "Soak: " << plugin->formatName() << " " << options.pluginPath << ", " << options.minutes << " min, seed "
           << options.seed << "\n";
    Soak soak(*plugin, options, report);
    const bool ok = soak.run(result, error) && restoresToSameRender(*plugin, options.pluginPath, error);
    report << result.blocks << " blocks (" << result.frames << " frames), " << result.actions << " actions, "
           << result.stateLoads << " state loads, " << result.rateChanges << " restarts, " << result.editorOpenings
           << " editor openings\n"
           << "Peak " << result.peak << ", at most " << result.nearestBound
           << " of the still filter's bound; slowest block " << result.slowestRatio
           << " x the median per frame; allocations while processing: "
           << (result.allocationsCounted ? std::to_string(result.allocations)
                                         : std::string("not seen here (the module has an allocator of its own)"))
           << "\n";
    plugin->suspend();
    plugin->close();
    if (!ok) error = "after " + std::to_string(result.blocks) + " blocks: " + error;
    return ok;
}

}  // namespace host
