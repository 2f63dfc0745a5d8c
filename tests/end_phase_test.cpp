// The end phase through the SDL spy: an expose event shows the kept picture again, once
// for all the events read together, without drawing anything, and a show that fails is
// reported while the wait goes on.
#include "driver.h"
#include "sdl_spy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int QuitAfterMs = 300;  // far beyond the end phase's 10 ms between reads

void Push(Uint8 type)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
}

std::vector<Uint8> ScreenBytes()
{
    const auto* bytes = static_cast<const Uint8*>(Screen->pixels);
    return {bytes, bytes + static_cast<std::size_t>(Screen->pitch) * Screen->h};
}

// The dummy video driver's window surface, holding a picture of its own.
class Exposed : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(OpenScreen()); }
    void SetUp() override
    {
        ResetSpy();
        auto* bytes = static_cast<Uint8*>(Screen->pixels);
        for (std::size_t i = 0; i < static_cast<std::size_t>(Screen->pitch) * Screen->h; ++i)
            bytes[i] = static_cast<Uint8>(i * 7 + 3);
    }

    // Two expose events among others, read at once; the quit comes later.
    void EndPhaseAfterExposes()
    {
        Push(SDL_VIDEOEXPOSE);
        Push(SDL_KEYDOWN);
        Push(SDL_ACTIVEEVENT);
        Push(SDL_VIDEOEXPOSE);
        std::thread user([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(QuitAfterMs));
            PushQuit();
        });
        EndPhase();
        user.join();
    }
};

TEST_F(Exposed, ShowsTheScreenAgainOnceAndDrawsNothing)
{
    const std::vector<Uint8> before = ScreenBytes();
    EndPhaseAfterExposes();
    EXPECT_EQ(Spy.flipCalls, 1);
    EXPECT_EQ(Spy.lockCalls, 0);
    EXPECT_TRUE(ScreenBytes() == before) << "the end phase changed the picture";
}

TEST_F(Exposed, AShowThatFailsIsReportedAndTheWaitGoesOn)
{
    Spy.refuseFlip = 1;
    ::testing::internal::CaptureStderr();
    EndPhaseAfterExposes();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, std::string("flood: could not show the frame: ") + Refusal + "\n");
    EXPECT_EQ(Spy.flipCalls, 1);
}

}  // namespace
