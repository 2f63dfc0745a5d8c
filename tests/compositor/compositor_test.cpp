// The demo on a desktop's compositor: under Weston, as an X client of its Xwayland (as
// GNOME and KDE run SDL 1.2 programs) and as a Wayland client (SDL_VIDEODRIVER=wayland,
// which Wayland users set). The known grid's exact final picture, the end on the close
// button of the window's title bar, and the end, at once with status 1 and one line
// naming the display, when the compositor goes away while the window opens, during the
// flood or after it: each loss over several trials, with the moment of the kill moved
// from trial to trial, since what the program hears first of it varies from run to run. Where the SDL under test
// has no Wayland driver (the classic SDL 1.2), the cases as a Wayland client expect what
// a user of that library gets who asks for one: one line and status 1.
#include "clean_exit.h"
#include "final_picture.h"
#include "known_run.h"
#include "known_seed.h"
#include "screen.h"
#include "target.h"
#include "target_session.h"
#include "weston.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// ---- constants -------------------------------------------------------------------
constexpr int WindowTimeoutMs = 20000;
constexpr int Trials = 6;
// Each trial of a loss during the flood kills the compositor this much later than the
// one before, from when the overlay first shows the flood under way; the known grid's
// flood lasts several seconds under Weston.
constexpr int StaggerMs = 250;
// Each trial of a loss while the window opens kills the compositor this much later than
// the one before, from the demo's start: the first 10 to 50 ms of a run hold its first
// requests, the window's opening and its first frame.
constexpr int OpeningStaggerMs = 10;

// Whether the SDL under test can be a Wayland client, as configure found that library.
#ifndef FLOOD_SDL_WAYLAND_CLIENT
#error "FLOOD_SDL_WAYLAND_CLIENT says whether the SDL under test can be a Wayland client"
#endif
constexpr bool SdlIsAWaylandClient = FLOOD_SDL_WAYLAND_CLIENT;

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TargetSession);

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- how the demo meets the compositor ---------------------------------------------
enum class Client { Xwayland, Wayland };

struct Way {
    const char* name;
    Client client;
};

void PrintTo(const Way& w, std::ostream* out)
{
    *out << w.name;
}

std::vector<std::string> ClientEnvironment(const Weston& weston, Client client)
{
    std::vector<std::string> env = SessionEnvironment(weston);
    if (client == Client::Wayland)
        env.push_back("SDL_VIDEODRIVER=wayland");
    return env;
}

// The start of the one line of a demo whose window could not open.
const std::string NoWindowLine = "flood: could not open the window: ";

// The one line of a demo that has lost its display.
std::string LostLine(const Weston& weston, Client client)
{
    return client == Client::Wayland ? "flood: lost the connection to the Wayland display " + weston.socket + "\n"
                                     : "flood: lost the connection to the display " + weston.xwayland + "\n";
}

// Whether the demo can open its window on Weston as `client`.
bool Opens(Client client)
{
    return client == Client::Xwayland || SdlIsAWaylandClient;
}

const std::vector<Way> Ways{{"ThroughXwayland", Client::Xwayland}, {"AsAWaylandClient", Client::Wayland}};

std::string WayName(const ::testing::TestParamInfo<Way>& info)
{
    return info.param.name;
}

// ---- a demo under Weston -------------------------------------------------------------
class UnderWeston : public ::testing::Test {
protected:
    void TearDown() override { EndTrial(); }

    // A fresh Weston, and the demo started on it as `client` with the grid of `seed`;
    // then its picture awaited.
    void StartTrial(Client client, unsigned seed)
    {
        const std::string error = StartWeston(&weston);
        ASSERT_EQ(error, "");
        demo = LaunchSeeded(seed, ClientEnvironment(weston, client));
        ASSERT_GT(demo.pid, 0) << "could not start " << TargetName();
        Capture shown;
        for (int waited = 0; waited < WindowTimeoutMs && shown.w == 0; waited += GrabEveryMs) {
            Sleep(GrabEveryMs);
            shown = GrabDemo(weston);
        }
        ASSERT_EQ(shown.w, PictureWidth) << "Weston showed no picture of the demo";
    }

    // A fresh Weston, and the demo started on it as `client` with the grid of `seed`,
    // nothing awaited.
    void StartOpening(Client client, unsigned seed)
    {
        const std::string error = StartWeston(&weston);
        ASSERT_EQ(error, "");
        demo = LaunchSeeded(seed, ClientEnvironment(weston, client));
        ASSERT_GT(demo.pid, 0) << "could not start " << TargetName();
    }

    // The demo started on a fresh Weston as a Wayland client with an SDL that cannot be
    // one: it ends at once, saying so in one line, with status 1.
    void ExpectNoWaylandWindow()
    {
        SCOPED_TRACE("the SDL under test has no Wayland driver");
        const std::string error = StartWeston(&weston);
        ASSERT_EQ(error, "");
        demo = LaunchSeeded(KnownSeed, ClientEnvironment(weston, Client::Wayland));
        ASSERT_GT(demo.pid, 0) << "could not start " << TargetName();
        ExpectNoWindow(demo, ExitTimeoutMs());
    }

    void EndTrial()
    {
        StopGroup(demo);
        StopWeston(&weston);
    }

    Capture WaitForTheEnd()
    {
        std::vector<Statistics> seen;
        return WaitForFinalFrame([this] { return GrabDemo(weston); }, &seen, Slowdown());
    }

    // Waits until the overlay shows the flood under way.
    void WaitForTheFlood()
    {
        Statistics shown;
        for (int waited = 0; waited < WindowTimeoutMs && !(shown.read && shown.cases > 1 && shown.frontier > 0);
             waited += GrabEveryMs) {
            Sleep(GrabEveryMs);
            shown = Parse(ReadText(GrabDemo(weston)));
        }
        ASSERT_TRUE(shown.read && shown.frontier > 0) << "the flood was not seen under way";
    }

    Weston weston;
    Child demo;
};

class OnWeston : public UnderWeston, public ::testing::WithParamInterface<Way> {};

TEST_P(OnWeston, ShowsExactlyTheKnownGridAndEndsOnTheCloseButton)
{
    if (!Opens(GetParam().client)) {
        ExpectNoWaylandWindow();
        return;
    }
    const Replay want = ReplaySeeded(KnownSeed);
    StartTrial(GetParam().client, KnownSeed);
    ASSERT_FALSE(HasFatalFailure());
    const Capture final = WaitForTheEnd();
    ExpectFinalPicture(final);
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheEndOfTheReplay(final, want, KnownSeed);
    EXPECT_TRUE(ClickClose(weston)) << "the demo's window stayed after a click of its close button";
    ExpectCleanExit(demo, ExitTimeoutMs());
}

INSTANTIATE_TEST_SUITE_P(Weston, OnWeston, ::testing::ValuesIn(Ways), WayName);

// ---- the compositor lost -------------------------------------------------------------
enum class Phase { Opening, Flood, End };

struct Loss {
    const char* name;
    Client client;
    Phase phase;
    int signal;  // what ends Weston: SIGKILL as a crash, SIGTERM as at the end of a session
};

void PrintTo(const Loss& l, std::ostream* out)
{
    *out << l.name;
}

std::string LossName(const ::testing::TestParamInfo<Loss>& info)
{
    return info.param.name;
}

class LostCompositor : public UnderWeston, public ::testing::WithParamInterface<Loss> {};

// The trials run one after the other, each on a fresh Weston; the first that fails ends
// the test with the trial named.
TEST_P(LostCompositor, EndsAtOnceWithOneLineInEveryTrial)
{
    const Loss& loss = GetParam();
    if (!Opens(loss.client)) {
        ExpectNoWaylandWindow();
        return;
    }
    for (int trial = 0; trial < Trials && !HasFailure(); ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial + 1) + " of " + std::to_string(Trials));
        if (loss.phase == Phase::Opening)
            StartOpening(loss.client, KnownSeed);
        else
            StartTrial(loss.client, loss.phase == Phase::Flood ? KnownSeed : PocketSeed());
        ASSERT_FALSE(HasFatalFailure());
        if (loss.phase == Phase::Opening) {
            Sleep(trial * OpeningStaggerMs);
        } else if (loss.phase == Phase::Flood) {
            WaitForTheFlood();
            ASSERT_FALSE(HasFatalFailure());
            Sleep(trial * StaggerMs);
        } else {
            ASSERT_GT(WaitForTheEnd().w, 0) << "the flood did not end";
        }
        const std::string line = LostLine(weston, loss.client);
        KillWeston(&weston, loss.signal);

        int status = 0;
        const bool ended = WaitForExit(demo, ExitTimeoutMs(), &status);
        const std::string said = ReadErrors(demo);
        ASSERT_TRUE(ended) << "the demo ran on without its compositor, having said:\n" << said;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        if (loss.phase == Phase::Opening && said != line) {
            // Killed before the demo reached it, the compositor is a display that the
            // window could not open on.
            EXPECT_EQ(said.rfind(NoWindowLine, 0), 0u) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
        } else {
            EXPECT_EQ(said, line);
        }
        EndTrial();
    }
}

INSTANTIATE_TEST_SUITE_P(Weston, LostCompositor,
                         ::testing::Values(Loss{"KilledWhileTheWindowOpensThroughXwayland", Client::Xwayland, Phase::Opening, SIGKILL},
                                           Loss{"KilledWhileTheWindowOpensAsAWaylandClient", Client::Wayland, Phase::Opening, SIGKILL},
                                           Loss{"KilledDuringTheFloodThroughXwayland", Client::Xwayland, Phase::Flood, SIGKILL},
                                           Loss{"EndedInTheEndPhaseThroughXwayland", Client::Xwayland, Phase::End, SIGTERM},
                                           Loss{"KilledDuringTheFloodAsAWaylandClient", Client::Wayland, Phase::Flood, SIGKILL},
                                           Loss{"EndedInTheEndPhaseAsAWaylandClient", Client::Wayland, Phase::End, SIGTERM}),
                         LossName);

}  // namespace
