// Whole runs through the SDL spy: the window surface that start-up clears, the time the
// overlay shows, and the library shut down at exit however the run ends. Each test runs
// in a process of its own: the library leaks a little when its video mode is set twice.
#include "driver.h"
#include "grid_art.h"
#include "overlay.h"
#include "overlay_reader.h"
#include "sdl_spy.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- the window surface ---------------------------------------------------------------
constexpr int Pixels = 800 * 600;
constexpr int Obstacles = 160000;

struct Colours {
    Uint16 black, red, blue, white;
};

Colours ScreenColours()
{
    return {Mapped(Screen, 0, 0, 0), Mapped(Screen, 255, 0, 0), Mapped(Screen, 0, 0, 255),
            Mapped(Screen, 255, 255, 255)};
}

// Where the surface shows anything but what the run painted: obstacles red, filled cells
// blue, the overlay's cells white on black, and black everywhere else. Empty if nowhere.
std::string Unpainted()
{
    const Colours c = ScreenColours();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const Uint16 v = PixelValue(Screen, x, y);
            const bool painted = Matrice[x][y] == Blocked && (v == c.red || v == c.blue);
            const bool text = InOverlay(x, y) && (v == c.white || v == c.black);
            if (!painted && !text && v != c.black)
                return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") holds " + std::to_string(v);
        }
    return "";
}

// The video surface starts as garbage, as a library may hand it back.
TEST(ScrambledWindow, ShowsNothingButWhatTheRunPaintedOnBlack)
{
    ResetSpy();
    Spy.scramble = true;
    long long startInstant = 0;
    ASSERT_TRUE(StartUp(KnownSeed, &startInstant));
    ASSERT_EQ(Spy.scrambledPixels, Pixels) << "the spy did not scramble the window surface";
    EXPECT_EQ(Unpainted(), "") << "after start-up";
    const Colours c = ScreenColours();
    EXPECT_EQ(CountPixels(Screen, c.red), Obstacles);
    EXPECT_EQ(CountPixels(Screen, c.blue), 1);
    EXPECT_EQ(CountPixels(Screen, c.black), Pixels - Obstacles - 1);

    ASSERT_GT(FrameLoop(startInstant), 1);
    EXPECT_EQ(Unpainted(), "") << "after the last frame";
    EXPECT_EQ(CountPixels(Screen, Garbage), 0);
}

// ---- the time -----------------------------------------------------------------------------
// The number on the third line, or -1 when there is none.
long long TimeShown(const std::string& text)
{
    const std::string label = "\nTime  :";
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::stoll(text.substr(at + label.size()));
}

// The overlay's time. The spy's time() answers KnownSeed, whose run is a long one
// (known_seed.h), and a close request waits in the queue from the first flip on.
TEST(WholeRun, OverlayTimeCountsRealMillisecondsFromTheStartInstant)
{
    ResetSpy();
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    std::vector<long long> shown;
    std::vector<Clock::time_point> flipped;
    Spy.onFlip = [&] {
        shown.push_back(TimeShown(Text));
        flipped.push_back(Clock::now());
        if (Spy.flipCalls == 0)
            PushQuit();
    };
    const Clock::time_point before = Clock::now();
    ASSERT_EQ(SDL_main(0, nullptr), 0);
    const std::size_t frames = shown.size();
    ASSERT_GT(frames, 1000u);

    for (std::size_t k = 0; k < frames; ++k) {
        // The start instant lies after `before` and before the first flip; every frame
        // reads the clock before its own flip and after the one before it.
        ASSERT_LE(shown[k], ms(flipped[k] - before) + 1) << "frame " << k + 1 << " shows more time than has passed";
        if (k > 0) {
            ASSERT_GE(shown[k], ms(flipped[k - 1] - flipped[0])) << "frame " << k + 1 << " shows less real time";
            ASSERT_GE(shown[k], shown[k - 1]) << "the time went back at frame " << k + 1;
        }
    }
    // Every frame pauses at least 1 ms between its reading and the next one's.
    EXPECT_GE(shown[frames - 1] - shown[0], static_cast<long long>(frames) - 2);
}

// ---- the shutdown ------------------------------------------------------------------------
struct WholeRun {
    const char* name;
    std::function<void()> arrange;  // sets the spy up in the child
    int status;
    std::string said;               // standard error, as a regular expression
};

// Standard error of a run that ends normally, or after `failure` was reported.
std::string Said(const std::string& failure = "")
{
    return "^" + (failure.empty() ? "" : "flood: could not " + failure + ": " + Refusal + "\n") + ShutDownMessage +
           "\n$";
}

void PrintTo(const WholeRun& c, std::ostream* out)
{
    *out << c.name;
}

class InAChild : public ::testing::TestWithParam<WholeRun> {};

// The whole run in a child process on the dummy video driver: SDL_Quit, which only the
// exit handlers call, must have shut the library down by the time the process ends.
TEST_P(InAChild, EndsWithItsStatusAndSDLShutDown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ResetSpy();
            Spy.reportShutDown = true;
            GetParam().arrange();
            std::exit(SDL_main(0, nullptr));
        },
        ::testing::ExitedWithCode(GetParam().status), GetParam().said);
}

// Closing the window during the flood: the quit waits in the queue for the end phase.
void CloseAtTheFirstFlip()
{
    Spy.onFlip = [] {
        if (Spy.flipCalls == 0)
            PushQuit();
    };
}

void RefuseLock(int call)
{
    Spy.needsLock = true;
    Spy.refuseLock = call;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InAChild,
    ::testing::Values(
        WholeRun{"ClosedAfterTheFlood", CloseAtTheFirstFlip, 0, Said()},
        WholeRun{"ClearRefused", [] { Spy.refuseFill = true; }, 1,
                 Said("clear the window")},
        WholeRun{"LockRefusedAtStartUp", [] { RefuseLock(1); }, 1,
                 Said("lock the screen surface")},
        WholeRun{"LockRefusedInTheFirstFrame", [] { RefuseLock(2); }, 1,
                 Said("lock the screen surface")},
        WholeRun{"LockRefusedInTheFifthFrame", [] { RefuseLock(6); }, 1,
                 Said("lock the screen surface")}),
    [](const ::testing::TestParamInfo<WholeRun>& info) { return std::string(info.param.name); });

}  // namespace
