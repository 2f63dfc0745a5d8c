// The real demo in a real window on a private X server: the final picture and its
// statistics, what ends the program and what does not, the rest it takes while it keeps
// the final picture, the picture kept through what other windows and a window manager do
// to the window, a display or window lost under it, and a window that cannot be opened.
// The same tests run the Linux build and, under Wine, the Windows build (target.h).
#include "clean_exit.h"
#include "child_process.h"
#include "final_picture.h"
#include "known_run.h"
#include "known_seed.h"
#include "overlay_reader.h"
#include "private_xserver.h"
#include "picture.h"
#include "replay.h"
#include "screen.h"
#include "target.h"
#include "target_session.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// ---- constants -------------------------------------------------------------------
constexpr int Width = PictureWidth;
constexpr int Height = PictureHeight;
constexpr int WindowTimeoutMs = 20000;
constexpr int IgnoredInputMs = 600;  // how long the demo must outlive ignored input
constexpr int Attempts = 4;
// The end phase polls every 10 ms; a loop that skipped the pause would spin a core.
constexpr int RestWatchMs = 3000;
constexpr double RestShare = 0.1;
constexpr long long FloodedCases = 100000;  // the large region of a grid holds about 300,000
// How long the demo is held mid-flood in the large flood of KnownSeed's grid: far longer
// than a still picture must last to be taken as settled.
constexpr int StallMs = 2000;
// How long another window covers the demo's, and how long a window may take to be
// minimised, shown again, or to show its picture again, each times the target's Slowdown.
constexpr int CoverMs = 1000;
constexpr int WindowStateTimeoutMs = 5000;
constexpr int RepaintTimeoutMs = 2000;

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new TargetSession);

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}


// What only a run that floods more than a pocket shows: time passing, read on the way.
void ExpectStatisticsOnTheWay(const Capture& final, const std::vector<Statistics>& seen)
{
    const Statistics last = Parse(ReadText(final));
    EXPECT_GT(last.ms, 0);
    const auto growing =
        std::count_if(seen.begin(), seen.end(), [&last](const Statistics& s) { return s.cases < last.cases; });
    EXPECT_GE(growing, 2) << "the overlay was hardly ever read while the flood ran";
    long long time = 0;
    for (const Statistics& s : seen) {
        EXPECT_LE(s.frontier, last.largest) << "a generation larger than the largest";
        EXPECT_GE(s.ms, time) << "the time went back";
        // Only the final frame shows an empty frontier: every earlier one queued the next.
        if (s.cases < last.cases) {
            EXPECT_GT(s.frontier, 0) << "a frame of the growing flood, at " << s.cases << " cells, shows no frontier";
        }
        time = s.ms;
    }
    if (::testing::Test::HasFailure())
        SavePpm(final, ::testing::TempDir() + "flood-final.ppm");
}

// ---- a run -----------------------------------------------------------------------------
class Run : public ::testing::Test {
protected:
    void TearDown() override { Stop(demo); }

    // Takes the started demo and waits for its window.
    void Open(Child started)
    {
        demo = started;
        ASSERT_GT(demo.pid, 0) << "could not start " << TargetName();
        window = WaitForWindow(Width, Height, WindowTimeoutMs * Slowdown());
        ASSERT_NE(window, 0u) << "no 800 x 600 window appeared";
    }

    // Takes the started demo, waits for its final frame and checks its picture; false
    // on a failure. `seen` gets the overlays read on the way.
    bool OpenAndFinish(Child started, std::vector<Statistics>* seen)
    {
        Open(started);
        if (HasFatalFailure())
            return false;
        final = WaitForFinalFrame(window, seen, Slowdown());
        ExpectFinalPicture(final);
        return !HasFailure();
    }

    // Runs the demo until its flood has ended. The start may lie in one of the smaller
    // regions of free cells, which fill in a few frames: such a run is checked, closed,
    // and the demo started again once the calendar second, its seed, has changed.
    void StartAndFinish(const std::vector<std::string>& args = {})
    {
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            const std::time_t second = std::time(nullptr);
            std::vector<Statistics> seen;
            if (!OpenAndFinish(Launch(args), &seen))
                return;
            if (Parse(ReadText(final)).cases >= FloodedCases) {
                ExpectStatisticsOnTheWay(final, seen);
                return;
            }
            RequestClose(window);
            ExpectCleanExit(demo, ExitTimeoutMs());
            // The next run's window must not be taken for this one, which the X server
            // may still hold for a moment after the process has gone.
            ASSERT_TRUE(WaitForWindowGone(window, ExitTimeoutMs())) << "the closed demo's window stayed";
            while (std::time(nullptr) == second)
                Sleep(GrabEveryMs);
        }
        FAIL() << "every run flooded only a small pocket";
    }

    // Runs the demo on the pocket's known grid until its flood has ended, which takes a
    // few frames: what the demo does once the flood has ended does not depend on how
    // long the flood took, and a thousand frames of the large region are a long wait
    // under an emulator.
    void StartAndFinishAPocket()
    {
        const unsigned seed = PocketSeed();
        std::vector<Statistics> seen;
        if (OpenAndFinish(LaunchSeeded(seed), &seen))
            ExpectTheEndOfTheReplay(final, ReplaySeeded(seed), seed);
    }

    // Stops the demo (SIGSTOP) while its overlay shows the flood under way.
    void StopMidFlood()
    {
        Statistics shown;
        for (int waited = 0; waited < WindowTimeoutMs * Slowdown() && !(shown.read && shown.cases > 1);
             waited += GrabEveryMs) {
            Sleep(GrabEveryMs);
            shown = Parse(ReadText(Grab(window)));
        }
        ASSERT_EQ(kill(demo.pid, SIGSTOP), 0);
        shown = Parse(ReadText(Grab(window)));
        ASSERT_TRUE(shown.read && shown.frontier > 0) << "the flood was not under way when the demo was stopped";
    }

    Child demo;
    Window window = 0;
    Capture final;
};

TEST_F(Run, KeepsTheFinalPictureThroughInputAndEndsOnCloseRequest)
{
    StartAndFinish();
    PressKeysAndClick(window);
    Sleep(IgnoredInputMs);
    ASSERT_TRUE(StillRunning(demo)) << "a key press or a click ended the demo";
    EXPECT_TRUE(Grab(window) == final) << "the picture changed after the flood";
    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
}

// A request of the video library that fails on another client's window (here the
// source of a drag, gone before the drag reaches the demo) says nothing of the demo's
// display: the demo goes on, and the close that follows ends it cleanly. A target whose
// X errors are not the program's to answer (Wine's X11 driver answers them itself) has
// nothing to show here.
TEST_F(Run, GoesOnAfterARequestFailsOnAnotherClientsWindow)
{
    if (!EndsOnLostDisplay())
        GTEST_SKIP() << TargetName() << " leaves its X connection to its own driver";
    StartAndFinishAPocket();
    ASSERT_FALSE(HasFailure());
    DragFromAGoneWindow(window);
    Sleep(IgnoredInputMs);
    ASSERT_TRUE(StillRunning(demo)) << "a failed request on another client's window ended the demo";
    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
}

TEST_F(Run, IgnoresItsArguments)
{
    StartAndFinish({"--help", "-v", "800", "600"});
    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
}

TEST_F(Run, EndsCleanlyOnTermination)
{
    StartAndFinishAPocket();
    ASSERT_TRUE(AskToEnd(demo)) << "could not ask the demo to end";
    ExpectCleanExit(demo, ExitTimeoutMs());
}

TEST_F(Run, RestsWhileItKeepsTheFinalPicture)
{
    StartAndFinishAPocket();
    const double before = CpuSeconds(demo);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_GE(before, 0) << "the demo's processor time cannot be read";
    Sleep(RestWatchMs);
    const double used = CpuSeconds(demo) - before;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    EXPECT_LT(used, RestShare * wall.count())
        << "the end phase used " << used << " s of processor time in " << wall.count() << " s";
    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
}

// ---- a known grid ------------------------------------------------------------------------
// The demo's time() is fixed, so its grid is known and the whole picture outside the
// overlay, and every number in it, can be checked exactly.
struct KnownGrid {
    const char* name;
    unsigned seed;  // 0: the first seed from 1 on whose start lies in a pocket
};

void PrintTo(const KnownGrid& g, std::ostream* out)
{
    *out << g.name;
}

// Every overlay captured on the way shows the statistics of one frame of the replay:
// frame k has filled generations 0..k and queued generation k + 1. Only an isolated start
// shows its start cell alone.
void ExpectFramesOfTheReplay(const std::vector<Statistics>& seen, const Replay& want)
{
    const std::size_t last = want.sizes.size() - 1;  // the last generation
    for (const Statistics& s : seen) {
        long long cases = want.sizes[0];
        long long largest = 0;
        std::size_t k = 0;  // the generation the frame has filled
        while (k < last && cases < s.cases) {
            ++k;
            cases += want.sizes[k];
            largest = std::max<long long>(largest, want.sizes[k]);
        }
        if (cases != s.cases || (k == 0 && last > 0)) {
            ADD_FAILURE() << "no frame fills " << s.cases << " cells";
            continue;
        }
        const long long queued = k < last ? want.sizes[k + 1] : 0;
        EXPECT_EQ(s.frontier, queued) << "frame " << k << " (" << s.cases << " cells)";
        EXPECT_EQ(s.largest, largest) << "frame " << k << " (" << s.cases << " cells)";
    }
}

class KnownRun : public Run, public ::testing::WithParamInterface<KnownGrid> {};

TEST_P(KnownRun, ShowsExactlyTheFloodOfItsGridAndItsStatistics)
{
    const unsigned seed = GetParam().seed != 0 ? GetParam().seed : PocketSeed();
    const Replay want = ReplaySeeded(seed);
    Open(LaunchSeeded(seed));
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Statistics> seen;
    final = WaitForFinalFrame(window, &seen, Slowdown());
    ExpectFinalPicture(final);
    // An empty capture has no pixels to compare.
    ASSERT_FALSE(HasFatalFailure()) << seen.size() << " overlays were read on the way";

    ExpectTheEndOfTheReplay(final, want, seed);
    ExpectFramesOfTheReplay(seen, want);
    if (want.region >= FloodedCases)
        ExpectStatisticsOnTheWay(final, seen);
    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
}

INSTANTIATE_TEST_SUITE_P(Seeds, KnownRun,
                         ::testing::Values(KnownGrid{"AFlood", KnownSeed}, KnownGrid{"AnotherFlood", AnotherKnownSeed},
                                           KnownGrid{"APocket", 0u}),
                         [](const ::testing::TestParamInfo<KnownGrid>& info) { return std::string(info.param.name); });

// A demo that gets no processor time for a while shows a still picture mid-flood: the
// wait must not take it for the final frame.
TEST_F(Run, AStillPictureMidFloodIsNotTakenForTheEnd)
{
    const unsigned seed = KnownSeed;
    const Replay want = ReplaySeeded(seed);
    Open(LaunchSeeded(seed));
    ASSERT_FALSE(HasFatalFailure());
    StopMidFlood();
    ASSERT_FALSE(HasFatalFailure());
    std::thread resume([this] {
        Sleep(StallMs);
        kill(demo.pid, SIGCONT);
    });
    std::vector<Statistics> seen;
    final = WaitForFinalFrame(window, &seen, Slowdown());
    resume.join();
    ExpectFinalPicture(final);
    ASSERT_FALSE(HasFatalFailure()) << seen.size() << " overlays were read on the way";
    ExpectTheEndOfTheReplay(final, want, seed);
    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
}

// ---- a covered or minimised window -------------------------------------------------------
// Once the flood has ended, another client's window laid over the demo's and taken away
// again, or the window minimised and restored under a window manager, must leave the final
// picture in the window pixel for pixel.
struct Disturbance {
    const char* name;
    bool windowManager;                      // whether Openbox manages the windows
    bool (*disturb)(Window window, int slowdown);  // false when it could not be done
};

void PrintTo(const Disturbance& d, std::ostream* out)
{
    *out << d.name;
}

bool Cover(Window window, int slowdown)
{
    CoverWindow(window, CoverMs * slowdown);
    return true;
}

bool IconifyAndRestore(Window window, int slowdown)
{
    return Iconify(window, WindowStateTimeoutMs * slowdown) && Restore(window, WindowStateTimeoutMs * slowdown);
}

int DifferingPixels(const Capture& a, const Capture& b)
{
    if (a.w != b.w || a.h != b.h)
        return a.w * a.h + b.w * b.h;
    int differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const Rgb& p = a.pixels[i];
        const Rgb& q = b.pixels[i];
        differing += p.r != q.r || p.g != q.g || p.b != q.b;
    }
    return differing;
}

class Disturbed : public Run, public ::testing::WithParamInterface<Disturbance> {
protected:
    void SetUp() override
    {
        if (GetParam().windowManager) {
            ASSERT_EQ(StartWindowManager(), "");
        }
    }
    void TearDown() override
    {
        Run::TearDown();
        StopWindowManager();
    }
};

TEST_P(Disturbed, ShowsTheFinalPictureAgainPixelForPixel)
{
    StartAndFinishAPocket();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(GetParam().disturb(window, Slowdown())) << "the window manager did not do it";
    Capture shown = Grab(window);
    for (int waited = 0; waited < RepaintTimeoutMs * Slowdown() && !(shown == final); waited += GrabEveryMs) {
        Sleep(GrabEveryMs);
        shown = Grab(window);
    }
    EXPECT_TRUE(shown == final) << DifferingPixels(shown, final) << " pixels differ from the final picture";
    if (HasFailure())
        SavePpm(shown, ::testing::TempDir() + "flood-shown-again.ppm");
    ASSERT_TRUE(StillRunning(demo));
    RequestClose(window);
    ExpectCleanExit(demo, ExitTimeoutMs());
}

INSTANTIATE_TEST_SUITE_P(Windows, Disturbed,
                         ::testing::Values(Disturbance{"CoveredAndUncovered", false, Cover},
                                           Disturbance{"MinimisedAndRestored", true, IconifyAndRestore}),
                         [](const ::testing::TestParamInfo<Disturbance>& info) { return std::string(info.param.name); });

// ---- a lost display ----------------------------------------------------------------------
// The X server goes away under the running demo, as at the end of a session, a crash of
// the server or a dropped ssh -X; or another client destroys the demo's window, as
// xdotool windowclose does, or an Xwayland whose compositor ends. The demo must end at
// once with status 1 and one line naming the display, and leave nothing of its process
// group running. A fresh server serves the tests that follow.
enum class Phase { Flood, End };

struct Loss {
    const char* name;
    Phase phase;
    void (*lose)(Window window);
};

void PrintTo(const Loss& c, std::ostream* out)
{
    *out << c.name;
}

void KillServer(Window)
{
    KillXServer(SIGKILL);
}

void EndServer(Window)
{
    KillXServer(SIGTERM);
}

class LostDisplay : public Run, public ::testing::WithParamInterface<Loss> {
protected:
    void TearDown() override
    {
        StopGroup(demo);
        const std::string error = RenewTargetSession();
        ASSERT_EQ(error, "") << "the tests that follow cannot run";
    }
};

TEST_P(LostDisplay, EndsAtOnceWithOneLineAndLeavesNothingRunning)
{
    // The end phase is reached as soon after a pocket's few frames as after a large flood.
    Open(LaunchSeeded(GetParam().phase == Phase::Flood ? KnownSeed : PocketSeed()));
    ASSERT_FALSE(HasFatalFailure());
    // Held mid-flood, the demo meets the loss in its frame loop however it is scheduled.
    if (GetParam().phase == Phase::Flood) {
        StopMidFlood();
    } else {
        std::vector<Statistics> seen;
        ASSERT_GT(WaitForFinalFrame(window, &seen, Slowdown()).w, 0) << "the flood did not end";
    }
    ASSERT_FALSE(HasFatalFailure());
    const std::string display = std::getenv("DISPLAY");
    GetParam().lose(window);
    if (GetParam().phase == Phase::Flood) {
        ASSERT_EQ(kill(demo.pid, SIGCONT), 0);
    }

    int status = 0;
    ASSERT_TRUE(WaitForExit(demo, ExitTimeoutMs(), &status)) << "the demo ran on without its display";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadErrors(demo), "flood: lost the connection to the display " + display + "\n");
    EXPECT_TRUE(GroupGone(demo)) << "a process of the demo's group outlived it";
}

const std::vector<Loss> LostServers{{"KilledDuringTheFlood", Phase::Flood, KillServer},
                                    {"EndedInTheEndPhase", Phase::End, EndServer}};
// Destroyed with the focus and the pointer on it, the window brings the video library
// events that it answers with requests that fail; turned away from first, and given the
// time that SDL 2 lets a lost focus settle before it answers it, the window brings
// none, and only the watch on the window hears of it.
constexpr int FocusSettlesMs = 1000;

void TurnAwayAndDestroy(Window window)
{
    TurnAway(window);
    Sleep(FocusSettlesMs);
    DestroyWindow(window);
}

const std::vector<Loss> DestroyedWindows{{"DuringTheFlood", Phase::Flood, DestroyWindow},
                                         {"InTheEndPhase", Phase::End, DestroyWindow},
                                         {"InTheEndPhaseTurnedAwayFrom", Phase::End, TurnAwayAndDestroy}};

// A target whose program does something else on a lost display has no cases here.
INSTANTIATE_TEST_SUITE_P(Servers, LostDisplay,
                         ::testing::ValuesIn(EndsOnLostDisplay() ? LostServers : std::vector<Loss>{}),
                         [](const ::testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(DestroyedWindows, LostDisplay,
                         ::testing::ValuesIn(EndsOnLostDisplay() ? DestroyedWindows : std::vector<Loss>{}),
                         [](const ::testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LostDisplay);

// ---- no window -------------------------------------------------------------------------
// Started as a user's session starts it, with a runtime folder (XDG_RUNTIME_DIR), unless
// the case takes it away: the folder is the test's, empty, so that no compositor of the
// caller's is found in it. A refusing display is an X server of the test's own that asks
// for a cookie which the demo does not have.
constexpr char CookieName[] = "MIT-MAGIC-COOKIE-1";
constexpr int CookieBytes = 16;
constexpr unsigned FamilyWild = 0xFFFF;  // an Xauthority entry for any address and display

// An Xauthority file of one entry: each field is a big-endian 16-bit length, then its bytes.
bool WriteCookieFile(const std::string& path)
{
    std::string entry;
    const auto field = [&entry](const std::string& bytes) {
        entry += static_cast<char>(bytes.size() >> 8);
        entry += static_cast<char>(bytes.size() & 0xFF);
        entry += bytes;
    };
    entry += static_cast<char>(FamilyWild >> 8);
    entry += static_cast<char>(FamilyWild & 0xFF);
    field("");
    field("");
    field(CookieName);
    std::string cookie;
    for (int i = 0; i < CookieBytes; ++i)
        cookie += static_cast<char>(std::rand());
    field(cookie);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
    return std::fclose(file) == 0 && written;
}

class Unopened : public ::testing::TestWithParam<NoWindow> {
protected:
    void SetUp() override
    {
        std::string folder = ::testing::TempDir() + "flood-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr) << "could not make a runtime folder in " << ::testing::TempDir();
        runtime = folder;
        std::string cookies = ::testing::TempDir() + "flood-cookies-XXXXXX";
        ASSERT_NE(mkdtemp(cookies.data()), nullptr);
        cookieFolder = cookies;
        if (GetParam().refusing) {
            ASSERT_TRUE(WriteCookieFile(cookieFolder + "/server"));
            ASSERT_EQ(StartPrivateXServer(&refusing, &refusingDisplay, PrivateXServerDepth,
                                          {"-auth", cookieFolder + "/server"}),
                      "");
        }
    }
    void TearDown() override
    {
        AfterNoWindow();
        EndPrivateXServer(&refusing, SIGTERM);
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
        std::filesystem::remove_all(cookieFolder, ignored);
    }
    std::string runtime;
    std::string cookieFolder;
    Child refusing;
    std::string refusingDisplay;
};

std::string Substituted(const char* format, const std::string& display)
{
    std::string said = format;
    const std::size_t at = said.find("%s");
    if (at != std::string::npos)
        said.replace(at, 2, display);
    return said;
}

TEST_P(Unopened, SaysSoInOneLineAndExitsWithStatusOne)
{
    const std::string opening = "flood: could not open the window: ";
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime};
    if (GetParam().refusing) {
        env.push_back("DISPLAY=" + refusingDisplay);
        env.push_back("XAUTHORITY=" + cookieFolder + "/none");
    }
    env.insert(env.end(), GetParam().env.begin(), GetParam().env.end());
    Child demo = Launch({}, env);
    ASSERT_GT(demo.pid, 0);
    std::string said;
    ExpectNoWindow(demo, ExitTimeoutMs(), &said);
    Stop(demo);
    if (GetParam().says != nullptr) {
        EXPECT_EQ(said, opening + Substituted(GetParam().says, refusingDisplay) + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, Unopened, ::testing::ValuesIn(NoWindowCases()),
                         [](const ::testing::TestParamInfo<NoWindow>& info) { return std::string(info.param.name); });

}  // namespace
