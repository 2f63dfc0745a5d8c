// Pixel output and the pause.
#include "display.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/time.h>
#include <unistd.h>

namespace {

// ---- addressing by pitch ----------------------------------------------------------
// Rows of 1,664 bytes: 64 bytes behind pixel 799 that no pixel owns.
constexpr int WidePitch = 1664;
constexpr int Guard = 64;
constexpr Uint8 Untouched = 0xA5;
alignas(8) Uint8 Memory[Guard + WidePitch * ScreenHeight + Guard];

class PointOnWideRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(Memory, Untouched, sizeof Memory);
        Screen = SDL_CreateRGBSurfaceFrom(Memory + Guard, ScreenWidth, ScreenHeight, ScreenDepth, WidePitch,
                                          RedMask, GreenMask, BlueMask, 0);
        ASSERT_NE(Screen, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_FreeSurface(Screen);
        Screen = nullptr;
    }
};

struct Spot {
    int x;
    int y;
};

TEST_F(PointOnWideRows, WritesExactlyTheAddressedUnit)
{
    const Spot spots[] = {{0, 0}, {799, 0}, {0, 1}, {799, 599}, {5, 3}, {0, 599}};
    const Uint16 blue = Mapped(Screen, 0, 0, 255);
    for (const Spot s : spots) {
        std::memset(Memory, Untouched, sizeof Memory);
        Point(s.x, s.y, 0, 0, 255);
        const int at = Guard + s.y * WidePitch + 2 * s.x;
        Uint16 written;
        std::memcpy(&written, Memory + at, sizeof written);
        EXPECT_EQ(written, blue) << "pixel (" << s.x << "," << s.y << ")";
        for (int i = 0; i < static_cast<int>(sizeof Memory); ++i)
            if (i != at && i != at + 1 && Memory[i] != Untouched) {
                ADD_FAILURE() << "pixel (" << s.x << "," << s.y << ") also wrote byte " << i - Guard
                              << " (row " << (i - Guard) / WidePitch << ", byte " << (i - Guard) % WidePitch << ")";
                break;
            }
    }
}

// ---- colour ------------------------------------------------------------------------
struct Colour {
    int r, g, b;           // what Point is given
    int wantR, wantG, wantB;  // what it must map
};

TEST(Point, TakesEveryComponentModulo256)
{
    const Colour cases[] = {
        {255, 0, 0, 255, 0, 0},      {0, 0, 255, 0, 0, 255},       {256, -1, 0, 0, 255, 0},
        {300, 511, -256, 44, 255, 0}, {-1, 256, 512 + 7, 255, 0, 7},
    };
    ScopedScreen screen;
    for (const Colour& c : cases) {
        Point(10, 20, c.r, c.g, c.b);
        EXPECT_EQ(PixelValue(Screen, 10, 20), Mapped(Screen, c.wantR, c.wantG, c.wantB))
            << "Point(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
}

TEST(Point, SecondPaintOfAPixelWins)
{
    ScopedScreen screen;
    Point(3, 4, 255, 0, 0);
    Point(3, 4, 0, 0, 255);
    EXPECT_EQ(PixelValue(Screen, 3, 4), Mapped(Screen, 0, 0, 255));
}

// ---- the pause -----------------------------------------------------------------------
volatile std::sig_atomic_t Interruptions = 0;

void CountInterruption(int)
{
    Interruptions = Interruptions + 1;
}

TEST(TempWait, SleepsTheFullTimeThroughSignals)
{
    struct sigaction action {};
    action.sa_handler = CountInterruption;  // no SA_RESTART: the sleep is cut short
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    const itimerval everyMs{{0, 1000}, {0, 1000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &everyMs, nullptr), 0);

    const int waitMs = 40;
    const long long before = ClockMs();
    TempWait(waitMs);
    const long long slept = ClockMs() - before;

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GT(Interruptions, 0) << "the timer never interrupted the sleep";
    EXPECT_GE(slept, waitMs);
}

// ---- the display watch ------------------------------------------------------------
// Once the window is open, a write that meets a connection whose far end has gone must
// fail with EPIPE: SIGPIPE would end the program by a signal before Xlib could report
// the lost display.
TEST(OpenWindow, LeavesABrokenPipeToTheWriteThatMeetsIt)
{
    // Kept where the program keeps it: the library's own surfaces outlive SDL_Quit.
    Screen = OpenWindow();
    ASSERT_NE(Screen, nullptr) << SDL_GetError();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    errno = 0;
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
}

}  // namespace
