// The real demo in a real window on a private X server: the final picture and its
// statistics, what ends the program and what does not, and a window that cannot be opened.
#include "demo.h"
#include "overlay_reader.h"
#include "replay.h"
#include "screen.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// ---- constants -------------------------------------------------------------------
constexpr int Width = 800;
constexpr int Height = 600;
constexpr int Obstacles = 160000;
constexpr int WindowTimeoutMs = 20000;
constexpr int IgnoredInputMs = 600;  // how long the demo must outlive ignored input
constexpr int ExitTimeoutMs = 5000;
constexpr int Attempts = 4;
constexpr long long FloodedCases = 100000;  // the large region of a grid holds about 300,000

class XServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        const std::string error = StartXServer();
        ASSERT_TRUE(error.empty()) << error;
    }
    void TearDown() override { StopXServer(); }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new XServer);

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

struct Picture {
    int red = 0;
    int blue = 0;
    int hidden = 0;           // overlay-area pixels that are neither red nor blue
    int strange = 0;          // outside the overlay: neither red, blue nor black
    int whiteOnTheEdge = 0;   // pixel row 0 and column 0 are never written by text
    int blueComponents = 0;   // joined through the overlay, which may hide a path
    int openEdges = 0;        // blue pixels beside an unfilled black pixel outside the overlay
};

Picture Read(const Capture& c)
{
    Picture p;
    const auto index = [&c](int x, int y) { return static_cast<std::size_t>(y) * c.w + x; };
    const auto inside = [&c](int x, int y) { return x >= 0 && x < c.w && y >= 0 && y < c.h; };
    const auto passable = [&](int x, int y) { return Classify(c.At(x, y)) == Ink::Blue || InOverlay(x, y); };
    std::vector<char> seen(c.pixels.size(), 0);
    std::vector<std::size_t> todo;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const Ink ink = Classify(c.At(x, y));
            p.red += ink == Ink::Red;
            p.blue += ink == Ink::Blue;
            if (InOverlay(x, y))
                p.hidden += ink != Ink::Red && ink != Ink::Blue;
            else
                p.strange += ink != Ink::Red && ink != Ink::Blue && ink != Ink::Black;
            p.whiteOnTheEdge += (x == 0 || y == 0) && ink == Ink::White;
            if (ink != Ink::Blue)
                continue;
            const int around[][2] = {{x, y - 1}, {x, y + 1}, {x + 1, y}, {x - 1, y}};
            for (const auto& n : around)
                if (inside(n[0], n[1]) && !InOverlay(n[0], n[1]) && Classify(c.At(n[0], n[1])) == Ink::Black)
                    ++p.openEdges;
            if (seen[index(x, y)])
                continue;
            ++p.blueComponents;
            todo.assign(1, index(x, y));
            seen[index(x, y)] = 1;
            while (!todo.empty()) {
                const int ax = static_cast<int>(todo.back() % c.w);
                const int ay = static_cast<int>(todo.back() / c.w);
                todo.pop_back();
                const int next[][2] = {{ax, ay - 1}, {ax, ay + 1}, {ax + 1, ay}, {ax - 1, ay}};
                for (const auto& n : next)
                    if (inside(n[0], n[1]) && !seen[index(n[0], n[1])] && passable(n[0], n[1])) {
                        seen[index(n[0], n[1])] = 1;
                        todo.push_back(index(n[0], n[1]));
                    }
            }
        }
    return p;
}

// The final frame: one closed blue region among the red obstacles, and statistics that
// agree with it and with what the overlay showed while the flood ran.
void ExpectFinalPicture(const Capture& final)
{
    ASSERT_EQ(final.w, Width) << "the flood did not settle";
    ASSERT_EQ(final.h, Height);
    const Picture p = Read(final);
    EXPECT_EQ(p.strange, 0) << "pixels of an unexpected colour";
    EXPECT_EQ(p.whiteOnTheEdge, 0);
    EXPECT_EQ(p.blueComponents, p.blue > 0 ? 1 : 0);  // a pocket may lie wholly under the text
    EXPECT_EQ(p.openEdges, 0) << "the blue region touches unfilled cells";
    const int hiddenObstacles = Obstacles - p.red;
    EXPECT_GE(hiddenObstacles, 0);
    EXPECT_LE(hiddenObstacles, p.hidden);

    const std::vector<std::string> lines = ReadText(final);
    const Statistics last = Parse(lines);
    ASSERT_TRUE(last.read) << "unreadable overlay:\n" << lines[0] << "\n" << lines[1] << "\n" << lines[2];
    EXPECT_EQ(last.frontier, 0);
    // Cells under the overlay are filled but show the text instead.
    EXPECT_GE(last.cases, p.blue);
    EXPECT_LE(last.cases, p.blue + p.hidden - hiddenObstacles);
    if (::testing::Test::HasFailure())
        SavePpm(final, ::testing::TempDir() + "flood-final.ppm");
}

// What only a run that floods more than a pocket shows: time passing, read on the way.
void ExpectStatisticsOnTheWay(const Capture& final, const std::vector<Statistics>& seen)
{
    const Statistics last = Parse(ReadText(final));
    EXPECT_GT(last.ms, 0);
    EXPECT_GE(seen.size(), 2u) << "the overlay was never read while the flood ran";
    long long time = 0;
    for (const Statistics& s : seen) {
        EXPECT_LE(s.frontier, last.largest) << "a generation larger than the largest";
        EXPECT_GE(s.ms, time) << "the time went back";
        time = s.ms;
    }
    if (::testing::Test::HasFailure())
        SavePpm(final, ::testing::TempDir() + "flood-final.ppm");
}

// ---- a run -----------------------------------------------------------------------------
class Run : public ::testing::Test {
protected:
    void TearDown() override { Stop(demo); }

    // Runs the demo until its flood has ended. The start may lie in one of the smaller
    // regions of free cells, which fill in a few frames: such a run is checked, closed,
    // and the demo started again once the calendar second, its seed, has changed.
    void StartAndFinish(const std::vector<std::string>& args = {})
    {
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            const std::time_t second = std::time(nullptr);
            demo = Launch(args);
            ASSERT_GT(demo.pid, 0) << "could not start " FLOOD_BINARY;
            window = WaitForWindow(Width, Height, WindowTimeoutMs);
            ASSERT_NE(window, 0u) << "no 800 x 600 window appeared";
            std::vector<Statistics> seen;
            final = WaitForFinalFrame(window, &seen);
            ExpectFinalPicture(final);
            if (HasFailure())
                return;
            if (Parse(ReadText(final)).cases >= FloodedCases) {
                ExpectStatisticsOnTheWay(final, seen);
                return;
            }
            RequestClose(window);
            ExpectCleanExit();
            while (std::time(nullptr) == second)
                Sleep(GrabEveryMs);
        }
        FAIL() << "every run flooded only a small pocket";
    }

    void ExpectCleanExit()
    {
        int status = 0;
        ASSERT_TRUE(WaitForExit(demo, ExitTimeoutMs, &status)) << "the demo did not end";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(ReadErrors(demo), "");
    }

    Demo demo;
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
    ExpectCleanExit();
}

TEST_F(Run, IgnoresItsArguments)
{
    StartAndFinish({"--help", "-v", "800", "600"});
    RequestClose(window);
    ExpectCleanExit();
}

TEST_F(Run, EndsCleanlyOnTermination)
{
    StartAndFinish();
    ASSERT_EQ(kill(demo.pid, SIGTERM), 0);
    ExpectCleanExit();
}

// ---- a known grid ------------------------------------------------------------------------
// The demo's time() is fixed through a preloaded shim, so its grid is known and the whole
// picture outside the overlay, and every number in it, can be checked exactly.
struct KnownGrid {
    const char* name;
    unsigned seed;  // 0: the first seed from 1 on whose start lies in a pocket
};

void PrintTo(const KnownGrid& g, std::ostream* out)
{
    *out << g.name;
}

unsigned PocketSeed()
{
    constexpr int Pocket = 12;
    for (unsigned seed = 1;; ++seed)
        if (ReplayRun(seed).region <= Pocket)
            return seed;
}

class KnownRun : public Run, public ::testing::WithParamInterface<KnownGrid> {};

TEST_P(KnownRun, ShowsExactlyTheFloodOfItsGridAndItsStatistics)
{
    const unsigned seed = GetParam().seed != 0 ? GetParam().seed : PocketSeed();
    const Replay want = ReplayRun(seed);
    demo = Launch({}, {"LD_PRELOAD=" FLOOD_FIXED_TIME, "FLOOD_TEST_TIME=" + std::to_string(seed)});
    ASSERT_GT(demo.pid, 0);
    window = WaitForWindow(Width, Height, WindowTimeoutMs);
    ASSERT_NE(window, 0u) << "no 800 x 600 window appeared";
    std::vector<Statistics> seen;
    final = WaitForFinalFrame(window, &seen);
    ExpectFinalPicture(final);

    int wrong = 0;
    std::string first;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (InOverlay(x, y))
                continue;
            const std::size_t i = static_cast<std::size_t>(y) * Width + x;
            const Ink expected = want.obstacle[i] ? Ink::Red : want.filled[i] ? Ink::Blue : Ink::Black;
            if (Classify(final.At(x, y)) != expected && wrong++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    EXPECT_EQ(wrong, 0) << "pixels differ from the grid of seed " << seed << ", the first at " << first;

    const Statistics last = Parse(ReadText(final));
    EXPECT_EQ(last.frontier, 0);
    EXPECT_EQ(last.largest, want.largestGeneration);
    EXPECT_EQ(last.cases, want.region);
    RequestClose(window);
    ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(Seeds, KnownRun,
                         ::testing::Values(KnownGrid{"AFlood", 20261230u}, KnownGrid{"AnotherFlood", 1767052800u},
                                           KnownGrid{"APocket", 0u}),
                         [](const ::testing::TestParamInfo<KnownGrid>& info) { return std::string(info.param.name); });

// ---- no window -------------------------------------------------------------------------
struct NoWindow {
    const char* name;
    std::vector<std::string> env;
};

void PrintTo(const NoWindow& c, std::ostream* out)
{
    *out << c.name;
}

class Unopened : public ::testing::TestWithParam<NoWindow> {};

TEST_P(Unopened, SaysSoAndExitsWithStatusOne)
{
    Demo demo = Launch({}, GetParam().env);
    ASSERT_GT(demo.pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitForExit(demo, ExitTimeoutMs, &status));
    const std::string said = ReadErrors(demo);
    Stop(demo);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said.rfind("flood: could not open the window: ", 0), 0u) << said;
    EXPECT_GT(said.size(), std::string("flood: could not open the window: \n").size()) << "no reason given";
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, Unopened,
    ::testing::Values(NoWindow{"NoDisplay", {"DISPLAY", "SDL_VIDEODRIVER=x11"}},
                      NoWindow{"UnknownDisplay", {"DISPLAY=:9999", "SDL_VIDEODRIVER=x11"}},
                      NoWindow{"UnknownVideoDriver", {"SDL_VIDEODRIVER=nosuchdriver"}}),
    [](const ::testing::TestParamInfo<NoWindow>& info) { return std::string(info.param.name); });

}  // namespace
