#include "editor/FrameCapture.h"

#include <chrono>

#include "gui/GL.h"

namespace HD {

void FrameCapture::beginPass()
{
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = wanted_;
}

void FrameCapture::serve(int width, int height, long number, const DisplayState* shown)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A frame begun before the request may show state older than the
    // caller's last change: only a frame begun after it is served.
    if (!wanted_ || !armed_) return;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    info_.number = number;
    if (shown) info_.state = *shown;
    wanted_ = false;
    ++serial_;
    captured_.notify_all();
}

void FrameCapture::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    drawing_ = false;
    captured_.notify_all();
}

bool FrameCapture::next(std::vector<unsigned char>& pixels, int timeoutMilliseconds, CapturedFrame* frame)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!drawing_) return false;
    const long serial = serial_;
    wanted_ = true;
    const bool done = captured_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                                         [&] { return serial_ != serial || !drawing_; });
    wanted_ = false;
    if (!done || serial_ == serial) return false;
    pixels = pixels_;
    if (frame) *frame = info_;
    return true;
}

}  // namespace HD
