#include "screen.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr int FloodTimeoutMs = 180000;  // for the Linux build run directly
// The first frame follows the window by the seeding's few milliseconds: a window that
// shows no overlay for this long shows a seeding that never ends.
constexpr int FirstFrameTimeoutMs = 20000;  // for the Linux build run directly
// Only the final frame's first line reads so: every earlier frame queued a generation.
const std::string FinalFirstLine = "Thread:0 (";
// The final frame must also hold still this long, so that a frame read while the demo
// was still drawing it is never taken; a running flood changes the picture far faster.
constexpr int SettleMs = 600;

bool ShowsTheEnd(const Capture& c)
{
    const std::vector<std::string> lines = ReadText(c);
    return !lines.empty() && lines[0].compare(0, FinalFirstLine.size(), FinalFirstLine) == 0;
}

}  // namespace

Capture WaitForFinalFrame(Window& window, std::vector<Statistics>* seen, int slowdown)
{
    return WaitForFinalFrame(
        [&window] {
            Capture now = Grab(window);
            if (now.w == 0) {
                const Window again = WaitForWindow(PictureWidth, PictureHeight, GrabEveryMs * 2);
                if (again != 0)
                    window = again;
            }
            return now;
        },
        seen, slowdown);
}

Capture WaitForFinalFrame(const std::function<Capture()>& grab, std::vector<Statistics>* seen, int slowdown)
{
    Capture last = grab();
    int unchanged = 0;
    bool begun = false;
    for (int waited = 0; waited < FloodTimeoutMs * slowdown; waited += GrabEveryMs) {
        if (!begun && waited >= FirstFrameTimeoutMs * slowdown)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(GrabEveryMs));
        Capture now = grab();
        if (now.w != PictureWidth)
            continue;
        const Statistics s = Parse(ReadText(now));
        if (s.read) {
            begun = true;
            seen->push_back(s);
        }
        unchanged = now == last ? unchanged + 1 : 0;
        if (unchanged * GrabEveryMs >= SettleMs && ShowsTheEnd(now))
            return now;
        last = std::move(now);
    }
    return {};
}
