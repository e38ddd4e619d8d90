#include "editor/RenderTask.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <initializer_list>

#include "editor/DisplayFeed.h"
#include "editor/DisplayPreferences.h"
#include "editor/StatusLine.h"
#include "gui/RenderLayer.h"
#include "gui/GL.h"
#include "gui/ParameterSource.h"
#include "gui/Rectangles.h"
#include "gui/Group.h"
#include "gui/UIElement.h"
#include "gui/UIFont.h"
#include "gui/UITexture.h"
#include "gui/UIWindow.h"
#include "platform/ChildWindow.h"
#include "platform/GLContext.h"
#include "platform/RenderThread.h"
#include "platform/SystemServices.h"

namespace HD {

namespace {

constexpr int kFrameWaitMilliseconds = 33;
// Without constant redraw, frames go on this long after the last change:
// every fade, glide and trail of the panel has come to rest by then (the
// slowest, the light following the pointer, to a twentieth of a unit).
constexpr int kSettleFrames = 90;
constexpr int kStopGraceMilliseconds = 5000;
constexpr float kBackgroundColour[3] = {0.2f, 0.2f, 0.0f};

using Clock = std::chrono::steady_clock;

class RenderTask final : public RenderState
{
public:
    explicit RenderTask(UIWindow* window) : window(window), started(Clock::now()) {}
    // The thread ends before anything it reads goes.
    ~RenderTask() override { stop(); }

    void stop()
    {
        if (thread) thread->stop(kStopGraceMilliseconds);
        thread.reset();
        renderRunning = false;
        capture.stop();
    }

    UIWindow* const window;
    std::unique_ptr<platform::RenderThread> thread;
    bool renderRunning = false;

    // The render thread's alone.
    std::unique_ptr<platform::GLContext> context;
    bool extensionsReady = false;
    bool resourcesCreated = false;
    GLuint backgroundTexture = 0;
    int imageWidth = 0, imageHeight = 0;  // the background texture's: powers of two

    // Measurements.
    const Clock::time_point started;
    std::atomic<long> frames{0};
    std::atomic<long> windowlessPasses{0};
    std::atomic<long long> frameCpuNanoseconds{0};
    std::atomic<long long> firstFrameNanoseconds{-1};
    std::atomic<RenderStatistics::Background> background{RenderStatistics::Background::NotMade};

    // The background image's stretches that hold anything but the panel's
    // colour, in pixels (left, top row, right, bottom row; rows from the
    // top): only these are drawn over the cleared frame.
    struct Run
    {
        int left, top, right, bottom;
    };
    std::vector<Run> backgroundRuns;

    FrameCapture capture;

    // What the last pass saw, for drawing only on change.
    unsigned seenChanges = 0;
    int seenFlags = -1;
    int quietPasses = 0;
};

void clearGLErrors()
{
    // Bounded: without a context glGetError may never report "no error".
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

struct Light
{
    GLenum id;
    float diffuse[4];
    float specular[4];
    const float* position;
};

// The ambient light, each light given and the material's shine.
void setLights(std::initializer_list<Light> lights, const float (&specular)[4])
{
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    for (const Light& light : lights) {
        glEnable(light.id);
        glLightfv(light.id, GL_DIFFUSE, light.diffuse);
        glLightfv(light.id, GL_SPECULAR, light.specular);
        glLightfv(light.id, GL_POSITION, light.position);
    }
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

// The static parts of the panel, drawn upside down (the background quad's
// texture coordinates turn them back) with the context that draws the image
// current.
void drawBackgroundImage(UIWindow& window)
{
    glViewport(0, 0, window.pixelWidth, window.pixelHeight);
    glLineWidth(window.zoom());
    if (window.smallFont) window.smallFont->preloadGlyphs();
    glClearColor(kBackgroundColour[0], kBackgroundColour[1], kBackgroundColour[2], 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(-1.0f, -1.0f, 0.0f);
    glScalef(window.pixelScaleX, window.pixelScaleY, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (window.smallFont)
        for (UIElement* element : window.elements) element->drawBackground(window.smallFont);
    glFlush();
    // The label font draws nothing else; its glyphs go with this context.
    if (window.smallFont) window.smallFont->releaseGlyphs();
}

// The image's tiles that are not all the panel's colour, each row of tiles
// joined into runs. Rows of pixels from the image's top, as the texture has
// them; bgra: the bytes are blue, green, red (else red, green, blue), four a pixel.
constexpr int kTile = 8;

void findBackgroundRuns(RenderTask& task, const unsigned char* pixels, int imageWidth, int width, int height, bool bgra)
{
    const unsigned char panel[3] = {static_cast<unsigned char>(kBackgroundColour[0] * 255.0f + 0.5f),
                                    static_cast<unsigned char>(kBackgroundColour[1] * 255.0f + 0.5f),
                                    static_cast<unsigned char>(kBackgroundColour[2] * 255.0f + 0.5f)};
    const int r = bgra ? 2 : 0, b = bgra ? 0 : 2;
    auto plain = [&](int x0, int y0) {
        for (int y = y0; y < std::min(y0 + kTile, height); ++y)
            for (int x = x0; x < std::min(x0 + kTile, width); ++x) {
                const unsigned char* p = pixels + (static_cast<size_t>(y) * static_cast<size_t>(imageWidth) + x) * 4;
                if (p[r] != panel[0] || p[1] != panel[1] || p[b] != panel[2]) return false;
            }
        return true;
    };
    task.backgroundRuns.clear();
    for (int y = 0; y < height; y += kTile) {
        int start = -1;
        for (int x = 0; x <= width; x += kTile) {
            const bool busy = x < width && !plain(x, y);
            if (busy && start < 0) start = x;
            if (!busy && start >= 0) {
                task.backgroundRuns.push_back({start, y, std::min(x, width), std::min(y + kTile, height)});
                start = -1;
            }
        }
    }
}

void setTextureParameters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Through the system's image context where there is one, else into a
// framebuffer object whose colour texture becomes the background.
int nextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

void makeBackground(RenderTask& task)
{
    UIWindow& window = *task.window;
    task.imageWidth = nextPowerOfTwo(window.pixelWidth);
    task.imageHeight = nextPowerOfTwo(window.pixelHeight);
    auto draw = [](void* argument) { drawBackgroundImage(*static_cast<UIWindow*>(argument)); };
    if (const unsigned char* pixels = task.context->drawImage(task.imageWidth, task.imageHeight, draw, &window)) {
        glGenTextures(1, &task.backgroundTexture);
        glBindTexture(GL_TEXTURE_2D, task.backgroundTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, task.imageWidth, task.imageHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     pixels);
        findBackgroundRuns(task, pixels, task.imageWidth, window.pixelWidth, window.pixelHeight, true);
        clearGLErrors();
        setTextureParameters();
        clearGLErrors();
        task.background = RenderStatistics::Background::SystemImage;
        return;
    }
    if (!task.extensionsReady || !GLEW_ARB_framebuffer_object) return;
    glGenTextures(1, &task.backgroundTexture);
    glBindTexture(GL_TEXTURE_2D, task.backgroundTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, task.imageWidth, task.imageHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    setTextureParameters();
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, task.backgroundTexture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        drawBackgroundImage(window);
        std::vector<unsigned char> pixels(static_cast<size_t>(window.pixelWidth) * window.pixelHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, window.pixelWidth, window.pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        findBackgroundRuns(task, pixels.data(), window.pixelWidth, window.pixelWidth, window.pixelHeight, false);
        task.background = RenderStatistics::Background::Framebuffer;
    } else {
        glDeleteTextures(1, &task.backgroundTexture);
        task.backgroundTexture = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    clearGLErrors();
}

void initGraphics(RenderTask& task)
{
    UIWindow& window = *task.window;
    // A window without a system window (no host window) gets no context:
    // the thread then draws nothing.
    platform::ChildWindow* child = window.childWindow();
    if (!child) return;
    task.context = platform::GLContext::create(child->handle());
    if (!task.context->current()) return;

    const GLenum status = glewInit();
    if (status != GLEW_OK) {
        platform::showError(reinterpret_cast<const char*>(glewGetErrorString(status)), true);
    } else {
        task.extensionsReady = true;
        glDisable(GL_MULTISAMPLE);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        for (UITexture* texture : window.textures) loadTexture(*texture, window.zoom());
        if (window.font) window.font->preloadGlyphs();
        for (UIElement* element : window.elements) element->prepareGraphics();
        for (UIElement* element : window.elements) element->afterPrepareGraphics();
        for (RenderLayer* layer : window.layers) layer->createResources();
        task.resourcesCreated = true;
    }
    clearGLErrors();
    makeBackground(task);
}

void setupSceneLighting()
{
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    const float position[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    setLights({{GL_LIGHT0, {0.6f, 0.6f, 0.6f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f}, position}}, {0.7f, 0.5f, 0.5f, 1.0f});
}

void drawOverlay(UIWindow& window)
{
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    // Lighting stays off here: these lights feed the knobs' vertex program.
    // The second follows the hovered element.
    // Without eye candy the light stays where it is.
    UIElement* hovered = eyeCandyEnabled() ? window.hoverElement.load(std::memory_order_relaxed) : nullptr;
    if (hovered) {
        const BoundingBox box = windowBounds(hovered);
        window.lightPosition[0] = 0.9f * window.lightPosition[0] + 0.1f * box.centreX();
        window.lightPosition[1] = 0.9f * window.lightPosition[1] + 0.1f * box.centreY();
    }
    const float position0[4] = {0.6f, 0.6f, 0.5f, 0.0f};
    setLights({{GL_LIGHT0, {0.8f, 0.8f, 0.8f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, position0},
               {GL_LIGHT1, {0.9f, 0.9f, 0.9f, 1.0f}, {0.5f, 0.5f, 0.7f, 1.0f}, window.lightPosition}},
              {0.5f, 0.5f, 0.5f, 1.0f});

    if (window.root) window.root->draw();
    glDepthMask(GL_FALSE);
    for (RenderLayer* layer : window.layers) layer->draw();
    drawStatusLine(window);
}

// The background image where it holds anything; the rest of it is the
// panel's colour, which the frame was cleared to.
void drawBackground(RenderTask& task)
{
    if (!task.backgroundTexture || task.backgroundRuns.empty()) return;
    UIWindow& window = *task.window;
    const float w = static_cast<float>(window.pixelWidth), h = static_cast<float>(window.pixelHeight);
    const float imageWidth = static_cast<float>(task.imageWidth), imageHeight = static_cast<float>(task.imageHeight);
    glBindTexture(GL_TEXTURE_2D, task.backgroundTexture);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    for (const RenderTask::Run& run : task.backgroundRuns) {
        const float x0 = -1.0f + 2.0f * static_cast<float>(run.left) / w;
        const float x1 = -1.0f + 2.0f * static_cast<float>(run.right) / w;
        const float y0 = 1.0f - 2.0f * static_cast<float>(run.bottom) / h;
        const float y1 = 1.0f - 2.0f * static_cast<float>(run.top) / h;
        const float s0 = static_cast<float>(run.left) / imageWidth, s1 = static_cast<float>(run.right) / imageWidth;
        const float t0 = static_cast<float>(run.top) / imageHeight, t1 = static_cast<float>(run.bottom) / imageHeight;
        glTexCoord2f(s0, t1);
        glVertex2f(x0, y0);
        glTexCoord2f(s1, t1);
        glVertex2f(x1, y0);
        glTexCoord2f(s1, t0);
        glVertex2f(x1, y1);
        glTexCoord2f(s0, t0);
        glVertex2f(x0, y1);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// The perspective pass: the layers that draw in depth, lit.
void drawScene(UIWindow& window)
{
    glDepthRange(0.1, 1.0);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(window.fieldOfView, window.aspect, window.cameraDistance, 100.0 * window.cameraDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-window.cameraX, -window.cameraY, -window.cameraDistance);
    setupSceneLighting();
    for (RenderLayer* layer : window.layers)
        if (layer->drawsScene()) layer->drawScene();
}

// False when the context could not be made current (the host destroyed
// the window under us): nothing is drawn then.
bool renderFrame(RenderTask& task)
{
    UIWindow& window = *task.window;
    if (!task.context->makeCurrent()) return false;
    glViewport(0, 0, window.pixelWidth, window.pixelHeight);
    // Lines a pixel wide at a zoom of 1 keep their width in window units.
    glLineWidth(window.zoom());
    glClearColor(kBackgroundColour[0], kBackgroundColour[1], kBackgroundColour[2], 1.0f);
    const bool scene = std::any_of(window.layers.begin(), window.layers.end(),
                                   [](const RenderLayer* layer) { return layer->drawsScene(); });
    if (scene) {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(window);
    } else {
        glClear(GL_COLOR_BUFFER_BIT);
    }

    glDepthRange(0.0, 0.1);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    drawBackground(task);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(-1.0f, -1.0f, 0.0f);
    glScalef(window.pixelScaleX, window.pixelScaleY, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawOverlay(window);

    const DisplayFeed* feed = DisplayFeed::of(&window);
    task.capture.serve(window.pixelWidth, window.pixelHeight, task.frames.load(), feed ? &feed->state : nullptr);
    task.context->swapBuffers();
    return true;
}

void releaseGraphics(RenderTask& task)
{
    UIWindow& window = *task.window;
    if (task.context && task.context->makeCurrent()) {
        for (UITexture* texture : window.textures) releaseTexture(*texture);
        if (task.resourcesCreated)
            for (RenderLayer* layer : window.layers) layer->releaseResources();
        if (task.backgroundTexture) glDeleteTextures(1, &task.backgroundTexture);
        // A later render thread has a new context: the glyphs must be made again.
        if (window.font) window.font->releaseGlyphs();
    }
    task.backgroundTexture = 0;
    if (task.context) task.context->doneCurrent();
    task.context.reset();
}

// Whether this pass draws a frame: always with constant redraw; otherwise
// when something visible changed (the window's changes, a layer that moved,
// a display preference) and for kSettleFrames after that.
bool frameWanted(RenderTask& task)
{
    UIWindow& window = *task.window;
    bool changed = false;
    for (RenderLayer* layer : window.layers) changed = layer->moved() || changed;
    const unsigned changes = window.changes();
    const int flags = (eyeCandyEnabled() ? 1 : 0) | (floatingTooltipEnabled() ? 2 : 0);
    if (changes != task.seenChanges || flags != task.seenFlags) changed = true;
    task.seenChanges = changes;
    task.seenFlags = flags;
    if (changed || constantRedrawEnabled()) {
        task.quietPasses = 0;
        return true;
    }
    if (task.quietPasses >= kSettleFrames) return false;
    ++task.quietPasses;
    return true;
}

void renderLoop(platform::RenderThread& thread, void* argument)
{
    RenderTask& task = *static_cast<RenderTask*>(argument);
    UIWindow& window = *task.window;
    initGraphics(task);
    const bool drawing = task.context && task.context->current();
    if (!drawing) task.capture.stop();
    do {
        task.capture.beginPass();
        for (RenderLayer* layer : window.layers) layer->update();
        if (drawing && frameWanted(task)) {
            const double cpuBefore = platform::threadCpuSeconds();
            if (renderFrame(task)) {
                const double cpu = platform::threadCpuSeconds() - cpuBefore;
                task.frameCpuNanoseconds.fetch_add(static_cast<long long>(cpu * 1e9));
                if (task.frames.fetch_add(1) == 0)
                    task.firstFrameNanoseconds.store(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - task.started).count());
            } else {
                task.windowlessPasses.fetch_add(1);
            }
        }
    } while (!thread.waitForQuit(kFrameWaitMilliseconds));
    task.capture.stop();
    releaseGraphics(task);
}

RenderTask* taskOf(const UIWindow* window)
{
    return window ? static_cast<RenderTask*>(window->renderState.get()) : nullptr;
}

}  // namespace

void CreateRenderTask(UIWindow* window)
{
    if (!window) return;
    if (RenderTask* existing = taskOf(window); existing && existing->renderRunning) {
        std::printf("double call to CreateRenderTask()\n");
        std::fflush(stdout);
        return;
    }
    std::unique_ptr<RenderTask> task(new RenderTask(window));
    int errorCode = 0;
    task->thread = platform::RenderThread::start(renderLoop, task.get(), errorCode);
    if (!task->thread) {
        std::printf("failed to create render thread: %d\n", errorCode);
        std::fflush(stdout);
        return;
    }
    task->renderRunning = true;
    window->renderState = std::move(task);
}

void DestroyRenderTask(UIWindow* window)
{
    RenderTask* task = taskOf(window);
    if (!task || !task->renderRunning) return;
    // The stopped task stays, with its graphics released, until the next
    // CreateRenderTask or the window's end: its figures remain readable.
    task->stop();
}

bool renderRunning(const UIWindow* window)
{
    const RenderTask* task = taskOf(window);
    return task && task->renderRunning;
}

RenderStatistics renderStatistics(const UIWindow* window)
{
    RenderStatistics statistics;
    if (const RenderTask* task = taskOf(window)) {
        statistics.frames = task->frames.load();
        statistics.windowlessPasses = task->windowlessPasses.load();
        statistics.frameCpuSeconds = static_cast<double>(task->frameCpuNanoseconds.load()) * 1e-9;
        const long long first = task->firstFrameNanoseconds.load();
        statistics.firstFrameSeconds = first < 0 ? -1.0 : static_cast<double>(first) * 1e-9;
        statistics.background = task->background.load();
    }
    return statistics;
}

bool captureNextFrame(UIWindow* window, std::vector<unsigned char>& pixels, int timeoutMilliseconds,
                      CapturedFrame* frame)
{
    RenderTask* task = taskOf(window);
    return task && task->renderRunning && task->capture.next(pixels, timeoutMilliseconds, frame);
}

}  // namespace HD
