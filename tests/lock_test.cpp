// The surface lock: taken around every stretch of pixel writes when the surface asks
// for it, and a refused lock ends the run with a message and status 1.
//
// SDL_LockSurface, SDL_UnlockSurface, SDL_Flip and SDL_SetVideoMode are wrapped at link
// time (-Wl,--wrap) so that a test can make the surface need locking and refuse a lock;
// time is wrapped so that a whole run floods a known grid of 1,142 frames, not a pocket.
#include "driver.h"
#include "grid_art.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

int LockCalls = 0;
int UnlockCalls = 0;
int FlipCalls = 0;
int Depth = 0;          // locks held
int RefuseLock = 0;     // the lock call that fails; 0: none
bool FlippedWhileLocked = false;
bool WritesNeedLock = false;  // makes the video surface need locking
Uint32 RealFlags = 0;

const char* const Refusal = "refused by the test";

void ResetCalls()
{
    LockCalls = UnlockCalls = FlipCalls = Depth = RefuseLock = 0;
    FlippedWhileLocked = false;
}

}  // namespace

extern "C" {
SDL_Surface* __real_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);

time_t __wrap_time(time_t* now)
{
    constexpr time_t KnownSeed = 20261230;
    if (now != nullptr)
        *now = KnownSeed;
    return KnownSeed;
}

SDL_Surface* __wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    SDL_Surface* surface = __real_SDL_SetVideoMode(width, height, bpp, flags);
    if (surface != nullptr && WritesNeedLock) {
        RealFlags = surface->flags;
        surface->flags |= SDL_HWSURFACE;
    }
    return surface;
}

int __wrap_SDL_LockSurface(SDL_Surface* surface)
{
    if (++LockCalls == RefuseLock) {
        if (WritesNeedLock)
            surface->flags = RealFlags;  // SDL shuts down with the flags it gave
        SDL_SetError("%s", Refusal);
        return -1;
    }
    ++Depth;
    return 0;
}

void __wrap_SDL_UnlockSurface(SDL_Surface*)
{
    ++UnlockCalls;
    --Depth;
}

int __wrap_SDL_Flip(SDL_Surface*)
{
    ++FlipCalls;
    FlippedWhileLocked = FlippedWhileLocked || Depth != 0;
    return 0;
}
}

namespace {

// Screen is an off-screen surface that claims to need locking.
class Locking : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCalls();
        flags = Screen->flags;
        Screen->flags |= SDL_HWSURFACE;
        ASSERT_TRUE(SDL_MUSTLOCK(Screen));
    }
    void TearDown() override { Screen->flags = flags; }
    ScopedScreen screen;
    Uint32 flags = 0;
};

// A corridor of five cells beside the start: five generations, six frames.
void StartCorridor()
{
    _vecteur start = DrawMap(10, 10, {"S.....", "######"});
    InitCounters();
    Propa(&start);
}

TEST_F(Locking, EveryStretchOfWritesIsLockedAndEveryFlipUnlocked)
{
    long long startInstant = 0;
    ASSERT_TRUE(StartFlood(&startInstant));
    EXPECT_EQ(LockCalls, 1);
    EXPECT_EQ(UnlockCalls, 1);

    ResetCalls();
    StartCorridor();
    EXPECT_EQ(FrameLoop(startInstant), 6);
    EXPECT_EQ(LockCalls, 6);
    EXPECT_EQ(UnlockCalls, 6);
    EXPECT_EQ(FlipCalls, 6);
    EXPECT_FALSE(FlippedWhileLocked);
}

TEST_F(Locking, RefusedAtStartUpStopsBeforeAnyObstacle)
{
    RefuseLock = 1;
    long long startInstant = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StartFlood(&startInstant));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, std::string("flood: could not lock the screen surface: ") + Refusal + "\n");
    EXPECT_EQ(UnlockCalls, 0);
    for (int x = 0; x < GridWidth; ++x)
        for (int y = 0; y < GridHeight; ++y)
            ASSERT_EQ(Matrice[x][y], CellFree) << "seeding went on after the refusal";
}

TEST_F(Locking, RefusedInAFrameShowsNothingMore)
{
    StartCorridor();
    RefuseLock = 3;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(FrameLoop(ClockMs()), FrameLoopFailed);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not lock the screen surface"), std::string::npos) << said;
    EXPECT_EQ(FlipCalls, 2);
    EXPECT_EQ(UnlockCalls, 2);
    EXPECT_EQ(NbBlock, 3) << "the refused frame propagated";
}

TEST(NoLocking, ASurfaceThatNeedsNoLockIsNeverLocked)
{
    ScopedScreen screen;
    ASSERT_FALSE(SDL_MUSTLOCK(Screen));
    ResetCalls();
    long long startInstant = 0;
    ASSERT_TRUE(StartFlood(&startInstant));
    StartCorridor();
    EXPECT_EQ(FrameLoop(startInstant), 6);
    EXPECT_EQ(LockCalls, 0);
    EXPECT_EQ(UnlockCalls, 0);
}

struct RefusedLock {
    const char* name;
    int refusedLock;  // 1: start-up, k + 1: frame k
};

void PrintTo(const RefusedLock& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedRun : public ::testing::TestWithParam<RefusedLock> {};

// The whole run in a child process on the dummy video driver, its lock refused.
TEST_P(RefusedRun, ExitsWithStatusOneAndSaysWhy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WritesNeedLock = true;
            RefuseLock = GetParam().refusedLock;
            std::exit(SDL_main(0, nullptr));
        },
        ::testing::ExitedWithCode(1), "flood: could not lock the screen surface: refused by the test");
}

INSTANTIATE_TEST_SUITE_P(Locks, RefusedRun,
                         ::testing::Values(RefusedLock{"AtStartUp", 1}, RefusedLock{"InTheFirstFrame", 2},
                                           RefusedLock{"InTheFifthFrame", 6}),
                         [](const ::testing::TestParamInfo<RefusedLock>& info) { return std::string(info.param.name); });

}  // namespace
