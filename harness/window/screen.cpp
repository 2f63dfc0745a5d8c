/*
 * Grabs a window repeatedly until its picture stops changing, collecting the statistics read on
 * the way.
 */
#include "screen.h"

#include <chrono>
#include <thread>

namespace {

constexpr int FloodTimeoutMs = 180000;
constexpr int SettleMs = 600;  // a running flood changes the picture far faster

}  // namespace

Capture WaitForFinalFrame(Window window, std::vector<Statistics>* seen)
{
    Capture last = Grab(window);
    int unchanged = 0;
    // Only the sleeps count towards the limit; time spent grabbing comes on top.
    for (int waited = 0; waited < FloodTimeoutMs; waited += GrabEveryMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(GrabEveryMs));
        Capture now = Grab(window);
        if (now.w != PictureWidth)
            continue;
        const Statistics s = Parse(ReadText(now));
        if (s.read)
            seen->push_back(s);
        // One differing grab restarts the count; at 100 ms a grab, six equal ones in a row settle
        // it.
        unchanged = now == last ? unchanged + 1 : 0;
        if (unchanged * GrabEveryMs >= SettleMs)
            return now;
        last = std::move(now);
    }
    return {};
}
