// The surface lock: taken around every stretch of pixel writes when the surface asks
// for it, and a refused lock stops the run with a message. The SDL spy makes the
// surface need locking and refuses a lock.
#include "driver.h"
#include "grid_art.h"
#include "sdl_spy.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Screen is an off-screen surface that claims to need locking.
class Locking : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSpy();
        flags = Screen->flags;
        Screen->flags |= SDL_HWSURFACE;
        ASSERT_TRUE(SDL_MUSTLOCK(Screen));
    }
    void TearDown() override { Screen->flags = flags; }
    ScopedScreen screen;
    Uint32 flags = 0;
};

// The corridor (grid_art.h), its start queued.
void StartCorridor()
{
    _vecteur start = DrawMap(10, 10, Corridor);
    InitCounters();
    Propa(&start);
}

TEST_F(Locking, EveryStretchOfWritesIsLockedAndEveryFlipUnlocked)
{
    long long startInstant = 0;
    ASSERT_TRUE(StartFlood(&startInstant));
    EXPECT_EQ(Spy.lockCalls, 1);
    EXPECT_EQ(Spy.unlockCalls, 1);

    ResetSpy();
    StartCorridor();
    EXPECT_EQ(FrameLoop(startInstant), 6);
    EXPECT_EQ(Spy.lockCalls, 6);
    EXPECT_EQ(Spy.unlockCalls, 6);
    EXPECT_EQ(Spy.flipCalls, 6);
    EXPECT_FALSE(Spy.flippedWhileLocked);
}

TEST_F(Locking, RefusedAtStartUpStopsBeforeAnyObstacle)
{
    Spy.refuseLock = 1;
    long long startInstant = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StartFlood(&startInstant));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, std::string("flood: could not lock the screen surface: ") + Refusal + "\n");
    EXPECT_EQ(Spy.unlockCalls, 0);
    for (int x = 0; x < GridWidth; ++x)
        for (int y = 0; y < GridHeight; ++y)
            ASSERT_EQ(Matrice[x][y], Free) << "seeding went on after the refusal";
}

TEST_F(Locking, RefusedInAFrameShowsNothingMore)
{
    StartCorridor();
    Spy.refuseLock = 3;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(FrameLoop(ClockMs()), FrameLoopFailed);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not lock the screen surface"), std::string::npos) << said;
    EXPECT_EQ(Spy.flipCalls, 2);
    EXPECT_EQ(Spy.unlockCalls, 2);
    EXPECT_EQ(NbBlock, 3) << "the refused frame propagated";
}

TEST(NoLocking, ASurfaceThatNeedsNoLockIsNeverLocked)
{
    ScopedScreen screen;
    ASSERT_FALSE(SDL_MUSTLOCK(Screen));
    ResetSpy();
    long long startInstant = 0;
    ASSERT_TRUE(StartFlood(&startInstant));
    StartCorridor();
    EXPECT_EQ(FrameLoop(startInstant), 6);
    EXPECT_EQ(Spy.lockCalls, 0);
    EXPECT_EQ(Spy.unlockCalls, 0);
}

}  // namespace
