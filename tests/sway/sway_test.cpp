// The demo as a Wayland client of sway, a tiling compositor, which tiles each window to
// the output's size but floats one that says that it has a single size. The demo's
// window keeps its 800 x 600 there, and its picture shows the known grid exactly,
// unscaled: with SDL_VIDEODRIVER=wayland, as Wayland users set it, and without it where
// no Xwayland runs, so that SDL finds the compositor itself. Where the SDL under test has
// no Wayland driver (the classic SDL 1.2), each case expects what its users get: one line
// and status 1.
#include "clean_exit.h"
#include "final_picture.h"
#include "known_run.h"
#include "known_seed.h"
#include "screen.h"
#include "sway.h"
#include "target.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifndef FLOOD_SDL_IS_CLASSIC
#error "FLOOD_SDL_IS_CLASSIC says whether the SDL under test is the classic SDL 1.2, which has no Wayland driver"
#endif

namespace {

constexpr int WindowTimeoutMs = 20000;
constexpr bool SdlIsAWaylandClient = !FLOOD_SDL_IS_CLASSIC;

struct Way {
    const char* name;
    std::vector<std::string> env;  // besides the session's
};

void PrintTo(const Way& w, std::ostream* out)
{
    *out << w.name;
}

std::string WayName(const ::testing::TestParamInfo<Way>& info)
{
    return info.param.name;
}

const std::vector<Way> Ways{{"AsAWaylandClient", {"SDL_VIDEODRIVER=wayland"}}, {"WhereNoXwaylandRuns", {}}};

class OnSway : public ::testing::TestWithParam<Way> {
protected:
    void TearDown() override
    {
        StopGroup(demo);
        StopSway(&sway);
    }

    // The demo started on sway with the grid of `seed`.
    void Launch(unsigned seed)
    {
        ASSERT_EQ(StartSway(&sway), "");
        std::vector<std::string> env = SwayClientEnvironment(sway);
        env.insert(env.end(), GetParam().env.begin(), GetParam().env.end());
        demo = LaunchSeeded(seed, env);
        ASSERT_GT(demo.pid, 0) << "could not start " << TargetName();
    }

    // The demo started on sway with the grid of `seed`; then its first picture awaited,
    // while it runs.
    void Start(unsigned seed)
    {
        Launch(seed);
        ASSERT_FALSE(HasFatalFailure());
        Placed shown;
        for (int waited = 0; waited < WindowTimeoutMs && shown.w == 0 && StillRunning(demo);
             waited += GrabEveryMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(GrabEveryMs));
            shown = FindPicture(GrabOutput(sway));
        }
        ASSERT_GT(shown.w, 0) << "sway showed no picture of the demo, which said:\n" << ReadErrors(demo);
    }

    Sway sway;
    Child demo;
};

// The size is read once the flood has ended: the first frame may show at the window's
// own size before the compositor's first answer to the window resizes it.
TEST_P(OnSway, KeepsTheWindowsSizeAndShowsExactlyTheKnownGrid)
{
    if (!SdlIsAWaylandClient) {
        SCOPED_TRACE("the SDL under test has no Wayland driver");
        Launch(KnownSeed);
        ASSERT_FALSE(HasFatalFailure());
        ExpectNoWindow(demo, ExitTimeoutMs());
        return;
    }
    const Replay want = ReplaySeeded(KnownSeed);
    Start(KnownSeed);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Statistics> seen;
    const Capture final = WaitForFinalFrame([this] { return CutPicture(GrabOutput(sway)); }, &seen, Slowdown());
    const Placed at = FindPicture(GrabOutput(sway));
    ASSERT_TRUE(at.w == PictureWidth && at.h == PictureHeight)
        << "sway shows the demo's picture at " << at.w << " x " << at.h << ", not at " << PictureWidth << " x "
        << PictureHeight;
    ExpectFinalPicture(final);
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheEndOfTheReplay(final, want, KnownSeed);
}

INSTANTIATE_TEST_SUITE_P(Sway, OnSway, ::testing::ValuesIn(Ways), WayName);

}  // namespace
