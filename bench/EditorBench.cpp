// What an open editor costs: the editor of the effect opened in a window of
// its own for some seconds, with the preferences given, and the processor
// time of the render thread and the driver's threads per frame drawn (the
// whole process's less this thread's, which only idles the editor), the
// frames drawn per second and the first frame's delay.
//
//   parfelle_editor_bench [--seconds S] [--warm-up S] [--set NAME=VALUE]... [--run-audio]
//     NAME=VALUE a preference of the editor's: "Editor zoom=200",
//     "Enable constant redraw=0"; --run-audio keeps the effect processing.
//     The first --warm-up seconds (default 1: the driver compiles its
//     shaders with the first frames) are left out of the figures, but for
//     the first frame's delay.
//
// Needs an X display (Xvfb will do). Not a test: it asserts nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "editor/HaldParfelleView.h"
#include "editor/RenderTask.h"
#include "effect/HaldParfelle.h"
#include "platform/HostWindow.h"
#include "platform/RenderThread.h"

namespace {

intptr_t VST_CALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 5.0;
    double warmUp = 1.0;
    bool runAudio = false;
    std::vector<std::string> preferences;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (word == "--warm-up" && i + 1 < argc)
            warmUp = std::atof(argv[++i]);
        else if (word == "--set" && i + 1 < argc)
            preferences.push_back(argv[++i]);
        else if (word == "--run-audio")
            runAudio = true;
        else {
            std::fprintf(
                stderr,
                "usage: parfelle_editor_bench [--seconds S] [--warm-up S] [--set NAME=VALUE]... [--run-audio]\n");
            return 2;
        }
    }
    // The editor's preferences, and only these, from a folder of its own.
    char folder[] = "/tmp/parfelle-editor-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    {
        std::ofstream file(std::string(folder) + "/com.haldrane.Parfelle.conf");
        for (const std::string& p : preferences) file << p << "\n";
    }

    HaldParfelle effect(quietHost, HaldParfelleView::create);
    effect.setSampleRate(44100.0f);
    ERect* rect = nullptr;
    effect.getEditor()->getRect(&rect);
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    std::string error;
    auto window = platform::HostWindow::create("Parfelle editor bench", width, height, error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    auto* view = static_cast<HaldParfelleView*>(effect.getEditor());
    view->open(window->handle());

    std::vector<float> left(512), right(512);
    float* channels[2] = {left.data(), right.data()};
    unsigned noise = 1;
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    double processStart = platform::processCpuSeconds();
    double threadStart = platform::threadCpuSeconds();
    HD::RenderStatistics before = HD::renderStatistics(view->window());
    bool warm = warmUp <= 0.0;
    double audioCpu = 0.0;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (!warm && elapsed >= warmUp) {
            warm = true;
            start = Clock::now();
            processStart = platform::processCpuSeconds();
            threadStart = platform::threadCpuSeconds();
            before = HD::renderStatistics(view->window());
        } else if (warm && elapsed >= seconds) {
            break;
        }
        window->processEvents();
        view->idle();
        if (runAudio) {
            const double before = platform::threadCpuSeconds();
            for (int i = 0; i < 512; ++i) {
                noise = noise * 1103515245u + 12345u;
                left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] = static_cast<float>(noise >> 9) * 1e-7f -
                                                                               0.4f;
            }
            for (int block = 0; block < 2; ++block) effect.processReplacing(channels, channels, 512);
            audioCpu += platform::threadCpuSeconds() - before;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double others = (platform::processCpuSeconds() - processStart) - (platform::threadCpuSeconds() - threadStart);
    const HD::RenderStatistics after = HD::renderStatistics(view->window());
    view->close();
    const long drawn = after.frames - before.frames;
    const double frames = static_cast<double>(drawn);
    const double frameCpu = after.frameCpuSeconds - before.frameCpuSeconds;
    std::printf("size %d x %d, %.1f s: %ld frames (%.1f per second)\n", width, height, wall, drawn, frames / wall);
    std::printf(
        "render thread %.3f ms a frame; render thread and driver %.3f ms a frame; %.1f frames per processor-second\n",
        frames > 0 ? 1e3 * frameCpu / frames : 0.0, frames > 0 ? 1e3 * others / frames : 0.0,
        others > 0 ? frames / others : 0.0);
    std::printf("first frame after %.3f s; processor time of the render thread and driver %.3f s a second\n",
                after.firstFrameSeconds, others / wall);
    (void)audioCpu;
    std::remove((std::string(folder) + "/com.haldrane.Parfelle.conf").c_str());
    rmdir(folder);
    return 0;
}
