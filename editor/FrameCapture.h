// What the tests see of the render thread: the next frame it begins after a
// request, so one that shows every change made before it, read back just
// before its swap, with the display state it showed.
//
// Threads: beginPass, serve and stop on the render thread; next on any
// other (it waits).
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "framework/DisplayState.h"

namespace HD {

struct CapturedFrame
{
    long number = -1;  // frames the thread drew before this one
    DisplayState state{};
};

class FrameCapture
{
public:
    // At the top of each pass: a request made before it is served by this frame.
    void beginPass();
    // Before the swap: the frame's width x height RGBA pixels (bottom row
    // first) to a waiting request armed before the frame began.
    void serve(int width, int height, long number, const DisplayState* shown);
    // No frame will come any more: every waiting request fails.
    void stop();

    // Waits at most timeoutMilliseconds for the frame; false when none came.
    bool next(std::vector<unsigned char>& pixels, int timeoutMilliseconds, CapturedFrame* frame);

private:
    std::mutex mutex_;
    std::condition_variable captured_;
    bool drawing_ = true;
    bool wanted_ = false;
    bool armed_ = false;  // the request came before this frame began
    long serial_ = 0;
    std::vector<unsigned char> pixels_;
    CapturedFrame info_;
};

}  // namespace HD
