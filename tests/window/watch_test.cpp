// The Linux build's watch on its display where the e2e list cannot reach: a display that
// goes away at any point of the window's opening, from the program's first request on,
// and an X server of depth 30, whose colours the classic SDL 1.2 cannot convert to.
#include "clean_exit.h"
#include "cut_display.h"
#include "final_picture.h"
#include "known_run.h"
#include "screen.h"
#include "target.h"
#include "target_session.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int WindowTimeoutMs = 20000;
// The points of the opening where the display goes: its clients' bytes in all, as
// fractions of those that a whole run on a pocket sends, the first at the first byte.
constexpr int Cuts = 16;
constexpr int DeepDepth = 30;

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TargetSession);

// ---- a display lost while the window opens ---------------------------------------------
class CutOff : public ::testing::Test {
protected:
    void TearDown() override
    {
        StopGroup(demo);
        StopCutDisplay();
    }

    // How many bytes the demo sends while it opens and floods a pocket to its end.
    long long WholeRun()
    {
        std::string display;
        EXPECT_EQ(StartCutDisplay(NeverCut, &display), "");
        demo = LaunchSeeded(PocketSeed(), {"DISPLAY=" + display});
        Window window = WaitForWindow(PictureWidth, PictureHeight, WindowTimeoutMs);
        EXPECT_NE(window, 0u) << "no window through the display that passes everything on";
        std::vector<Statistics> seen;
        EXPECT_GT(WaitForFinalFrame(window, &seen, Slowdown()).w, 0) << "the flood did not end";
        const long long bytes = CutDisplayBytes();
        RequestClose(window);
        ExpectCleanExit(demo, ExitTimeoutMs());
        StopCutDisplay();
        return bytes;
    }

    Child demo;
};

// Once a connection has been set up, the one line names the lost display; before, no
// display could be opened, which is said in one line too.
TEST_F(CutOff, AtAnyPointOfTheOpeningEndsWithOneLineAndStatusOne)
{
    const long long whole = WholeRun();
    ASSERT_FALSE(HasFailure());
    for (int cut = 0; cut < Cuts && !HasFailure(); ++cut) {
        const long long after = whole * cut / Cuts;
        SCOPED_TRACE("the display cut after " + std::to_string(after) + " of " + std::to_string(whole) + " bytes");
        std::string display;
        ASSERT_EQ(StartCutDisplay(after, &display), "");
        demo = LaunchSeeded(PocketSeed(), {"DISPLAY=" + display});
        int status = 0;
        const bool ended = WaitForExit(demo, ExitTimeoutMs(), &status);
        const std::string said = ReadErrors(demo);
        ASSERT_TRUE(ended) << "the demo ran on without its display, having said:\n" << said;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ", having said:\n" << said;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        if (CutDisplayServed()) {
            EXPECT_EQ(said, "flood: lost the connection to the display " + display + "\n");
        } else {
            EXPECT_EQ(said.rfind("flood: could not open the window: ", 0), 0u) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
        }
        Stop(demo);
        StopCutDisplay();
    }
}

// ---- a display of depth 30 ---------------------------------------------------------------
// sdl12-compat shows the picture there exactly; the classic SDL 1.2 would show a black
// window for the whole run, and the demo says so instead.
class Deep : public ::testing::Test {
protected:
    void SetUp() override
    {
        StopXServer();
        ASSERT_EQ(StartXServer(DeepDepth), "");
    }
    void TearDown() override
    {
        Stop(demo);
        ASSERT_EQ(RenewTargetSession(), "") << "the tests that follow cannot run";
    }
    Child demo;
};

TEST_F(Deep, ShowsTheExactPictureOrSaysThatTheLibraryCannot)
{
    const unsigned seed = PocketSeed();
    demo = LaunchSeeded(seed);
    ASSERT_GT(demo.pid, 0);
#if FLOOD_SDL_IS_CLASSIC
    int status = 0;
    ASSERT_TRUE(WaitForExit(demo, ExitTimeoutMs(), &status)) << "the demo ran on in a black window";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadErrors(demo), "flood: could not open the window: the video library cannot show the picture on "
                                "this display: its 30-bit colours come out black (a display of depth 24 shows it)\n");
#else
    Window window = WaitForWindow(PictureWidth, PictureHeight, WindowTimeoutMs);
    ASSERT_NE(window, 0u) << "no window on the display of depth 30";
    std::vector<Statistics> seen;
    const Capture final = WaitForFinalFrame(window, &seen, Slowdown());
    ExpectFinalPicture(final);
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheEndOfTheReplay(final, ReplaySeeded(seed), seed);
    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
#endif
}

}  // namespace
